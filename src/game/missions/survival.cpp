// The survival mission. There is no effect and no delay before the failure
// screen: it shows in the frame of the loss. A win stops nothing (clock,
// controller, time scale): a player who stays on the completion screen until
// the clock reaches 300 s gets the failure screen, its sound and its
// advertisements over it.
#include "game/missions/survival.h"

#include "engine/audio.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/notice_queue.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"
#include "game/player/tp_controller.h"

namespace game {

namespace {

constexpr float kNoticeTime = 500;
constexpr float kNoticeSpeed = 4;
constexpr int kAchievement = 10;

}  // namespace

const bool Mission4GameOver::kRegistered = eng::RegisterComponent<Mission4GameOver>("Mission4GameOver", [](auto& c) {
  c.Field("time", &Mission4GameOver::time);
  c.Field("progressText", &Mission4GameOver::progressText);
  c.Field("gameOverCanvas", &Mission4GameOver::gameOverCanvas);
  c.Field("gamePlayCanvas", &Mission4GameOver::gamePlayCanvas);
  c.Field("GameUI", &Mission4GameOver::GameUI);
  c.Field("controll", &Mission4GameOver::controll);
  c.Field("OverClip", &Mission4GameOver::OverClip);
  c.Op("IsStartFtn", &Mission4GameOver::IsStartFtn);
  c.Op("Restart", &Mission4GameOver::Restart);
  c.Op("Menu", &Mission4GameOver::Menu);
  c.Op("AboutMission", &Mission4GameOver::AboutMission);
  c.Reading("started", &Mission4GameOver::isStart);  // the race clock runs
  c.Reading("failureAdDue", &Mission4GameOver::isAdd);
});

const bool Mission4Complete::kRegistered = eng::RegisterComponent<Mission4Complete>("Mission4Complete", [](auto& c) {
  c.Field("timer", &Mission4Complete::timer);
  missions::CompletionScreenFields(c);
  c.Field("moreAppsUrl", &Mission4Complete::moreAppsUrl);
  c.Op("Restart", &Mission4Complete::Restart);
  c.Op("Menu", &Mission4Complete::Menu);
  c.Op("More", &Mission4Complete::More);
  c.Reading("completionAdDue", &Mission4Complete::isCleare);
});

const bool Mission4Manager::kRegistered = eng::RegisterComponent<Mission4Manager>("Mission4Manager", [](auto& c) {
  c.Field("timer", &Mission4Manager::timer);
  c.Field("bg1", &Mission4Manager::bg1);
  c.Reading("achievement10Due", &Mission4Manager::isAchive1);
});

// ===========================================================================
// Mission4GameOver

void Mission4GameOver::OnFirstFrame() {
  // Has to come before time is zeroed below, or it would divide by 0. A scene value of 300 logs
  // about 0.0033.
  divideAns = 1.0f / time;
  world().log.Line("divide ans: " + eng::FloatText(divideAns));
  // From here on the field is the running clock that Mission4Complete and Mission4Manager read
  // through their timer reference.
  time = 0;
}

void Mission4GameOver::OnFrame() {
  // Tested afresh each frame, before this frame's time is added, so a clock that crosses 300 is
  // acted on one frame later. The time half stays true once reached, because nothing in the scene
  // sets the clock back.
  const bool lost = GameManagerMyGameWide::PlayerHealth < 1 || time >= kLimit;
  if (lost) {
    missions::SetShown(gameOverCanvas, true);
    missions::SetShown(gamePlayCanvas, false);
    missions::SetShown(GameUI, false);
    missions::SetControl(controll, false);
    // Example: the clock goes from 299.99 to 300.01. The line at the end of that frame no longer
    // writes, so the text stays at 299-300; the next frame finds the loss and writes 300-300 here.
    if (time > kLimit) missions::SetText(progressText, "300-300");
    if (isAdd) {
      ads::AskInterstitialThenBanners(world());
      // A missing audio source or clip skips only the sound. isAdd is cleared either way, so the
      // advertisements are not asked for again.
      if (auto* source = sceneObject()->Get<eng::Speaker>(); source && OverClip) source->PlayOnce(OverClip);
      isAdd = false;
    }
  }
  // Stands still until IsStartFtn() is called, then runs on through a loss as well as a win.
  if (isStart) time += world().clock.frameTime;
  // The cast drops the fraction: 59.9 s shows as 59-300. At exactly 300 this line still writes,
  // which is why the test above can be a strict one.
  if (time <= kLimit) missions::SetText(progressText, std::to_string(static_cast<int>(time)) + "-300");
}

void Mission4GameOver::IsStartFtn() { isStart = true; }

void Mission4GameOver::Restart() {
  missions::ReloadCurrentScene(world());
  // Undoes the disabling done on failure. The reload waits for the end of the frame, so this still
  // reaches the controller of the scene being left.
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void Mission4GameOver::Menu() {
  world().SwitchScene(scenes::kMainMenu);
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void Mission4GameOver::AboutMission() {
  // Unlike Restart() and Menu(), this button leaves the controller as the failure set it.
  missions::ZeroFirstTwoCounters();
  world().SwitchScene(scenes::kAboutMission);
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

// ===========================================================================
// Mission4Complete

void Mission4Complete::OnFirstFrame() { isComplete = false; }

void Mission4Complete::OnFrame() {
  const Mission4GameOver* clock = timer.Get();
  // isComplete is static and set from outside this class, so OnFirstFrame() clears it for each
  // attempt. Past 300 s the screen swap is no longer repeated, but nothing here takes the
  // completion screen down again.
  if (!clock || !(clock->time <= Mission4GameOver::kLimit) || !isComplete) return;
  ShowCompletion();
  if (isCleare) {
    ads::AskInterstitialThenBanners(world());
    isCleare = false;
  }
}

void Mission4Complete::Restart() { missions::LeaveCompletion(world(), missions::CompletionButton::Restart); }

void Mission4Complete::Menu() { missions::LeaveCompletion(world(), missions::CompletionButton::Menu); }

void Mission4Complete::More() {
  // This button stays in the scene, so it resets the time scale itself instead of going through
  // LeaveCompletion(), and it asks for no advertisement.
  world().clock.rate = 1;
  if (moreAppsUrl.empty()) {
    world().log.Line("Mission4Complete: no store page is set (moreAppsUrl)");
    return;
  }
  world().device().OpenAddress(moreAppsUrl);
}

// ===========================================================================
// Mission4Manager

void Mission4Manager::OnFrame() {
  const Mission4GameOver* clock = timer.Get();
  // Reaching the girl at 80 s passes; at 120 s it fails for good, as the clock only grows. The
  // clock keeps running after the win, so without isAchive1 the notice would be added again in
  // every frame up to 100 s.
  if (!clock || !Mission4Complete::isComplete || !isAchive1 || !(clock->time <= kWithin)) return;
  AddWindow(world(), bg1, kNoticeTime, kNoticeSpeed);
  missions::WriteFlag(world(), keys::Achivement(kAchievement));
  isAchive1 = false;
}

}  // namespace game
