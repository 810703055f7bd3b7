// The World: the component lifecycle and the frame. The rest of the World
// is in world_objects.cpp (objects and look-ups), world_schedule.cpp
// (scheduled calls and routines), world_scenes.cpp (scene flow and the end of
// the frame) and world_notices.cpp (device notices).
//
// Components are dispatched from one flat list in creation order; a
// component runs a step only while it is "live" (woken, own flag on, object
// active). Destroys and scene loads take effect at the end of the frame, so
// the rest of a step still runs after it asks for them. Entries of destroyed
// components are nulled and compacted at the end of the frame.
#include "engine/world.h"

#include <algorithm>
#include <cassert>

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
  service_run_order_.clear();
  while (!services_made_.empty()) services_made_.pop_back();
}

void World::AddService(std::unique_ptr<Service> service, ServiceOrder order) {
  service->order_ = order;
  auto at = std::upper_bound(service_run_order_.begin(), service_run_order_.end(), order,
                             [](ServiceOrder o, const Service* s) { return o < s->order_; });
  service_run_order_.insert(at, service.get());
  services_made_.push_back(std::move(service));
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
  if (!raw->info_ || raw->info_->guiPass) {
    raw->gui_slot_ = gui_pass_components_.size();
    gui_pass_components_.push_back(raw);
  }
  if (batch_depth_ > 0) {
    batch_pending_.push_back(raw);
  } else if (object->activeInTree() && !object->is_template_) {
    Wake(raw);
  }
}

void World::Wake(Component* c) {
  if (c->created_ || c->destroyed_) return;
  c->created_ = true;
  c->OnCreate();
  if (c->enabled_ && c->object_->activeInTree() && !c->destroyed_) SetLiveEnabled(c, true);
}

void World::SetLiveEnabled(Component* c, bool on) {
  if (c->live_enabled_ == on) return;
  c->live_enabled_ = on;
  if (on)
    c->OnSwitchOn();
  else
    c->OnSwitchOff();
}

void World::OnActiveChanged(const std::vector<SceneObject*>& changed) {
  for (SceneObject* o : changed) {
    if (o->is_template_ || o->dead_) continue;
    bool active = o->activeInTree();
    // Index loop: a step may add components to the object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->destroyed_) continue;
      if (active) {
        if (!c->created_) {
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
  if (!c->created_ || c->destroyed_) return;
  SetLiveEnabled(c, c->enabled_ && c->object_->activeInTree());
}

void World::ForEachComponentOf(SceneObject* object, const std::function<void(Component&)>& fn) {
  if (!object || object->dead_ || !object->activeInTree()) return;
  Ref<SceneObject> keep = object;
  for (size_t i = 0; i < object->components_.size(); ++i) {
    if (!keep) return;
    Component* c = object->components_[i].get();
    if (c->created_ && !c->destroyed_) fn(*c);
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
    if (c && c->object_->activeInTree() && !c->object_->is_template_) Wake(c);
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
  ForEachService([](Service& s) { s.OnRoutePointer(); });
  ForEachService([this](Service& s) { s.OnPhysics(clock.frameTime); });
  RunScheduled();
  main_thread_->RunPending();

  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->first_frame_done_ && c->live_enabled_) c->OnFrame();
  }

  RunRoutines();
  ForEachService([this](Service& s) { s.OnAfterFrame(clock.frameTime); });

  n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->first_frame_done_ && c->live_enabled_) c->OnLateFrame();
  }
  ForEachService([this](Service& s) { s.OnAfterLateFrame(clock.frameTime); });

  bool gui_done = false;
  ForEachService([&gui_done](Service& s) { gui_done = s.OnGuiPasses() || gui_done; });
  if (!gui_done) DispatchGuiPass();

  ForEachService([](Service& s) { s.OnRender(); });

  EndOfFrame();
  ++clock.frames;
  in_frame_ = false;
}

void World::DispatchGuiPass() {
  size_t n = gui_pass_components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = gui_pass_components_[i];
    if (c && c->first_frame_done_ && c->live_enabled_) {
      gui_pass_current_ = c;
      c->OnGuiPass();
    }
  }
  gui_pass_current_ = nullptr;
}

void World::RunStarts() {
  // Grows while OnFirstFrame creates objects: those start in this same pass.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && !c->first_frame_done_ && c->live_enabled_) {
      c->first_frame_done_ = true;
      c->OnFirstFrame();
    }
  }
}

}  // namespace eng
