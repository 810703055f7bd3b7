// Shared helpers for the render tests: a load context over a scratch content
// folder, and field loading through the class registry (as scene files do).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "support/load_context.h"

namespace render_test {

// A fresh folder under the system temp dir, removed afterwards.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("catgame-render-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

using TestContext = test_support::WorldLoadContext;

// Sets a registered field from JSON, as a scene file would; returns the error text.
inline std::string LoadField(eng::Component& c, const std::string& field, const eng::Json& value,
                             eng::LoadContext& ctx) {
  const eng::ClassInfo* info = eng::Registry::Get().Find(typeid(c));
  if (!info) return "class not registered";
  const eng::FieldInfo* f = info->FindField(field);
  if (!f) return "no field " + field;
  return f->load(c, value, ctx);
}

inline eng::Json SaveField(const eng::Component& c, const std::string& field) {
  const eng::ClassInfo* info = eng::Registry::Get().Find(typeid(c));
  const eng::FieldInfo* f = info ? info->FindField(field) : nullptr;
  return f ? f->save(c) : eng::Json("no such field");
}

}  // namespace render_test
