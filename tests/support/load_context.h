// Resolves scene-file references against a world, as a scene file would,
// for tests that set registered fields from JSON without a scene file.
#pragma once

#include <string>

#include "engine/reflect.h"
#include "engine/world.h"

namespace test_support {

class WorldLoadContext : public eng::LoadContext {
 public:
  WorldLoadContext(eng::World& world, std::string root) : world_(world), root_(std::move(root)) {}
  eng::SceneObject* FindObject(const std::string& path) override { return world_.FindByPath(path); }
  eng::SceneObject* FindTemplate(const std::string&) override { return nullptr; }
  const std::string& ContentRoot() const override { return root_; }
  eng::World& GetWorld() override { return world_; }

 private:
  eng::World& world_;
  std::string root_;
};

}  // namespace test_support
