// Props start kinematic and become physical the first time the cat's move
// touches them; a touch from above (the move pointing down more steeply
// than -0.3) frees the prop without pushing it. Coins are written to the
// store at once but not flushed.
#include "game/player/push_objects.h"

#include <array>
#include <string_view>

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/saved_keys.h"

namespace game {

namespace {

constexpr std::array<std::string_view, 6> kPropNames = {
    "ContainerLaundry", "Laundry_detergent", "Props", "Iron_LOD_0", "Plant_1_LOD_0", "Plant_1",
};
constexpr float kFromAbove = -0.3f;

}  // namespace

static const bool kRegistered = eng::RegisterComponent<PushObjects>("PushObjects", [](auto& c) {
  c.Enum("forceMode", &PushObjects::forceMode, eng::PushKindNames());
  c.Field("pushPower", &PushObjects::pushPower);
});

bool PushObjects::IsProp(const std::string& name) {
  for (std::string_view prop : kPropNames)
    if (name == prop) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Notices

void PushObjects::OnWalkerHit(const eng::WalkerHit& hit) {
  eng::SceneObject* object = hit.sceneObject.Get();
  if (!object || !IsProp(object->name)) return;

  // A prop touched once stays physical for the rest of the scene.
  if (auto* own_body = object->Get<eng::Body>()) own_body->kinematic = false;

  eng::Body* body = hit.shape ? hit.shape->body() : nullptr;
  if (!body || body->kinematic) return;
  if (hit.moveDirection.y < kFromAbove) return;

  const eng::Vec3 push(hit.moveDirection.x * pushPower, 0, hit.moveDirection.z * pushPower);
  body->PushAt(push, hit.point, forceMode);
}

void PushObjects::OnZoneEnter(eng::Shape& other) {
  eng::SceneObject* object = other.sceneObject();
  if (!object || !IsProp(object->name) || !world().hasPrefs()) return;
  eng::PrefStore& prefs = world().prefs();
  prefs.SetInt(keys::kCoins, prefs.GetInt(keys::kCoins) + 1);
}

}  // namespace game
