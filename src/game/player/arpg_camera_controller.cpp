// The follow camera. No smoothing: every late step recomputes the camera's
// rotation and position from the pitch, the yaw, the distance and the look
// height, so it moves with the cat in the same frame. Drags turn at a fixed
// rate in their dominant direction only; a drag with equal components does
// nothing. At most one occluder is see-through at a time (prevHit); each
// faded object gets its own material, so objects sharing a material do not
// fade with it.
#include "game/player/arpg_camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<ARPGCameraController>("ARPGCameraController", [](auto& c) {
  c.Field("target", &ARPGCameraController::target);
  c.Field("startingDistance", &ARPGCameraController::startingDistance);
  c.Field("maxDistance", &ARPGCameraController::maxDistance);
  c.Field("minDistance", &ARPGCameraController::minDistance);
  c.Field("zoomSpeed", &ARPGCameraController::zoomSpeed);
  c.Field("targetHeight", &ARPGCameraController::targetHeight);
  c.Field("camRotationSpeed", &ARPGCameraController::camRotationSpeed);
  c.Field("mySlider", &ARPGCameraController::mySlider);
  c.Field("mySlider2", &ARPGCameraController::mySlider2);
  c.Field("mySlider3", &ARPGCameraController::mySlider3);
  c.Field("camXAngle", &ARPGCameraController::camXAngle);
  c.Field("minCameraAngle", &ARPGCameraController::minCameraAngle, eng::FieldRange{0, 90});
  c.Field("maxCameraAngle", &ARPGCameraController::maxCameraAngle, eng::FieldRange{0, 90});
  c.Field("fadeObjects", &ARPGCameraController::fadeObjects);
  c.Field("layersToTransparent", &ARPGCameraController::layersToTransparent);
  c.Field("alpha", &ARPGCameraController::alpha);
});

namespace {

void SetColor(eng::SceneObject* object, eng::Color color) {
  if (!object) return;
  if (auto* renderer = object->Get<eng::MeshView>()) renderer->material().color = color;
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void ARPGCameraController::OnFirstFrame() {
  if (!target) {
    world().log.Line("No taget added, please add target Game object ");
    return;
  }
  transform().SetPosition(target->transform().position());
  y = transform().angles().y;
}

// ---------------------------------------------------------------------------
// Every frame

void ARPGCameraController::OnFrame() {
  if (eng::Slider* s = mySlider.Get()) camRotationSpeed = s->value;
  if (eng::Slider* s = mySlider2.Get()) startingDistance = s->value;
  if (eng::Slider* s = mySlider3.Get()) targetHeight = s->value;
}

// ---------------------------------------------------------------------------
// Late

void ARPGCameraController::OnLateFrame() {
  if (!target) return;
  Zoom();
  Drag();
  Follow();
  if (fadeObjects) FadeOccluder();
}

void ARPGCameraController::Zoom() {
  const float wheel = world().input.Axis("Mouse ScrollWheel");
  const float step = world().clock.frameTime * zoomSpeed;
  if (wheel > 0)
    startingDistance = std::max(startingDistance - step, minDistance);
  else if (wheel < 0)
    startingDistance = std::min(startingDistance + step, maxDistance);
}

void ARPGCameraController::Drag() {
  const eng::Input& input = world().input;
  if (!input.ButtonHeld("Fire2")) return;
  world().log.Line("into touch");
  const float X = input.Axis("Mouse X");
  const float Y = input.Axis("Mouse Y");
  const float turn = camRotationSpeed * world().clock.frameTime;
  const eng::Vec3 pivot = target->transform().position();

  if (X > 0 && X > std::fabs(Y)) {
    transform().OrbitAbout(pivot, eng::kUp, turn);
    y = transform().angles().y;
  } else if (X < 0 && X < -std::fabs(Y)) {
    transform().OrbitAbout(pivot, eng::kUp, -turn);
    y = transform().angles().y;
  } else if (Y > 0 && Y > std::fabs(X)) {
    camXAngle = std::min(camXAngle + turn, maxCameraAngle);
  } else if (Y < 0 && Y < -std::fabs(X)) {
    camXAngle = std::max(camXAngle - turn, minCameraAngle);
  }
}

void ARPGCameraController::Follow() {
  transform().SetRotation(eng::Euler(camXAngle, y, 0));
  transform().SetPosition(target->transform().position() - transform().forward() * startingDistance +
                          eng::Vec3(0, targetHeight, 0));
}

void ARPGCameraController::FadeOccluder() {
  const eng::Vec3 from = transform().position();
  const eng::Vec3 direction = eng::Normalized(target->transform().position() - from);
  eng::RayHit hit;
  // Nothing in the way: what is see-through stays so.
  if (!eng::Physics::CastRay(world(), from, direction, maxDistance, eng::kRayLayers, &hit)) return;
  eng::SceneObject* hit_object = hit.sceneObject();
  if (!hit_object) return;

  const bool listed =
      std::find(layersToTransparent.begin(), layersToTransparent.end(), hit_object->layer) != layersToTransparent.end();
  if (listed) {
    SetColor(prevHit.Get(), eng::Color::White());
    // An occluder without a renderer leaves the restored object as prevHit.
    if (hit_object->Get<eng::MeshView>()) {
      prevHit = hit_object;
      SetColor(hit_object, eng::Color(1, 1, 1, alpha));
    }
  } else if (prevHit) {
    SetColor(prevHit.Get(), eng::Color::White());
    prevHit.Reset();
  }
}

}  // namespace game
