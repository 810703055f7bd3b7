// Mouse and wheel here are the runtime's own pointer input (a phone zooms
// with the slider only). Both mouse buttons held together do not drag-zoom,
// so a two-button drag on a desktop never fights the slider.
#include "game/menus/mouse_orbit_menu.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/menus/states.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<MouseOrbitMenu>("MouseOrbitMenu", [](auto& c) {
  c.Field("target", &MouseOrbitMenu::target);
  c.Field("distance", &MouseOrbitMenu::distance);
  c.Field("distanceMin", &MouseOrbitMenu::distanceMin);
  c.Field("distanceMax", &MouseOrbitMenu::distanceMax);
  c.Field("scrollSpeed", &MouseOrbitMenu::scrollSpeed);
  c.Field("yMinLimit", &MouseOrbitMenu::yMinLimit);
  c.Field("yMaxLimit", &MouseOrbitMenu::yMaxLimit);
  c.Field("x", &MouseOrbitMenu::x);
  c.Field("y", &MouseOrbitMenu::y);
});

// ---------------------------------------------------------------------------
// Before the first frame

void MouseOrbitMenu::OnFirstFrame() {
  const eng::Vec3 angles = transform().angles();
  x = angles.y;
  y = angles.x;
  // The turn lock is added to the body's existing locks, which stay in force.
  if (auto* body = sceneObject()->Get<eng::Body>()) body->locks = body->locks | eng::BodyLocks::LockTurn;
  // One full turn is taken off before the limits apply: a pitch of 370 becomes 10, which the
  // default limits let through.
  if (y < -360) y += 360;
  if (y > 360) y -= 360;
  y = eng::Clamp(y, yMinLimit, yMaxLimit);
  if (eng::SceneObject* t = target.Get()) {
    transform().SetRotation(eng::Euler(y, x, 0));
    transform().SetPosition(t->transform().position() + transform().rotation() * eng::Vec3(0, 0, -distance));
  }
}

// ---------------------------------------------------------------------------
// Late

void MouseOrbitMenu::OnLateFrame() {
  // While mouse control is off the camera is not placed at all, so a changed zoom value or a moved
  // target shows only once it is on again.
  if (!target || !States::Instance(world()).IsMouseControl) return;
  const eng::Input& input = world().input;
  if (input.PointerHeld(1) && !input.PointerHeld(0))
    distance = eng::Clamp(distance - 2 * input.Axis("Mouse Y"), distanceMin, distanceMax);
  // At the default scrollSpeed a wheel reading of 0.1 adds 1 to the zoom value.
  if (const float wheel = input.Axis("Mouse ScrollWheel"); wheel != 0)
    distance = eng::Clamp(distance + wheel * scrollSpeed, distanceMin, distanceMax);
  // Runs without any pointer input too, so that changes made to `distance` elsewhere take effect.
  Place();
}

void MouseOrbitMenu::Place() {
  eng::SceneObject* t = target.Get();
  if (!t) return;
  // The rotation is set first because the position below is computed from it. With limits 3 and
  // 10, a zoom value of 10 gives an offset of -3 and a value of 3 gives -10.
  transform().SetRotation(eng::Euler(y, x, 0));
  transform().SetPosition(t->transform().position() +
                          transform().rotation() * eng::Vec3(0, 0, distance - distanceMax - distanceMin));
}

}  // namespace game
