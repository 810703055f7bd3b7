// The SDL2 window, its OpenGL 3.3 core or OpenGL ES 3.0 context (functions
// through GLEW on the desktop, whichever the context speaks), and
// the translation of SDL events into the World's input and notices.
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
#include "engine/window.h"

#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/render.h"
#include "engine/world.h"
#include "render/gl.h"
#include "render/window_backend.h"

namespace eng {

namespace {

Window* g_active = nullptr;
bool g_video_started = false;

constexpr float kMousePerPixel = 0.1f;
constexpr float kWheelPerNotch = 0.1f;

std::string KeyName(SDL_Keycode key) {
  if (key == SDLK_AC_BACK) return "escape";  // the phone's back key
  std::string name = SDL_GetKeyName(key);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

float StickValue(Sint16 raw, float dead_zone) {
  float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  float mag = std::abs(v);
  if (mag < dead_zone) return 0;
  float dz = std::clamp(dead_zone, 0.0f, 0.95f);
  return std::copysign((mag - dz) / (1.0f - dz), v);
}

}  // namespace

WindowSettings DefaultWindowSettings() { return WindowSettings{}; }

Color FramePixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Window::Window() : sdl_(std::make_unique<WindowBackend>()) {}
Window::~Window() { Close(); }

Window* Window::Active() { return g_active; }

bool Window::isOpen() const { return sdl_->window != nullptr; }

bool Window::DisplayAvailable() {
  // Without either variable there is nothing to connect to; asking SDL would
  // only make it print its complaints.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  bool started_here = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    started_here = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool ok =
      driver && std::string(driver) != "dummy" && std::string(driver) != "offscreen" && SDL_GetNumVideoDisplays() > 0;
  if (started_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

std::string Window::Open(const WindowSettings& settings) {
  if (sdl_->window) return "the window is already open";
  if (g_active) return "another window is already open (the game has one window)";
  settings_ = settings;
  // SDL video (and with it the display connection and the GL driver) stays
  // up until the process ends once a window has been opened: closing the
  // window only drops the window and its context, so the driver is never
  // unloaded and reloaded in the middle of a run.
  if (!g_video_started) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL video: ") + SDL_GetError();
    g_video_started = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      std::fprintf(stderr, "window: no game controller support: %s\n", SDL_GetError());
  }

  auto fail = [&](const std::string& why) {
    Close();
    return why;
  };
  const bool es = settings.gles;
  const char* wanted = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, settings.msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(settings.msaaSamples, 0));

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = std::max(settings.width, 1), h = std::max(settings.height, 1);
  sdl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!sdl_->window)
    return fail("cannot create a " + std::to_string(w) + "x" + std::to_string(h) + " window: " + SDL_GetError());
  sdl_->gl_context = SDL_GL_CreateContext(sdl_->window);
  if (!sdl_->gl_context) return fail(std::string("cannot get an ") + wanted + " context: " + SDL_GetError());
  if (SDL_GL_MakeCurrent(sdl_->window, sdl_->gl_context) != 0)
    return fail(std::string("cannot use the OpenGL context: ") + SDL_GetError());

  glewExperimental = GL_TRUE;
  GLenum glew = glewInit();
  // Without GLX (an EGL context) GLEW still loads the core functions first.
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
    return fail(std::string("cannot load OpenGL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glew)));
  while (glGetError() != GL_NO_ERROR) {
  }  // glewInit trips an error on core contexts
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  const int needed = es ? 30 : 33;
  if (major * 10 + minor < needed)
    return fail(std::string(es ? "OpenGL ES " : "OpenGL ") + std::to_string(major) + "." + std::to_string(minor) +
                " is too old (" + wanted + " is needed)");
  if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync)
    std::fprintf(stderr, "window: vsync is not available: %s\n", SDL_GetError());

  fullscreen_ = settings.fullscreen;
  g_active = this;
  gl::ContextOpened(es);
  last_pump_ticks_ = SDL_GetTicks64();
  return "";
}

void Window::Close() {
  if (sdl_->controller) {
    SDL_GameControllerClose(sdl_->controller);
    sdl_->controller = nullptr;
    controller_id_ = -1;
  }
  if (g_active == this) {
    g_active = nullptr;
    gl::ContextClosing();
  }
  if (sdl_->gl_context) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdl_->gl_context));
    sdl_->gl_context = nullptr;
  }
  if (sdl_->window) {
    SDL_DestroyWindow(sdl_->window);
    sdl_->window = nullptr;
  }
}

int Window::drawableWidth() const {
  if (!sdl_->window) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  if (!sdl_->window) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
  return h;
}

