// The four fades share one sequence: a direction, a bound and whether it
// logs. The source is held by a handle, so a source destroyed mid-fade ends
// the fade at its next test instead of being touched.
#include "game/audio/audio_fade_in_out.h"

#include "engine/math.h"
#include "engine/world.h"

namespace game {

namespace {

enum class Way { Out, In };

eng::Routine Fade(eng::Ref<eng::Speaker> source, float fade_time, Way way, float bound) {
  eng::Speaker* s = source.Get();
  if (!s) co_return;
  eng::World& world = s->world();
  const bool in = way == Way::In;
  const float start = in ? s->volume + 0.15f : s->volume;
  if (in) world.log.Line("Volume" + eng::FloatText(start));
  while ((s = source.Get()) != nullptr && (in ? s->volume < bound : s->volume > bound)) {
    // No fade time: the whole way in one step (never a division by zero).
    if (fade_time <= 0)
      s->volume = bound;
    else
      s->volume += (in ? 1.0f : -1.0f) * start * world.clock.frameTime / fade_time;
    if (in) world.log.Line("StartIt");
    co_await eng::NextFrame{};
  }
}

}  // namespace

eng::Routine AudioFadeInOut::FadeOutFull(eng::Ref<eng::Speaker> audioSource, float FadeTime) {
  return Fade(std::move(audioSource), FadeTime, Way::Out, 0.0f);
}
eng::Routine AudioFadeInOut::FadeOutHalf(eng::Ref<eng::Speaker> audioSource, float FadeTime) {
  return Fade(std::move(audioSource), FadeTime, Way::Out, 0.5f);
}
eng::Routine AudioFadeInOut::FadeInFull(eng::Ref<eng::Speaker> audioSource, float FadeTime) {
  return Fade(std::move(audioSource), FadeTime, Way::In, 1.0f);
}
eng::Routine AudioFadeInOut::FadeInHalf(eng::Ref<eng::Speaker> audioSource, float FadeTime) {
  return Fade(std::move(audioSource), FadeTime, Way::In, 0.5f);
}

}  // namespace game
