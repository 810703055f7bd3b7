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
#include "engine/scene_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/object_access.h"  // templates are marked by the loader
#include "engine/message_text.h"
#include "engine/physics.h"  // kRayBlindLayer

namespace eng {

namespace fs = std::filesystem;

namespace {

// Names and keys from the file, quoted; control bytes are escaped so an
// error never writes terminal escapes.
std::string Q(const std::string& s) { return QuoteForMessage(s); }

// An empty name leaves the parent path as it is, which the override checks rely on: an override
// for the placed root has an empty child path, so "Hall/Door" joined with "" stays "Hall/Door". An
// empty parent gives the bare name, so root paths have no leading slash.
std::string JoinPath(const std::string& parent, const std::string& name) {
  if (name.empty()) return parent;
  return parent.empty() ? name : parent + "/" + name;
}

// Returns "" when `j` is a list of exactly `n` usable numbers, otherwise the reason without the
// key's name, which the caller puts in front.
std::string CheckNumbers(const Json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return "expected a list of " + std::to_string(n) + " numbers";
  for (auto& v : j) {
    if (!v.is_number()) return "expected a list of " + std::to_string(n) + " numbers";
    // The values are read as float later, and the largest float is about 3.4e38. A number such as
    // 1e39 is finite as a double but would turn infinite in that conversion, so it is refused
    // here.
    if (!std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 3.0e38) return "a number is out of range";
  }
  return "";
}

// Checks nothing itself: `j` must have passed CheckNumbers with a length of 3, or the indexing and
// conversions may fail.
Vec3 ToVec3(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// A single number is a uniform scale, so 2 becomes {2, 2, 2}; a list gives one factor for each
// axis.
Vec3 ScaleOf(const Json& j) {
  if (j.is_number()) {
    float s = j.get<float>();
    return {s, s, s};
  }
  return ToVec3(j);
}

// Object names take part in paths ("Root/Child", "Root/Child:Class").
std::string CheckName(const Json& j) {
  if (!j.is_string()) return "field 'name': expected a string";
  std::string n = j.get<std::string>();
  if (n.empty()) return "field 'name': must not be empty";
  if (n.find('/') != std::string::npos || n.find(':') != std::string::npos)
    return "field 'name': " + Q(n) + " may not contain '/' or ':'";
  return "";
}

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

// Deeper hierarchies than this are a mistake in the file (and would run the
// loader out of stack).
constexpr long kMaxDepth = 100;

// These sets both refuse unknown keys and supply the candidates for near-miss hints. "components"
// and "children" belong to plain objects, "fields" to placements, so a key used on the wrong kind
// of object is reported instead of being ignored. A key that Build learns to read must be added
// here too.
const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                                           "rotation", "scale", "components", "children", "comment"};
const std::set<std::string> kPlacementKeys = {"template", "name",     "tag",   "layer",  "active",
                                              "position", "rotation", "scale", "fields", "comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "comment"};

std::string UnknownKey(const std::string& key, const std::set<std::string>& allowed) {
  return "unknown key " + Q(key) + NearMissText(key, std::vector<std::string>(allowed.begin(), allowed.end()));
}

// An object's layer: a name from the layer table, or (as older files have
// it) a whole number from 0 to 31. Null when it is neither; `error` says why.
const int* LayerOf(const Json& l, const LayerTable& layers, std::string& error) {
  // Gives the returned pointer something to point at when the layer is a plain number. The next
  // numeric layer on the same thread overwrites it, so a caller must copy the value at once, as
  // LayerNumber does. For a named layer the pointer goes into the table instead.
  static thread_local int number = 0;
  if (l.is_string()) {
    const std::string name = l.get<std::string>();
    if (const int* n = layers.Find(name)) return n;
    error = "field 'layer': unknown layer " + Q(name) + NearMissText(name, layers.Names()) +
            "; layers are named in layers.json";
    return nullptr;
  }
  // Only JSON integers count: 8 is accepted, 8.0 and "8" are not numbers of this kind. The
  // comparison is made as long long, before narrowing to int, so a large value cannot wrap into
  // the range.
  if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() <= 31) {
    number = static_cast<int>(l.get<long long>());
    return &number;
  }
  error = "field 'layer': expected a layer name from layers.json (or a whole number from 0 to 31)";
  return nullptr;
}

// The shared keys of objects and placements; "" when they are well formed.
std::string CheckTransformKeys(const Json& o, const LayerTable& layers) {
  // Each key is tested with contains first, because operator[] on a const Json object requires the
  // key to exist. Absent keys are fine; Build then leaves the default or the template's value in
  // place.
  if (o.contains("tag") && !o["tag"].is_string()) return "field 'tag': expected a string";
  if (o.contains("layer")) {
    std::string err;
    if (!LayerOf(o["layer"], layers, err)) return err;
  }
  if (o.contains("active") && !o["active"].is_boolean()) return "field 'active': expected true or false";
  if (o.contains("position"))
    if (auto e = CheckNumbers(o["position"], 3); !e.empty()) return "field 'position': " + e;
  if (o.contains("rotation"))
    if (auto e = CheckNumbers(o["rotation"], 3); !e.empty())
      return "field 'rotation': " + e + " (pitch, yaw, roll in degrees)";
  if (o.contains("scale")) {
    const Json& s = o["scale"];
    // A lone number is wrapped in a list of one so that it goes through the same range check as
    // the entries of a list: a scale of 1e39 is reported as out of range.
    if (!s.is_number()) {
      if (auto e = CheckNumbers(s, 3); !e.empty()) return "field 'scale': expected a number or a list of 3 numbers";
    } else if (auto e = CheckNumbers(Json::array({s}), 1); !e.empty()) {
      return "field 'scale': " + e;
    }
  }
  return "";
}

// Does a registered class (or one of its bases) carry this name?
bool ClassIsA(const ClassInfo* info, const std::string& name) {
  // Walks from the class to its base by name until the registry finds no further class. A null
  // `info` skips the loop and gives false.
  for (; info; info = Registry::Get().Find(info->base))
    if (info->name == name) return true;
  return false;
}

std::vector<std::string> FieldNames(const ClassInfo& info) {
  std::vector<std::string> out;
  for (auto* f : info.AllFields()) out.push_back(f->name);
  return out;
}

std::string FieldList(const ClassInfo& info) {
  std::string list;
  for (auto& n : FieldNames(info)) list += (list.empty() ? "" : ", ") + n;
  return list.empty() ? "it has no fields" : "its fields: " + list;
}

}  // namespace

SceneFileSettings DefaultSceneFileSettings() { return {DefaultContentRoot().path}; }

// ---------------------------------------------------------------------------
// Manifest

std::string ParseSceneManifest(const std::string& text, const std::string& label, const std::string& content_root,
                               std::vector<SceneEntry>& out) {
  Json j;
  if (auto e = ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_array()) return label + ": expected a list of scenes: [{\"index\": 0, \"name\": ..., \"file\": ...}, ...]";
  // Entries are collected here and moved to `out` only after the last one passed, so a failed
  // parse leaves the caller's list untouched.
  std::vector<SceneEntry> list;
  // An index into `list` is also the entry's position in the file, because an entry is either
  // appended or ends the parse. Messages about duplicates can therefore name both entries by
  // position, name and, where there is one, build index.
  auto describe = [&](size_t i) {
    const SceneEntry& s = list[i];
    std::string d = "entry " + std::to_string(i) + " (" + Q(s.name);
    if (s.index >= 0) d += ", index " + std::to_string(s.index);
    return d + ")";
  };
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& e = j[i];
    std::string at = label + ": entry " + std::to_string(i) + ": ";
    if (!e.is_object()) return at + "expected {\"index\", \"name\", \"file\"}";
    // "comment" is accepted but left out of the suggested keys.
    for (auto& [k, v] : e.items())
      if (k != "index" && k != "name" && k != "file" && k != "comment")
        return at + UnknownKey(k, {"index", "name", "file"});
    SceneEntry s;
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
      return at + "field 'name': expected the scene's name (a string)";
    s.name = e["name"].get<std::string>();
    at = label + ": entry " + std::to_string(i) + " (" + Q(s.name) + "): ";
    // The index is optional. An entry without one keeps the default of SceneEntry, and the code
    // here treats a negative index as having none. The upper bound keeps the value well inside
    // int.
    if (e.contains("index")) {
      if (!e["index"].is_number_integer() || e["index"].get<long long>() < 0 || e["index"].get<long long>() > 100000)
        return at + "field 'index': expected a whole number 0 or more";
      s.index = e["index"].get<int>();
    }
    if (!e.contains("file") || !e["file"].is_string() || e["file"].get<std::string>().empty())
      return at + "field 'file': expected the scene file's path under the content folder";
    std::string file = e["file"].get<std::string>();
    if (std::string why = ContentFilePath(content_root, "", file, s.file); !why.empty()) {
      std::string msg = at;
      msg += "field 'file': ";
      msg += why;
      return msg;
    }
    std::error_code ec;
    // The error_code overload does not throw: a file that cannot be examined counts as missing and
    // is reported as text like every other mistake.
    if (!fs::is_regular_file(s.file, ec)) return at + "field 'file': " + Q(file) + ": no such file (" + s.file + ")";
    list.push_back(s);
    // The new entry is already the last in the list, so `k + 1 < size` compares it with each
    // earlier one and not with itself: for the third entry, k runs over 0 and 1. Two entries
    // without a build index do not clash, only equal names or equal indexes do.
    for (size_t k = 0; k + 1 < list.size(); ++k) {
      if (list[k].name == s.name)
        return label + ": " + describe(k) + " and " + describe(list.size() - 1) + " have the same name";
      if (s.index >= 0 && list[k].index == s.index)
        return label + ": " + describe(k) + " and " + describe(list.size() - 1) + " have the same build index";
    }
  }
  out = std::move(list);
  return "";
}

