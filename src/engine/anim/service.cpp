// The animation step of the frame: after OnFrame (and the routines), every
// ClipPlayer and ClipMachine that is enabled on an active object is advanced by
// the scaled frame time and writes its pose, so OnLateFrame (the camera) sees
// this frame's pose.
//
// Players register themselves when they wake and are held by Ref, so a
// destroyed player simply drops out of the list. Players are stepped in the
// order they woke.
#include <algorithm>

#include "engine/animation.h"

namespace eng {

ClipService::ClipService(World& world)
    : world_(world), library_(world.contentRoot()), world_root_seen_(world.contentRoot()) {}

ClipLibrary& ClipService::library() {
  if (world_.contentRoot() != world_root_seen_) {
    world_root_seen_ = world_.contentRoot();
    library_.SetContentRoot(world_root_seen_);
  }
  return library_;
}

void ClipService::Register(ClipPlayer* a) {
  for (auto& r : animations_)
    if (r == a) return;
  animations_.emplace_back(a);
}

void ClipService::Register(ClipMachine* a) {
  for (auto& r : animators_)
    if (r == a) return;
  animators_.emplace_back(a);
}

void ClipService::Prune() {
  std::erase_if(animations_, [](const Ref<ClipPlayer>& r) { return !r || r->IsDestroyed(); });
  std::erase_if(animators_, [](const Ref<ClipMachine>& r) { return !r || r->IsDestroyed(); });
}

void ClipService::OnAfterFrame(float dt) {
  Prune();
  auto runs = [](Component* c) { return c->isLive() && !c->sceneObject()->isTemplate(); };
  for (size_t i = 0; i < animations_.size(); ++i)
    if (ClipPlayer* a = animations_[i].Get(); a && runs(a)) a->Step(dt);
  for (size_t i = 0; i < animators_.size(); ++i)
    if (ClipMachine* a = animators_[i].Get(); a && runs(a)) a->Step(dt);
}

void ClipService::OnSceneUnloaded() { Prune(); }

}  // namespace eng
