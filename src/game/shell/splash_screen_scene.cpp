/*
 * Tests the connection once, before the first frame, and if there is one schedules its own
 * registered operation, which switches to the main menu without a second test.
 */
#include "game/shell/splash_screen_scene.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<SplashScreenScene>(
    "SplashScreenScene", [](auto& c) { c.Op("LoadNextScene", &SplashScreenScene::LoadNextScene); });

void SplashScreenScene::OnFirstFrame() {
  if (CheckInternetConnectionScript::isInternetConnected(world())) CallLater("LoadNextScene", 3);
}

void SplashScreenScene::LoadNextScene() { world().SwitchScene(scenes::kMainMenu); }

}  // namespace game