std::string ReadSceneManifest(const std::string& content_root, std::vector<SceneEntry>& out) {
  std::string path = (fs::path(content_root) / "scenes.json").string();
  std::string text;
  if (auto e = ReadTextFile(path, text); !e.empty()) return e;
  return ParseSceneManifest(text, path, content_root, out);
}

// ---------------------------------------------------------------------------
// Layer names

LayerTable::LayerTable() : byName{{"Default", 0}, {"RayBlind", kRayBlindLayer}} {}

// The pointer leads into the map and stays valid while the table is neither replaced nor
// destroyed; null means the name is unknown.
const int* LayerTable::Find(const std::string& name) const {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : &it->second;
}

std::vector<std::string> LayerTable::Names() const {
  std::vector<std::string> names;
  for (auto& [name, n] : byName) names.push_back(name);
  return names;
}

std::string ParseLayerTable(const std::string& text, const std::string& label, LayerTable& out) {
  Json j;
  if (auto e = ParseJsonText(text, label, j); !e.empty()) return e;
  if (!j.is_object()) return label + ": expected an object of layer names and numbers: {\"SeeThrough\": 8, ...}";
  // Starts from the built-in layers, and `by_number` mirrors them, so a file can neither drop a
  // built-in name nor give its number to another one. {"Glass": 0} fails because 0 already belongs
  // to "Default".
  LayerTable table;
  std::map<int, std::string> by_number;
  for (auto& [name, n] : table.byName) by_number[n] = name;
  for (auto& [name, v] : j.items()) {
    // Skipped before its value is looked at, so a comment may hold any JSON value, and no layer
    // can carry this name.
    if (name == "comment") continue;
    const std::string at = label + ": layer " + Q(name) + ": ";
    if (name.empty()) return label + ": a layer name is empty";
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
      return at + "expected a whole number from 0 to 31";
    const int n = static_cast<int>(v.get<long long>());
    // Repeating a built-in layer with its own number is allowed and changes nothing: {"Default":
    // 0} passes, {"Default": 3} is refused.
    if (const int* fixed = table.Find(name)) {
      if (*fixed != n) return at + "is built in as layer " + std::to_string(*fixed) + "; it cannot move";
      continue;
    }
    if (auto it = by_number.find(n); it != by_number.end())
      return at + "layer " + std::to_string(n) + " is already named " + Q(it->second);
    by_number[n] = name;
    table.byName[name] = n;
  }
  out = std::move(table);
  return "";
}

