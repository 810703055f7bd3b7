// The pop-up queue. Assumes it is driven by its own GUI passes only: every
// pass selects a waiting notice when none is on screen, starts it with the
// sound, and advances the one on screen by one pass. A notice's slide and
// hold are counted in passes, so they follow the frame rate and the number
// of pointer events, not the clock.
//
// The waiting list exists from the moment the component does, so a notice
// added before the queue's first frame (another component's OnCreate or OnFirstFrame)
// is kept. A notice whose speed is not above zero would never finish and
// would hold back every later one; it is refused with a log line.
#include "game/achievements/windows_manager.h"

#include <cmath>

#include "engine/calls.h"
#include "engine/gui.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<WindowsManager>("WindowsManager", [](auto& c) {
  c.Field("audio", &WindowsManager::audio);
  c.Reading("waiting", [](const WindowsManager& q) { return static_cast<int>(q.waiting().size()); });
  // The notice on show: null between notices.
  c.Reading("onShow", [](const WindowsManager& q) {
    const PopUpWindow* w = q.active();
    if (!w) return eng::Json();
    const char* phase = w->isShowing() ? "slidingIn" : w->isHiding() ? "slidingOut" : "shown";
    return eng::Json{{"picture", w->texture ? eng::Json(w->texture->contentName()) : eng::Json()},
                     {"dock", w->dockStyle == Dock::Top ? "Top" : "Bottom"},
                     {"phase", phase},
                     {"offset", eng::FieldCodec<float>::Save(w->offset())},
                     {"stayPasses", eng::FieldCodec<float>::Save(w->timeShow)}};
  });
});

// The forms other subsystems call by name on the "WindowsManager" object.
using Tex = std::shared_ptr<eng::Texture>;
static const bool kCalls =
    eng::RegisterCall<WindowsManager>(
        "AddWindow", static_cast<void (WindowsManager::*)(Tex, float, float)>(&WindowsManager::NewWindow)) &&
    eng::RegisterCall<WindowsManager>(
        "AddWindow", static_cast<void (WindowsManager::*)(Tex, eng::Vec2, float, float)>(&WindowsManager::NewWindow)) &&
    eng::RegisterCall<WindowsManager>(
        "AddWindow",
        static_cast<void (WindowsManager::*)(Tex, eng::Vec2, Dock, float, float)>(&WindowsManager::NewWindow)) &&
    eng::RegisterCall<WindowsManager>(
        "AddWindow",
        static_cast<void (WindowsManager::*)(Tex, eng::Vec2, Dock, float, float, float)>(&WindowsManager::NewWindow));

// ---------------------------------------------------------------------------
// A notice

bool PopUpWindow::SetValues(Tex tex, float time, float speed_, float screen_height) {
  return SetValues(std::move(tex), {0, 0}, Dock::Top, 0, time, speed_, screen_height);
}
bool PopUpWindow::SetValues(Tex tex, eng::Vec2 size_, float time, float speed_, float screen_height) {
  return SetValues(std::move(tex), size_, Dock::Top, 0, time, speed_, screen_height);
}
bool PopUpWindow::SetValues(Tex tex, eng::Vec2 size_, Dock dock, float time, float speed_, float screen_height) {
  return SetValues(std::move(tex), size_, dock, 0, time, speed_, screen_height);
}
bool PopUpWindow::SetValues(Tex tex, eng::Vec2 size_, Dock dock, float x_, float time, float speed_,
                            float screen_height) {
  texture = std::move(tex);
  dockStyle = dock;
  xPosition = x_;
  size = size_;
  timeShow = time;
  speed = speed_;
  return Layout(screen_height);
}

// Drawn size and resting place, fixed when the notice is queued.
bool PopUpWindow::Layout(float screen_height) {
  done = false;
  if (!texture && (size.x == 0 || size.y == 0)) return false;
  x = size.x != 0 ? size.x : static_cast<float>(texture->width());
  y = size.y != 0 ? size.y : static_cast<float>(texture->height());
  position = dockStyle == Dock::Top ? eng::Vec2(xPosition, -y) : eng::Vec2(xPosition, screen_height);
  return true;
}

void PopUpWindow::Activate() {
  showing = true;
  isActive = true;
}

void PopUpWindow::Dectivate() {
  timer = 0;
  hiding = true;
}

