// The World: objects, the component lifecycle, the frame, scheduled calls,
// routines and scene loads.
//
// Components are dispatched from one flat list in creation order; a
// component runs a step only while it is "live" (woken, own flag on, object
// active). Destroys and scene loads take effect at the end of the frame, so
// the rest of a step still runs after it asks for them. Entries of destroyed
// components are nulled and compacted at the end of the frame.
#include "engine/world.h"

#include <algorithm>
#include <cassert>
#include <fstream>

namespace eng {

World::World() { device_ = std::make_unique<HeadlessDevice>(*this); }

World::~World() {
  // Components' OnSwitchOff/OnRemove may still call services, so objects go
  // first. A step that creates or destroys objects meanwhile is harmless: the
  // list is scanned again until every root is dead, and nothing is freed
  // before the end.
  tearing_down_ = true;
  for (bool any = true; any;) {
    any = false;
    for (size_t i = 0; i < objects_.size(); ++i) {
      SceneObject* o = objects_[i].get();
      if (o->dead_ || o->parent_) continue;
      DestroyNow(o);
      any = true;
    }
  }
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  objects_.clear();
  while (!service_order_.empty()) service_order_.pop_back();
}

// ---------------------------------------------------------------------------
// Lifecycle

void World::AttachComponent(SceneObject* object, std::unique_ptr<Component> component) {
  assert(object && "Attach on a null object?");
  assert(!object->dead_ && "Attach on a destroyed object?");
  Component* raw = component.get();
  raw->object_ = object;
  raw->info_ = Registry::Get().Find(std::type_index(typeid(*raw)));
  object->components_.push_back(std::move(component));
  raw->world_slot_ = components_.size();
  components_.push_back(raw);
  if (batch_depth_ > 0) {
    batch_pending_.push_back(raw);
  } else if (object->activeInTree() && !object->isTemplate) {
    Wake(raw);
  }
}

void World::Wake(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  c->awoken_ = true;
  c->OnCreate();
  if (c->enabled_ && c->object_->activeInTree() && !c->destroyed_) SetLiveEnabled(c, true);
}

void World::SetLiveEnabled(Component* c, bool on) {
  if (c->live_enabled_ == on) return;
  c->live_enabled_ = on;
  if (on) c->OnSwitchOn();
  else c->OnSwitchOff();
}

void World::OnActiveChanged(const std::vector<SceneObject*>& changed) {
  for (SceneObject* o : changed) {
    if (o->isTemplate || o->dead_) continue;
    bool active = o->activeInTree();
    // Index loop: a step may add components to the object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      if (active) {
        if (!c->awoken_) {
          if (batch_depth_ == 0) Wake(c);
        } else if (c->enabled_) {
          SetLiveEnabled(c, true);
        }
      } else {
        SetLiveEnabled(c, false);
        StopRoutines(c);  // timed sequences end when their object is deactivated
      }
    }
  }
}

void World::OnComponentEnabledChanged(Component* c) {
  if (!c->awoken_ || c->destroyed_) return;
  SetLiveEnabled(c, c->enabled_ && c->object_->activeInTree());
}

void World::ForEachComponentOf(SceneObject* object, const std::function<void(Component&)>& fn) {
  if (!object || object->dead_ || !object->activeInTree()) return;
  Ref<SceneObject> keep = object;
  for (size_t i = 0; i < object->components_.size(); ++i) {
    if (!keep) return;
    Component* c = object->components_[i].get();
    if (c->awoken_ && !c->destroyed_) fn(*c);
  }
}

void World::BeginBatch() { ++batch_depth_; }

void World::EndBatch() {
  assert(batch_depth_ > 0 && "EndBatch without BeginBatch?");
  if (--batch_depth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(batch_pending_);
  std::vector<Ref<Component>> refs(pending.begin(), pending.end());
  for (auto& r : refs) {
    Component* c = r.Get();
    if (c && c->object_->activeInTree() && !c->object_->isTemplate) Wake(c);
  }
}

// ---------------------------------------------------------------------------
// Frame

void World::Frame(float dt) {
  in_frame_ = true;
  clock.realFrameTime = dt;
  clock.frameTime = dt * clock.rate;
  clock.time += clock.frameTime;
  clock.realTime += dt;

  RunStarts();
  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnPhysics(clock.frameTime);
  RunScheduled();
  main_thread_->RunPending();

  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->live_enabled_) c->OnFrame();
  }

  RunRoutines();
  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnAfterFrame(clock.frameTime);

  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->live_enabled_) c->OnLateFrame();
  }
  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnAfterLateFrame(clock.frameTime);

  bool gui_done = false;
  for (size_t i = 0; i < service_order_.size(); ++i) gui_done = service_order_[i]->OnGuiPasses() || gui_done;
  if (!gui_done) DispatchGuiPass();

  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnRender();

  EndOfFrame();
  ++clock.frames;
  in_frame_ = false;
}