std::string ReadLayerTable(const std::string& content_root, LayerTable& out) {
  std::string path = (fs::path(content_root) / "layers.json").string();
  std::error_code ec;
  // The layer file is optional: without it the built-in names apply and the result is a success. A
  // file that exists but cannot be read or parsed is an error.
  if (!fs::exists(path, ec)) {
    out = LayerTable();
    return "";
  }
  std::string text;
  if (auto e = ReadTextFile(path, text); !e.empty()) return e;
  return ParseLayerTable(text, path, out);
}

// ---------------------------------------------------------------------------
// The loader: one file (a scene or a template) on its way into the world.

struct SceneFiles::TemplateEntry {
  std::string name;
  std::string file;
  Json json;              // parsed and checked
  long depth = 0;         // levels below its root, through the templates it places
  Ref<SceneObject> root;  // once built
};

// One Loader handles one file. The Check methods only look at JSON, and Build and SetFields may
// run only on JSON that passed them, since they read keys without testing types again. The queued
// field jobs point into that JSON, so it must stay alive and unchanged until SetFields returns.
// The class is also the context through which field codecs resolve references.
class SceneFiles::Loader final : public LoadContext {
 public:
  // `template_name` is set when the file is a template.
  Loader(SceneFiles& files, std::string file, const std::string* template_name)
      : files_(files), file_(std::move(file)), template_name_(template_name ? *template_name : "") {}

