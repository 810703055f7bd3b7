// The World's scene flow: the build list, scene switches and background
// loads, objects kept across loads, and the end of the frame, where due
// destroys and then a pending scene load take effect (so the statements
// after Destroy or SwitchScene still run).
#include <algorithm>

#include "engine/world.h"

namespace eng {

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

  ForEachService([](Service& s) { s.OnEndFrame(); });
  input.EndFrame();
  CompactComponents();
}

void World::KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->parent_) root = root->parent_;
  root->keep_across_loads_ = true;
  // Kept objects belong to no scene.
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->scene_handle_ = -1;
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
  if (const SceneEntry* s = FindScene(build_index))
    RequestLoad(*s);
  else
    log.Line("SwitchScene: no scene has build index " + std::to_string(build_index));
}

void World::SwitchScene(const std::string& name) {
  if (const SceneEntry* s = FindScene(name))
    RequestLoad(*s);
  else
    log.Line("SwitchScene: no scene is named '" + name + "'");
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
      if (!root->keep_across_loads_ && !root->dead_) {
        DestroyNow(root);
        any = true;
      }
  }
  // What the unloaded scene's steps asked to destroy among the kept objects goes now.
  ProcessDestroys();
  // Scheduled calls of destroyed owners go with them.
  std::erase_if(scheduled_, [](const Scheduled& s) { return !s.owner; });
  CompactComponents();
  ForEachService([](Service& s) { s.OnSceneUnloaded(); });
  SavePoint("a scene was unloaded");
}

std::string World::SwitchSceneNow(const SceneEntry& scene) {
  if (!scene_loader_) return "no scene loader is set (cannot load '" + scene.name + "')";
  current_scene_handle_ = ++scene_handle_counter_;
  active_scene_ = scene;
  return scene_loader_(*this, scene);
}

}  // namespace eng
