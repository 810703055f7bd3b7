// Scene objects and their transforms. A transform stores its local pose;
// world values walk the parent chain (hierarchies in the game are shallow).
// Activation changes are passed to the World, which delivers the enabled and
// disabled steps of the components concerned.
#include "engine/object.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

// ---------------------------------------------------------------------------
// Transform

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->PointToWorld(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world_position) {
  const Transform* p = parent();
  localPosition = p ? p->PointToLocal(world_position) : world_position;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world_rotation) {
  const Transform* p = parent();
  // Solves parent rotation * local = world for local, so the order of the factors matters.
  // Normalizing keeps rounding errors from building up over repeated turns.
  localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world_rotation : world_rotation);
}

Vec3 Transform::worldScale() const {
  const Transform* p = parent();
  return p ? p->worldScale() * localScale : localScale;
}

void Transform::TurnToward(Vec3 target, Vec3 world_up) {
  Vec3 dir = target - position();
  // Without this, LookRotation would return the identity for so short a direction and the object
  // would snap to it; instead it keeps its rotation.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(LookRotation(dir, world_up));
}

void Transform::OrbitAbout(Vec3 point, Vec3 axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  Vec3 pos = position();
  SetPosition(point + q * (pos - point));
  SetRotation(glm::normalize(q * rotation()));
}

// The new turn is multiplied on the left, so axis is in world space, not the object's own.
void Transform::Rotate(Vec3 axis, float degrees) { SetRotation(glm::normalize(AngleAxis(degrees, axis) * rotation())); }

Mat4 Transform::LocalToWorld() const {
  // Read right to left: scale, then rotate, then move. With scale 2, no rotation and position (5,
  // 0, 0), local (1, 0, 0) becomes (7, 0, 0).
  Mat4 local = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation) * glm::scale(Mat4(1), localScale);
  const Transform* p = parent();
  return p ? p->LocalToWorld() * local : local;
}

Vec3 Transform::PointToWorld(Vec3 local_point) const { return Vec3(LocalToWorld() * Vec4(local_point, 1)); }

Vec3 Transform::PointToLocal(Vec3 world_point) const {
  return Vec3(glm::inverse(LocalToWorld()) * Vec4(world_point, 1));
}

// ---------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(World* world, std::string n) : name(std::move(n)), world_(world), transform_(this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::IsDoomed(const Component* c) { return c->destroyed_; }

void SceneObject::SetActiveOwn(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  NotifyActiveChange();
}

void SceneObject::NotifyActiveChange() {
  std::vector<SceneObject*> changed;
  RefreshActive(changed);
  // The World hears only after the whole subtree is up to date, so the component steps it runs see
  // the new flags. An own flag set under an inactive parent flips nothing and sends nothing.
  if (!changed.empty()) world_->OnActiveChanged(changed);
}

void SceneObject::RefreshActive(std::vector<SceneObject*>& changed) {
  bool now = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  const bool flipped = now != active_in_hierarchy_;
  if (flipped) changed.push_back(this);
  // Stored before the children are visited, since each child reads its parent's flag. Parents
  // therefore also come before their children in changed.
  active_in_hierarchy_ = now;
  if (flipped) world_->RefileByTag(this);
  for (auto* c : children_) c->RefreshActive(changed);
}

void SceneObject::SetParent(SceneObject* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  for (SceneObject* p = new_parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read while the old parent is still linked; after relinking, the same
  // local values would mean another place.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = new_parent;
  if (parent_) {
    parent_->children_.push_back(this);
    scene_handle_ = parent_->scene_handle_;
  }
  // Only position and rotation are carried over. localScale is left alone, so the world scale
  // follows the new parent.
  if (keep_world) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
  }
  NotifyActiveChange();
}

SceneObject* SceneObject::FindChild(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto* c : children_) {
    if (c->name != head || c->destroy_pending_) continue;
    if (slash == std::string::npos) return c;
    // Same-named siblings are tried in turn: for "Arm/Hand", an Arm without a Hand does not end
    // the search if a later Arm has one.
    if (auto* found = c->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

std::string SceneObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

Component* SceneObject::AttachByName(const std::string& class_name) {
  const ClassInfo* info = Registry::Get().Find(class_name);
  if (!info) return nullptr;
  return Attach(info->create());
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move empties component. AttachComponent may run OnCreate at once, when the
  // object is active, not a template, and no batch is open.
  Component* raw = component.get();
  world_->AttachComponent(this, std::move(component));
  return raw;
}

Component* SceneObject::GetByName(const std::string& class_name) const {
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    // Climbs the base names, so asking for a base class also finds a derived component; the first
    // match in attach order wins.
    for (const ClassInfo* info = c->classInfo(); info; info = Registry::Get().Find(info->base))
      if (info->name == class_name) return c.get();
  }
  return nullptr;
}

}  // namespace eng
