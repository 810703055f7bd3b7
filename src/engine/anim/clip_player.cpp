// The clip player. Holds one state per clip; the ClipService steps it
// after OnFrame with the scaled frame time.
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
#include <algorithm>
#include <cmath>

#include "engine/animation.h"

namespace eng {

namespace {

constexpr float kFadeDone = 1e-5f;

}  // namespace

// ---------------------------------------------------------------------------
// ClipTrack

float ClipTrack::length() const { return clip_ ? clip_->length : 0; }

float ClipTrack::progress() const {
  float len = length();
  return len > 0 ? time / len : 0;
}

ClipWrap ClipTrack::EffectiveWrapMode() const {
  if (wrapMode != ClipWrap::Default) return wrapMode;
  if (clip_ && clip_->wrapMode != ClipWrap::Default) return clip_->wrapMode;
  return ClipWrap::Once;
}

// ---------------------------------------------------------------------------
// ClipPlayer

void ClipPlayer::OnCreate() {
  world().GetService<ClipService>().Register(this);
  SyncClips();
}

void ClipPlayer::OnSwitchOn() {
  if (autoPlay && !clip.empty()) Play(clip);
}

void ClipPlayer::SyncClips() {
  if (synced_ && clips == synced_clips_ && clip == synced_clip_) return;
  auto want = [this](const std::string& name) {
    if (name.empty() || FindNamed(name) || failed_.count(name)) return;
    std::string err;
    auto c = FindClipFor(*sceneObject(), name, &err);
    if (!c) {
      failed_.insert(name);
      world().log.Line("ClipPlayer on " + sceneObject()->Path() + ": " + err);
      return;
    }
    AddClip(std::move(c), name);
  };
  for (auto& n : clips) want(n);
  want(clip);
  synced_clips_ = clips;
  synced_clip_ = clip;
  synced_ = true;
}

void ClipPlayer::AddClip(std::shared_ptr<const Clip> c, const std::string& name) {
  if (!c) return;
  if (ClipTrack* s = FindNamed(name)) {
    s->binding_ = mixer_.Bind(c);
    s->clip_ = std::move(c);
    return;
  }
  auto s = std::make_unique<ClipTrack>();
  s->name = name;
  s->binding_ = mixer_.Bind(c);
  s->clip_ = std::move(c);
  states_.push_back(std::move(s));
  failed_.erase(name);
}

ClipTrack* ClipPlayer::FindNamed(const std::string& name) const {
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

ClipTrack* ClipPlayer::Track(const std::string& name) {
  SyncClips();
  return FindNamed(name);
}

std::vector<ClipTrack*> ClipPlayer::States() {
  SyncClips();
  std::vector<ClipTrack*> out;
  for (auto& s : states_) out.push_back(s.get());
  return out;
}

std::vector<const ClipTrack*> ClipPlayer::PlayingTracks() const {
  std::vector<const ClipTrack*> out;
  for (auto& s : states_)
    if (s->enabled) out.push_back(s.get());
  return out;
}

void ClipPlayer::StartState(ClipTrack& s) {
  s.enabled = true;
  s.fresh_ = true;
}

void ClipPlayer::StopState(ClipTrack& s) {
  s.enabled = false;
  s.time = 0;
  s.fading_ = false;
  s.stop_when_faded_ = false;
  s.fresh_ = false;
}

bool ClipPlayer::Play(const std::string& name, PlayScope mode) {
  ClipTrack* s = Track(name);
  if (!s) {
    world().log.Line("ClipPlayer on " + sceneObject()->Path() + ": no clip \"" + name + "\" to play");
    return false;
  }
  for (auto& o : states_)
    if (o.get() != s && o->enabled && (mode == PlayScope::Everything || o->layer == s->layer)) StopState(*o);
  if (!s->enabled) StartState(*s);
  s->weight = 1;
  s->fading_ = false;
  s->stop_when_faded_ = false;
  return true;
}

bool ClipPlayer::Play() {
  if (clip.empty()) return false;
  return Play(clip);
}

bool ClipPlayer::BlendTo(const std::string& name, float fade_length, PlayScope mode) {
  if (!(fade_length > 0)) return Play(name, mode);
  ClipTrack* s = Track(name);
  if (!s) {
    world().log.Line("ClipPlayer on " + sceneObject()->Path() + ": no clip \"" + name + "\" to cross-fade to");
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
    if (o.get() == s || !o->enabled || (mode != PlayScope::Everything && o->layer != s->layer)) continue;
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

void ClipPlayer::Stop(const std::string& name) {
  if (ClipTrack* s = Track(name)) StopState(*s);
}

void ClipPlayer::Stop() {
  for (auto& s : states_) StopState(*s);
}

bool ClipPlayer::IsPlaying(const std::string& name) const {
  ClipTrack* s = FindNamed(name);
  return s && s->enabled;
}

bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

void ClipPlayer::Step(float dt) {
  SyncClips();
  for (auto& sp : states_) {
    ClipTrack& s = *sp;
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
    ClipTrack& s = *sp;
    if (s.enabled && WrapClipTime(s.EffectiveWrapMode(), s.time, s.length()).finished) StopState(s);
  }
}

void ClipPlayer::Sample() {
  SyncClips();
  WritePose();
}

void ClipPlayer::WritePose() {
  playing_.clear();
  for (auto& s : states_)
    if (s->enabled && s->weight > 0 && s->clip_) playing_.push_back(s.get());
  if (playing_.empty()) return;
  // Highest layer first, clips of one layer in the order they were named (a
  // stable insertion sort: a handful of states, and no buffer to allocate).
  for (size_t i = 1; i < playing_.size(); ++i)
    for (size_t j = i; j > 0 && playing_[j - 1]->layer < playing_[j]->layer; --j)
      std::swap(playing_[j - 1], playing_[j]);
  mixer_.Begin();
  for (size_t i = 0; i < playing_.size();) {
    int layer = playing_[i]->layer;
    mixer_.BeginLayer();
    for (; i < playing_.size() && playing_[i]->layer == layer; ++i) {
      ClipTrack& s = *playing_[i];
      mixer_.Add(s.binding_, WrapClipTime(s.EffectiveWrapMode(), s.time, s.length()).time, s.weight);
    }
    mixer_.EndLayer();
  }
  mixer_.Write(*sceneObject(), world().log, "ClipPlayer");
}

// ---------------------------------------------------------------------------

static const bool kClipPlayerRegistered = RegisterComponent<ClipPlayer>("ClipPlayer", [](auto& c) {
  c.Field("clips", &ClipPlayer::clips);
  c.Field("clip", &ClipPlayer::clip);
  c.Field("autoPlay", &ClipPlayer::autoPlay);
  c.Op("Play", &ClipPlayer::PlayOp);
  c.Op("BlendTo", &ClipPlayer::BlendToOp);
  c.Op("Stop", &ClipPlayer::StopOp);
  c.Op("StopAll", &ClipPlayer::StopAllOp);
  // What plays now: a tester sees a blend or a fade without the pose maths.
  c.Reading("playing", [](const ClipPlayer& p) {
    Json out = Json::array();
    for (const ClipTrack* t : p.PlayingTracks())
      out.push_back({{"clip", t->name},
                     {"weight", FieldCodec<float>::Save(t->weight)},
                     {"speed", FieldCodec<float>::Save(t->speed)},
                     {"time", FieldCodec<float>::Save(t->time)},
                     {"wrapMode", ClipWrapName(t->EffectiveWrapMode())},
                     {"layer", t->layer}});
    return out;
  });
});

}  // namespace eng
