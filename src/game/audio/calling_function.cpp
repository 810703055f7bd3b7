// The music object's clip switcher. The switch sequence holds this component
// by a handle: whoever runs it, it never touches a switcher that is gone.
#include "game/audio/calling_function.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/audio/audio_fade_in_out.h"
#include "game/core/scenes.h"
#include "game/overlays/resources.h"

namespace game {

// Plays music through the Speaker on the same scene object and changes clips with a fade. The
// first frame starts clip1 at full volume; a later switch fades the old clip out, waits, then
// starts the new one under a fade-in. The fades and operation-started switches run as routines on
// this component, so they end with it.
static const bool kRegistered = eng::RegisterComponent<CallingFunction>("CallingFunction", [](auto& c) {
  c.Field("clip1", &CallingFunction::clip1);
  c.Field("clip2", &CallingFunction::clip2);
  c.Field("TimeForFadeInOut", &CallingFunction::TimeForFadeInOut);
  // StartMenuSound is overloaded; the cast picks the form without arguments.
  c.Op("StartMenuSound", static_cast<void (CallingFunction::*)()>(&CallingFunction::StartMenuSound));
  c.Op("SwitchAudioClip", &CallingFunction::SwitchAudioClipOp);
  c.Op("FadeOutFullCurrentClip", &CallingFunction::FadeOutFullCurrentClip);
  c.Op("PlayNextScene", &CallingFunction::PlayNextScene);
});

namespace {

// Fade out, wait, fade in over the new clip.
eng::Routine Switch(eng::Ref<CallingFunction> self, std::shared_ptr<eng::Sound> clip) {
  CallingFunction* me = self.Get();
  if (!me) co_return;
  eng::Speaker* source = me->source();
  if (!source) co_return;
  const float fade = me->TimeForFadeInOut;
  // The fade runs as its own routine beside this one, so the wait below must last as long. From
  // volume 1 with a fade time of 0.5, both take about half a second.
  me->StartRoutine(AudioFadeInOut::FadeOutFull(source, fade));
  co_await eng::WaitSeconds{fade};
  // Component and speaker may both have gone during the wait, so neither earlier pointer is used
  // again before this fresh lookup.
  me = self.Get();
  if (!me || !(source = me->source())) co_return;
  me->StartRoutine(AudioFadeInOut::FadeInFull(source, me->TimeForFadeInOut));
  source->clip = std::move(clip);
  source->Play();
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void CallingFunction::OnFirstFrame() { StartMenuSound(); }

// ---------------------------------------------------------------------------
// Operations

eng::Speaker* CallingFunction::source() {
  eng::Speaker* s = sceneObject()->Get<eng::Speaker>();
  if (!s && !reported_missing_source_) {
    // Set once and never cleared, so repeated calls do not fill the log.
    reported_missing_source_ = true;
    world().log.Line("CallingFunction on " + sceneObject()->Path() + ": no Speaker beside it; the music stays silent");
  }
  return s;
}

void CallingFunction::StartMenuSound() { StartMenuSound(clip1); }

void CallingFunction::StartMenuSound(std::shared_ptr<eng::Sound> clip) {
  eng::Speaker* s = source();
  if (!s) return;
  // Undoes an earlier fade-out, which would otherwise leave the new clip silent.
  s->volume = 1;
  s->clip = std::move(clip);
  s->Play();
}

// Only builds the sequence; the caller has to start it. The clip is taken now, so changing clip2
// during the fade does not affect this switch.
eng::Routine CallingFunction::SwitchAudioClip() { return Switch(this, clip2); }

eng::Routine CallingFunction::SwitchAudioClip(std::shared_ptr<eng::Sound> clip) {
  return Switch(this, std::move(clip));
}

void CallingFunction::SwitchAudioClipOp(const std::string& clip_name) {
  // An empty name stands for clip2; any other name is looked up in the audio service.
  if (clip_name.empty()) {
    StartRoutine(SwitchAudioClip());
    return;
  }
  std::string error;
  auto clip = world().GetService<eng::AudioService>().GetClip(clip_name, &error);
  if (!clip) {
    // An unknown name is logged before any fade begins, so the current music plays on.
    world().log.Line(Referrer(*this) + ": SwitchAudioClip: " + error);
    return;
  }
  StartRoutine(SwitchAudioClip(std::move(clip)));
}

void CallingFunction::FadeOutFullCurrentClip() {
  // Only the volume falls; the clip is not stopped.
  if (eng::Speaker* s = source()) StartRoutine(AudioFadeInOut::FadeOutFull(s, TimeForFadeInOut));
}

void CallingFunction::PlayNextScene() { world().SwitchScene(scenes::kEmptyScene); }

}  // namespace game
