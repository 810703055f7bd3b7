// Game over and pause. The game-over screen swap and the controller's
// disabling repeat every frame while the health stays at or below 0; the
// advertisements and the sound come once. Game over leaves the time scale
// alone, so a game over while paused keeps time stopped. The pause key works
// once per pause; the pause button is not limited. The back key pauses only
// from play (not over a result screen, which hides the in-play screen, or
// resume would bring play back over it), and a back-key pause disarms the
// pause key as the pause key does, so one press of each never pauses twice.
#include "game/missions/game_over_pause.h"

#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/game_wide.h"
#include "game/core/scenes.h"
#include "game/player/tp_controller.h"

namespace game {

const bool GameOverManager1::kRegistered = eng::RegisterComponent<GameOverManager1>("GameOverManager1", [](auto& c) {
  c.Field("OverClip", &GameOverManager1::OverClip);
  c.Field("gameOverCanvas", &GameOverManager1::gameOverCanvas);
  c.Field("gamePlayCanvas", &GameOverManager1::gamePlayCanvas);
  c.Field("controll", &GameOverManager1::controll);
  c.Field("GameUI", &GameOverManager1::GameUI);
  c.Op("Restart", &GameOverManager1::Restart);
  c.Op("Menu", &GameOverManager1::Menu);
  c.Op("AboutMission", &GameOverManager1::AboutMission);
  c.Reading("adAndSoundDue", &GameOverManager1::isAdd);
});

const bool Pausemanager::kRegistered = eng::RegisterComponent<Pausemanager>("Pausemanager", [](auto& c) {
  c.Field("gamePauseCovas", &Pausemanager::gamePauseCovas);
  c.Field("gamePlayCanvas", &Pausemanager::gamePlayCanvas);
  c.Field("GameUI", &Pausemanager::GameUI);
  c.Field("backKeyPauses", &Pausemanager::backKeyPauses);
  c.Op("Pause", &Pausemanager::Pause);
  c.Op("resume", &Pausemanager::resume);
  c.Op("Restart", &Pausemanager::Restart);
  c.Op("Menu", &Pausemanager::Menu);
  c.Op("ActiveThisScript", &Pausemanager::ActiveThisScript);
  c.Reading("pauseKeyArmed", &Pausemanager::isPausePressed);
});

// ===========================================================================
// GameOverManager1

void GameOverManager1::OnFrame() {
  if (GameManagerMyGameWide::PlayerHealth > 0) return;
  missions::SetShown(gameOverCanvas, true);
  missions::SetShown(gamePlayCanvas, false);
  missions::SetShown(GameUI, false);
  missions::SetControl(controll, false);
  if (isAdd) {
    ads::AskInterstitialThenBanners(world());
    if (auto* source = sceneObject()->Get<eng::Speaker>(); source && OverClip) source->PlayOnce(OverClip);
    isAdd = false;
  }
}

void GameOverManager1::Restart() {
  missions::ReloadCurrentScene(world());
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void GameOverManager1::Menu() {
  world().SwitchScene(scenes::kMainMenu);
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void GameOverManager1::AboutMission() {
  missions::ZeroFirstTwoCounters();
  world().SwitchScene(scenes::kAboutMission);
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

// ===========================================================================
// Pausemanager

void Pausemanager::OnFrame() {
  if (backKeyPauses && world().input.KeyWentDown(kBackKey)) {
    const eng::SceneObject* play = gamePlayCanvas.Get();
    if (paused_) {
      resume();
    } else if (!play || play->activeInTree()) {
      isPausePressed = false;
      Pause();
    }
  }
  if (world().input.KeyHeld(kPauseKey) && isPausePressed) {
    isPausePressed = false;
    world().log.Line("PauseCounter");
    Pause();
  }
}

void Pausemanager::Pause() {
  paused_ = true;
  world().clock.rate = 0;
  missions::SetShown(gamePauseCovas, true);
  missions::SetShown(gamePlayCanvas, false);
  missions::SetShown(GameUI, false);
  ads::AskInterstitialThenBanners(world());
}

void Pausemanager::resume() {
  paused_ = false;
  world().clock.rate = 1;
  isPausePressed = true;
  missions::SetShown(gamePauseCovas, false);
  missions::SetShown(gamePlayCanvas, true);
  missions::SetShown(GameUI, true);
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void Pausemanager::Restart() {
  missions::ReloadCurrentScene(world());
  world().clock.rate = 1;
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void Pausemanager::Menu() {
  world().SwitchScene(scenes::kMainMenu);
  world().clock.rate = 1;
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void Pausemanager::ActiveThisScript() { SetEnabled(true); }

}  // namespace game
