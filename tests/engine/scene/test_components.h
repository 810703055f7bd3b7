// Small components for the scene-file tests: one of every kind of field a
// designer can write, and counters that show when steps ran.
#pragma once

#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace scene_test {

struct Mover : eng::Component {
  float speed = 1;
  int count = 0;
  bool flag = false;
  std::string label;
  eng::Vec3 dir{0, 0, 0};
  eng::Color tint;
  eng::Ref<eng::SceneObject> target;
  eng::Ref<Mover> buddy;
  std::vector<eng::Ref<eng::SceneObject>> waypoints;
  eng::Binding onPress;

  // What the fields held when OnCreate ran (-1: never woke).
  float speed_at_create = -1;
  eng::SceneObject* target_at_create = nullptr;
  int pokes = 0;
  int added = 0;

  static inline int creations = 0;

  void OnCreate() override {
    ++creations;
    speed_at_create = speed;
    target_at_create = target.Get();
  }
  void Poke() { ++pokes; }
  void Add(int n) { added += n; }
};

// Inherits Mover's fields.
struct FastMover : Mover {
  float boost = 2;
};

// No fields at all.
struct Marker : eng::Component {};

}  // namespace scene_test
