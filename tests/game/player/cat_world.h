// A small headless level for the cat: real physics, a ground, a main camera
// and the cat with its capsule, controller, motor and prop pusher. Tests add
// what they need (slopes, props, clips) and run frames.
//
// Kept free of the renderer's and the animation player's headers, which
// cannot meet in one file; the camera is made in cat_world.cpp.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/player/push_objects.h"
#include "game/player/tp_controller.h"
#include "game/player/tp_motor.h"

namespace player_test {

inline constexpr float kDt = 1.0f / 60.0f;

class CatWorld : public testing::Test {
 protected:
  CatWorld();
  ~CatWorld() override;

  // A static box whose top face is at `top` (default: a wide floor at y = 0).
  eng::SceneObject* AddGround(float top = 0, eng::Vec3 size = {200, 1, 200});
  // A static box of `size` centred at `center`.
  eng::SceneObject* AddBox(const std::string& name, eng::Vec3 center, eng::Vec3 size, int layer = 0);
  // A static ramp rising along +z at `angle` degrees, low edge through `at`.
  eng::SceneObject* AddRamp(eng::Vec3 at, float angle, float width = 20, float length = 20);
  // The main camera (tagged "MainCamera") at `position` with `rotation`.
  eng::SceneObject* AddMainCamera(eng::Vec3 position = {0, 5, -10}, eng::Quat rotation = eng::Quat(1, 0, 0, 0));
  // The cat at `feet` (the capsule stands on its object's origin), tagged "Player".
  void MakeCat(eng::Vec3 feet = {0, 0, 0});
  // Called by MakeCat while the cat's components are being added, before the
  // controller: a test adds its animation player here.
  virtual void AddCatParts(eng::SceneObject* /*cat*/) {}
  // A camera, then the cat standing on the floor, settled for a few frames.
  void MakeCatOnFloor(eng::Vec3 feet = {0, 0, 0});

  void Frames(int n, float dt = kDt);
  // Moves the cat down a little so that its grounded flag is fresh.
  void Settle();
  bool Grounded() const { return controller_cc && controller_cc->onGround(); }
  size_t LogCount(const std::string& line) const { return world.log.Count(line); }

  eng::World world;
  eng::PhysicsWorld& physics;
  std::shared_ptr<eng::PrefStore> prefs;

  eng::SceneObject* cat = nullptr;
  eng::Walker* controller_cc = nullptr;
  game::TP_Controller* controller = nullptr;
  game::TP_Motor* motor = nullptr;
  game::PushObjects* pusher = nullptr;
};

// Near-equality of vectors, with the values in the failure message.
testing::AssertionResult Near(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-4f);

}  // namespace player_test
