// The desktop (and phone) window: an SDL2 window with an OpenGL 3.3 core
// context (or an OpenGL ES 3.0 one, as on the phone), the events that feed the World's input, and the device services
// that need SDL (opening web addresses, screen size, network reachability).
//
// A front end runs, per frame:
//
//   eng::Window window;
//   if (auto err = window.Open(eng::DefaultWindowSettings()); !err.empty()) ...
//   world.SetDevice(std::make_unique<eng::DesktopDevice>(world, &window));
//   while (!world.device().quitRequested()) {
//     window.PumpEvents(world);   // input, focus, resize, quit
//     world.Frame(dt);            // the RenderService draws in step 11
//     window.Present();           // takes a requested screenshot, swaps
//   }
//
// Keys: W/A/S/D and the arrows drive "Vertical"/"Horizontal", Space is
// "Jump", Left Shift "Fire1", the right mouse button "Fire2"; mouse motion
// gives "Mouse X"/"Mouse Y" (0.1 per pixel, up is positive), the wheel
// "Mouse ScrollWheel" (0.1 per notch). A game controller: left stick to move,
// A jumps, X is Fire1, the right stick looks (holding Fire2). F11 toggles
// fullscreen, F12 saves a screenshot, F9 sends a low-memory notice, F8
// toggles a simulated network loss. Touch drives the pointer (first finger).
//
// The phone's app events: going to the background tells the focus loss,
// then the pause (both save points); coming back ends the pause, then gives
// the focus back, then tells a low-memory warning that came meanwhile; the
// system ending the app sends it to the background, saves and quits.
// With phoneControls the mouse is one finger and the keyboard is off but for
// Escape (the back key).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/math.h"

namespace eng {

class World;
struct WindowBackend;  // render/window_backend.h
struct WindowEvent;    // one back-end event (render/window_backend.h)

struct WindowSettings {
  std::string title = "Cat Game";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  int msaaSamples = 0;  // 0: off
  // Draw through OpenGL ES 3.0 (the phone's GL) instead of desktop GL 3.3:
  // the same shaders under the ES preamble, no desktop-only calls (--gles).
  bool gles = false;
  // The phone's controls on the desktop (--phone): the mouse is one finger
  // (left button only, no look deltas, no wheel), the keyboard does nothing
  // but the back key (Escape), so the on-screen controls are the only ones.
  bool phoneControls = false;
  // Where F12 screenshots go (catgame-0001.png, catgame-0002.png, ...).
  std::string screenshotFolder = ".";
  // The right stick's look speed in "Mouse X"/"Mouse Y" units per second at full tilt.
  float stickLookSpeed = 30;
  float stickDeadZone = 0.2f;
};
WindowSettings DefaultWindowSettings();

// An image read back from the window, top row first, 4 bytes per pixel.
struct FramePixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color At(int x, int y) const;  // from the top-left; Clear() outside
};

// The phone's app events, as the system raises them from the app's
// callbacks (see "The phone's app events" above).
enum class PhoneAppEvent {
  WillEnterBackground,
  DidEnterBackground,
  LowMemory,
  WillEnterForeground,
  DidEnterForeground,
  Terminating
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a window could be opened at all (a video driver with a display).
  static bool DisplayAvailable();
  // "" or why the window or its GL context could not be made.
  [[nodiscard]] std::string Open(const WindowSettings& settings = DefaultWindowSettings());
  void Close();
  bool isOpen() const;
  // The open window the renderer draws into (one at a time); null if none.
  static Window* Active();

  // Reads every waiting window event into `world` (see the top of this file),
  // then applies the held sticks (UpdateHeldControls with the time since the
  // last pump), keeps the device's screen size in step with the window, and
  // makes sure the world has a RenderService. Call once per frame.
  void PumpEvents(World& world);
  // Puts one of the phone's app events on the window system's own event
  // queue, as the phone would; the next PumpEvents reads it with the rest.
  // "" or why it could not be queued.
  [[nodiscard]] static std::string QueueAppEvent(PhoneAppEvent event);
  // One event (PumpEvents' work, callable without SDL running).
  void FeedEvent(const WindowEvent& event, World& world);
  // What held sticks do every frame (right-stick look); `dt` in seconds.
  // PumpEvents calls it; front ends that pump themselves call it per frame.
  void UpdateHeldControls(World& world, float dt);

