// The SDL2 window, its OpenGL 3.3 core or OpenGL ES 3.0 context (functions
// through GLEW on the desktop, whichever the context speaks), and
// the translation of SDL events into the World's input and notices.
//
// Assumes one window at a time on the main thread. The window's events are
// window_events.cpp, the app's life on the phone window_phone.cpp, frames
// and screenshots window_frames.cpp.
#include "engine/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/render.h"
#include "engine/world.h"
#include "render/gl.h"
#include "render/window_backend.h"

namespace eng {

namespace {

Window* g_active = nullptr;
bool g_video_started = false;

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

}  // namespace eng
