/*
 * Eases an object toward its target's current position, turning it and asking for the walk clip
 * each frame; without a target it does nothing. The second class registers the first one's fields
 * through Base.
 */
#include "game/menus/cat_selection_movement.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = [] {
  eng::RegisterComponent<CatSelectionMovement>("CatSelectionMovement", [](auto& c) {
    c.Field("target", &CatSelectionMovement::target);
    c.Field("speed", &CatSelectionMovement::speed);
  });
  eng::RegisterComponent<CatSelectionMovement2>("CatSelectionMovement2",
                                                [](auto& c) { c.template Base<CatSelectionMovement>(); });
  return true;
}();

void CatSelectionMovement::OnFrame() {
  eng::SceneObject* t = target.Get();
  if (!t) return;
  // The clamp prevents overshooting: at speed 2, a 0.1 s frame covers a fifth of the way, a 0.6 s
  // frame all of it.
  const float f = eng::Clamp01(speed * world().clock.frameTime);
  const eng::Vec3 p = transform().position();
  const eng::Vec3 q = t->transform().position();
  transform().SetPosition(p + (q - p) * f);
  transform().TurnToward(q);
  if (auto* animation = sceneObject()->Get<eng::ClipPlayer>()) animation->Play("A_walk");
}

}  // namespace game
