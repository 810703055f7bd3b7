// The translation of SDL events into the World's input and notices.
//
// Assumes one window at a time on the main thread. The keyboard, mouse and
// game controller each write their axes and buttons under their own source
// name ("keyboard", "mouse", "controller", "stick") so the input layer can
// combine them with the on-screen controls. Movement keys are read by
// scancode (the same physical keys on any layout); key names are SDL's key
// names in lower case ("w", "space", "left shift", "escape"). Mouse events
// that SDL makes up from touches are ignored, since touches drive the
// pointer themselves (first finger only). Focus loss releases everything
// held, so no key stays stuck down behind an alt-tab.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/render.h"
#include "engine/window.h"
#include "engine/world.h"
#include "render/window_backend.h"

namespace eng {

namespace {

// Mouse axis units for each window unit the mouse moves: a 30-unit swipe adds 3.0 to "Mouse X".
constexpr float kMousePerPixel = 0.1f;
constexpr float kWheelPerNotch = 0.1f;

// The result is empty for a key SDL has no name for, and FeedEvent then skips SetKey. The cast to
// unsigned char is needed because names may hold UTF-8 bytes, and tolower is undefined for
// negative values.
std::string KeyName(SDL_Keycode key) {
  if (key == SDLK_AC_BACK) return "escape";  // the phone's back key
  std::string name = SDL_GetKeyName(key);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

// Turns a raw stick reading into -1..1 with the dead zone cut out and the rest stretched, so
// movement starts from 0 at the zone's edge instead of jumping. With a dead zone of 0.2, a reading
// of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The first clamp is for -32768, which would land just past
// -1; the clamp of the dead zone keeps the divisor at 0.05 or more.
float StickValue(Sint16 raw, float dead_zone) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  float mag = std::abs(v);
  if (mag < dead_zone) return 0;
  float dz = std::clamp(dead_zone, 0.0f, 0.95f);
  return std::copysign((mag - dz) / (1.0f - dz), v);
}

}  // namespace

// Run once per frame: brings the screen size up to date, feeds each waiting SDL event to
// FeedEvent, then applies the right stick for the time since the last pump. With no window open
// the queue is left alone.
void Window::PumpEvents(World& world) {
  world.GetService<RenderService>();
  if (!sdl_->window) return;
  int w = drawableWidth(), h = drawableHeight();
  // Done before the events because finger positions are scaled by the device's screen size. A zero
  // size is skipped, so the last usable one stays.
  if (w > 0 && h > 0 && (world.device().screenWidth() != w || world.device().screenHeight() != h))
    world.device().SetScreenSize(w, h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) FeedEvent(WindowEvent(e), world);
  uint64_t now = SDL_GetTicks64();
  // The cap keeps a stall from turning the view far in one go: after a 3 second hitch the stick
  // still turns for only 0.1 s.
  float dt = std::clamp(static_cast<float>(now - last_pump_ticks_) / 1000.0f, 0.0f, 0.1f);
  last_pump_ticks_ = now;
  // After the events, so that it uses the newest stick position. SDL reports an axis only when it
  // changes, so a stick held still has to be applied here.
  UpdateHeldControls(world, dt);
}

// Works the axes out afresh from the held set, so releasing W while Up is still down keeps
// Vertical at 1, and opposite keys together give 0.
void Window::UpdateKeyboardAxes(World& world) {
  auto held = [&](SDL_Scancode a, SDL_Scancode b) {
    return held_scancodes_.count(a) > 0 || held_scancodes_.count(b) > 0 ? 1.0f : 0.0f;
  };
  world.input.SetAxisFrom("keyboard", "Vertical",
                          held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
  world.input.SetAxisFrom("keyboard", "Horizontal",
                          held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT));
}

// SetFocus calls this when focus goes, since the key releases may then never reach the window. The
// held sets must be emptied before UpdateKeyboardAxes, which then writes 0 to both axes.
// Controller input is left as it is.
void Window::ReleaseHeld(World& world) {
  Input& in = world.input;
  for (const std::string& k : held_keys_) in.SetKey(k, false);
  held_keys_.clear();
  held_scancodes_.clear();
  UpdateKeyboardAxes(world);
  for (const char* b : {"Jump", "Fire1"}) in.SetButtonFrom("keyboard", b, false);
  in.SetButtonFrom("mouse", "Fire2", false);
  // Only buttons that are down are let go, so no release is reported without a press.
  for (int b = 0; b < 3; ++b)
    if (in.PointerHeld(b)) in.SetPointerButton(b, false);
  // The finger's later motion and lift are ignored; the pointer waits for a new touch.
  have_finger_ = false;
}

// Handles one event, from PumpEvents or straight from a test, so cases that need the SDL window
// check for it first.
void Window::FeedEvent(const WindowEvent& event, World& world) {
  const SDL_Event& e = event.sdl;
  Input& in = world.input;
  switch (e.type) {
    case SDL_QUIT:
      world.device().Quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!backgrounded_) SetFocus(world, true);  // the return to the foreground gives it
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetFocus(world, false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: {
          // With no window, the size carried by the event itself is used.
          int w = sdl_->window ? drawableWidth() : e.window.data1;
          int h = sdl_->window ? drawableHeight() : e.window.data2;
          if (w > 0 && h > 0) world.device().SetScreenSize(w, h);
          break;
        }
        case SDL_WINDOWEVENT_CLOSE:
          world.device().Quit();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_LOWMEMORY:
      if (backgrounded_) {
        low_memory_held_ = true;  // told when the player is back to see it
      } else {
        world.SendLowMemory();
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:  // only "did" when "will" never came
      EnterBackground(world);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      EnterForeground(world);
      break;
    case SDL_APP_TERMINATING:
      // Lets go of held input and sends the pause first, unless the app is already in the
      // background; the save point must come before Quit.
      EnterBackground(world);
      world.SavePoint("the app is being closed");
      world.device().Quit();
      break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key counts as one press and F11 does not flip fullscreen
      // again and again.
      if (e.key.repeat) break;
      // A phone has no keyboard: only its back key (Escape here) gets through.
      if (settings_.phoneControls && e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) break;
      bool down = e.type == SDL_KEYDOWN;
      std::string name = KeyName(e.key.keysym.sym);
      if (!name.empty()) {
        in.SetKey(name, down);
        if (down)
          held_keys_.insert(name);
        else
          held_keys_.erase(name);
      }
      int sc = e.key.keysym.scancode;
      if (down)
        held_scancodes_.insert(sc);
      else
        held_scancodes_.erase(sc);
      UpdateKeyboardAxes(world);
      if (sc == SDL_SCANCODE_SPACE) in.SetButtonFrom("keyboard", "Jump", down);
      if (sc == SDL_SCANCODE_LSHIFT) in.SetButtonFrom("keyboard", "Fire1", down);
      // The function keys below act on the press only; otherwise the release would toggle them
      // straight back.
      if (!down) break;
      switch (e.key.keysym.sym) {
        case SDLK_F11:
          SetFullscreen(!fullscreen_);
          break;
        case SDLK_F12:
          // Only asks for the picture; Present takes it once the frame is drawn.
          RequestScreenshot(NextScreenshotPath());
          break;
        case SDLK_F9:
          world.log.Line("low memory (F9)");
          world.SendLowMemory();
          break;
        case SDLK_F8: {
          if (auto* d = dynamic_cast<DesktopDevice*>(&world.device())) {
            d->ToggleSimulatedLoss();
            world.log.Line(std::string("network loss simulation ") + (d->simulatedLoss() ? "on" : "off") + " (F8)");
          } else {
            // Other devices have no loss switch, so reachability itself is flipped. The log says
            // "on" when the network was reachable before the key, as the loss has just begun.
            bool reachable = world.device().reachability() != Reachability::Offline;
            world.device().SetReachable(!reachable);
            world.log.Line(std::string("network loss simulation ") + (reachable ? "on" : "off") + " (F8)");
          }
          break;
        }
        default:
          break;
      }
      break;
    }

    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // Mouse events come in window units, while the pointer is in drawable pixels: on a display
      // with twice the pixels, x = 100 becomes 200.
      in.SetPointer(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      if (settings_.phoneControls) break;  // a finger moves the pointer, it does not look around
      in.AddAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * kMousePerPixel);
      // SDL's y grows downwards, so the sign is turned to make an upward move positive.
      in.AddAxisDelta("Mouse Y", -static_cast<float>(e.motion.yrel) * kMousePerPixel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (settings_.phoneControls && e.button.button != SDL_BUTTON_LEFT) break;  // one finger
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // The pointer's order is left, right, middle, unlike SDL's, where middle comes before right.
      // Further buttons get -1 and only move the pointer.
      int index = e.button.button == SDL_BUTTON_LEFT     ? 0
                  : e.button.button == SDL_BUTTON_RIGHT  ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                         : -1;
      // The position is set before the button, so the press is seen where it happened.
      in.SetPointer(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (index >= 0) in.SetPointerButton(index, down);
      if (index == 1) in.SetButtonFrom("mouse", "Fire2", down);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || settings_.phoneControls) break;
      // A flipped wheel reports the opposite sign; this undoes it.
      float notches = static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      in.AddAxisDelta("Mouse ScrollWheel", notches * kWheelPerNotch);
      break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // While one finger is down, a second fails the id check and is dropped. If the first then
      // lifts, the second still does nothing until it touches down anew.
      if (e.type == SDL_FINGERDOWN && !have_finger_) {
        have_finger_ = true;
        finger_id_ = e.tfinger.fingerId;
      } else if (!have_finger_ || e.tfinger.fingerId != finger_id_) {
        break;  // only the first finger is the pointer
      }
      // Finger positions are fractions of the window: 0.5 on a screen 1080 wide is pixel 540.
      in.SetPointer({e.tfinger.x * static_cast<float>(world.device().screenWidth()),
                     e.tfinger.y * static_cast<float>(world.device().screenHeight())});
      if (e.type == SDL_FINGERDOWN) in.SetPointerButton(0, true);
      if (e.type == SDL_FINGERUP) {
        in.SetPointerButton(0, false);
        have_finger_ = false;
      }
      break;
    }

    case SDL_CONTROLLERDEVICEADDED:
      // One controller at a time: others added while it is open are ignored.
      if (!sdl_->controller && sdl_->window) {
        sdl_->controller = SDL_GameControllerOpen(e.cdevice.which);
        if (sdl_->controller)
          controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl_->controller));
        else
          std::fprintf(stderr, "window: cannot open game controller: %s\n", SDL_GetError());
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here "which" is an instance id, but in the added event it is a device index, hence the id
      // stored on opening.
      if (sdl_->controller && e.cdevice.which == controller_id_) {
        SDL_GameControllerClose(sdl_->controller);
        sdl_->controller = nullptr;
        controller_id_ = -1;
        // No more events will come from the lost controller, so a stick or button held at that
        // moment would stay on without these resets.
        in.SetAxisFrom("controller", "Horizontal", 0);
        in.SetAxisFrom("controller", "Vertical", 0);
        for (const char* b : {"Jump", "Fire1"}) in.SetButtonFrom("controller", b, false);
        right_stick_ = {0, 0};
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      float v = StickValue(e.caxis.value, settings_.stickDeadZone);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          in.SetAxisFrom("controller", "Horizontal", v);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          in.SetAxisFrom("controller", "Vertical", -v);  // SDL's sticks point down for positive
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          // Only stored; UpdateHeldControls turns it into look movement each frame.
          right_stick_.x = v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          right_stick_.y = v;
          break;
        default:
          break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) in.SetButtonFrom("controller", "Jump", down);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_X) in.SetButtonFrom("controller", "Fire1", down);
      break;
    }
    default:
      break;
  }
}

// Treats the right stick as a speed: at a look speed of 100, half tilt for 0.02 s adds 0.5 * 100 *
// 0.02 = 1.0 to "Mouse X". "Fire2" is held under its own source while the stick is tilted, and
// written on every call so that centring the stick lets it go.
void Window::UpdateHeldControls(World& world, float dt) {
  bool look = right_stick_.x != 0 || right_stick_.y != 0;
  world.input.SetButtonFrom("stick", "Fire2", look);
  if (!look) return;
  float step = settings_.stickLookSpeed * std::max(dt, 0.0f);
  world.input.AddAxisDelta("Mouse X", right_stick_.x * step);
  world.input.AddAxisDelta("Mouse Y", -right_stick_.y * step);
}

}  // namespace eng
