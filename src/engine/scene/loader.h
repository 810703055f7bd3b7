// The scene loader's insides, shared by the scene module's files (not part
// of the engine's public headers): one file, a scene or a template, on its
// way into the world (loader.cpp), and the quoting of what the files say.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/message_text.h"
#include "engine/scene_file.h"

namespace eng {

namespace scene_text {

// Names and keys from the file, quoted; control bytes are escaped so an
// error never writes terminal escapes.
inline std::string Q(const std::string& s) { return QuoteForMessage(s); }
std::string UnknownKey(const std::string& key, const std::set<std::string>& allowed);

// Deeper hierarchies than this are a mistake in the file (and would run the
// loader out of stack).
constexpr long kMaxDepth = 100;

}  // namespace scene_text

struct SceneFiles::TemplateEntry {
  std::string name;
  std::string file;
  Json json;              // parsed and checked
  long depth = 0;         // levels below its root, through the templates it places
  Ref<SceneObject> root;  // once built
};

class SceneFiles::Loader final : public LoadContext {
 public:
  // `template_name` is set when the file is a template.
  Loader(SceneFiles& files, std::string file, const std::string* template_name)
      : files_(files), file_(std::move(file)), template_name_(template_name ? *template_name : "") {}

  // ---- LoadContext ----
  SceneObject* FindObject(const std::string& path) override;
  SceneObject* FindTemplate(const std::string& name) override;
  const std::string& ContentRoot() const override { return files_.content_root_; }
  World& GetWorld() override { return files_.world_; }

  // How deep an object under `parent_path` sits (0 for a root).
  static long LevelOf(const std::string& parent_path);
  // The deepest level checked so far in this file (with placed templates).
  long deepest() const { return deepest_; }

  std::string At(const std::string& path, const std::string& what) const;
  // A layer that step 1 has checked.
  int LayerNumber(const Json& l);

  // ---- step 1: check ----
  std::string CheckScene(const Json& scene);

  // A template file holds one object tree; its root takes the template's name.
  std::string CheckTemplateRoot(const Json& root);

  std::string CheckObject(const Json& o, const std::string& parent_path, const std::string& where,
                          const std::string* forced_name);

  std::string CheckComponent(const Json& c, const std::string& path, size_t i);

  std::string CheckFieldNames(const Json& fields, const ClassInfo& info, const std::string& path);

  std::string CheckPlacement(const Json& o, const std::string& parent_path, const std::string& where,
                             const std::string* forced_name);

  // ---- step 2: build ----
  // Creates `o` and its children under `parent`; returns what it made (even
  // when `err` is set half-way, so that it can be taken back).
  SceneObject* Build(const Json& o, SceneObject* parent, const std::string* forced_name, std::string& err);

  // Every field of every component made by Build, in file order.
  std::string SetFields();

 private:
  struct FieldJob {
    Ref<Component> component;
    const Json* fields;
    std::string path;
    std::string class_name;
  };

  static void ApplyTransform(const Json& o, SceneObject* g, const SceneObject* from);

  static size_t CountTree(const SceneObject* g);

  static void MarkTemplate(SceneObject* g);

  void RegisterTree(SceneObject* g);

  SceneFiles& files_;
  std::string file_;
  std::string template_name_;
  std::map<std::string, Ref<SceneObject>> paths_;  // first object with a path wins
  std::vector<FieldJob> jobs_;
  std::string template_error_;
  long deepest_ = 0;
};

}  // namespace eng
