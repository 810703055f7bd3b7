// The shared steps of the mission screens (see the header).
#include "game/missions/screens.h"

#include "engine/animation.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/game_wide.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"
#include "game/player/tp_controller.h"

namespace game::missions {

namespace {
constexpr const char* kRestClip = "A_idle";
constexpr float kRestFade = 0.3f;
}  // namespace

void SetShown(const eng::Ref<eng::SceneObject>& screen, bool shown) {
  if (eng::SceneObject* o = screen.Get()) o->SetActiveOwn(shown);
}

void SetShown(const ObjectList& screens, bool shown) {
  // Each element goes through the overload above, so an unset entry is skipped without ending the
  // loop, and an empty list does nothing.
  for (const auto& s : screens) SetShown(s, shown);
}

void SetControl(const eng::Ref<TP_Controller>& controller, bool on) {
  if (TP_Controller* c = controller.Get()) c->SetEnabled(on);
}

void SetText(const eng::Ref<eng::Text>& widget, const std::string& text) {
  if (eng::Text* t = widget.Get()) t->text = text;
}

void ReloadCurrentScene(eng::World& world) {
  // Index 0 is a real scene, hence >= 0; a negative index means the scene can only be named.
  if (world.activeSceneIndex() >= 0)
    world.SwitchScene(world.activeSceneIndex());
  else
    world.SwitchScene(world.activeSceneName());
}

void ZeroFirstTwoCounters() {
  // These counters are static and outlive the scene. The scene switch waits for the end of the
  // frame, so code that runs later in this frame already reads 0.
  Mission1ManagerGameWide::deathCounter = 0;
  Mission2ManagerGameWide::deathCounter = 0;
}

void ZeroAllCatchCounters() {
  Mission1ManagerGameWide::deathCounter = 0;
  Mission2ManagerGameWide::deathCounter = 0;
  Mission3ManagerGameWide::deathCounter = 0;
}

void WriteFlag(eng::World& world, const std::string& key) {
  // Repeating the write is harmless, which Mission1Complete relies on: it calls this every frame
  // after the win.
  if (world.hasPrefs()) world.prefs().SetString(key, keys::kTrue);
}

void FadeToRest(eng::SceneObject& object) {
  if (auto* animation = object.Get<eng::ClipPlayer>()) animation->BlendTo(kRestClip, kRestFade);
}

void CompletionScreens::ShowCompletion() const {
  SetShown(gameCompleteCavas, true);
  SetShown(gamePlayCanvas, false);
  SetShown(GameUI, false);
}

void LeaveCompletion(eng::World& world, CompletionButton button, const std::string& next) {
  // Pausemanager::Pause() sets this rate to 0; resetting it before the switch covers all three
  // buttons.
  world.clock.rate = 1;
  // The catch counters are not touched here; Mission1Manager and Mission2Manager zero them before
  // their own first frame.
  switch (button) {
    case CompletionButton::Restart:
      ReloadCurrentScene(world);
      ads::AskAdKit(world, ads::AdAsk::HideBanners);
      break;
    case CompletionButton::Menu:
      world.SwitchScene(scenes::kMainMenu);
      ads::AskAdKit(world, ads::AdAsk::Interstitial);
      break;
    case CompletionButton::Next:
      // The default for `next` is empty, so a caller passing Next must name a scene.
      world.SwitchScene(next);
      ads::AskAdKit(world, ads::AdAsk::HideBanners);
      break;
  }
}

}  // namespace game::missions