void World::DispatchGuiPass() {
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->live_enabled_) c->OnGuiPass();
  }
}

void World::RunStarts() {
  // Grows while OnFirstFrame creates objects: those start in this same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->started_ && c->live_enabled_) {
      c->started_ = true;
      c->OnFirstFrame();
    }
  }
}

void World::EndOfFrame() {
  // Delayed destroys that are due join the pending ones.
  for (auto& d : delayed_destroys_) {
    if (d.due > clock.time) continue;
    if (auto* o = d.object.Get()) Destroy(o);
    if (auto* c = d.component.Get()) Destroy(c);
    d.object.Reset();
    d.component.Reset();
  }
  std::erase_if(delayed_destroys_, [](const DelayedDestroy& d) { return !d.object && !d.component; });
  ProcessDestroys();

  // Background loads: read at the first end of frame, activated once allowed.
  for (auto& a : async_loads_) {
    if (a->finished) continue;
    if (!a->prepared) {
      // The file is read and checked now; a broken one is reported at once
      // and never activated.
      a->prepared = true;
      a->error = scene_checker_ ? scene_checker_(a->scene) : "";
      if (!a->error.empty()) {
        SetFatalError(a->error);
        a->finished = true;
        continue;
      }
      a->progress = 0.9f;
    } else if (a->mayFinish && !pending_load_) {
      pending_load_ = std::make_unique<SceneEntry>(a->scene);
      a->progress = 1.0f;
      a->finished = true;
    }
  }
  std::erase_if(async_loads_, [](const std::shared_ptr<ScenePreparation>& a) { return a->finished; });

  if (pending_load_) {
    SceneEntry scene = *pending_load_;
    pending_load_.reset();
    std::string err = scene_checker_ ? scene_checker_(scene) : "";
    if (!err.empty()) {
      SetFatalError(err);  // the scene loaded now stays as it is
    } else {
      UnloadSceneObjects();
      err = SwitchSceneNow(scene);
      if (!err.empty()) SetFatalError(err);
    }
  }

  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnEndFrame();
  input.EndFrame();
  CompactComponents();
}

// ---------------------------------------------------------------------------
// Objects

SceneObject* World::CreateObject(const std::string& name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, name));
  SceneObject* o = objects_.back().get();
  o->sceneHandle = current_scene_handle_;
  if (parent) {
    o->isTemplate = parent->isTemplate;
    o->SetParent(parent, false);
  }
  return o;
}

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
    dst->isTemplate = false;
    dst->active_in_hierarchy_ = false;  // recomputed below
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

void World::KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->parent_) root = root->parent_;
  root->keepAcrossLoads = true;
  // Kept objects belong to no scene.
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneHandle = -1;
    for (auto* c : o->children_) stack.push_back(c);
  }
}

void World::ProcessDestroys() {
  // A destroy step may ask for more destroys; keep going until none are left.
  while (!pending_destroys_.empty() || !pending_component_destroys_.empty()) {
    auto objects = std::move(pending_destroys_);
    pending_destroys_.clear();
    for (auto& r : objects)
      if (auto* o = r.Get(); o && !o->dead_) DestroyNow(o);
    auto comps = std::move(pending_component_destroys_);
    pending_component_destroys_.clear();
    for (auto& r : comps)
      if (auto* c = r.Get(); c && !c->destroyed_) DestroyComponentNow(c);
  }
  CompactComponents();
}

void World::DestroyComponentNow(Component* c) {
  SceneObject* o = c->object_;
  SetLiveEnabled(c, false);
  if (c->awoken_) c->OnRemove();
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
  for (auto* o : tree) o->destroy_pending_ = true;
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) SetLiveEnabled(o->components_[i].get(), false);
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->awoken_ && !c->destroyed_) c->OnRemove();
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
    if (o->name == name && o->activeInTree() && !o->destroy_pending_ && !o->isTemplate) return o.get();
  return nullptr;
}

SceneObject* World::FindTagged(const std::string& tag) const {
  for (auto& o : objects_)
    if (o->tag == tag && o->activeInTree() && !o->destroy_pending_ && !o->isTemplate) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::FindAllTagged(const std::string& tag) const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (o->tag == tag && o->activeInTree() && !o->destroy_pending_ && !o->isTemplate) out.push_back(o.get());
  return out;
}

