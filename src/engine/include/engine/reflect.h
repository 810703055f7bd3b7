// Designer fields and callable operations, declared once per component class
// in its own .cpp:
//
//   static const bool kRegistered = eng::RegisterComponent<TP_Motor>("TP_Motor", [](auto& c) {
//     c.Field("speed", &TP_Motor::speed);
//     c.Op("UpdateMotor", &TP_Motor::UpdateMotor);
//   });
//
// Scene files set fields by name, wire references and bind buttons and
// scheduled calls to operations by name; dumps write the fields back out;
// Copy copies them. A field's type is handled by FieldCodec<T>; new
// value types (textures, clips) add a specialisation next to their own type.
//
// Readings are a component's own state that the game's rules hang on but no
// designer sets (a counter, a flag, the notice on show). They are read-only:
// the dump writes them under "readings", scene files cannot set them and
// Copy leaves them alone.
//
//     c.Reading("announced", &Mission1Manager::isAchive1);        // a member
//     c.Reading("state", [](const ClipMachine& m) { return Json(m.currentState()); });
//
// A private member is reachable when the registration is the initializer of
// a static member of the class (`static const bool kRegistered;`).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace eng {

using Json = nlohmann::json;

// ---------------------------------------------------------------------------
// Contexts used by the codecs

// Resolves references while a scene file or template is read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // An object of the file being loaded by its path ("Root/Child"), or, failing
  // that, any active object of the world by path. Null when nothing matches.
  virtual SceneObject* FindObject(const std::string& path) = 0;
  // A template from content/templates/ by name (loaded once, kept outside scenes).
  virtual SceneObject* FindTemplate(const std::string& name) = 0;
  // The content root folder (for textures, sounds, clips).
  virtual const std::string& ContentRoot() const = 0;
  virtual World& GetWorld() = 0;
};

// Maps the objects and components of an original to their copies, so that
// references inside a copied hierarchy point into the copy.
struct CopyMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  SceneObject* Map(SceneObject* o) const {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
  }
  Component* Map(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
  }
};

// What a reference looks like in text: "Root/Child", "template:Name", or
// "Root/Child:ClassName" for a component.
std::string RefText(const SceneObject* o);
std::string RefText(const Component* c);

// ---------------------------------------------------------------------------
// Codecs: Save to JSON, Load from JSON (returns an error text or ""), Copy.

// A number from a file read into a field of the game's own types: "" or why
// it does not fit (a whole number outside int, a number that is not finite
// or beyond float's range). Nothing is wrapped, rounded to infinity or cut.
[[nodiscard]] std::string ReadInt(const Json& j, int& out);
[[nodiscard]] std::string ReadFloat(const Json& j, float& out);

// The range of a number field: low..high, and 0 as well when `zeroToo`
// (0 meaning "automatic"). Vectors are checked item by item.
struct FieldRange {
  double low = 0;
  double high = 0;
  bool zeroToo = false;
};
[[nodiscard]] std::string CheckRange(double v, const FieldRange& r);
[[nodiscard]] std::string CheckRange(float v, const FieldRange& r);
[[nodiscard]] inline std::string CheckRange(int v, const FieldRange& r) { return CheckRange(double(v), r); }
[[nodiscard]] std::string CheckRange(Vec2 v, const FieldRange& r);

template <class T, class Enable = void>
struct FieldCodec;  // no codec: registration fails to compile, on purpose

template <class T>
struct PlainCodec {
  static Json Save(const T& v) { return Json(v); }
  static void Copy(const T& src, T& dst, const CopyMap&) { dst = src; }
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
  static std::string Load(bool& v, const Json& j, LoadContext&) {
    if (!j.is_boolean()) return "expected true or false";
    v = j.get<bool>();
    return "";
  }
};
template <>
struct FieldCodec<int> : PlainCodec<int> {
  static std::string Load(int& v, const Json& j, LoadContext&) {
    if (!j.is_number_integer()) return "expected an integer";
    return ReadInt(j, v);
  }
};
template <>
struct FieldCodec<float> : PlainCodec<float> {
  static Json Save(const float& v);
  static std::string Load(float& v, const Json& j, LoadContext&) {
    if (!j.is_number()) return "expected a number";
    return ReadFloat(j, v);
  }
};
template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
  static std::string Load(std::string& v, const Json& j, LoadContext&) {
    if (!j.is_string()) return "expected a string";
    v = j.get<std::string>();
    return "";
  }
};
template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2> {
  static Json Save(const Vec2& v);
  static std::string Load(Vec2& v, const Json& j, LoadContext&);
};
template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3> {
  static Json Save(const Vec3& v);
  static std::string Load(Vec3& v, const Json& j, LoadContext&);
};
// Rotations are written as Euler angles in degrees [pitch, yaw, roll].
template <>
struct FieldCodec<Quat> : PlainCodec<Quat> {
  static Json Save(const Quat& v);
  static std::string Load(Quat& v, const Json& j, LoadContext&);
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> : PlainCodec<Color> {
  static Json Save(const Color& v);
  static std::string Load(Color& v, const Json& j, LoadContext&);
};
template <>
struct FieldCodec<Rect> : PlainCodec<Rect> {
  static Json Save(const Rect& v);
  static std::string Load(Rect& v, const Json& j, LoadContext&);
};

// A scene object or template; null is written as null.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static Json Save(const Ref<SceneObject>& v);
  static std::string Load(Ref<SceneObject>& v, const Json& j, LoadContext& ctx);
  static void Copy(const Ref<SceneObject>& src, Ref<SceneObject>& dst, const CopyMap& m) {
    dst = src ? m.Map(src.Get()) : nullptr;
  }
};