void PopUpWindow::Pass() {
  eng::Gui::DrawTexture({position.x, position.y + yPos, x, y}, texture);
  if (!isActive) return;
  timer += 1;
  const float h = y;
  if (hiding) {
    float a = timer * speed;
    if (a >= h) {
      a = h;
      isActive = false;
      hiding = false;
      timer = 0;
      done = true;
    }
    yPos = dockStyle == Dock::Top ? h - a : a - h;
  } else if (showing) {
    float a = timer * speed;
    if (a >= h) {
      a = h;
      timer = 0;
      showing = false;
    }
    yPos = dockStyle == Dock::Top ? a : -a;
  } else if (timer > timeShow) {
    timer = 0;
    hiding = true;
  }
}

// ---------------------------------------------------------------------------
// Class-level calls

WindowsManager* WindowsManager::InScene(eng::World& world) {
  eng::SceneObject* holder = world.FindNamed("WindowsManager");
  return holder ? holder->Get<WindowsManager>() : nullptr;
}

void WindowsManager::AddWindow(eng::World& world, Tex texture, float time, float speed) {
  if (WindowsManager* queue = InScene(world)) queue->NewWindow(std::move(texture), time, speed);
}
void WindowsManager::AddWindow(eng::World& world, Tex texture, eng::Vec2 size, float time, float speed) {
  if (WindowsManager* queue = InScene(world)) queue->NewWindow(std::move(texture), size, time, speed);
}
void WindowsManager::AddWindow(eng::World& world, Tex texture, eng::Vec2 size, Dock dock, float time, float speed) {
  if (WindowsManager* queue = InScene(world)) queue->NewWindow(std::move(texture), size, dock, time, speed);
}
void WindowsManager::AddWindow(eng::World& world, Tex texture, eng::Vec2 size, Dock dock, float x, float time,
                               float speed) {
  if (WindowsManager* queue = InScene(world)) queue->NewWindow(std::move(texture), size, dock, x, time, speed);
}

// ---------------------------------------------------------------------------
// GUI pass

void WindowsManager::OnGuiPass() {
  if (!activeWindow && !windows.empty()) {
    activeWindow = std::make_unique<PopUpWindow>(std::move(windows.front()));
    windows.pop_front();
  }
  if (activeWindow && !activeWindow->isActive) {
    activeWindow->Activate();
    if (eng::Speaker* source = audio.Get(); source && source->clip) source->PlayOnce(source->clip);
  }
  if (activeWindow) {
    activeWindow->Pass();
    if (activeWindow->HasDone()) activeWindow.reset();
  }
}

// ---------------------------------------------------------------------------
// Operations

void WindowsManager::NewWindow(Tex texture, float time, float speed) {
  PopUpWindow notice;
  bool ok = notice.SetValues(std::move(texture), time, speed, static_cast<float>(world().device().screenHeight()));
  Queue(std::move(notice), ok);
}
void WindowsManager::NewWindow(Tex texture, eng::Vec2 size, float time, float speed) {
  PopUpWindow notice;
  bool ok =
      notice.SetValues(std::move(texture), size, time, speed, static_cast<float>(world().device().screenHeight()));
  Queue(std::move(notice), ok);
}
void WindowsManager::NewWindow(Tex texture, eng::Vec2 size, Dock dock, float time, float speed) {
  PopUpWindow notice;
  bool ok = notice.SetValues(std::move(texture), size, dock, time, speed,
                             static_cast<float>(world().device().screenHeight()));
  Queue(std::move(notice), ok);
}
void WindowsManager::NewWindow(Tex texture, eng::Vec2 size, Dock dock, float x, float time, float speed) {
  PopUpWindow notice;
  bool ok = notice.SetValues(std::move(texture), size, dock, x, time, speed,
                             static_cast<float>(world().device().screenHeight()));
  Queue(std::move(notice), ok);
}

void WindowsManager::Queue(PopUpWindow notice, bool laid_out) {
  if (!laid_out) {
    world().log.Line("WindowsManager: a notice without a texture and without a size is not shown");
    return;
  }
  if (!(notice.speed > 0)) {
    world().log.Line("WindowsManager: a notice with speed " + eng::FloatText(notice.speed) +
                     " would never move; it is not shown");
    return;
  }
  windows.push_back(std::move(notice));
}

}  // namespace game
