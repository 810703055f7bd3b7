// The class registry and the codecs of the basic field types. References are
// written as paths: "Root/Child" for objects, "template:Name" for templates,
// "Root/Child:ClassName" for components.
#include "engine/reflect.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/number_text.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------------------
// Registry

Registry& Registry::Get() {
  // Built on the first call, so registrations made during static initialization can reach it
  // whatever order the source files are initialized in.
  static Registry registry;
  return registry;
}

namespace {

// A C++ type's name as written in the source.
std::string TypeName(std::type_index t) {
  int status = 0;
  // The demangled text is allocated with malloc and belongs to the caller, so it is copied into
  // out before the free. On failure the raw name is used, and freeing null does nothing.
  char* plain = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && plain ? plain : t.name();
  std::free(plain);
  return out;
}

}  // namespace

// Files a class under its name and its C++ type. by_name_ owns the ClassInfo and by_type_ only
// points at it; the heap allocation keeps its address fixed. A clash on either key leaves the
// first registration in force and adds a line to problems_, which startupError() reports.
ClassInfo& Registry::Add(ClassInfo info) {
  auto owned = std::make_unique<ClassInfo>(std::move(info));
  ClassInfo* raw = owned.get();
  if (auto it = by_name_.find(raw->name); it != by_name_.end()) {
    problems_.push_back("component class name '" + raw->name + "' is registered twice: by " +
                        TypeName(it->second->type) + " and by " + TypeName(raw->type));
    // Kept alive though no look-up will find it, because the caller still gets a reference to it.
    refused_.push_back(std::move(owned));
    return *raw;
  }
  if (auto it = by_type_.find(raw->type); it != by_type_.end()) {
    problems_.push_back("component class " + TypeName(raw->type) + " is registered under two names: '" +
                        it->second->name + "' and '" + raw->name + "'");
    refused_.push_back(std::move(owned));
    return *raw;
  }
  by_type_[raw->type] = raw;
  by_name_[raw->name] = std::move(owned);
  return *raw;
}

std::string Registry::startupError() const {
  std::string out;
  for (auto& p : problems_) out += (out.empty() ? "" : "; ") + p;
  return out;
}

const ClassInfo* Registry::Find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::Find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::All() const {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : by_name_) out.push_back(c.get());
  return out;
}

// Base fields come first, by recursion up the base names. The pointers lead into the registered
// ClassInfos' own lists, so they hold only while those lists stay unchanged.
std::vector<const FieldInfo*> ClassInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  if (const ClassInfo* b = Registry::Get().Find(base)) out = b->AllFields();
  for (auto& f : fields) out.push_back(&f);
  return out;
}

std::vector<const ReadingInfo*> ClassInfo::AllReadings() const {
  std::vector<const ReadingInfo*> out;
  if (const ClassInfo* b = Registry::Get().Find(base)) out = b->AllReadings();
  for (auto& r : readings) out.push_back(&r);
  return out;
}

// The class's own fields are searched before the base's, so a derived field hides a base field of
// the same name, while AllFields() lists both.
const FieldInfo* ClassInfo::FindField(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  const ClassInfo* b = Registry::Get().Find(base);
  return b ? b->FindField(n) : nullptr;
}

const OpInfo* ClassInfo::FindOp(const std::string& n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  const ClassInfo* b = Registry::Get().Find(base);
  return b ? b->FindOp(n) : nullptr;
}

// arg is handed over unconverted; for loaded bindings, the codec's Load has already matched its
// kind to the operation's. False means the component has no ClassInfo, or neither its class nor a
// base has the operation.
bool CallOperation(Component& c, const std::string& operation, const OpArg& arg) {
  const ClassInfo* info = c.classInfo();
  const OpInfo* op = info ? info->FindOp(operation) : nullptr;
  if (!op) return false;
  op->call(c, arg);
  return true;
}

// ---------------------------------------------------------------------------
// Reference text

std::string RefText(const SceneObject* o) {
  if (!o) return "";
  if (o->isTemplate()) {
    const SceneObject* root = o;
    while (root->parent()) root = root->parent();
    return "template:" + o->Path();
  }
  return o->Path();
}

std::string RefText(const Component* c) {
  if (!c || !c->sceneObject()) return "";
  return RefText(c->sceneObject()) + ":" + c->ClassName();
}

// ---------------------------------------------------------------------------
// Codecs

