// A headless world with a few level pieces, and a component that writes
// down every physics notice its object receives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/world.h"

namespace physics_test {

using eng::Vec3;

// Notes every notice as "<Kind> <other object's name>" (also into `sink`,
// which outlives the object when it is destroyed).
struct Recorder : eng::Component {
  std::vector<std::string> events;
  std::vector<std::string>* sink = nullptr;
  std::vector<eng::WalkerHit> hits;
  std::vector<eng::Contact> contact_starts;

  void Note(const std::string& e) {
    events.push_back(e);
    if (sink) sink->push_back(e);
  }
  void OnZoneEnter(eng::Shape& o) override { Note("ZoneEnter " + o.sceneObject()->name); }
  void OnZoneExit(eng::Shape& o) override { Note("ZoneExit " + o.sceneObject()->name); }
  void OnContactStart(const eng::Contact& c) override {
    Note("ContactStart " + c.sceneObject->name);
    contact_starts.push_back(c);
  }
  void OnContactEnd(const eng::Contact& c) override {
    Note("ContactEnd " + (c.sceneObject ? c.sceneObject->name : std::string("?")));
  }
  void OnWalkerHit(const eng::WalkerHit& h) override { hits.push_back(h); }

  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  std::string All() const {
    std::string s;
    for (auto& e : events) s += (s.empty() ? "" : ", ") + e;
    return "[" + s + "]";
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() { world.log.SetCapture(true); }

  eng::PhysicsWorld& physics() { return world.GetService<eng::PhysicsWorld>(); }

  eng::SceneObject* Box(const std::string& name, Vec3 position, Vec3 size, eng::Quat rotation = {1, 0, 0, 0}) {
    eng::SceneObject* o = world.CreateObject(name);
    o->transform().localPosition = position;
    o->transform().localRotation = rotation;
    o->Attach<eng::BoxShape>()->size = size;
    return o;
  }
  // A wide floor whose top is at y = 0.
  eng::SceneObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

  // A slope rising along +z at `degrees`, its foot on the ground at z = foot_z:
  // a tilted box, or a generated wedge mesh.
  eng::SceneObject* Ramp(float degrees, float foot_z, bool as_mesh) {
    if (as_mesh) {
      eng::SceneObject* o = world.CreateObject("Ramp");
      o->transform().localPosition = {0, 0, foot_z};
      o->Attach<eng::MeshShape>()->mesh = "ramp 6 12 " + std::to_string(degrees);
      return o;
    }
    const float length = 24, thickness = 1;
    eng::Quat tilt = eng::Euler(-degrees, 0, 0);  // a negative pitch lifts the far end
    Vec3 center = Vec3(0, 0, foot_z) + tilt * Vec3(0, -thickness / 2, length / 2);
    return Box("Ramp", center, {6, thickness, length}, tilt);
  }

  // A capsule 2 high standing on the ground at (x, z) (resting contactGap above it).
  eng::Walker* Cat(float x = 0, float z = 0, float y = 1.1f) {
    eng::SceneObject* o = world.CreateObject("Cat");
    o->transform().localPosition = {x, y, z};
    return o->Attach<eng::Walker>();
  }

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }

  bool Logged(const std::string& part) const {
    for (auto& l : world.log.captured())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::string LogText() const {
    std::string s;
    for (auto& l : world.log.captured()) s += l + "\n";
    return s;
  }

  eng::World world;
};

// Walks a walker with gravity the way game code does: falling speed
// grows while in the air and resets on the ground.
struct Walker {
  eng::Walker* cc;
  float fall = 0;
  eng::MoveFlags seen = eng::MoveFlags::None;
  void Step(Vec3 velocity, float dt, bool gravity = true) {
    if (gravity) fall = cc->onGround() ? -1.0f : fall - 9.81f * dt;
    eng::MoveFlags f = cc->Move(Vec3(velocity.x * dt, (gravity ? fall : 0) * dt + velocity.y * dt, velocity.z * dt));
    seen = seen | f;
  }
};

}  // namespace physics_test