SceneObject* World::FindByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name != head || o->isTemplate || o->destroy_pending_) continue;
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
    if (!o->dead_ && !o->parent_ && !o->isTemplate) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------------------
// Scheduled calls

void World::CallLater(Component* owner, const std::string& operation, float delay) {
  if (!owner) return;
  scheduled_.push_back({owner, operation, clock.time + std::max(0.0f, delay), -1.0f, schedule_seq_++});
}

void World::CallEvery(Component* owner, const std::string& operation, float first, float every) {
  if (!owner) return;
  scheduled_.push_back({owner, operation, clock.time + std::max(0.0f, first), std::max(0.0f, every), schedule_seq_++});
}

void World::CancelCalls(Component* owner, const std::string* operation) {
  for (auto& s : scheduled_)
    if (s.owner == owner && (!operation || s.operation == *operation)) s.owner.Reset();
}

bool World::IsCallPending(const Component* owner, const std::string& operation) const {
  for (auto& s : scheduled_)
    if (s.owner.Get() == owner && owner && s.operation == operation) return true;
  return false;
}

void World::RunScheduled() {
  // Calls due now, earliest first; each entry fires at most once per frame.
  std::vector<size_t> due;
  for (size_t i = 0; i < scheduled_.size(); ++i)
    if (scheduled_[i].owner && scheduled_[i].due <= clock.time) due.push_back(i);
  std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    if (scheduled_[a].due != scheduled_[b].due) return scheduled_[a].due < scheduled_[b].due;
    return scheduled_[a].seq < scheduled_[b].seq;
  });
  std::vector<uint64_t> seqs;
  for (size_t i : due) seqs.push_back(scheduled_[i].seq);
  for (uint64_t seq : seqs) {
    // Look the entry up again: a call may schedule or cancel others.
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [seq](const Scheduled& s) { return s.seq == seq; });
    if (it == scheduled_.end() || !it->owner) continue;
    Component* c = it->owner.Get();
    std::string op = it->operation;
    if (it->every >= 0) it->due += std::max(it->every, 1e-6f);
    else it->owner.Reset();
    if (c->destroyed_) continue;
    if (!CallOperation(*c, op)) log.Line("CallLater: " + c->ClassName() + " has no operation " + op);
  }
  std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner; });
}

// ---------------------------------------------------------------------------
// Routines

void World::StartRoutine(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!owner || !h) {
    if (h) h.destroy();
    return;
  }
  RunningRoutine r;
  r.owner = owner;
  r.owner_raw = owner;
  owner->ran_routines_ = true;
  r.handle = h;
  r.start_frame = clock.frames;
  routines_.push_back(r);
  size_t index = routines_.size() - 1;
  if (!ResumeRoutine(routines_[index])) {
    routines_[index].dead = true;
  }
}

// Resumes one routine; returns false when it has finished or was stopped.
bool World::IsRunning(Routine::Handle h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

bool World::ResumeRoutine(RunningRoutine& entry) {
  Routine::Handle h = entry.handle;
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // `entry` may have moved if the routine started others; find it again.
  auto it = std::find_if(routines_.begin(), routines_.end(), [h](const RunningRoutine& r) { return r.handle == h; });
  if (it == routines_.end()) return false;
  if (it->dead || h.done()) {
    it->dead = true;
    return false;
  }
  ScheduleRoutineWait(*it);
  return true;
}

void World::ScheduleRoutineWait(RunningRoutine& r) {
  const WaitRequest& w = r.handle.promise().wait;
  r.start_frame = clock.frames;
  switch (w.kind) {
    case WaitKind::Seconds: r.resume_at = clock.time + w.amount; break;
    case WaitKind::RealSeconds: r.resume_at = clock.realTime + w.amount; break;
    case WaitKind::Frames: r.resume_frame = clock.frames + static_cast<uint64_t>(std::max(1.0f, w.amount)); break;
    case WaitKind::Until:
    case WaitKind::None: break;
  }
}

void World::StopRoutines(const Component* owner) {
  if (!owner->ran_routines_) return;
  for (auto& r : routines_)
    if (r.owner_raw == owner) r.dead = true;
  objects_dirty_ = true;  // dead routines are dropped at the end of the frame
}

void World::RunRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RunningRoutine& r = routines_[i];
    if (r.dead) continue;
    if (!r.owner) {
      r.dead = true;
      continue;
    }
    if (clock.frames <= r.start_frame) continue;  // every wait lasts at least one frame
    const WaitRequest& w = r.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Seconds: ready = clock.time >= r.resume_at; break;
      case WaitKind::RealSeconds: ready = clock.realTime >= r.resume_at; break;
      case WaitKind::Frames: ready = clock.frames >= r.resume_frame; break;
      case WaitKind::Until: ready = !w.until || w.until(); break;
      case WaitKind::None: ready = true; break;
    }
    if (ready && !ResumeRoutine(routines_[i])) {
      // finished: marked dead inside
    }
  }
  objects_dirty_ = true;
}