  // Takes a requested screenshot, then shows the frame.
  void Present();

  // Reads back what has been drawn this frame (before Present()).
  FramePixels ReadPixels() const;
  // Writes the current frame as a PNG; "" or an error naming the file.
  [[nodiscard]] std::string Screenshot(const std::string& path) const;
  // Saves a screenshot into `path` at the next Present().
  void RequestScreenshot(const std::string& path) { screenshot_request_ = path; }
  const std::string& lastScreenshotError() const { return screenshot_error_; }

  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Drawable size in pixels (what the renderer draws and the device reports).
  int drawableWidth() const;
  int drawableHeight() const;
  const WindowSettings& settings() const { return settings_; }
  // Switches the phone's controls on or off (also before Open, for tests).
  void SetPhoneControls(bool on) { settings_.phoneControls = on; }

 private:
  void ReleaseHeld(World& world);
  void SetFocus(World& world, bool on);
  void EnterBackground(World& world);
  void EnterForeground(World& world);
  void UpdateKeyboardAxes(World& world);
  Vec2 ToPixels(float window_x, float window_y) const;
  std::string NextScreenshotPath() const;

  WindowSettings settings_ = DefaultWindowSettings();
  friend struct WindowBackend;
  std::unique_ptr<WindowBackend> sdl_;
  bool fullscreen_ = false;
  std::string screenshot_request_;
  std::string screenshot_error_;
  // Input state that events build up.
  std::set<int> held_scancodes_;
  std::set<std::string> held_keys_;
  bool have_finger_ = false;
  int64_t finger_id_ = 0;
  int controller_id_ = -1;
  Vec2 right_stick_{0, 0};
  uint64_t last_pump_ticks_ = 0;
  // The app's life (see window.cpp): what the game was last told.
  int focus_ = -1;  // -1: not told yet, 0: lost, 1: has it
  bool backgrounded_ = false;
  bool low_memory_held_ = false;
};

// ---------------------------------------------------------------------------
// The desktop device

struct NetInterface {
  std::string name;
  bool up = false;
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address
};
// The machine's network interfaces (getifaddrs); empty if they cannot be read.
std::vector<NetInterface> ListNetInterfaces();
// Reachable when some interface other than loopback is up with an address.
bool AnyNetworkUp(const std::vector<NetInterface>& interfaces);

class DesktopDevice : public Device {
 public:
  // `window` may be null (then the screen size is whatever was last set).
  DesktopDevice(World& world, Window* window);

  // Opens http(s) and mailto addresses in the desktop's browser or mail
  // program (no shell involved); anything else is refused with a log line.
  void OpenAddress(const std::string& url) override;
  void Quit() override;  // logs "Quit" once, like the headless device
  bool quitRequested() const override { return quit_; }
  Reachability reachability() const override;
  // false simulates a network loss, true ends it.
  void SetReachable(bool reachable) override { simulated_loss_ = !reachable; }
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  void SetScreenSize(int width, int height) override {
    width_ = width;
    height_ = height;
  }

  // Real time (plus any away time a test lets pass).
  WallTime wallClock() const override { return std::chrono::system_clock::now() + AwaySpan(); }

  // The --offline switch: never reachable, whatever the interfaces say.
  void SetOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }
  void ToggleSimulatedLoss() { simulated_loss_ = !simulated_loss_; }
  bool simulatedLoss() const { return simulated_loss_; }

  // Where interfaces come from (tests swap it), and how long an answer is kept.
  std::function<std::vector<NetInterface>()> listInterfaces = ListNetInterfaces;
  double recheckSeconds = 2;

 private:
  World& world_;
  bool quit_ = false;
  bool offline_ = false;
  bool simulated_loss_ = false;
  int width_ = 1280, height_ = 720;
  mutable bool cached_ = false;
  mutable bool cached_up_ = false;
  mutable uint64_t cached_at_ms_ = 0;
};

}  // namespace eng