std::string LoadComponentRef(Component*& out, const Json& j, LoadContext& ctx, const std::type_info& want,
                             bool (*is_a)(Component*));

// A component of type T on a scene object: "Path/To/Object:ClassName", or just
// "Path/To/Object" for the first component of type T on it.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Json Save(const Ref<T>& v) { return v ? Json(RefText(v.Get())) : Json(nullptr); }
  static std::string Load(Ref<T>& v, const Json& j, LoadContext& ctx) {
    Component* c = nullptr;
    std::string err =
        LoadComponentRef(c, j, ctx, typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
    if (err.empty()) v = c ? dynamic_cast<T*>(c) : nullptr;
    return err;
  }
  static void Copy(const Ref<T>& src, Ref<T>& dst, const CopyMap& m) {
    dst = src ? dynamic_cast<T*>(m.Map(static_cast<Component*>(src.Get()))) : nullptr;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Json Save(const std::vector<T>& v) {
    Json out = Json::array();
    for (auto& e : v) out.push_back(FieldCodec<T>::Save(e));
    return out;
  }
  static std::string Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array()) return "expected a list";
    std::vector<T> tmp(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      std::string err = FieldCodec<T>::Load(tmp[i], j[i], ctx);
      if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
    }
    v = std::move(tmp);
    return "";
  }
  static void Copy(const std::vector<T>& src, std::vector<T>& dst, const CopyMap& m) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) FieldCodec<T>::Copy(src[i], dst[i], m);
  }
};

// ---------------------------------------------------------------------------
// Operations callable by name

enum class ArgKind { None, Int, Float, String };

struct OpArg {
  ArgKind kind = ArgKind::None;
  int i = 0;
  float f = 0;
  std::string s;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

// A button binding or any by-name call: object, component class, operation, argument.
struct Binding {
  Ref<SceneObject> object;
  std::string component;
  std::string operation;
  OpArg arg;
  // Calls the operation; returns false (and logs) when the target is gone or unknown.
  bool Call() const;
};

template <>
struct FieldCodec<Binding> {
  static Json Save(const Binding& b);
  static std::string Load(Binding& b, const Json& j, LoadContext& ctx);
  static void Copy(const Binding& src, Binding& dst, const CopyMap& m) {
    dst = src;
    dst.object = src.object ? m.Map(src.object.Get()) : nullptr;
  }
};

// ---------------------------------------------------------------------------
// Class registration

struct FieldInfo {
  std::string name;
  std::function<Json(const Component&)> save;
  std::function<std::string(Component&, const Json&, LoadContext&)> load;
  std::function<void(const Component&, Component&, const CopyMap&)> copy;
};

// A read-only value of a component, written by the dump.
struct ReadingInfo {
  std::string name;
  std::function<Json(const Component&)> read;
};

struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;        // this class's own
  std::vector<OpInfo> ops;              // this class's own
  std::vector<ReadingInfo> readings;    // this class's own
  std::type_index base = typeid(void);  // a registered base class, if any
  // The class (or a base between it and Component) has an OnGuiPass step;
  // the World sends GUI passes only to components of such classes.
  bool guiPass = true;
  // Own and inherited (base first), looked up when asked so that the order in
  // which classes register does not matter.
  std::vector<const FieldInfo*> AllFields() const;
  std::vector<const ReadingInfo*> AllReadings() const;
  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
};

class Registry {
 public:
  static Registry& Get();
  // Stores `info`. A second class (or the same class again) under a name
  // that is taken is refused: the first stays, the refused one is kept
  // apart (so its registration can finish) and startupError() names both.
  ClassInfo& Add(ClassInfo info);
  const ClassInfo* Find(const std::string& name) const;
  const ClassInfo* Find(std::type_index type) const;
  std::vector<const ClassInfo*> All() const;
  // "" or why the program must not start (the app checks it first).
  [[nodiscard]] std::string startupError() const;

