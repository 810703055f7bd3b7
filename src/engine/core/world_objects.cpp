// The World's object store: making, copying and destroying objects and
// components, the dispatch list's slots, and the look-ups (FindNamed,
// FindTagged, FindByPath, AllObjects...), and the tag lists behind
// FindTagged and FindAllTagged.
//
// A destroy asked for during play waits for the end of the frame (scene
// flow, world_scenes.cpp); DestroyNow is the destroy itself. Entries of
// destroyed components are nulled and compacted at the end of the frame.
#include <algorithm>

#include "engine/world.h"

namespace eng {

SceneObject* World::CreateObject(const std::string& name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, name));
  SceneObject* o = objects_.back().get();
  o->made_ = ++objects_made_;
  o->scene_handle_ = current_scene_handle_;
  if (parent) {
    o->is_template_ = parent->is_template_;
    o->SetParent(parent, false);
  }
  RefileByTag(o);
  return o;
}

// ---------------------------------------------------------------------------
// Tag lists: an object is filed under its tag while it is active in the tree,
// no template and not being destroyed, which is what the tag look-ups ask.
// Every write of those states (and of the tag) refiles the object.

void World::RefileByTag(SceneObject* o) {
  const bool want = o->active_in_hierarchy_ && !o->is_template_ && !o->destroy_pending_;
  if (want == (o->tag_list_ != nullptr)) return;
  if (!want) {
    LeaveTagList(o);
    return;
  }
  TagList& list = tag_lists_[o->tag.text_];  // a map's entries stay where they are
  o->tag_list_ = &list;
  std::vector<TagList::Slot>& slots = list.slots;
  if (slots.empty() || slots.back().made < o->made_) {
    slots.push_back({o->made_, o});
    return;
  }
  auto at = std::lower_bound(slots.begin(), slots.end(), o->made_,
                             [](const TagList::Slot& s, uint64_t made) { return s.made < made; });
  if (at != slots.end() && at->made == o->made_) {
    at->object = o;  // back into its own gap
    --list.gaps;
  } else {
    slots.insert(at, {o->made_, o});
  }
}

void World::LeaveTagList(SceneObject* o) {
  TagList* list = o->tag_list_;
  if (!list) return;
  o->tag_list_ = nullptr;
  auto at = std::lower_bound(list->slots.begin(), list->slots.end(), o->made_,
                             [](const TagList::Slot& s, uint64_t made) { return s.made < made; });
  if (at == list->slots.end() || at->object != o) return;
  at->object = nullptr;
  if (++list->gaps * 2 > list->slots.size()) {
    std::erase_if(list->slots, [](const TagList::Slot& s) { return s.object == nullptr; });
    list->gaps = 0;
  }
}

void World::Retag(SceneObject* o, const std::string& text) {
  LeaveTagList(o);
  o->tag.text_ = text;
  RefileByTag(o);
}

ObjectTag& ObjectTag::operator=(const std::string& text) {
  if (text != text_) owner_->world().Retag(owner_, text);
  return *this;
}

// ---------------------------------------------------------------------------
// Copies

SceneObject* World::CopyTree(const SceneObject* src, SceneObject* parent, CopyMap& map) {
  SceneObject* copy = CreateObject(src->name, nullptr);
  copy->tag = src->tag;
  copy->layer = src->layer;
  copy->active_self_ = src->active_self_;
  copy->transform_.localPosition = src->transform_.localPosition;
  copy->transform_.localRotation = src->transform_.localRotation;
  copy->transform_.localScale = src->transform_.localScale;
  if (parent) {
    copy->parent_ = parent;
    parent->children_.push_back(copy);
  }
  map.objects[src] = copy;
  for (auto& c : src->components_) {
    if (c->destroyed_) continue;
    const ClassInfo* info = c->classInfo();
    if (!info) {
      log.Line("Copy: " + src->Path() + " has a component that cannot be copied (" + c->ClassName() + ")");
      continue;
    }
    Component* nc = copy->Attach(info->create());
    nc->enabled_ = c->enabled_;
    map.components[c.get()] = nc;
  }
  for (auto* child : src->children_)
    if (!child->destroy_pending_) CopyTree(child, copy, map);
  return copy;
}

SceneObject* World::Copy(const SceneObject* original) {
  if (!original) return nullptr;
  return Copy(original, original->transform().position(), original->transform().rotation());
}

SceneObject* World::Copy(const SceneObject* original, Vec3 position, Quat rotation, SceneObject* parent) {
  if (!original || original->dead_) return nullptr;
  BeginBatch();
  CopyMap map;
  // Parent-less while building so that nothing wakes half-copied.
  SceneObject* copy = CopyTree(original, nullptr, map);
  copy->name = original->name;
  // Copy fields in the original's order (map iteration order is not stable).
  std::vector<std::pair<const Component*, Component*>> pairs;
  std::vector<const SceneObject*> stack{original};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_)
      if (auto it = map.components.find(c.get()); it != map.components.end()) pairs.emplace_back(c.get(), it->second);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto& [src, dst] : pairs)
    for (const FieldInfo* f : src->classInfo()->AllFields()) f->copy(*src, *dst, map);
  for (auto& [src, dst] : map.objects) {
    dst->is_template_ = false;
    dst->active_in_hierarchy_ = false;  // recomputed below
    RefileByTag(dst);
  }
  if (parent) copy->SetParent(parent, false);
  copy->transform_.SetPosition(position);
  copy->transform_.SetRotation(rotation);
  std::vector<SceneObject*> changed;
  copy->RefreshActive(changed);
  EndBatch();
  return copy;
}

