// The cat's health. The health has no lower bound: bites go on below 0 and
// the slider clamps what it shows. The red threshold is a third of the start
// value in whole numbers (333 of 1000: 333 is green, 332 red).
#include "game/missions/game_manager_my.h"

#include <string>

#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/saved_keys.h"

namespace game {

const bool GameManagerMy::kRegistered = eng::RegisterComponent<GameManagerMy>("GameManagerMy", [](auto& c) {
  c.Field("playerhealthSlider", &GameManagerMy::playerhealthSlider);
  c.Field("sliderImage", &GameManagerMy::sliderImage);
  c.Reading("startHealth", &GameManagerMy::healthlocaltotal);  // the bar's full length
});

// ---------------------------------------------------------------------------
// Created

void GameManagerMy::OnCreate() {
  keys::NormaliseSwitch(world(), keys::kSoundOn, keys::Volume::Follow);
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

// ---------------------------------------------------------------------------
// Before the first frame

void GameManagerMy::OnFirstFrame() {
  const bool sound_on = !world().hasPrefs() || keys::IsSwitchOn(world().prefs(), keys::kSoundOn);
  world().GetService<eng::AudioService>().SetMasterVolume(sound_on ? 1.0f : 0.0f);
  world().clock.rate = 1;
  PlayerHealth = kStartHealth;
  healthlocaltotal = PlayerHealth;
}

// ---------------------------------------------------------------------------
// Every frame

void GameManagerMy::OnFrame() {
  world().log.Line("PlayerHealth" + std::to_string(PlayerHealth));
  if (eng::Image* fill = sliderImage.Get())
    fill->color = PlayerHealth < healthlocaltotal / 3 ? eng::Color(1, 0, 0, 1) : eng::Color(0, 1, 0, 1);
  if (eng::Slider* slider = playerhealthSlider.Get()) slider->SetValue(static_cast<float>(PlayerHealth));
}

}  // namespace game
