/*
 * Builds a small physics level in code and steps it, so that tests can check the cat against real
 * collisions. Construction clears the game-wide state, starts log capture and gives the world a
 * preference store in memory; destruction clears the game-wide state again, so nothing passes from
 * one test to the next. The helpers place shapes, camera and cat, and Frames then advances the
 * whole world.
 */
#include "cat_world.h"

#include <cmath>
#include <sstream>

#include "engine/render.h"

namespace player_test {

// The physics reference comes out of world, so world must stay declared before it.
CatWorld::CatWorld() : physics(world.GetService<eng::PhysicsWorld>()) {
  game::ResetGameWide();
  world.log.SetCapture(true);
  prefs = std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory());
  world.SetPrefs(prefs);
}

CatWorld::~CatWorld() { game::ResetGameWide(); }

eng::SceneObject* CatWorld::AddGround(float top, eng::Vec3 size) {
  // A box is placed by its centre: a top at 0 and a height of 1 give a centre at y = -0.5.
  return AddBox("Ground", {0, top - size.y / 2, 0}, size);
}

eng::SceneObject* CatWorld::AddBox(const std::string& name, eng::Vec3 center, eng::Vec3 size, int layer) {
  eng::SceneObject* o = world.CreateObject(name);
  o->layer = layer;
  o->transform().SetPosition(center);
  auto* box = o->Attach<eng::BoxShape>();
  box->size = size;
  return o;
}

eng::SceneObject* CatWorld::AddRamp(eng::Vec3 at, float angle, float width, float length) {
  eng::SceneObject* o = world.CreateObject("Ramp");
  o->transform().SetPosition(at);
  // The batch holds back waking until the mesh text below is set.
  world.BeginBatch();
  auto* mesh = o->Attach<eng::MeshShape>();
  std::ostringstream d;
  // Width, length and angle, in that order: a 60 degree ramp of default size reads "ramp 20 20
  // 60".
  d << "ramp " << width << " " << length << " " << angle;
  mesh->mesh = d.str();
  world.EndBatch();
  return o;
}

eng::SceneObject* CatWorld::AddMainCamera(eng::Vec3 position, eng::Quat rotation) {
  eng::SceneObject* o = world.CreateObject("Main Camera");
  o->tag = "MainCamera";
  o->transform().SetPosition(position);
  o->transform().SetRotation(rotation);
  o->Attach<eng::Camera>();
  return o;
}

void CatWorld::MakeCat(eng::Vec3 feet) {
  cat = world.CreateObject("Cat");
  cat->tag = "Player";
  cat->transform().SetPosition(feet);
  // Components wake together, as they do from a scene file: the controller
  // finds the capsule when it is created.
  world.BeginBatch();
  controller_cc = cat->Attach<eng::Walker>();
  // Taller than the 1 unit the slide ray starts above the feet, so that ray
  // starts inside the cat and never sees it.
  controller_cc->height = 1.2f;
  controller_cc->radius = 0.3f;
  // Half the height, so the capsule's lower end sits at the object's origin.
  controller_cc->center = {0, 0.6f, 0};
  AddCatParts(cat);
  controller = cat->Attach<game::TP_Controller>();
  motor = cat->Attach<game::TP_Motor>();
  pusher = cat->Attach<game::PushObjects>();
  world.EndBatch();
}

void CatWorld::MakeCatOnFloor(eng::Vec3 feet) {
  AddGround();
  AddMainCamera();
  MakeCat(feet);
  Frames(5);
}

void CatWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt);
}

void CatWorld::Settle() {
  // Must come first, or the move could start from a place the test has already changed.
  physics.ReadPlacements();
  controller_cc->Move({0, -0.05f, 0});
}

testing::AssertionResult Near(eng::Vec3 actual, eng::Vec3 expected, float tolerance) {
  // Each axis is compared on its own. A NaN fails every comparison and so is reported as a
  // mismatch.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ") within "
                                     << tolerance;
}

}  // namespace player_test
