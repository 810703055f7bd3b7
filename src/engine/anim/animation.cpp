// The clip player. Holds one state per clip; the AnimationService steps it
// after Update with the scaled frame time.
//
// A step: every playing state's time advances by dt x speed (a state started
// since the last step is first shown at its start time), fades move their
// weights, a state faded out to 0 stops, the pose is mixed layer by layer
// (highest first) and written, and Once states that reached their end stop
// and rewind; their parts keep the last frame.
//
// Clip names in `clips` and `clip` may be set after the component woke (code
// that adds the component and then fills it in), so every call first makes
// states for names it has not seen; a name with no clip file is logged once.
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kFadeDone = 1e-5f;

}  // namespace

// ---------------------------------------------------------------------------
// AnimationState

float AnimationState::length() const { return clip_ ? clip_->length : 0; }

float AnimationState::normalizedTime() const {
  float len = length();
  return len > 0 ? time / len : 0;
}

WrapMode AnimationState::EffectiveWrapMode() const {
  if (wrapMode != WrapMode::Default) return wrapMode;
  if (clip_ && clip_->wrapMode != WrapMode::Default) return clip_->wrapMode;
  return WrapMode::Once;
}

// ---------------------------------------------------------------------------
// Animation

void Animation::Awake() {
  world().GetService<AnimationService>().Register(this);
  SyncClips();
}

void Animation::OnEnable() {
  if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::SyncClips() {
  auto want = [this](const std::string& name) {
    if (name.empty() || Find(name) || failed_.count(name)) return;
    std::string err;
    auto c = world().GetService<AnimationService>().library().Get(name, &err);
    if (!c) {
      failed_.insert(name);
      world().log.Line("Animation on " + gameObject()->Path() + ": " + err);
      return;
    }
    AddClip(std::move(c), name);
  };
  for (auto& n : clips) want(n);
  want(clip);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> c, const std::string& name) {
  if (!c) return;
  if (AnimationState* s = Find(name)) {
    s->clip_ = std::move(c);
    return;
  }
  auto s = std::make_unique<AnimationState>();
  s->name = name;
  s->clip_ = std::move(c);
  states_.push_back(std::move(s));
  failed_.erase(name);
}

AnimationState* Animation::Find(const std::string& name) const {
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

AnimationState* Animation::GetState(const std::string& name) {
  SyncClips();
  return Find(name);
}

std::vector<AnimationState*> Animation::States() {
  SyncClips();
  std::vector<AnimationState*> out;
  for (auto& s : states_) out.push_back(s.get());
  return out;
}

void Animation::StartState(AnimationState& s) {
  s.enabled = true;
  s.fresh_ = true;
}

void Animation::StopState(AnimationState& s) {
  s.enabled = false;
  s.time = 0;
  s.fading_ = false;
  s.stop_when_faded_ = false;
  s.fresh_ = false;
}

bool Animation::Play(const std::string& name, PlayMode mode) {
  AnimationState* s = GetState(name);
  if (!s) {
    world().log.Line("Animation on " + gameObject()->Path() + ": no clip \"" + name + "\" to play");
    return false;
  }
  for (auto& o : states_)
    if (o.get() != s && o->enabled && (mode == PlayMode::StopAll || o->layer == s->layer)) StopState(*o);
  if (!s->enabled) StartState(*s);
  s->weight = 1;
  s->fading_ = false;
  s->stop_when_faded_ = false;
  return true;
}

bool Animation::Play() {
  if (clip.empty()) return false;
  return Play(clip);
}

bool Animation::CrossFade(const std::string& name, float fade_length, PlayMode mode) {
  if (!(fade_length > 0)) return Play(name, mode);
  AnimationState* s = GetState(name);
  if (!s) {
    world().log.Line("Animation on " + gameObject()->Path() + ": no clip \"" + name + "\" to cross-fade to");
    return false;
  }
  if (!s->enabled) {
    StartState(*s);
    s->weight = 0;
  }
  s->stop_when_faded_ = false;
  s->fading_ = s->weight != 1;
  s->fade_target_ = 1;
  // A full weight change per fade length, whatever the weight now: a cross-fade
  // asked for again every frame (as the cat's controller does) still finishes
  // within the fade length instead of creeping towards its end.
  s->fade_rate_ = 1.0f / fade_length;
  for (auto& o : states_) {
    if (o.get() == s || !o->enabled || (mode != PlayMode::StopAll && o->layer != s->layer)) continue;
    if (o->weight <= 0) {
      StopState(*o);
      continue;
    }
    o->fading_ = true;
    o->fade_target_ = 0;
    o->fade_rate_ = 1.0f / fade_length;
    o->stop_when_faded_ = true;
  }
  return true;
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = GetState(name)) StopState(*s);
}

void Animation::Stop() {
  for (auto& s : states_) StopState(*s);
}

bool Animation::IsPlaying(const std::string& name) const {
  AnimationState* s = Find(name);
  return s && s->enabled;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

void Animation::Step(float dt) {
  SyncClips();
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.enabled) continue;
    if (!s.fresh_) s.time += dt * s.speed;
    s.fresh_ = false;
    if (s.fading_) {
      s.weight = MoveTowards(s.weight, s.fade_target_, s.fade_rate_ * dt);
      if (std::fabs(s.weight - s.fade_target_) <= kFadeDone) {
        s.weight = s.fade_target_;
        s.fading_ = false;
        if (s.stop_when_faded_ && s.weight <= 0) StopState(s);
      }
    }
  }
  WritePose();
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (s.enabled && WrapClipTime(s.EffectiveWrapMode(), s.time, s.length()).finished) StopState(s);
  }
}

void Animation::Sample() {
  SyncClips();
  WritePose();
}

void Animation::WritePose() {
  std::vector<AnimationState*> playing;
  for (auto& s : states_)
    if (s->enabled && s->weight > 0 && s->clip_) playing.push_back(s.get());
  if (playing.empty()) return;
  std::stable_sort(playing.begin(), playing.end(), [](auto* a, auto* b) { return a->layer > b->layer; });
  mixer_.Begin();
  for (size_t i = 0; i < playing.size();) {
    int layer = playing[i]->layer;
    mixer_.BeginLayer();
    for (; i < playing.size() && playing[i]->layer == layer; ++i) {
      AnimationState& s = *playing[i];
      mixer_.Add(*s.clip_, WrapClipTime(s.EffectiveWrapMode(), s.time, s.length()).time, s.weight);
    }
    mixer_.EndLayer();
  }
  mixer_.Write(*gameObject(), world().log, "Animation on " + gameObject()->Path());
}

// ---------------------------------------------------------------------------

static const bool kAnimationRegistered = RegisterComponent<Animation>("Animation", [](auto& c) {
  c.Field("clips", &Animation::clips);
  c.Field("clip", &Animation::clip);
  c.Field("playAutomatically", &Animation::playAutomatically);
  c.Op("Play", &Animation::PlayOp);
  c.Op("CrossFade", &Animation::CrossFadeOp);
  c.Op("Stop", &Animation::StopOp);
  c.Op("StopAll", &Animation::StopAllOp);
});

}  // namespace eng