void Window::SetFullscreen(bool on) {
  if (!sdl_->window) return;
  if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    std::fprintf(stderr, "window: cannot switch fullscreen: %s\n", SDL_GetError());
}

Vec2 Window::ToPixels(float x, float y) const {
  if (!sdl_->window) return {x, y};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  if (ww <= 0 || wh <= 0) return {x, y};
  return {x * static_cast<float>(drawableWidth()) / static_cast<float>(ww),
          y * static_cast<float>(drawableHeight()) / static_cast<float>(wh)};
}

// ---------------------------------------------------------------------------
// Events

void Window::PumpEvents(World& world) {
  world.GetService<RenderService>();
  if (!sdl_->window) return;
  int w = drawableWidth(), h = drawableHeight();
  if (w > 0 && h > 0 && (world.device().screenWidth() != w || world.device().screenHeight() != h))
    world.device().SetScreenSize(w, h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) FeedEvent(WindowEvent(e), world);
  uint64_t now = SDL_GetTicks64();
  float dt = std::clamp(static_cast<float>(now - last_pump_ticks_) / 1000.0f, 0.0f, 0.1f);
  last_pump_ticks_ = now;
  UpdateHeldControls(world, dt);
}

std::string Window::QueueAppEvent(PhoneAppEvent event) {
  SDL_Event e{};
  switch (event) {
    case PhoneAppEvent::WillEnterBackground:
      e.type = SDL_APP_WILLENTERBACKGROUND;
      break;
    case PhoneAppEvent::DidEnterBackground:
      e.type = SDL_APP_DIDENTERBACKGROUND;
      break;
    case PhoneAppEvent::LowMemory:
      e.type = SDL_APP_LOWMEMORY;
      break;
    case PhoneAppEvent::WillEnterForeground:
      e.type = SDL_APP_WILLENTERFOREGROUND;
      break;
    case PhoneAppEvent::DidEnterForeground:
      e.type = SDL_APP_DIDENTERFOREGROUND;
      break;
    case PhoneAppEvent::Terminating:
      e.type = SDL_APP_TERMINATING;
      break;
  }
  if (SDL_PushEvent(&e) != 1) return std::string("the app event was not queued: ") + SDL_GetError();
  return "";
}

void Window::UpdateKeyboardAxes(World& world) {
  auto held = [&](SDL_Scancode a, SDL_Scancode b) {
    return held_scancodes_.count(a) > 0 || held_scancodes_.count(b) > 0 ? 1.0f : 0.0f;
  };
  world.input.SetAxisFrom("keyboard", "Vertical",
                          held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
  world.input.SetAxisFrom("keyboard", "Horizontal",
                          held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT));
}

void Window::ReleaseHeld(World& world) {
  Input& in = world.input;
  for (const std::string& k : held_keys_) in.SetKey(k, false);
  held_keys_.clear();
  held_scancodes_.clear();
  UpdateKeyboardAxes(world);
  for (const char* b : {"Jump", "Fire1"}) in.SetButtonFrom("keyboard", b, false);
  in.SetButtonFrom("mouse", "Fire2", false);
  for (int b = 0; b < 3; ++b)
    if (in.PointerHeld(b)) in.SetPointerButton(b, false);
  have_finger_ = false;
}

// ---------------------------------------------------------------------------
// The app's life on the phone
//
// Leaving: the focus goes first (held input let go), then the pause; each is
// a save point, and the pause's comes while the app may still run ("will
// enter background": after "did" the system may end it unasked). Coming
// back: the pause ends first, then the focus returns, so what hears the
// focus (the connectivity gate, the app-open ad, dialogues that close on
// it) finds the game running; a low-memory warning that came while away is
// told last, so its dialogue is not closed by that same focus gain. The
// window's own focus events would repeat these: a change to what the game
// already heard is not told twice.

void Window::SetFocus(World& world, bool on) {
  if (focus_ == (on ? 1 : 0)) return;
  focus_ = on ? 1 : 0;
  if (!on) ReleaseHeld(world);
  world.SendFocusChange(on);
}

void Window::EnterBackground(World& world) {
  if (backgrounded_) return;
  backgrounded_ = true;
  SetFocus(world, false);
  world.SendPauseChange(true);
}