  // ---- LoadContext ----
  SceneObject* FindObject(const std::string& path) override {
    // Objects of this load come first, so a reference inside a file finds its own object even when
    // the world already holds another one at the same path.
    if (auto it = paths_.find(path); it != paths_.end()) return it->second.Get();
    if (!template_name_.empty()) return nullptr;  // templates outlive scenes: no links into them
    return files_.world_.FindByPath(path);
  }
  SceneObject* FindTemplate(const std::string& name) override {
    // May build the template on the spot, in the middle of SetFields. The first failure is kept in
    // `template_error_`, because the codec only sees a null pointer; SetFields adds the stored
    // reason to its message.
    std::string err;
    SceneObject* t = files_.Template(name, &err);
    if (!t && template_error_.empty()) template_error_ = err;
    return t;
  }
  const std::string& ContentRoot() const override { return files_.content_root_; }
  World& GetWorld() override { return files_.world_; }

  // How deep an object under `parent_path` sits (0 for a root).
  static long LevelOf(const std::string& parent_path) {
    // Counts slashes: "" is level 0, "Hall" puts its children on level 1, "Hall/Door" on level 2.
    // This holds because checked names cannot contain '/'.
    return parent_path.empty() ? 0 : static_cast<long>(std::count(parent_path.begin(), parent_path.end(), '/')) + 1;
  }
  // The deepest level checked so far in this file (with placed templates).
  long deepest() const { return deepest_; }

  std::string At(const std::string& path, const std::string& what) const {
    return file_ + ": object " + Q(path) + ": " + what;
  }
  // A layer that step 1 has checked.
  int LayerNumber(const Json& l) {
    std::string err;
    // Copies the number out straight away, since the pointer may lead to a value that the next
    // lookup overwrites.
    const int* n = LayerOf(l, files_.layers(), err);
    return n ? *n : 0;
  }

  // ---- step 1: check ----
  std::string CheckScene(const Json& scene) {
    if (!scene.is_object()) return file_ + ": expected a scene: {\"objects\": [...]}";
    for (auto& [k, v] : scene.items())
      if (k != "objects" && k != "comment") return file_ + ": " + UnknownKey(k, {"objects"});
    if (!scene.contains("objects") || !scene["objects"].is_array())
      return file_ + ": expected \"objects\": a list of objects";
    const Json& list = scene["objects"];
    // The position in the list is passed along because an object whose name is missing or
    // malformed has no path of its own to report.
    for (size_t i = 0; i < list.size(); ++i)
      if (auto e = CheckObject(list[i], "", "objects[" + std::to_string(i) + "]", nullptr); !e.empty()) return e;
    return "";
  }

  // A template file holds one object tree; its root takes the template's name.
  std::string CheckTemplateRoot(const Json& root) {
    // Looks only at a name that is a string; other types fall through to CheckObject, which
    // reports them.
    if (root.is_object() && root.contains("name") && root["name"].is_string() &&
        root["name"].get<std::string>() != template_name_)
      return At(root["name"].get<std::string>(),
                "a template's root is named after its file; leave out \"name\" or write " + Q(template_name_));
    return CheckObject(root, "", "root object", &template_name_);
  }

