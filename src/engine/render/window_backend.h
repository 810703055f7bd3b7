// What the window holds of SDL, kept out of the public header: the window,
// its drawing context and the open game controller; and the event type that
// Window::FeedEvent takes (an SDL event, so that tests can feed their own).
#pragma once

#include <SDL2/SDL.h>

#include "engine/window.h"

namespace eng {

struct WindowBackend {
  SDL_Window* window = nullptr;
  SDL_GLContext gl_context = nullptr;
  SDL_GameController* controller = nullptr;
  // The SDL window of `w` (null when closed), for tests that resize it.
  static SDL_Window* WindowOf(const Window& w) { return w.sdl_->window; }
};

struct WindowEvent {
  WindowEvent(const SDL_Event& e) : sdl(e) {}  // NOLINT(google-explicit-constructor): tests pass SDL events as they are
  SDL_Event sdl;
};

}  // namespace eng