std::string ReadInt(const Json& j, int& out) {
  constexpr const char* kRange = " does not fit a whole-number field (-2147483648 to 2147483647)";
  // Unsigned values are tested apart: read as int64_t, 18446744073709551615 would turn into -1 and
  // pass the range check.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::to_string(u) + kRange;
    out = static_cast<int>(u);
    return "";
  }
  if (!j.is_number_integer()) return "expected an integer";
  int64_t v = j.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::to_string(v) + kRange;
  out = static_cast<int>(v);
  return "";
}

std::string ReadFloat(const Json& j, float& out) {
  if (!j.is_number()) return "expected a number";
  double v = j.get<double>();
  // Checked as a double before narrowing, because converting an out-of-range double to float is
  // undefined; 1e39 is refused, and out stays untouched.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
    return j.dump() + " is out of range for a number field (at most 3.4e38 either way)";
  out = static_cast<float>(v);
  return "";
}

namespace {
std::string OutsideText(const std::string& got, const FieldRange& r) {
  Json low = r.low, high = r.high;
  return got + " is outside " + low.dump() + ".." + high.dump() + (r.zeroToo ? " (or 0)" : "");
}
// With range 1..10 and zeroToo, 0 passes but 0.5 does not. NaN fails every comparison and so
// counts as outside.
bool Inside(double v, const FieldRange& r) { return (v >= r.low && v <= r.high) || (r.zeroToo && v == 0); }
}  // namespace

std::string CheckRange(double v, const FieldRange& r) { return Inside(v, r) ? "" : OutsideText(Json(v).dump(), r); }

// A float is shown as it was written (its shortest decimal), not widened.
std::string CheckRange(float v, const FieldRange& r) {
  return Inside(v, r) ? "" : OutsideText(FieldCodec<float>::Save(v).dump(), r);
}

std::string CheckRange(Vec2 v, const FieldRange& r) {
  if (auto e = CheckRange(v.x, r); !e.empty()) return "item 0: " + e;
  if (auto e = CheckRange(v.y, r); !e.empty()) return "item 1: " + e;
  return "";
}

namespace {
// Fills out item by item, so a failure at item 2 leaves items 0 and 1 already written. The codecs
// therefore load into a local array and copy to the field only on success.
std::string LoadFloats(float* out, size_t n, const Json& j) {
  if (!j.is_array() || j.size() != n) return "expected a list of " + std::to_string(n) + " numbers";
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return "expected a list of " + std::to_string(n) + " numbers";
    if (auto e = ReadFloat(j[i], out[i]); !e.empty()) return "item " + std::to_string(i) + ": " + e;
  }
  return "";
}
}  // namespace

// A float as the shortest decimal that reads back as the same float, so
// files and dumps show 0.35 rather than 0.3499999940395355.
static Json F(float v) {
  if (!std::isfinite(v)) return Json(v);
  double d = 0;
  ParseNumber(FloatExact(v), d);  // FloatExact writes digits, '.', signs and an exponent only
  return Json(d);
}

Json FieldCodec<float>::Save(const float& v) { return F(v); }

Json FieldCodec<Vec2>::Save(const Vec2& v) { return Json::array({F(v.x), F(v.y)}); }
std::string FieldCodec<Vec2>::Load(Vec2& v, const Json& j, LoadContext&) {
  float f[2];
  std::string e = LoadFloats(f, 2, j);
  if (e.empty()) v = {f[0], f[1]};
  return e;
}

Json FieldCodec<Vec3>::Save(const Vec3& v) { return Json::array({F(v.x), F(v.y), F(v.z)}); }
std::string FieldCodec<Vec3>::Load(Vec3& v, const Json& j, LoadContext&) {
  float f[3];
  std::string e = LoadFloats(f, 3, j);
  if (e.empty()) v = {f[0], f[1], f[2]};
  return e;
}

// Rotations are stored as [pitch, yaw, roll] in degrees, each wrapped to 0 up to 360: a pitch of
// -30 is written as about 330, which Euler() turns into the same rotation. Looking straight up or
// down, roll is folded into yaw, so the saved numbers can differ from those loaded.
Json FieldCodec<Quat>::Save(const Quat& v) {
  Vec3 e = EulerAngles(v);
  return Json::array({F(e.x), F(e.y), F(e.z)});
}
std::string FieldCodec<Quat>::Load(Quat& v, const Json& j, LoadContext&) {
  float f[3];
  std::string e = LoadFloats(f, 3, j);
  if (e.empty()) v = Euler(f[0], f[1], f[2]);
  return e;
}