  // Checks one object and, recursively, all below it, and returns the first mistake. `where` is
  // the object's place in its parent's list, used until the name is known; `forced_name` is set
  // for a template's root and overrides the default name.
  std::string CheckObject(const Json& o, const std::string& parent_path, const std::string& where,
                          const std::string* forced_name) {
    if (!o.is_object())
      return file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where +
             ": expected an object";
    // Tested before going deeper, so the recursion itself stays bounded. With a limit of 100,
    // levels 0 to 99 are accepted and a child on level 100 is refused.
    long level = LevelOf(parent_path);
    if (level >= kMaxDepth)
      return At(parent_path, "children are nested more than " + std::to_string(kMaxDepth) + " levels deep");
    // Collected over the whole file; for a template it becomes the depth that its placements are
    // measured by.
    deepest_ = std::max(deepest_, level);
    if (o.contains("template")) return CheckPlacement(o, parent_path, where, forced_name);
    // Build and NodeInTemplate use the same default name. The three must agree, or the paths in
    // messages and the targets of overrides would differ from the objects that are made.
    std::string name = forced_name ? *forced_name : "SceneObject";
    if (o.contains("name")) {
      if (auto e = CheckName(o["name"]); !e.empty())
        return file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where + ": " + e;
      name = o["name"].get<std::string>();
    }
    std::string path = JoinPath(parent_path, name);
    // Comes after the name was read so that the message can carry the object's full path.
    for (auto& [k, v] : o.items())
      if (!kObjectKeys.count(k)) return At(path, UnknownKey(k, kObjectKeys));
    if (auto e = CheckTransformKeys(o, files_.layers()); !e.empty()) return At(path, e);
    if (o.contains("components")) {
      const Json& list = o["components"];
      if (!list.is_array()) return At(path, "field 'components': expected a list");
      for (size_t i = 0; i < list.size(); ++i)
        if (auto e = CheckComponent(list[i], path, i); !e.empty()) return e;
    }
    if (o.contains("children")) {
      const Json& list = o["children"];
      if (!list.is_array()) return At(path, "field 'children': expected a list of objects");
      for (size_t i = 0; i < list.size(); ++i)
        if (auto e = CheckObject(list[i], path, "children[" + std::to_string(i) + "]", nullptr); !e.empty()) return e;
    }
    return "";
  }

  std::string CheckComponent(const Json& c, const std::string& path, size_t i) {
    std::string where = "components[" + std::to_string(i) + "]";
    if (!c.is_object()) return At(path, where + ": expected {\"type\": ..., \"fields\": {...}}");
    for (auto& [k, v] : c.items())
      if (!kComponentKeys.count(k)) return At(path, where + ": " + UnknownKey(k, kComponentKeys));
    if (!c.contains("type") || !c["type"].is_string()) return At(path, where + ": field 'type': expected a class name");
    std::string type = c["type"].get<std::string>();
    const ClassInfo* info = Registry::Get().Find(type);
    if (!info) {
      std::vector<std::string> names;
      for (auto* ci : Registry::Get().All()) names.push_back(ci->name);
      return At(path, where + ": field 'type': unknown component class " + Q(type) + NearMissText(type, names));
    }
    if (c.contains("enabled") && !c["enabled"].is_boolean())
      return At(path, "component " + Q(type) + " field 'enabled': expected true or false");
    // Only the field names are checked at this stage. Whether a value suits its field is known
    // when its codec loads it in SetFields.
    if (c.contains("fields")) return CheckFieldNames(c["fields"], *info, path);
    return "";
  }

  std::string CheckFieldNames(const Json& fields, const ClassInfo& info, const std::string& path) {
    if (!fields.is_object()) return At(path, "component " + Q(info.name) + " field 'fields': expected an object");
    for (auto& [k, v] : fields.items())
      if (!info.FindField(k))
        return At(path, "component " + Q(info.name) + ": unknown field " + Q(k) + NearMissText(k, FieldNames(info)) +
                            "; " + FieldList(info));
    return "";
  }

