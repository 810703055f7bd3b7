// Scene files, templates and the scene manifest (docs/scene-format.md).
//
// A scene file is JSON: {"objects": [...]}. Loading happens in three steps:
//   1. read and check: JSON syntax, object shapes, component classes and
//      field names, templates (files exist and are well formed). Nothing in
//      the world is touched; a broken file stops here.
//   2. build: inside World::BeginBatch(), create every object and component,
//      then set every field (so references may point forward in the file).
//      Errors found here (a wrong value type, a reference to nothing) take
//      back everything this load created before anything wakes.
//   3. World::EndBatch() wakes the new components.
//
// Templates (content/templates/Name.json) are loaded once per world on first
// use and kept as dormant objects marked isTemplate, outside every scene (the
// World never wakes, updates or finds them; their own active flags stay as
// designed so that copies start as designed). Scene files place them with
// {"template": "Name", ...} and game code copies them with World::Copy.
//
// Every error is one line naming the file, the object path and the field.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/json_file.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

struct SceneFileSettings {
  // Folder holding scenes.json, scenes/ and templates/.
  std::string contentRoot;
};
// The content the program found for itself (DefaultContentRoot()).
SceneFileSettings DefaultSceneFileSettings();

// ---------------------------------------------------------------------------
// The manifest (content/scenes.json): the build list, plus scenes without an
// index that are loaded by name. Each entry's file is resolved against
// `content_root` and must exist. Returns "" or an error naming the manifest
// and the entry (both entries for a duplicate index or name).
[[nodiscard]] std::string ParseSceneManifest(const std::string& text, const std::string& label,
                                             const std::string& content_root, std::vector<SceneEntry>& out);
[[nodiscard]] std::string ReadSceneManifest(const std::string& content_root, std::vector<SceneEntry>& out);

// ---------------------------------------------------------------------------
// Layer names (content/layers.json): {"SeeThrough": 8, ...}, each a name for
// one of the layers 0 to 31. Scene files name an object's layer by one of
// them ("layer": "SeeThrough"). "Default" (0) and "RayBlind" (2, the layer
// rays skip) are always there and keep their numbers.
struct LayerTable {
  std::map<std::string, int> byName;
  LayerTable();
  // Null for a name the table does not hold.
  const int* Find(const std::string& name) const;
  std::vector<std::string> Names() const;
};
// Returns "" or an error naming the file and the entry (both names when two
// share a number).
[[nodiscard]] std::string ParseLayerTable(const std::string& text, const std::string& label, LayerTable& out);
// A content folder without layers.json has the two built-in names only.
[[nodiscard]] std::string ReadLayerTable(const std::string& content_root, LayerTable& out);

// ---------------------------------------------------------------------------
// The scene-file service of one world: the loader the World calls, and the
// template cache.
class SceneFiles : public Service {
 public:
  explicit SceneFiles(World& world);
  ~SceneFiles() override;

  void SetContentRoot(std::string root);
  const std::string& contentRoot() const { return content_root_; }
  // At most this many objects are made by one load, with the templates it
  // builds (a few templates placing each other many times would otherwise
  // fill the memory); more is an error and nothing of the load is kept.
  static constexpr size_t kDefaultObjectLimit = 200000;
  void SetObjectLimit(size_t n) { object_limit_ = n; }
  // The content's layer names, read on first use; "" or what is wrong with layers.json.
  const LayerTable& layers();
  const std::string& layerError();

  // The World's SceneFileLoader: reads `scene.file` and adds its objects.
  [[nodiscard]] std::string Load(const SceneEntry& scene);
  // The same from text already in memory; `label` names it in errors.
  [[nodiscard]] std::string LoadText(const std::string& text, const std::string& label);
  // Step 1 only: "" when the file would get past reading and checking.
  [[nodiscard]] std::string Check(const SceneEntry& scene);

  // A template by name, loaded on first use. Null when it is missing or
  // broken; `error` (if set) then receives the reason.
  SceneObject* Template(const std::string& name, std::string* error = nullptr);
  // Names of the templates loaded so far (sorted).
  std::vector<std::string> LoadedTemplates() const;

  struct TemplateEntry;
  class Loader;

 private:
  friend class Loader;
  // One load (scene or template) and the loads it sets off; what failed is
  // destroyed when the outermost one ends, after every batch is closed.
  struct Operation {
    explicit Operation(SceneFiles& files);
    ~Operation();
    void Fail();  // also takes back the templates first built during it
    SceneFiles& files;
    size_t mark;
  };
  void Discard(SceneObject* root);
  const Json* CheckedTemplate(const std::string& name, std::string& err);
  // Counts `n` more objects for this load; false (and `err`) past the limit.
  bool Made(size_t n, std::string& err);
  const Json* NodeInTemplate(const Json& root, const std::string& sub);

  void ReadLayers();

  World& world_;
  std::string content_root_;
  bool layers_read_ = false;
  LayerTable layers_;
  std::string layer_error_;
  std::map<std::string, std::unique_ptr<TemplateEntry>> templates_;
  std::vector<std::string> checking_;    // templates being checked (to refuse loops)
  std::set<std::string> building_;       // templates being built
  std::vector<std::string> loaded_;      // templates built during the current operation
  std::vector<Ref<SceneObject>> trash_;  // taken back, destroyed when the operation ends
  int depth_ = 0;
  size_t made_ = 0;  // objects made by the current outermost load
  size_t object_limit_ = kDefaultObjectLimit;
};

// Installs scene files into `world`: the SceneFiles service with the content
// root, the manifest as the build list, and the world's scene loader.
// Returns "" or the manifest's error (the world is then left as it was).
[[nodiscard]] std::string InstallSceneFiles(World& world, const SceneFileSettings& settings);

}  // namespace eng