void Window::EnterForeground(World& world) {
  if (!backgrounded_) return;
  backgrounded_ = false;
  world.SendPauseChange(false);
  SetFocus(world, true);
  if (low_memory_held_) {
    low_memory_held_ = false;
    world.SendLowMemory();
  }
}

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
      EnterBackground(world);
      world.SavePoint("the app is being closed");
      world.device().Quit();
      break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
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
      if (!down) break;
      switch (e.key.keysym.sym) {
        case SDLK_F11:
          SetFullscreen(!fullscreen_);
          break;
        case SDLK_F12:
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
      in.SetPointer(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      if (settings_.phoneControls) break;  // a finger moves the pointer, it does not look around
      in.AddAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * kMousePerPixel);
      in.AddAxisDelta("Mouse Y", -static_cast<float>(e.motion.yrel) * kMousePerPixel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (settings_.phoneControls && e.button.button != SDL_BUTTON_LEFT) break;  // one finger
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int index = e.button.button == SDL_BUTTON_LEFT     ? 0
                  : e.button.button == SDL_BUTTON_RIGHT  ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                         : -1;
      in.SetPointer(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (index >= 0) in.SetPointerButton(index, down);
      if (index == 1) in.SetButtonFrom("mouse", "Fire2", down);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || settings_.phoneControls) break;
      float notches = static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      in.AddAxisDelta("Mouse ScrollWheel", notches * kWheelPerNotch);
      break;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.type == SDL_FINGERDOWN && !have_finger_) {
        have_finger_ = true;
        finger_id_ = e.tfinger.fingerId;
      } else if (!have_finger_ || e.tfinger.fingerId != finger_id_) {
        break;  // only the first finger is the pointer
      }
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
      if (!sdl_->controller && sdl_->window) {
        sdl_->controller = SDL_GameControllerOpen(e.cdevice.which);
        if (sdl_->controller)
          controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(sdl_->controller));
        else
          std::fprintf(stderr, "window: cannot open game controller: %s\n", SDL_GetError());
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (sdl_->controller && e.cdevice.which == controller_id_) {
        SDL_GameControllerClose(sdl_->controller);
        sdl_->controller = nullptr;
        controller_id_ = -1;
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

void Window::UpdateHeldControls(World& world, float dt) {
  bool look = right_stick_.x != 0 || right_stick_.y != 0;
  world.input.SetButtonFrom("stick", "Fire2", look);
  if (!look) return;
  float step = settings_.stickLookSpeed * std::max(dt, 0.0f);
  world.input.AddAxisDelta("Mouse X", right_stick_.x * step);
  world.input.AddAxisDelta("Mouse Y", -right_stick_.y * step);
}

// ---------------------------------------------------------------------------
// Frames and screenshots

void Window::Present() {
  if (!sdl_->window) return;
  if (!screenshot_request_.empty()) {
    screenshot_error_ = Screenshot(screenshot_request_);
    if (screenshot_error_.empty())
      std::fprintf(stderr, "screenshot saved: %s\n", screenshot_request_.c_str());
    else
      std::fprintf(stderr, "%s\n", screenshot_error_.c_str());
    screenshot_request_.clear();
  }
  SDL_GL_SwapWindow(sdl_->window);
}

FramePixels Window::ReadPixels() const {
  FramePixels out;
  if (!sdl_->window || !gl::Ready()) return out;
  out.width = drawableWidth();
  out.height = drawableHeight();
  if (out.width <= 0 || out.height <= 0) return FramePixels{};
  std::vector<uint8_t> bottom_up(static_cast<size_t>(out.width) * out.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  out.rgba.resize(bottom_up.size());
  size_t row = static_cast<size_t>(out.width) * 4;
  for (int y = 0; y < out.height; ++y)  // GL's rows run bottom-up
    std::copy_n(bottom_up.data() + static_cast<size_t>(out.height - 1 - y) * row, row, out.rgba.data() + y * row);
  return out;
}

std::string Window::Screenshot(const std::string& path) const {
  if (!sdl_->window) return "screenshot '" + path + "': no window is open";
  FramePixels px = ReadPixels();
  if (px.rgba.empty()) return "screenshot '" + path + "': the window has no pixels to read";
  std::vector<uint8_t> rgb(static_cast<size_t>(px.width) * px.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(px.width) * px.height; i < n; ++i)
    std::copy_n(&px.rgba[i * 4], 3, &rgb[i * 3]);
  if (!stbi_write_png(path.c_str(), px.width, px.height, 3, rgb.data(), px.width * 3))
    return "screenshot '" + path + "': cannot write the file (does the folder exist and is it writable?)";
  return "";
}

std::string Window::NextScreenshotPath() const {
  namespace fs = std::filesystem;
  fs::path folder = settings_.screenshotFolder.empty() ? fs::path(".") : fs::path(settings_.screenshotFolder);
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "catgame-%04d.png", i);
    std::error_code ec;
    if (!fs::exists(folder / name, ec) || i >= 9999) return (folder / name).string();
  }
}

}  // namespace eng
