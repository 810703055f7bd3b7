// The fade between scenes. See scene_fade.h.
#include "game/shell/scene_fade.h"

#include <algorithm>

#include "engine/gui.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<SceneFade>("SceneFade", [](auto& c) {
  c.Field("seconds", &SceneFade::seconds);
  c.Reading("darkness", [](const SceneFade& f) { return eng::Json(f.darkness()); });
});

// ---------------------------------------------------------------------------
// Created

void SceneFade::OnCreate() {
  if (SceneFade* kept = kept_.Get(); kept && kept != this) {
    world().Destroy(sceneObject());  // the splash came again: the kept fade goes on
    return;
  }
  kept_ = this;
  world().KeepAcrossLoads(sceneObject());
}

void SceneFade::OnRemove() {
  if (kept_.Get() == this) kept_.Reset();
}

// ---------------------------------------------------------------------------
// Every frame

void SceneFade::OnFrame() {
  if (!camera_) {
    if (eng::SceneObject* camera = world().FindTagged("MainCamera"); camera && !camera->keptAcrossLoads()) {
      camera_ = camera;
      darkness_ = 1;  // a scene came in: it starts from dark
    }
  }
  darkness_ = std::max(0.0f, darkness_ - world().clock.realFrameTime / std::max(seconds, 0.01f));
}

// ---------------------------------------------------------------------------
// GUI pass

void SceneFade::OnGuiPass() {
  if (darkness_ <= 0) return;
  const float W = static_cast<float>(world().device().screenWidth());
  const float H = static_cast<float>(world().device().screenHeight());
  eng::Style dark;
  // Eased: quick to lift at first, soft at the end.
  dark.normal.backgroundColor = eng::Color(0.04f, 0.04f, 0.06f, darkness_ * darkness_);
  const int order = eng::Gui::order;
  eng::Gui::order = -1000;  // in front of every screen
  eng::Gui::Box({0, 0, W, H}, "", dark);
  eng::Gui::order = order;
}

}  // namespace game