  // Checks a placement in three steps: its own keys, then the placed template with everything that
  // one places, then each override against the template's JSON. No object is needed for this, so a
  // bad override is found before anything is built.
  std::string CheckPlacement(const Json& o, const std::string& parent_path, const std::string& where,
                             const std::string* forced_name) {
    std::string at_parent = file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where;
    if (!o["template"].is_string()) return at_parent + ": field 'template': expected a template name";
    std::string tname = o["template"].get<std::string>();
    // A forced name wins over "name", and "name" over the template's own name. With a forced name,
    // CheckTemplateRoot has already made sure that a written "name" is the same.
    std::string name = forced_name ? *forced_name : tname;
    if (o.contains("name") && !forced_name) {
      if (auto e = CheckName(o["name"]); !e.empty()) return at_parent + ": " + e;
      name = o["name"].get<std::string>();
    }
    std::string path = JoinPath(parent_path, name);
    for (auto& [k, v] : o.items())
      if (!kPlacementKeys.count(k)) return At(path, UnknownKey(k, kPlacementKeys));
    if (auto e = CheckTransformKeys(o, files_.layers()); !e.empty()) return At(path, e);
    std::string err;
    // Parses and checks the template on first use and takes it from the cache afterwards. On
    // success the entry is in `templates_`, so the lookups by `tname` below find it and do not
    // insert an empty one.
    const Json* tjson = files_.CheckedTemplate(tname, err);
    if (!tjson) return At(path, "field 'template': " + err);
    // One depth limit across files: a placed template's own levels count
    // from where it is placed.
    long bottom = LevelOf(parent_path) + files_.templates_[tname]->depth;
    if (bottom >= kMaxDepth)
      return At(path, "field 'template': template " + Q(tname) + " nests its objects " +
                          std::to_string(files_.templates_[tname]->depth) + " levels deep, more than " +
                          std::to_string(kMaxDepth) + " levels in all from here");
    deepest_ = std::max(deepest_, bottom);
    if (o.contains("fields")) {
      const Json& overrides = o["fields"];
      if (!overrides.is_object())
        return At(path, "field 'fields': expected {\"ClassName\": {...}} or {\"Child/Path:ClassName\": {...}}");
      for (auto& [key, fields] : overrides.items()) {
        // Splits at the last colon: "Lid/Hinge:Spin" means class "Spin" on the child "Lid/Hinge",
        // and "Spin" alone means the placed root. Build splits the keys in the same way, and the
        // two must stay alike.
        size_t colon = key.rfind(':');
        std::string sub = colon == std::string::npos ? "" : key.substr(0, colon);
        std::string cls = colon == std::string::npos ? key : key.substr(colon + 1);
        std::string target = JoinPath(path, sub);
        const Json* node = files_.NodeInTemplate(*tjson, sub);
        if (!node) return At(path, "field 'fields': template " + Q(tname) + " has no object " + Q(sub));
        const ClassInfo* info = nullptr;
        // Takes the first component whose class is `cls` or derives from it, so an override may be
        // written against a base class. Its fields are then checked against the component's actual
        // class. The "type" is read without a test because the template has been checked.
        if (node->contains("components"))
          for (auto& c : (*node)["components"]) {
            const ClassInfo* ci = Registry::Get().Find(c["type"].get<std::string>());
            if (ClassIsA(ci, cls)) {
              info = ci;
              break;
            }
          }
        if (!info) return At(target, "field 'fields': template " + Q(tname) + " has no " + Q(cls) + " component here");
        if (auto e = CheckFieldNames(fields, *info, target); !e.empty()) return e;
      }
    }
    return "";
  }

