#include "game/menus/states.h"

#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<States>("States", [](auto& c) { c.Field("IsMouseControl", &States::IsMouseControl); });

States& States::Instance(eng::World& world) {
  if (States* s = instance.Get(); s && !s->IsDestroyed() && &s->world() == &world) return *s;
  States* s = world.FindFirstOf<States>();
  if (!s) s = world.CreateObject("States")->Attach<States>();
  // Kept with its root: a States placed under another object keeps that object too.
  eng::SceneObject* root = s->sceneObject();
  while (root->parent()) root = root->parent();
  world.KeepAcrossLoads(root);
  instance = s;
  return *s;
}

}  // namespace game
