// A small headless street for the creatures: real physics, the shipped
// templates and clips, a ground and a bare cat (an object tagged "Player"
// with a capsule controller that the tests move by hand). Each test writes
// the objects it needs as scene-file JSON, so the templates are tested as
// the scenes place them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace creatures_test {

inline constexpr float kDt = 1.0f / 60.0f;

class CreatureWorld : public testing::Test {
 protected:
  CreatureWorld();
  ~CreatureWorld() override;

  // Loads a scene of the ground, the cat at `cat_at` and `objects` (a JSON
  // list's items, without the brackets). Fails the test on a load error.
  void Load(const std::string& objects, eng::Vec3 cat_at = {0, 0, 0});
  void Frames(int n, float dt = kDt);
  // Runs frames until `done` holds or `seconds` of frames have passed; true if it held.
  bool RunUntil(const std::function<bool()>& done, float seconds);
  // Puts the cat at `feet` (the physics sees it at the next step).
  void MoveCat(eng::Vec3 feet);
  eng::SceneObject* Get(const std::string& path);
  template <class T>
  T* Comp(const std::string& path) {
    eng::SceneObject* o = Get(path);
    return o ? o->Get<T>() : nullptr;
  }
  // How many sounds of `clip` started (each catch or bite starts two: one on
  // the "One shot audio" object, one on the creature's own source).
  size_t Played(const std::string& clip, bool one_shot) const;

  eng::World world;
  eng::PhysicsWorld& physics;
  std::shared_ptr<eng::PrefStore> prefs;
  eng::SceneObject* cat = nullptr;
};

testing::AssertionResult Near(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-4f);

}  // namespace creatures_test