// ---------------------------------------------------------------------------
// Scenes

std::string World::SetBuildList(std::vector<SceneEntry> scenes) {
  for (size_t i = 0; i < scenes.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      if (scenes[i].index >= 0 && scenes[i].index == scenes[j].index)
        return "scenes '" + scenes[j].name + "' and '" + scenes[i].name + "' share build index " +
               std::to_string(scenes[i].index);
      if (scenes[i].name == scenes[j].name) return "two scenes are named '" + scenes[i].name + "'";
    }
  build_list_ = std::move(scenes);
  return "";
}

const SceneEntry* World::FindScene(const std::string& name) const {
  for (auto& s : build_list_)
    if (s.name == name) return &s;
  return nullptr;
}

const SceneEntry* World::FindScene(int build_index) const {
  for (auto& s : build_list_)
    if (s.index == build_index && build_index >= 0) return &s;
  return nullptr;
}

void World::RequestLoad(const SceneEntry& scene) { pending_load_ = std::make_unique<SceneEntry>(scene); }

void World::SwitchScene(int build_index) {
  if (const SceneEntry* s = FindScene(build_index)) RequestLoad(*s);
  else log.Line("SwitchScene: no scene has build index " + std::to_string(build_index));
}

void World::SwitchScene(const std::string& name) {
  if (const SceneEntry* s = FindScene(name)) RequestLoad(*s);
  else log.Line("SwitchScene: no scene is named '" + name + "'");
}

std::shared_ptr<ScenePreparation> World::PrepareScene(int build_index) {
  auto a = std::make_shared<ScenePreparation>();
  if (const SceneEntry* s = FindScene(build_index)) {
    a->scene = *s;
    async_loads_.push_back(a);
  } else {
    log.Line("PrepareScene: no scene has build index " + std::to_string(build_index));
    a->finished = true;
  }
  return a;
}

std::shared_ptr<ScenePreparation> World::PrepareScene(const std::string& name) {
  auto a = std::make_shared<ScenePreparation>();
  if (const SceneEntry* s = FindScene(name)) {
    a->scene = *s;
    async_loads_.push_back(a);
  } else {
    log.Line("PrepareScene: no scene is named '" + name + "'");
    a->finished = true;
  }
  return a;
}

void World::UnloadSceneObjects() {
  // Again until none is left: an OnRemove may spawn something (a puff of smoke).
  for (bool any = true; any;) {
    any = false;
    for (auto* root : RootObjects())
      if (!root->keepAcrossLoads && !root->dead_) {
        DestroyNow(root);
        any = true;
      }
  }
  // What the unloaded scene's steps asked to destroy among the kept objects goes now.
  ProcessDestroys();
  // Scheduled calls of destroyed owners go with them.
  std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner; });
  CompactComponents();
  for (size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->OnSceneUnloaded();
  SavePoint("a scene was unloaded");
}

std::string World::SwitchSceneNow(const SceneEntry& scene) {
  if (!scene_loader_) return "no scene loader is set (cannot load '" + scene.name + "')";
  current_scene_handle_ = ++scene_handle_counter_;
  active_scene_ = scene;
  return scene_loader_(*this, scene);
}

// ---------------------------------------------------------------------------
// Device notices

void World::SendFocusChange(bool has_focus) {
  for (auto* o : AllObjects())
    if (!o->isTemplate)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnFocusChange(has_focus);
      });
  if (!has_focus) SavePoint("the focus was lost");
}

void World::SendPauseChange(bool paused) {
  for (auto* o : AllObjects())
    if (!o->isTemplate)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnPauseChange(paused);
      });
  if (paused) SavePoint("the game was paused");
}

void World::SendLowMemory() {
  for (auto* o : AllObjects())
    if (!o->isTemplate)
      ForEachComponentOf(o, [&](Component& c) {
        if (c.live_enabled_) c.OnLowMemory();
      });
}

}  // namespace eng
