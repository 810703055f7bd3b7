// Volume fades for an audio source, as timed sequences: each changes the
// source's volume a little in every frame, by the frame time, so a pause
// (time scale 0) holds a fade where it is and it carries on after. The
// caller starts the sequence on a component of its choice; the fade ends
// with that component, or by itself when its bound is passed.
//
//   StartRoutine(game::AudioFadeInOut::FadeOutFull(source, 0.5f));
//
// Each fade takes its start value s once, then repeats: test, step, wait a
// frame; the first test and step run at once. The last step may carry the
// volume past the bound.
//
//   FadeOutFull   s = volume           volume -= s * dt / FadeTime   while above 0
//   FadeOutHalf   s = volume           volume -= s * dt / FadeTime   while above 0.5
//   FadeInFull    s = volume + 0.15    volume += s * dt / FadeTime   while below 1
//   FadeInHalf    s = volume + 0.15    volume += s * dt / FadeTime   while below 0.5
//
// The fade-ins log "Volume" followed by s once and "StartIt" after every
// step; the fade-outs log nothing. The 0.15 keeps a fade-in from silence
// moving: from 0 to 1 with FadeTime 0.5 takes about 3.3 s. A FadeTime of 0
// or less reaches the bound in the first step.
#pragma once

#include "engine/audio.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace game {

struct AudioFadeInOut {
  static eng::Routine FadeOutFull(eng::Ref<eng::Speaker> audioSource, float FadeTime);
  static eng::Routine FadeOutHalf(eng::Ref<eng::Speaker> audioSource, float FadeTime);
  static eng::Routine FadeInFull(eng::Ref<eng::Speaker> audioSource, float FadeTime);
  static eng::Routine FadeInHalf(eng::Ref<eng::Speaker> audioSource, float FadeTime);
};

}  // namespace game