Json FieldCodec<Color>::Save(const Color& c) { return Json::array({F(c.r), F(c.g), F(c.b), F(c.a)}); }
std::string FieldCodec<Color>::Load(Color& c, const Json& j, LoadContext&) {
  // Alpha starts at 1, which is what a three-item list keeps.
  float f[4] = {1, 1, 1, 1};
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return "expected [r, g, b] or [r, g, b, a]";
  std::string e = LoadFloats(f, j.size(), j);
  if (!e.empty()) return "expected [r, g, b] or [r, g, b, a]";
  // Channels run from 0 to 1, not 0 to 255: [255, 0, 0] is refused, naming 255.
  for (size_t i = 0; i < j.size(); ++i)
    if (!(f[i] >= 0 && f[i] <= 1))
      return "expected [r, g, b] or [r, g, b, a], each from 0 to 1 (" + j.dump() + " has " + j[i].dump() + ")";
  c = {f[0], f[1], f[2], f[3]};
  return "";
}

Json FieldCodec<Rect>::Save(const Rect& r) { return Json::array({F(r.x), F(r.y), F(r.width), F(r.height)}); }
std::string FieldCodec<Rect>::Load(Rect& r, const Json& j, LoadContext&) {
  float f[4];
  std::string e = LoadFloats(f, 4, j);
  if (e.empty()) r = {f[0], f[1], f[2], f[3]};
  // Success passes through as the empty text; a failure swaps LoadFloats' message for one that
  // names the layout.
  return e.empty() ? e : "expected [x, y, width, height]";
}

Json FieldCodec<Ref<SceneObject>>::Save(const Ref<SceneObject>& v) {
  return v ? Json(RefText(v.Get())) : Json(nullptr);
}

// A JSON null clears the reference; a path that finds nothing is an error and leaves v as it was.
std::string FieldCodec<Ref<SceneObject>>::Load(Ref<SceneObject>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  if (!j.is_string()) return "expected an object path or \"template:Name\"";
  std::string path = j.get<std::string>();
  SceneObject* o = nullptr;
  if (path.rfind("template:", 0) == 0) {
    o = ctx.FindTemplate(path.substr(9));
    if (!o) return "no template named '" + path.substr(9) + "'";
  } else {
    o = ctx.FindObject(path);
    if (!o) return "no object at path '" + path + "'";
  }
  v = o;
  return "";
}

std::string LoadComponentRef(Component*& out, const Json& j, LoadContext& ctx, const std::type_info& want,
                             bool (*is_a)(Component*)) {
  // Cleared first, so out is null after every error as well as for a JSON null.
  out = nullptr;
  if (j.is_null()) return "";
  if (!j.is_string()) return "expected \"Object/Path\" or \"Object/Path:ClassName\"";
  std::string text = j.get<std::string>();
  std::string path = text, cls;
  // Splits at the last colon, without counting the one in the prefix: "Root/Child:Door" gives path
  // "Root/Child" and class "Door", "template:Lamp" gives no class, and "template:Lamp:Light" gives
  // "template:Lamp" and "Light".
  if (size_t colon = text.rfind(':'); colon != std::string::npos && text.rfind("template:", 0) != 0) {
    path = text.substr(0, colon);
    cls = text.substr(colon + 1);
  } else if (text.rfind("template:", 0) == 0) {
    std::string rest = text.substr(9);
    if (size_t colon2 = rest.rfind(':'); colon2 != std::string::npos) {
      path = "template:" + rest.substr(0, colon2);
      cls = rest.substr(colon2 + 1);
    }
  }
  SceneObject* o = path.rfind("template:", 0) == 0 ? ctx.FindTemplate(path.substr(9)) : ctx.FindObject(path);
  if (!o) return "no object at path '" + path + "'";
  for (auto& c : o->components()) {
    if (!is_a(c.get())) continue;
    // A class in the text must equal the component's ClassName(); unlike in GetByName(), the base
    // names are not climbed. With no class given, the first component that is_a accepts is taken.
    if (!cls.empty() && c->ClassName() != cls) continue;
    out = c.get();
    return "";
  }
  const ClassInfo* info = Registry::Get().Find(std::type_index(want));
  return "object '" + path + "' has no " + (cls.empty() ? (info ? info->name : std::string("matching")) : cls) +
         " component";
}

