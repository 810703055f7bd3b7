// Scene files and templates: reading, checking and building them in a World.
//
// Assumes: component classes registered themselves before the first load
// (static registration in their own .cpp); field values are read by the
// FieldCodecs, which report type errors and references to nothing as text.
//
// How it works: a file is parsed (duplicate keys count as syntax errors) and
// checked as plain JSON first: every object's keys and basic values, every
// component class and field name, every placed template (parsed and checked
// the same way, placements that loop are refused). Only then does anything
// reach the world. Building runs inside one batch: objects and components
// first (remembering each object's path), then every field, so references
// may point forward. If a field fails, everything this load made is switched
// off before the batch closes (so nothing wakes) and destroyed right after.
//
// Templates are built once per world, marked isTemplate (the World neither
// wakes nor finds them) and kept outside scenes; their root is named after
// the template so that references to them read "template:Name/Part".
//
// This file holds the SceneFiles service; the manifest, the layer names and
// the loader have files of their own.
#include "engine/scene_file.h"

#include <algorithm>
#include <filesystem>

#include "engine/file_budget.h"
#include "engine/message_text.h"
#include "scene/loader.h"

namespace eng {

namespace fs = std::filesystem;
using scene_text::kMaxDepth;
using scene_text::Q;

namespace {

// The name becomes a file name under "templates", so the allowed characters leave out both
// slashes, and ".." is refused anywhere in it. "Door v1.2" passes; ".door", " door" and "a..b" do
// not.
bool ValidTemplateName(const std::string& n) {
  if (n.empty() || n[0] == '.' || n[0] == ' ') return false;
  // The cast matters: std::isalnum is undefined for negative values, and plain char may be signed
  // for bytes above 127.
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ')) return false;
  return n.find("..") == std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// SceneFiles

SceneFiles::SceneFiles(World& world) : world_(world), content_root_(world.contentRoot()) {}
SceneFiles::~SceneFiles() = default;

// The world gets its copy before `root` is moved from. Clearing the flag makes the next use of
// layers() or layerError() read the new folder's layer file.
void SceneFiles::SetContentRoot(std::string root) {
  world_.SetContentRoot(root);
  content_root_ = std::move(root);
  layers_read_ = false;
}

void SceneFiles::ReadLayers() {
  if (layers_read_) return;
  // Set before the read, so a failure is not tried again on every call. The error stays in
  // `layer_error_` until the content root is set again, and `layers_` keeps its former contents.
  layers_read_ = true;
  layer_error_ = ReadLayerTable(content_root_, layers_);
}

const LayerTable& SceneFiles::layers() {
  ReadLayers();
  return layers_;
}

const std::string& SceneFiles::layerError() {
  ReadLayers();
  return layer_error_;
}

// Operations nest: a scene load opens one, and each template built along the way opens another
// inside it. `mark` remembers how many templates had been built before, so Fail takes back only
// the later ones. The object count is reset by the outermost one alone, so the limit covers the
// scene and its templates together.
SceneFiles::Operation::Operation(SceneFiles& f) : files(f), mark(f.loaded_.size()) {
  if (files.depth_++ == 0) files.made_ = 0;
}

// Reserves room for `n` more objects in the current load. On refusal the count stays as it was and
// `err` is filled in.
bool SceneFiles::Made(size_t n, std::string& err) {
  if (made_ + n > object_limit_) {
    err = "this load would make more than " + std::to_string(object_limit_) +
          " objects (templates placing many templates?); nothing of it is kept";
    return false;
  }
  made_ += n;
  return true;
}

SceneFiles::Operation::~Operation() {
  // An inner operation may end while the outer one's batch is still open, so destroying is left to
  // the outermost.
  if (--files.depth_ > 0) return;
  // Every batch this module opened is closed: what failed can go now.
  auto trash = std::move(files.trash_);
  // A moved-from container has an unspecified state, so it is emptied explicitly before the
  // objects are destroyed.
  files.trash_.clear();
  for (auto& r : trash)
    if (SceneObject* o = r.Get()) files.world_.DestroyAtOnce(o);
  files.loaded_.clear();
}

void SceneFiles::Operation::Fail() {
  // Templates first built during this operation go with it.
  for (size_t i = mark; i < files.loaded_.size(); ++i)
    if (auto it = files.templates_.find(files.loaded_[i]); it != files.templates_.end()) {
      // Only the built objects go. The checked JSON stays in `templates_`, so a later use builds
      // the template again without reading its file.
      files.Discard(it->second->root.Get());
      it->second->root.Reset();
    }
  // Drops the names just handled, so an enclosing operation that fails as well does not go through
  // them again.
  files.loaded_.resize(mark);
}

void SceneFiles::Discard(SceneObject* root) {
  // Null is expected: Fail passes on roots that may have been reset already, as Template does with
  // its own before calling it.
  if (!root) return;
  root->SetActiveOwn(false);  // nothing in it wakes when the batch closes
  trash_.push_back(root);
}

const Json* SceneFiles::CheckedTemplate(const std::string& name, std::string& err) {
  if (!ValidTemplateName(name)) {
    err = "bad template name " + Q(name) + " (letters, digits, spaces, '_', '-' and '.')";
    return nullptr;
  }
  if (auto it = templates_.find(name); it != templates_.end()) return &it->second->json;
  if (std::find(checking_.begin(), checking_.end(), name) != checking_.end()) {
    std::string chain;
    for (auto& n : checking_) chain += n + " -> ";
    err = "template " + Q(name) + " places itself (" + chain + name + ")";
    return nullptr;
  }
  std::string file;
  if (auto e = ContentFilePath(content_root_, "templates", name + ".json", file); !e.empty()) {
    err = "template " + e;
    return nullptr;
  }
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    err = "template " + Q(name) + " not found (no file " + file + ")";
    return nullptr;
  }
  auto entry = std::make_unique<TemplateEntry>();
  entry->name = name;
  entry->file = file;
  std::string text;
  if (auto e = ReadBudgeted(file, FileKind::Template, text); !e.empty()) {
    err = "template " + Q(name) + ": " + e;
    return nullptr;
  }
  if (auto e = ParseJsonText(text, file, entry->json); !e.empty()) {
    err = "template " + Q(name) + ": " + e;
    return nullptr;
  }
  // Templates placing templates: the chain itself is held to the depth
  // limit, so a long chain is refused before it is read to its end.
  if (static_cast<long>(checking_.size()) >= kMaxDepth) {
    err = "template " + Q(name) + ": templates place templates more than " + std::to_string(kMaxDepth) + " deep (" +
          checking_.front() + " -> ... -> " + checking_.back() + " -> " + name + ")";
    return nullptr;
  }
  checking_.push_back(name);
  Loader checker(*this, file, &name);
  std::string e = checker.CheckTemplateRoot(entry->json);
  checking_.pop_back();
  entry->depth = checker.deepest();
  if (!e.empty()) {
    err = "template " + Q(name) + ": " + e;
    return nullptr;
  }
  const Json* out = &entry->json;
  templates_[name] = std::move(entry);
  return out;
}

// The object node at `sub` ("" for the root) of a checked template, seen
// through placements (a placed template's root and children count as its own).
const Json* SceneFiles::NodeInTemplate(const Json& root, const std::string& sub) {
  const Json* node = &root;
  std::string rest = sub;
  while (true) {
    // A loop and not a single step, because a template's root may itself place a template. It ends
    // since placements that loop never pass the check.
    while (node->contains("template")) {
      std::string err;
      node = CheckedTemplate((*node)["template"].get<std::string>(), err);
      if (!node) return nullptr;
    }
    if (rest.empty()) return node;
    size_t slash = rest.find('/');
    // With "Lid/Hinge" this takes "Lid" and leaves "Hinge" for the next round. Without a slash,
    // substr takes the whole text and the rest becomes empty, which ends the walk at the next real
    // node.
    std::string head = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    const Json* next = nullptr;
    if (node->contains("children"))
      for (auto& c : (*node)["children"]) {
        // Follows the naming rules of Build: the written name, else the placed template's name,
        // else the default. Of several children with the same name the first is taken.
        std::string n = c.contains("name")       ? c["name"].get<std::string>()
                        : c.contains("template") ? c["template"].get<std::string>()
                                                 : "SceneObject";
        if (n == head) {
          next = &c;
          break;
        }
      }
    if (!next) return nullptr;
    node = next;
  }
}

// Returns the root for "Name" or the object below it for "Name/Part", building the template first
// if needed. On failure it returns null with the reason in `error`, which may be null if the
// caller does not want it.
SceneObject* SceneFiles::Template(const std::string& name_path, std::string* error) {
  std::string local_err;
  std::string& err = error ? *error : local_err;
  err.clear();
  size_t slash = name_path.find('/');
  std::string name = name_path.substr(0, slash);
  std::string part = slash == std::string::npos ? "" : name_path.substr(slash + 1);
  auto part_of = [&](SceneObject* root) -> SceneObject* {
    if (part.empty()) return root;
    SceneObject* p = root->FindChild(part);
    if (!p) err = "template " + Q(name) + " has no object " + Q(part);
    return p;
  };
  if (auto it = templates_.find(name); it != templates_.end() && it->second->root)
    return part_of(it->second->root.Get());
  // Reached while Build is still making this tree. Once the root is recorded the test above
  // answers first.
  if (building_.count(name)) {
    err = "template " + Q(name) + " is still being built (it places itself)";
    return nullptr;
  }
  // Declared before the batch opens, so its destructor runs after EndBatch, when discarded objects
  // may be destroyed.
  Operation op(*this);
  const Json* json = CheckedTemplate(name, err);
  if (!json) return nullptr;
  TemplateEntry& entry = *templates_[name];
  building_.insert(name);
  Loader loader(*this, entry.file, &name);
  world_.BeginBatch();
  SceneObject* root = loader.Build(*json, nullptr, &name, err);
  if (root && err.empty()) {
    // Recorded before the fields are set, so a field inside the template may refer to the template
    // itself. If a field then fails, the root is reset again below.
    entry.root = root;
    loaded_.push_back(name);
    err = loader.SetFields();
  }
  building_.erase(name);
  if (!err.empty()) {
    err = "template " + Q(name) + ": " + err;
    // Must come before EndBatch: switching the root off while the batch is open is what keeps its
    // objects from waking.
    Discard(root);
    entry.root.Reset();
    op.Fail();
  }
  // Reached on success and on failure alike. There must be no return between BeginBatch and here,
  // or the batch would stay open.
  world_.EndBatch();
  if (!err.empty()) return nullptr;
  // A part that does not exist gives null and an error, but the template itself was built and is
  // kept.
  return part_of(root);
}

std::vector<std::string> SceneFiles::LoadedTemplates() const {
  std::vector<std::string> out;
  // Templates that were only checked have an entry without a root and are left out.
  for (auto& [n, e] : templates_)
    if (e->root) out.push_back(n);
  return out;
}

std::string SceneFiles::Check(const SceneEntry& scene) {
  std::string text;
  if (auto e = ReadBudgeted(scene.file, FileKind::Scene, text); !e.empty()) return e;
  Json j;
  if (auto e = ParseJsonText(text, scene.file, j); !e.empty()) return e;
  if (!layerError().empty()) return layerError();
  Loader loader(*this, scene.file, nullptr);
  return loader.CheckScene(j);
}

std::string SceneFiles::Load(const SceneEntry& scene) {
  std::string text;
  if (auto e = ReadBudgeted(scene.file, FileKind::Scene, text); !e.empty()) return e;
  return LoadText(text, scene.file);
}

std::string SceneFiles::LoadText(const std::string& text, const std::string& label) {
  // Declared before the loader, whose field jobs point into it, so it is destroyed after the
  // loader.
  Json j;
  if (auto e = ParseJsonText(text, label, j); !e.empty()) return e;
  if (!layerError().empty()) return layerError();
  Operation op(*this);
  Loader loader(*this, label, nullptr);
  // Returning here is simple because no batch is open and nothing has been made yet.
  if (auto e = loader.CheckScene(j); !e.empty()) return e;
  std::string err;
  std::vector<SceneObject*> roots;
  world_.BeginBatch();
  for (auto& o : j["objects"]) {
    // The root is kept even when `err` is set, because Build hands back half-made trees; one
    // missing from `roots` would survive the failed load.
    if (SceneObject* g = loader.Build(o, nullptr, nullptr, err)) roots.push_back(g);
    if (!err.empty()) break;
  }
  // Waits until all roots are built, so a field in the first object may refer to one in the last.
  if (err.empty()) err = loader.SetFields();
  if (!err.empty()) {
    // Switches off and queues every root while the batch is open; the objects are destroyed when
    // `op` goes out of scope, after EndBatch.
    for (auto* r : roots) Discard(r);
    op.Fail();
  }
  world_.EndBatch();
  return err;
}

std::string InstallSceneFiles(World& world, const SceneFileSettings& settings) {
  std::vector<SceneEntry> list;
  if (auto e = ReadSceneManifest(settings.contentRoot, list); !e.empty()) return e;
  if (auto e = world.SetBuildList(list); !e.empty()) return settings.contentRoot + "/scenes.json: " + e;
  // Read here so that a mistake in the layer file fails the installation itself. The result is not
  // passed on: SceneFiles reads its own table on first use.
  LayerTable layers;
  if (auto e = ReadLayerTable(settings.contentRoot, layers); !e.empty()) return e;
  SceneFiles& files = world.GetService<SceneFiles>();
  files.SetContentRoot(settings.contentRoot);
  // The callbacks hold a reference to the service, so it must live as long as they can be called.
  // They use that service's own world and ignore the one passed in.
  world.SetSceneFileLoader([&files](World&, const SceneEntry& s) { return files.Load(s); });
  world.SetSceneFileChecker([&files](const SceneEntry& s) { return files.Check(s); });
  return "";
}

}  // namespace eng