  // ---- step 2: build ----
  // Creates `o` and its children under `parent`; returns what it made (even
  // when `err` is set half-way, so that it can be taken back).
  SceneObject* Build(const Json& o, SceneObject* parent, const std::string* forced_name, std::string& err) {
    World& world = files_.world_;
    if (o.contains("template")) {
      std::string tname = o["template"].get<std::string>();
      std::string name = forced_name ? *forced_name : o.value("name", tname);
      std::string path = parent ? JoinPath(parent->Path(), name) : name;
      std::string terr;
      // Builds the template if this is its first use, so building one scene may build a chain of
      // templates, all before the copy below is made.
      SceneObject* t = files_.Template(tname, &terr);
      if (!t) {
        err = At(path, "field 'template': " + terr);
        return nullptr;
      }
      // The whole tree is counted before it is copied, so a load that grows too large stops before
      // the objects exist.
      if (!files_.Made(CountTree(t), err)) {
        err = At(path, err);
        return nullptr;
      }
      SceneObject* copy = world.Copy(t);
      if (parent) copy->SetParent(parent, false);
      copy->name = name;
      // Runs after the copy has its parent: the local position, rotation and scale are taken from
      // the template again and then replaced by the keys the placement gives. A placement with
      // only "position" thus keeps the template's rotation and scale.
      ApplyTransform(o, copy, t);
      if (o.contains("tag")) copy->tag = o["tag"].get<std::string>();
      if (o.contains("layer")) copy->layer = LayerNumber(o["layer"]);
      // Without an "active" key the copy takes the template's own switch, so a template saved as
      // inactive is placed inactive.
      copy->SetActiveOwn(o.value("active", t->activeOwn()));
      // Inside a template file the copy is part of another template, so every object in it is
      // marked as one.
      if (!template_name_.empty()) MarkTemplate(copy);
      // Every object in the copy gets a path of its own, so fields elsewhere in the file can refer
      // to parts of a placed template.
      RegisterTree(copy);
      if (o.contains("fields"))
        for (auto& [key, fields] : o["fields"].items()) {
          size_t colon = key.rfind(':');
          std::string sub = colon == std::string::npos ? "" : key.substr(0, colon);
          std::string cls = colon == std::string::npos ? key : key.substr(colon + 1);
          SceneObject* target = sub.empty() ? copy : copy->FindChild(sub);
          Component* c = target ? target->GetByName(cls) : nullptr;
          if (!c) {
            err = At(JoinPath(copy->Path(), sub), "field 'fields': no " + Q(cls) + " component to set");
            // Returns the copy and not null, so that the caller holds its root and can discard
            // what was already made.
            return copy;
          }
          jobs_.push_back({c, &fields, target->Path(), cls});
        }
      return copy;
    }
    std::string name = forced_name ? *forced_name : o.value("name", std::string("SceneObject"));
    // Asks before creating, so on refusal there is nothing of this object to take back.
    if (!files_.Made(1, err)) {
      err = At(parent ? JoinPath(parent->Path(), name) : name, err);
      return nullptr;
    }
    SceneObject* g = world.CreateObject(name, parent);
    if (!parent && !template_name_.empty()) {
      SceneObjectAccess::MarkTemplate(*g);
    }
    if (o.contains("tag")) g->tag = o["tag"].get<std::string>();
    if (o.contains("layer")) g->layer = LayerNumber(o["layer"]);
    ApplyTransform(o, g, nullptr);
    if (o.contains("active")) g->SetActiveOwn(o["active"].get<bool>());
    // emplace keeps an existing entry: of two siblings with the same name both are built, but a
    // lookup through this map finds the first.
    paths_.emplace(g->Path(), g);
    if (o.contains("components"))
      for (auto& c : o["components"]) {
        std::string type = c["type"].get<std::string>();
        Component* comp = g->AttachByName(type);
        if (!comp) {  // checked already; only a class that vanished would get here
          err = At(g->Path(), "field 'type': unknown component class " + Q(type));
          return g;
        }
        if (c.contains("enabled") && !c["enabled"].get<bool>()) comp->SetEnabled(false);
        // Values are not set yet, only queued. A field may name an object further down the file,
        // which does not exist at this point.
        if (c.contains("fields")) jobs_.push_back({comp, &c["fields"], g->Path(), type});
      }
    if (o.contains("children"))
      for (auto& child : o["children"]) {
        // The result can be ignored because the child already hangs under `g`. On an error `g`
        // goes back up to the root, and discarding that root takes the half-built tree with it.
        Build(child, g, nullptr, err);
        if (!err.empty()) return g;
      }
    return g;
  }

