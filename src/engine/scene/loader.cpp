// The scene loader: one file (a scene or a template) on its way into the
// world, in two steps. Step 1 checks the parsed file as plain JSON: every
// object's keys and basic values, every component class and field name,
// every placed template (parsed and checked the same way). Step 2 builds
// objects and components first (remembering each object's path), then sets
// every field, so references may point forward. Errors name the file, the
// object and the field, and suggest the near miss.
#include "scene/loader.h"

#include <algorithm>
#include <cmath>

#include "core/object_access.h"  // templates are marked by the loader
#include "engine/message_text.h"

namespace eng {

using scene_text::kMaxDepth;
using scene_text::Q;
using scene_text::UnknownKey;

// Returns bare text without file or object, so the caller adds those. The set is copied into a
// vector because NearMissText is handed its candidates in that form.
std::string scene_text::UnknownKey(const std::string& key, const std::set<std::string>& allowed) {
  return "unknown key " + Q(key) + NearMissText(key, std::vector<std::string>(allowed.begin(), allowed.end()));
}

namespace {

// An empty name gives back the parent unchanged, which is how an override key without a child part
// resolves to the placed root itself. Otherwise ("", "Root") gives "Root" and ("Root", "Arm")
// gives "Root/Arm".
std::string JoinPath(const std::string& parent, const std::string& name) {
  if (name.empty()) return parent;
  return parent.empty() ? name : parent + "/" + name;
}

// Returns "" when `j` is a list of exactly `n` usable numbers. ToVec3 indexes its argument without
// any test of its own and depends on this having passed.
std::string CheckNumbers(const Json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return "expected a list of " + std::to_string(n) + " numbers";
  for (auto& v : j) {
    if (!v.is_number()) return "expected a list of " + std::to_string(n) + " numbers";
    // The bound lies just under the largest float (about 3.4e38), so the later conversion to float
    // stays finite. 1e39, for example, is a valid double but is refused here.
    if (!std::isfinite(v.get<double>()) || std::fabs(v.get<double>()) > 3.0e38) return "a number is out of range";
  }
  return "";
}

Vec3 ToVec3(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// A single number scales all three axes alike, so 2 becomes {2, 2, 2}. Anything else must be the
// list of three that CheckTransformKeys has accepted.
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
  // A '/' inside a name would read as one more level of a path, and LevelOf counts slashes to find
  // the depth. A ':' is where override keys are split into object and class.
  if (n.find('/') != std::string::npos || n.find(':') != std::string::npos)
    return "field 'name': " + Q(n) + " may not contain '/' or ':'";
  return "";
}

const std::set<std::string> kObjectKeys = {"name",     "tag",   "layer",      "active",   "position",
                                           "rotation", "scale", "components", "children", "comment"};
// Unlike an ordinary object, a placement takes no "components" or "children": it can change what
// the template holds through "fields" but not add to it. "comment" is accepted and then ignored.
const std::set<std::string> kPlacementKeys = {"template", "name",     "tag",   "layer",  "active",
                                              "position", "rotation", "scale", "fields", "comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "comment"};

// An object's layer: a name from the layer table, or (as older files have
// it) a whole number from 0 to 31. Null when it is neither; `error` says why.
const int* LayerOf(const Json& l, const LayerTable& layers, std::string& error) {
  // Gives the returned pointer something to point at after the call when the layer is a plain
  // number. The next numeric layer on the same thread overwrites it, so copy the value at once, as
  // LayerNumber does.
  static thread_local int number = 0;
  if (l.is_string()) {
    const std::string name = l.get<std::string>();
    if (const int* n = layers.Find(name)) return n;
    error = "field 'layer': unknown layer " + Q(name) + NearMissText(name, layers.Names()) +
            "; layers are named in layers.json";
    return nullptr;
  }
  // The range is tested as long long before narrowing to int. A value written as 3.0 counts as a
  // float in JSON and is refused, although it is whole.
  if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() <= 31) {
    number = static_cast<int>(l.get<long long>());
    return &number;
  }
  error = "field 'layer': expected a layer name from layers.json (or a whole number from 0 to 31)";
  return nullptr;
}

// The shared keys of objects and placements; "" when they are well formed.
std::string CheckTransformKeys(const Json& o, const LayerTable& layers) {
  // Indexing a const Json needs the key to exist, so each lookup here comes after a `contains`
  // test. Missing keys are fine, since all of them are optional.
  if (o.contains("tag") && !o["tag"].is_string()) return "field 'tag': expected a string";
  if (o.contains("layer")) {
    std::string err;
    // Just the verdict matters here; Build asks for the number again through LayerNumber.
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
    // A lone number is wrapped in a list of one so that it gets the same range test as the
    // elements of a list. For a list, the inner reason is replaced by a message that mentions both
    // accepted forms.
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
  // Climbs from the class to its bases by name until the registry finds no further one. A null
  // `info` simply gives false.
  for (; info; info = Registry::Get().Find(info->base))
    if (info->name == name) return true;
  return false;
}

std::vector<std::string> FieldNames(const ClassInfo& info) {
  std::vector<std::string> out;
  for (auto* f : info.AllFields()) out.push_back(f->name);
  return out;
}

// Text for the end of an unknown-field message, for example "its fields: mass, speed".
std::string FieldList(const ClassInfo& info) {
  std::string list;
  for (auto& n : FieldNames(info)) list += (list.empty() ? "" : ", ") + n;
  return list.empty() ? "it has no fields" : "its fields: " + list;
}

}  // namespace

// Objects made by this load come before the rest of the world, so a scene's reference reaches its
// own "Root/Arm" even if the world already holds another at that path. A registered path returns
// whatever its Ref now yields and does not fall through to the world.
SceneObject* SceneFiles::Loader::FindObject(const std::string& path) {
  if (auto it = paths_.find(path); it != paths_.end()) return it->second.Get();
  if (!template_name_.empty()) return nullptr;  // templates outlive scenes: no links into them
  return files_.world_.FindByPath(path);
}

// A field's loader gets back just a pointer, so the reason for a failure is kept aside in
// template_error_. The first reason is kept until SetFields clears it for the next field.
SceneObject* SceneFiles::Loader::FindTemplate(const std::string& name) {
  std::string err;
  SceneObject* t = files_.Template(name, &err);
  if (!t && template_error_.empty()) template_error_ = err;
  return t;
}

// Counts the slashes and adds one: "" gives 0, "Root" gives 1 and "Root/Arm" gives 2. This holds
// because CheckName keeps '/' out of names.
long SceneFiles::Loader::LevelOf(const std::string& parent_path) {
  return parent_path.empty() ? 0 : static_cast<long>(std::count(parent_path.begin(), parent_path.end(), '/')) + 1;
}

std::string SceneFiles::Loader::At(const std::string& path, const std::string& what) const {
  return file_ + ": object " + Q(path) + ": " + what;
}

// The error text is dropped, since CheckTransformKeys has already reported a bad layer. The 0 is a
// fallback for a value that was not checked first.
int SceneFiles::Loader::LayerNumber(const Json& l) {
  std::string err;
  const int* n = LayerOf(l, files_.layers(), err);
  return n ? *n : 0;
}

// Stops at the first error and returns it; "" means the whole scene passed. Placed templates are
// read and checked along the way.
std::string SceneFiles::Loader::CheckScene(const Json& scene) {
  if (!scene.is_object()) return file_ + ": expected a scene: {\"objects\": [...]}";
  for (auto& [k, v] : scene.items())
    if (k != "objects" && k != "comment") return file_ + ": " + UnknownKey(k, {"objects"});
  if (!scene.contains("objects") || !scene["objects"].is_array())
    return file_ + ": expected \"objects\": a list of objects";
  const Json& list = scene["objects"];
  // The list position goes along as `where`, so that an object whose name is missing or malformed
  // can still be pointed out, for example as objects[3].
  for (size_t i = 0; i < list.size(); ++i)
    if (auto e = CheckObject(list[i], "", "objects[" + std::to_string(i) + "]", nullptr); !e.empty()) return e;
  return "";
}

// Refuses a root name that differs from the template's, while a matching one may stay. A root that
// is not an object falls through to CheckObject, which reports it.
std::string SceneFiles::Loader::CheckTemplateRoot(const Json& root) {
  if (root.is_object() && root.contains("name") && root["name"].is_string() &&
      root["name"].get<std::string>() != template_name_)
    return At(root["name"].get<std::string>(),
              "a template's root is named after its file; leave out \"name\" or write " + Q(template_name_));
  return CheckObject(root, "", "root object", &template_name_);
}

// Walks the tree depth first, passing each object's path down to its children, and returns the
// first error found. `forced_name` is set for a template's root and null for everything below it.
std::string SceneFiles::Loader::CheckObject(const Json& o, const std::string& parent_path, const std::string& where,
                                            const std::string* forced_name) {
  if (!o.is_object())
    return file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where +
           ": expected an object";
  long level = LevelOf(parent_path);
  // Tested before descending any further, so the recursion itself is bounded: levels 0 to 99 pass
  // and level 100 is refused.
  if (level >= kMaxDepth)
    return At(parent_path, "children are nested more than " + std::to_string(kMaxDepth) + " levels deep");
  deepest_ = std::max(deepest_, level);
  if (o.contains("template")) return CheckPlacement(o, parent_path, where, forced_name);
  // This default must match the one in Build and in NodeInTemplate, or the paths in messages and
  // overrides would not match the objects that get built.
  std::string name = forced_name ? *forced_name : "SceneObject";
  if (o.contains("name")) {
    if (auto e = CheckName(o["name"]); !e.empty())
      return file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where + ": " + e;
    // This may replace a forced name too, but CheckTemplateRoot has already refused a root name
    // that differs from it.
    name = o["name"].get<std::string>();
  }
  std::string path = JoinPath(parent_path, name);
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

std::string SceneFiles::Loader::CheckComponent(const Json& c, const std::string& path, size_t i) {
  std::string where = "components[" + std::to_string(i) + "]";
  if (!c.is_object()) return At(path, where + ": expected {\"type\": ..., \"fields\": {...}}");
  for (auto& [k, v] : c.items())
    if (!kComponentKeys.count(k)) return At(path, where + ": " + UnknownKey(k, kComponentKeys));
  // Later code reads "type" as a string without asking again, both in Build and when
  // CheckPlacement searches a template's components.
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
  // Covers the names of the fields but not their values. Those are read in SetFields, once the
  // objects they may refer to exist.
  if (c.contains("fields")) return CheckFieldNames(c["fields"], *info, path);
  return "";
}

// Shared by components and placement overrides. For an override, `path` is the object inside the
// placed template that the fields are meant for.
std::string SceneFiles::Loader::CheckFieldNames(const Json& fields, const ClassInfo& info, const std::string& path) {
  if (!fields.is_object()) return At(path, "component " + Q(info.name) + " field 'fields': expected an object");
  for (auto& [k, v] : fields.items())
    if (!info.FindField(k))
      return At(path, "component " + Q(info.name) + ": unknown field " + Q(k) + NearMissText(k, FieldNames(info)) +
                          "; " + FieldList(info));
  return "";
}

// Checks the placement's own keys, then the template it names, then its overrides against that
// template's JSON. Nothing has been built at this point, so an override's target is searched for
// in the parsed text.
std::string SceneFiles::Loader::CheckPlacement(const Json& o, const std::string& parent_path, const std::string& where,
                                               const std::string* forced_name) {
  // Until the name is known to be good, errors cite the parent and the position in its list. After
  // that, At can use the object's own path.
  std::string at_parent = file_ + ": " + (parent_path.empty() ? "" : "object " + Q(parent_path) + ": ") + where;
  if (!o["template"].is_string()) return at_parent + ": field 'template': expected a template name";
  std::string tname = o["template"].get<std::string>();
  // A forced name wins over the "name" key, so a template whose root is itself a placement keeps
  // the name of its own file. Without either, the copy is named after the template it places.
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
  // Reads and checks the template on first use and hands back the stored JSON later. On success
  // the template is also entered in templates_, which the lookups of its depth below depend on.
  const Json* tjson = files_.CheckedTemplate(tname, err);
  if (!tjson) return At(path, "field 'template': " + err);
  // One depth limit across files: a placed template's own levels count
  // from where it is placed.
  long bottom = LevelOf(parent_path) + files_.templates_[tname]->depth;
  // Under "Root/Arm" (level 2), a template of depth 3 reaches level 5. One of depth 2 placed at
  // level 98 reaches 100 and is refused.
  if (bottom >= kMaxDepth)
    return At(path, "field 'template': template " + Q(tname) + " nests its objects " +
                        std::to_string(files_.templates_[tname]->depth) + " levels deep, more than " +
                        std::to_string(kMaxDepth) + " levels in all from here");
  // Counts the placed levels toward this file too. When this file is a template, CheckedTemplate
  // stores the result as its depth, so limits add up through nested placements.
  deepest_ = std::max(deepest_, bottom);
  if (o.contains("fields")) {
    const Json& overrides = o["fields"];
    if (!overrides.is_object())
      return At(path, "field 'fields': expected {\"ClassName\": {...}} or {\"Child/Path:ClassName\": {...}}");
    for (auto& [key, fields] : overrides.items()) {
      // "Arm/Hand:Motor" splits into the object "Arm/Hand" and the class "Motor", while plain
      // "Motor" means the template's root. Build splits its keys the same way, and the two must
      // agree.
      size_t colon = key.rfind(':');
      std::string sub = colon == std::string::npos ? "" : key.substr(0, colon);
      std::string cls = colon == std::string::npos ? key : key.substr(colon + 1);
      std::string target = JoinPath(path, sub);
      const Json* node = files_.NodeInTemplate(*tjson, sub);
      if (!node) return At(path, "field 'fields': template " + Q(tname) + " has no object " + Q(sub));
      const ClassInfo* info = nullptr;
      // Takes the first component, in file order, that is the named class or derives from it. The
      // field names are then checked against that component's actual class, so a key naming a base
      // class may still set fields of the derived one.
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

// Callers must test `err` and not the pointer, because a half-built object is returned along with
// its error. Field values are only queued, as pointers into `o`, so the parsed JSON must stay
// alive and unmoved until SetFields has run.
SceneObject* SceneFiles::Loader::Build(const Json& o, SceneObject* parent, const std::string* forced_name,
                                       std::string& err) {
  World& world = files_.world_;
  if (o.contains("template")) {
    std::string tname = o["template"].get<std::string>();
    std::string name = forced_name ? *forced_name : o.value("name", tname);
    std::string path = parent ? JoinPath(parent->Path(), name) : name;
    std::string terr;
    // Builds the template if this world has no built one yet; each placement then copies that same
    // tree.
    SceneObject* t = files_.Template(tname, &terr);
    if (!t) {
      err = At(path, "field 'template': " + terr);
      return nullptr;
    }
    // The whole tree is charged to the object limit before anything is copied, so a refusal leaves
    // no copy behind. Placing a template of 40 objects three times charges 120, besides what
    // building the template itself cost.
    if (!files_.Made(CountTree(t), err)) {
      err = At(path, err);
      return nullptr;
    }
    SceneObject* copy = world.Copy(t);
    if (parent) copy->SetParent(parent, false);
    copy->name = name;
    // Starts again from the template root's local values, then lets the placement's keys replace
    // them. It follows SetParent, so these are the values that stay.
    ApplyTransform(o, copy, t);
    if (o.contains("tag")) copy->tag = o["tag"].get<std::string>();
    if (o.contains("layer")) copy->layer = LayerNumber(o["layer"]);
    // Without an "active" key the copy takes the template root's own setting.
    copy->SetActiveOwn(o.value("active", t->activeOwn()));
    if (!template_name_.empty()) MarkTemplate(copy);
    // Paths come from Path(), so this has to wait until the copy has its final name and parent.
    // Registered earlier, its parts would be stored under paths that no reference uses.
    RegisterTree(copy);
    if (o.contains("fields"))
      for (auto& [key, fields] : o["fields"].items()) {
        size_t colon = key.rfind(':');
        std::string sub = colon == std::string::npos ? "" : key.substr(0, colon);
        std::string cls = colon == std::string::npos ? key : key.substr(colon + 1);
        SceneObject* target = sub.empty() ? copy : copy->FindChild(sub);
        Component* c = target ? target->GetByName(cls) : nullptr;
        if (!c) {
          // Returns the copy instead of null, so that the caller can still discard what was made.
          err = At(JoinPath(copy->Path(), sub), "field 'fields': no " + Q(cls) + " component to set");
          return copy;
        }
        // The fields are set on the copy's component and leave the template unchanged. The
        // target's path and the class name go along for error messages.
        jobs_.push_back({c, &fields, target->Path(), cls});
      }
    return copy;
  }
  std::string name = forced_name ? *forced_name : o.value("name", std::string("SceneObject"));
  // Charged before the object is created, so returning null here means this call made nothing.
  // Objects made earlier still hang from the root that the caller gets back.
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
  paths_.emplace(g->Path(), g);
  if (o.contains("components"))
    for (auto& c : o["components"]) {
      std::string type = c["type"].get<std::string>();
      Component* comp = g->AttachByName(type);
      if (!comp) {  // checked already; only a class that vanished would get here
        err = At(g->Path(), "field 'type': unknown component class " + Q(type));
        return g;
      }
      // Acts on false alone; a missing key or true leaves the component as it was attached.
      if (c.contains("enabled") && !c["enabled"].get<bool>()) comp->SetEnabled(false);
      if (c.contains("fields")) jobs_.push_back({comp, &c["fields"], g->Path(), type});
    }
  if (o.contains("children"))
    for (auto& child : o["children"]) {
      // The child's pointer can be dropped because the child already belongs to `g` and goes with
      // it if the load fails. `err` carries the failure up through each level.
      Build(child, g, nullptr, err);
      if (!err.empty()) return g;
    }
  return g;
}

// Run once, after all Build calls for the file. It stops at the first failure and leaves earlier
// fields set, so the caller must discard the objects. While reading a value, `load` can call back
// into FindObject and FindTemplate through *this.
std::string SceneFiles::Loader::SetFields() {
  for (auto& job : jobs_) {
    Component* c = job.component.Get();
    const ClassInfo* info = c ? c->classInfo() : nullptr;
    if (!info) return At(job.path, "component " + Q(job.class_name) + " is gone before its fields were set");
    for (auto& [key, value] : job.fields->items()) {
      const FieldInfo* f = info->FindField(key);
      if (!f) return At(job.path, "component " + Q(job.class_name) + ": unknown field " + Q(key));
      // Cleared for each field, so that a reason left by an earlier field cannot end up in this
      // one's message.
      template_error_.clear();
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

// A null `from` keeps the new object's own starting transform. With `from`, a placement that gives
// just "position" still has the template's rotation and scale, because each key replaces one part.
void SceneFiles::Loader::ApplyTransform(const Json& o, SceneObject* g, const SceneObject* from) {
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

// Counts `g` itself as well, so a root with two childless children gives 3.
size_t SceneFiles::Loader::CountTree(const SceneObject* g) {
  size_t n = 1;
  for (auto* c : g->children()) n += CountTree(c);
  return n;
}

void SceneFiles::Loader::MarkTemplate(SceneObject* g) {
  SceneObjectAccess::MarkTemplate(*g);
  for (auto* c : g->children()) MarkTemplate(c);
}

// Parents are entered before their children. `emplace` leaves an existing entry alone, so an
// earlier object with the same path stays the one that references find.
void SceneFiles::Loader::RegisterTree(SceneObject* g) {
  paths_.emplace(g->Path(), g);
  for (auto* c : g->children()) RegisterTree(c);
}

}  // namespace eng