 private:
  std::map<std::string, std::unique_ptr<ClassInfo>> by_name_;
  std::unordered_map<std::type_index, ClassInfo*> by_type_;
  std::vector<std::unique_ptr<ClassInfo>> refused_;
  std::vector<std::string> problems_;
};

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class F>
  ClassBuilder& Field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.save = [member](const Component& c) { return FieldCodec<F>::Save(static_cast<const T&>(c).*member); };
    f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
      return FieldCodec<F>::Load(static_cast<T&>(c).*member, j, ctx);
    };
    f.copy = [member](const Component& s, Component& d, const CopyMap& m) {
      FieldCodec<F>::Copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, m);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A number field a designer sets that must stay within a range (a size,
  // a radius, a resolution): a value outside it is refused when the scene
  // loads, naming the range, and the field keeps what it had.
  template <class F>
  ClassBuilder& Field(const char* name, F T::*member, FieldRange range) {
    Field(name, member);
    info_.fields.back().load = [member, range](Component& c, const Json& j, LoadContext& ctx) {
      F v{};
      if (auto e = FieldCodec<F>::Load(v, j, ctx); !e.empty()) return e;
      if (auto e = CheckRange(v, range); !e.empty()) return e;
      static_cast<T&>(c).*member = v;
      return std::string();
    };
    return *this;
  }

  // A text field that names something the engine knows (an input axis, a
  // button, a key): `check` gives "" or why the name is refused (naming the
  // known ones); a refused name leaves the field as it was.
  ClassBuilder& Field(const char* name, std::string T::*member, std::string (*check)(const std::string&)) {
    Field(name, member);
    info_.fields.back().load = [member, check](Component& c, const Json& j, LoadContext& ctx) {
      std::string v;
      if (auto e = FieldCodec<std::string>::Load(v, j, ctx); !e.empty()) return e;
      if (auto e = check(v); !e.empty()) return e;
      static_cast<T&>(c).*member = std::move(v);
      return std::string();
    };
    return *this;
  }

  // An enum field written by the names given here.
  template <class E>
  ClassBuilder& Enum(const char* name, E T::*member, std::vector<std::pair<std::string, E>> names) {
    FieldInfo f;
    f.name = name;
    f.save = [member, names](const Component& c) {
      E v = static_cast<const T&>(c).*member;
      for (auto& [n, e] : names)
        if (e == v) return Json(n);
      return Json(static_cast<int>(v));
    };
    f.load = [member, names](Component& c, const Json& j, LoadContext&) -> std::string {
      if (j.is_string()) {
        for (auto& [n, e] : names)
          if (n == j.get<std::string>()) {
            static_cast<T&>(c).*member = e;
            return "";
          }
      }
      std::string list;
      for (auto& [n, e] : names) list += (list.empty() ? "" : ", ") + n;
      return "expected one of " + list;
    };
    f.copy = [member](const Component& s, Component& d, const CopyMap&) {
      static_cast<T&>(d).*member = static_cast<const T&>(s).*member;
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A member the dump writes through its field codec.
  template <class F>
  requires(!std::is_function_v<F>) ClassBuilder& Reading(const char* name, F T::*member) {
    return Reading(name, [member](const T& c) { return FieldCodec<F>::Save(c.*member); });
  }
  // A value worked out from the component (a getter, a summary of a list).
  template <class Fn>
  requires std::is_invocable_r_v<Json, const Fn&, const T&> ClassBuilder& Reading(const char* name, Fn read) {
    for (auto& r : info_.readings)
      if (r.name == name) throw std::logic_error(info_.name + ": reading '" + name + "' is registered twice");
    info_.readings.push_back({name, [read](const Component& c) { return Json(read(static_cast<const T&>(c))); }});
    return *this;
  }

  ClassBuilder& Op(const char* name, void (T::*fn)()) {
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  ClassBuilder& Op(const char* name, void (T::*fn)(int)) {
    info_.ops.push_back({name, ArgKind::Int, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.i); }});
    return *this;
  }
  ClassBuilder& Op(const char* name, void (T::*fn)(float)) {
    info_.ops.push_back({name, ArgKind::Float, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.f); }});
    return *this;
  }
  ClassBuilder& Op(const char* name, void (T::*fn)(std::string)) {
    info_.ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.s); }});
    return *this;
  }
  ClassBuilder& Op(const char* name, void (T::*fn)(const std::string&)) {
    info_.ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(a.s); }});
    return *this;
  }

  // Inherits the fields and operations of a registered base class.
  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = typeid(B);
    return *this;
  }

 private:
  ClassInfo& info_;
};

template <class T, class Describe>
bool RegisterComponent(const char* name, Describe describe) {
  static_assert(std::is_base_of_v<Component, T>);
  ClassInfo info;
  info.name = name;
  info.type = typeid(T);
  info.create = [] { return std::make_unique<T>(); };
  info.guiPass = !std::is_same_v<decltype(&T::OnGuiPass), void (Component::*)()>;
  ClassInfo& stored = Registry::Get().Add(std::move(info));
  ClassBuilder<T> builder(stored);
  describe(builder);
  return true;
}

// Calls a registered operation of a component by name; false if it has none.
bool CallOperation(Component& c, const std::string& operation, const OpArg& arg = {});

}  // namespace eng