  // Every field of every component made by Build, in file order.
  std::string SetFields() {
    for (auto& job : jobs_) {
      // The job holds a Ref, so a component that went away since Build shows up here as null and
      // is reported by the class name and path stored in the job.
      Component* c = job.component.Get();
      const ClassInfo* info = c ? c->classInfo() : nullptr;
      if (!info) return At(job.path, "component " + Q(job.class_name) + " is gone before its fields were set");
      for (auto& [key, value] : job.fields->items()) {
        const FieldInfo* f = info->FindField(key);
        if (!f) return At(job.path, "component " + Q(job.class_name) + ": unknown field " + Q(key));
        // Cleared for each field, so that a template error added to the message belongs to this
        // field and not to an earlier one.
        template_error_.clear();
        // The loader passes itself as context; a codec that reads a reference comes back through
        // FindObject or FindTemplate. The first field that fails ends the run, and the caller then
        // discards everything.
        std::string e = f->load(*c, value, *this);
        if (!e.empty()) {
          std::string msg = At(job.path, "component " + Q(job.class_name) + " field " + Q(key) + ": " + e);
          if (!template_error_.empty()) msg += " (" + template_error_ + ")";
          return msg;
        }
      }
    }
    return "";
  }

 private:
  // `fields` points into the parsed file and owns nothing. The path and class name are copies, so
  // a message can still be written when the component is gone.
  struct FieldJob {
    Ref<Component> component;
    const Json* fields;
    std::string path;
    std::string class_name;
  };

  static void ApplyTransform(const Json& o, SceneObject* g, const SceneObject* from) {
    Transform& t = g->transform();
    if (from) {
      t.localPosition = from->transform().localPosition;
      t.localRotation = from->transform().localRotation;
      t.localScale = from->transform().localScale;
    }
    if (o.contains("position")) t.localPosition = ToVec3(o["position"]);
    if (o.contains("rotation")) t.localRotation = Euler(ToVec3(o["rotation"]));
    if (o.contains("scale")) t.localScale = ScaleOf(o["scale"]);
  }

  // Counts the root itself as well: a root with two childless children gives 3.
  static size_t CountTree(const SceneObject* g) {
    size_t n = 1;
    for (auto* c : g->children()) n += CountTree(c);
    return n;
  }

  static void MarkTemplate(SceneObject* g) {
    SceneObjectAccess::MarkTemplate(*g);
    for (auto* c : g->children()) MarkTemplate(c);
  }

  void RegisterTree(SceneObject* g) {
    paths_.emplace(g->Path(), g);
    for (auto* c : g->children()) RegisterTree(c);
  }

  SceneFiles& files_;
  std::string file_;
  std::string template_name_;
  std::map<std::string, Ref<SceneObject>> paths_;  // first object with a path wins
  std::vector<FieldJob> jobs_;
  std::string template_error_;
  long deepest_ = 0;
};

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
  // Only templates that passed every check are stored, so a hit needs no further test.
  if (auto it = templates_.find(name); it != templates_.end()) return &it->second->json;
  // `checking_` is the chain of templates whose check is under way. If A places B and B places A,
  // the second request for A finds it there and reports "A -> B -> A" instead of recursing without
  // end.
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
  // The entry stays local until all checks pass. A failing template leaves nothing in the cache,
  // and the next request reads its file afresh, so a corrected file is picked up.
  auto entry = std::make_unique<TemplateEntry>();
  entry->name = name;
  entry->file = file;
  std::string text;
  if (auto e = ReadTextFile(file, text); !e.empty()) {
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
  // The name is on the chain exactly while its content is checked. Errors come back as text, so
  // the pop is reached on failure too; a name left behind would make later uses look like loops.
  checking_.push_back(name);
  Loader checker(*this, file, &name);
  std::string e = checker.CheckTemplateRoot(entry->json);
  checking_.pop_back();
  entry->depth = checker.deepest();
  if (!e.empty()) {
    err = "template " + Q(name) + ": " + e;
    return nullptr;
  }
  // The address is taken before the entry moves into the map. Moving the owning pointer does not
  // move the entry, so this stays valid while other templates are added.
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

// Runs the parse and the first step only, so no object is made. Templates the scene places are
// checked too and stay cached for a later load.
std::string SceneFiles::Check(const SceneEntry& scene) {
  std::string text;
  if (auto e = ReadTextFile(scene.file, text); !e.empty()) return e;
  Json j;
  if (auto e = ParseJsonText(text, scene.file, j); !e.empty()) return e;
  if (!layerError().empty()) return layerError();
  Loader loader(*this, scene.file, nullptr);
  return loader.CheckScene(j);
}

std::string SceneFiles::Load(const SceneEntry& scene) {
  std::string text;
  if (auto e = ReadTextFile(scene.file, text); !e.empty()) return e;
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
