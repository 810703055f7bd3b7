// The app's life on the phone: the system's trips to the background and
// back, the low-memory warning and the end, as the World hears them.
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
#include <SDL2/SDL.h>

#include "engine/window.h"
#include "engine/world.h"
#include "render/window_backend.h"

namespace eng {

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

}  // namespace eng
