// Scene objects: a name, a tag, a layer, an active flag, a place in the
// hierarchy, a transform and a list of components. Objects are owned by the
// World; everything else holds them through Ref<SceneObject>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

class Component;
class SceneObject;
class World;
struct TagList;

// Position, rotation and scale relative to the parent; world values are
// computed through the parent chain.
class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  SceneObject* sceneObject() const { return owner_; }

  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Vec3 position() const;
  void SetPosition(Vec3 world_position);
  Quat rotation() const;
  void SetRotation(Quat world_rotation);
  Vec3 angles() const { return EulerAngles(rotation()); }
  void SetAngles(Vec3 e) { SetRotation(Euler(e)); }
  Vec3 worldScale() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  // Turns so that forward points at `target` (up stays as close to world up as possible).
  void TurnToward(Vec3 target, Vec3 world_up = kUp);
  // Rotates the transform about `axis` through `point` by `degrees`; moves and turns it.
  void OrbitAbout(Vec3 point, Vec3 axis, float degrees);
  // Rotates by `degrees` about a world axis.
  void Rotate(Vec3 axis, float degrees);
  void Translate(Vec3 world_delta) { SetPosition(position() + world_delta); }

  Mat4 LocalToWorld() const;
  Vec3 PointToWorld(Vec3 local_point) const;
  Vec3 PointToLocal(Vec3 world_point) const;

  Transform* parent() const;

 private:
  SceneObject* owner_;
};

// An object's tag ("Untagged" until one is given). Giving one files the
// object under it in its world's tag lists, so FindTagged and FindAllTagged
// cost the objects that carry the tag, never the whole world.
class ObjectTag {
 public:
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const std::string& text);
  ObjectTag& operator=(const char* text) { return *this = std::string(text); }
  ObjectTag& operator=(const ObjectTag& other) { return *this = other.text_; }

  const std::string& text() const { return text_; }
  operator const std::string&() const { return text_; }
  friend bool operator==(const ObjectTag& a, std::string_view b) { return a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const ObjectTag& t) { return out << t.text_; }

 private:
  friend class SceneObject;
  friend class World;
  explicit ObjectTag(SceneObject* owner) : owner_(owner) {}
  SceneObject* owner_;
  std::string text_ = "Untagged";
};

class SceneObject {
 public:
  SceneObject(World* world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  // Objects come from the engine's block pool, like components.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  std::string name;
  ObjectTag tag{this};
  int layer = 0;

  bool activeOwn() const { return active_self_; }
  bool activeInTree() const { return active_in_hierarchy_; }
  // Activates or deactivates the object; components of the object and its
  // children get their enabled/disabled steps as their effective state changes.
  void SetActiveOwn(bool active);

  bool HasTag(const std::string& t) const { return tag.text() == t; }

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // Re-parents; keeps the world position and rotation when `keep_world` is set.
  void SetParent(SceneObject* new_parent, bool keep_world = true);
  // A child by name; "a/b" walks down several levels.
  SceneObject* FindChild(const std::string& path) const;
  // "Root/Child/Grandchild".
  std::string Path() const;

  // Adds a component of type T (constructed with no arguments). It wakes at
  // once on an active object (unless the World has a batch open).
  template <class T>
  T* Attach() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Adds a component by its registered class name; null when the name is unknown.
  Component* AttachByName(const std::string& class_name);
  Component* Attach(std::unique_ptr<Component> component);

  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its children depth-first. Inactive children are
  // searched only when `include_inactive` is set.
  template <class T>
  T* GetBelow(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = Get<T>()) return t;
    for (auto* c : children_)
      if (auto* t = c->GetBelow<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAllBelow(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, include_inactive);
    return out;
  }
  // This object first, then each parent up to the root.
  template <class T>
  T* GetAbove() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->Get<T>()) return t;
    return nullptr;
  }
  Component* GetByName(const std::string& class_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool IsDestroyed() const { return destroy_pending_; }
  // Engine state, written only by the engine (World::KeepAcrossLoads, the
  // scene loader):
  // kept when scenes load (only for root objects; a child follows its root);
  bool keptAcrossLoads() const { return keep_across_loads_; }
  // which loaded scene the object belongs to (-1: none, for objects kept
  // across loads and templates);
  int sceneHandle() const { return scene_handle_; }
  // a template lives outside every scene; it is never found or updated.
  bool isTemplate() const { return is_template_; }

  std::shared_ptr<LifeToken> Life() const { return life_; }

 private:
  friend class World;
  friend class Transform;
  friend struct SceneObjectAccess;  // the scene loader's way in (core/object_access.h)
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto* t : GetAll<T>()) out.push_back(t);
    for (auto* c : children_) c->CollectInChildren<T>(out, include_inactive);
  }
  static bool IsDoomed(const Component* c);
  // Recomputes active-in-hierarchy for this subtree; collects objects whose flag flipped.
  void RefreshActive(std::vector<SceneObject*>& changed);
  void NotifyActiveChange();

  World* world_;
  Transform transform_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  bool dead_ = false;
  bool keep_across_loads_ = false;
  int scene_handle_ = -1;
  bool is_template_ = false;
  // The World's tag lists: the object's place in creation order, and whether
  // it is filed under its tag now (active, no template, not being destroyed).
  uint64_t made_ = 0;
  TagList* tag_list_ = nullptr;  // the list it is filed in now, if any
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> life_ = MakeLifeToken();
};

}  // namespace eng