void World::Destroy(SceneObject* object, float delay) {
  if (!object || object->dead_ || object->destroy_pending_) return;
  if (delay > 0) {
    delayed_destroys_.push_back({object, nullptr, clock.time + delay});
    return;
  }
  if (tearing_down_) return;
  pending_destroys_.push_back(object);
}

void World::Destroy(Component* component, float delay) {
  if (!component || component->destroyed_) return;
  if (delay > 0) {
    delayed_destroys_.push_back({nullptr, component, clock.time + delay});
    return;
  }
  if (tearing_down_) return;
  pending_component_destroys_.push_back(component);
}

void World::DestroyAtOnce(SceneObject* object) {
  if (object && !object->dead_) DestroyNow(object);
  // Inside a frame the step loops still walk the component list: its slots
  // are nulled now and compacted at the end of the frame.
  if (!in_frame_) CompactComponents();
}

void World::DestroyComponentNow(Component* c) {
  SceneObject* o = c->object_;
  SetLiveEnabled(c, false);
  if (c->created_) c->OnRemove();
  c->destroyed_ = true;
  StopRoutines(c);
  // Its routines' frames go before it does: their locals may still look at it.
  if (c->ran_routines_)
    for (auto& r : routines_)
      if (r.owner_raw == c && r.handle && !IsRunning(r.handle)) {
        r.handle.destroy();
        r.handle = {};
      }
  c->life_.reset();
  ClearSlot(c);
  auto& list = o->components_;
  list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
}

void World::DestroyNow(SceneObject* object) {
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o->dead_) continue;
    tree.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  for (auto* o : tree) {
    o->destroy_pending_ = true;
    LeaveTagList(o);
  }
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) SetLiveEnabled(o->components_[i].get(), false);
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->created_ && !c->destroyed_) c->OnRemove();
      c->destroyed_ = true;
      StopRoutines(c);
    }
  if (object->parent_) {
    auto& sib = object->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), object), sib.end());
    object->parent_ = nullptr;
  }
  for (auto* o : tree) {
    o->dead_ = true;
    o->life_.reset();
    for (auto& c : o->components_) {
      c->life_.reset();
      ClearSlot(c.get());
    }
  }
  objects_dirty_ = true;
}

// Each component knows its place in the dispatch list, so taking one out costs
// the same however many there are; the gaps close at the end of the frame.
void World::ClearSlot(Component* c) {
  if (c->world_slot_ < components_.size() && components_[c->world_slot_] == c) components_[c->world_slot_] = nullptr;
  if (c->gui_slot_ < gui_pass_components_.size() && gui_pass_components_[c->gui_slot_] == c)
    gui_pass_components_[c->gui_slot_] = nullptr;
  components_dirty_ = true;
}

void World::CompactComponents() {
  if (components_dirty_) {
    size_t kept = 0;
    for (Component* c : components_)
      if (c) {
        c->world_slot_ = kept;
        components_[kept++] = c;
      }
    components_.resize(kept);
    kept = 0;
    for (Component* c : gui_pass_components_)
      if (c) {
        c->gui_slot_ = kept;
        gui_pass_components_[kept++] = c;
      }
    gui_pass_components_.resize(kept);
    components_dirty_ = false;
  }
  if (objects_dirty_) {
    // Routines of dead owners are dropped before their owners' memory goes.
    // A routine that is running now (it destroyed its own owner) is left to
    // finish its resume; it is dropped at the next compaction.
    std::erase_if(routines_, [this](RunningRoutine& r) {
      if (!(r.dead || !r.owner)) return false;
      if (r.handle && IsRunning(r.handle)) return false;
      if (r.handle) r.handle.destroy();
      return true;
    });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->dead_; });
    objects_dirty_ = false;
  }
}

SceneObject* World::FindNamed(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name && o->activeInTree() && !o->destroy_pending_ && !o->is_template_) return o.get();
  return nullptr;
}

SceneObject* World::FindTagged(const std::string& tag) const {
  auto list = tag_lists_.find(tag);
  if (list == tag_lists_.end()) return nullptr;
  for (const TagList::Slot& s : list->second.slots)
    if (s.object) return s.object;
  return nullptr;
}

std::vector<SceneObject*> World::FindAllTagged(const std::string& tag) const {
  std::vector<SceneObject*> out;
  auto list = tag_lists_.find(tag);
  if (list == tag_lists_.end()) return out;
  out.reserve(list->second.slots.size() - list->second.gaps);
  for (const TagList::Slot& s : list->second.slots)
    if (s.object) out.push_back(s.object);
  return out;
}

SceneObject* World::FindByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name != head || o->is_template_ || o->destroy_pending_) continue;
    SceneObject* found = slash == std::string::npos ? o.get() : o->FindChild(path.substr(slash + 1));
    if (found && found->activeInTree()) return found;
  }
  return nullptr;
}

std::vector<SceneObject*> World::AllObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->dead_) out.push_back(o.get());
  return out;
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->dead_ && !o->parent_ && !o->is_template_) out.push_back(o.get());
  return out;
}

}  // namespace eng
