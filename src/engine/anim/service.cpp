// The animation step of the frame: after Update (and the routines), every
// Animation and Animator that is enabled on an active object is advanced by
// the scaled frame time and writes its pose, so LateUpdate (the camera) sees
// this frame's pose.
//
// Players register themselves when they wake and are held by Ref, so a
// destroyed player simply drops out of the list. Players are stepped in the
// order they woke.
#include "engine/animation.h"

#include <algorithm>

namespace eng {

AnimationService::AnimationService(World& world) : world_(world) {}

void AnimationService::Register(Animation* a) {
  for (auto& r : animations_)
    if (r == a) return;
  animations_.emplace_back(a);
}

void AnimationService::Register(Animator* a) {
  for (auto& r : animators_)
    if (r == a) return;
  animators_.emplace_back(a);
}

void AnimationService::Prune() {
  std::erase_if(animations_, [](const Ref<Animation>& r) { return !r || r->IsDestroyed(); });
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r || r->IsDestroyed(); });
}

void AnimationService::OnAfterUpdate(float dt) {
  Prune();
  auto runs = [](Component* c) { return c->isActiveAndEnabled() && !c->gameObject()->isTemplate; };
  for (size_t i = 0; i < animations_.size(); ++i)
    if (Animation* a = animations_[i].Get(); a && runs(a)) a->Step(dt);
  for (size_t i = 0; i < animators_.size(); ++i)
    if (Animator* a = animators_[i].Get(); a && runs(a)) a->Step(dt);
}

void AnimationService::OnSceneUnloaded() { Prune(); }

}  // namespace eng