// Looks the component up afresh on each call, so no component pointer is kept between calls. An
// unset object fails quietly; a missing component or operation is also logged.
bool Binding::Call() const {
  SceneObject* o = object.Get();
  if (!o) return false;
  Component* c = o->GetByName(component);
  if (!c) {
    o->world().log.Line("Binding: " + o->Path() + " has no component " + component);
    return false;
  }
  if (!CallOperation(*c, operation, arg)) {
    o->world().log.Line("Binding: " + component + " has no operation " + operation);
    return false;
  }
  return true;
}

Json FieldCodec<Binding>::Save(const Binding& b) {
  Json j = {{"object", b.object ? Json(RefText(b.object.Get())) : Json(nullptr)},
            {"component", b.component},
            {"operation", b.operation}};
  // No "arg" key is written for ArgKind::None. F keeps a float a JSON float, so 2 is written as
  // 2.0 and loads as Float rather than Int.
  switch (b.arg.kind) {
    case ArgKind::Int:
      j["arg"] = b.arg.i;
      break;
    case ArgKind::Float:
      j["arg"] = F(b.arg.f);
      break;
    case ArgKind::String:
      j["arg"] = b.arg.s;
      break;
    case ArgKind::None:
      break;
  }
  return j;
}

std::string FieldCodec<Binding>::Load(Binding& b, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return "expected {\"object\", \"component\", \"operation\", \"arg\"}";
  for (auto& [k, v] : j.items())
    if (k != "object" && k != "component" && k != "operation" && k != "arg") return "unknown binding key '" + k + "'";
  if (!j.contains("object") || !j["object"].is_string()) return "binding needs \"object\": a path";
  if (!j.contains("component") || !j["component"].is_string()) return "binding needs \"component\": a class name";
  if (!j.contains("operation") || !j["operation"].is_string()) return "binding needs \"operation\": a name";
  // Everything is gathered in out and moved to b at the very end, so a binding that fails a check
  // leaves b unchanged.
  Binding out;
  std::string err = FieldCodec<Ref<SceneObject>>::Load(out.object, j["object"], ctx);
  if (!err.empty()) return err;
  out.component = j["component"].get<std::string>();
  out.operation = j["operation"].get<std::string>();
  // Class, operation and the object's component are checked at load time, so a wrong name shows up
  // here and not first when the binding is called.
  const ClassInfo* info = Registry::Get().Find(out.component);
  if (!info) return "binding names unknown component '" + out.component + "'";
  const OpInfo* op = info->FindOp(out.operation);
  if (!op) return "component " + out.component + " has no operation '" + out.operation + "'";
  if (!out.object->GetByName(out.component))
    return "object '" + out.object->Path() + "' has no " + out.component + " component";
  if (j.contains("arg")) {
    const Json& a = j["arg"];
    // Tested before is_number(), which is true for integers too.
    if (a.is_number_integer()) {
      out.arg.kind = ArgKind::Int;
      if (auto e = ReadInt(a, out.arg.i); !e.empty()) return "binding \"arg\": " + e;
      // Keeps a float copy for the conversion below: 3 given to a float operation becomes 3.0. The
      // reverse is not done, so 3.0 for an int operation is refused.
      out.arg.f = static_cast<float>(out.arg.i);
    } else if (a.is_number()) {
      out.arg.kind = ArgKind::Float;
      if (auto e = ReadFloat(a, out.arg.f); !e.empty()) return "binding \"arg\": " + e;
    } else if (a.is_string()) {
      out.arg = {ArgKind::String, 0, 0, a.get<std::string>()};
    } else {
      return "binding \"arg\" must be an int, a float or a string";
    }
  }
  // An int literal may feed a float operation.
  if (op->arg == ArgKind::Float && out.arg.kind == ArgKind::Int) out.arg = {ArgKind::Float, 0, out.arg.f, ""};
  if (op->arg != out.arg.kind) {
    // Indexed by the number of the ArgKind, so the order of the names has to follow the enum's
    // values: None, Int, Float, String.
    static const char* kNames[] = {"no argument", "an int", "a float", "a string"};
    return "operation " + out.component + "." + out.operation + " takes " + kNames[static_cast<int>(op->arg)] +
           ", the binding gives " + kNames[static_cast<int>(out.arg.kind)];
  }
  b = std::move(out);
  return "";
}

}  // namespace eng
