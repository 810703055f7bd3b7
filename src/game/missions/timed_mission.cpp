// The timed levels. Winning and losing are tested apart, by Mission2Complete
// and MyTimer, every frame: health reaching 0 in the frame of the winning
// catch starts both sequences. After a win the clock stops (so the win test
// stays true and the unlock key is written and saved every frame until the
// scene is left); after a loss the clock runs on and the progress freezes at
// limit-limit once the limit is passed. A limit is negative from level 27 on:
// such a level is lost on its first frame unless enough rats are caught.
#include "game/missions/timed_mission.h"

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

// Shared by both endings: how long the failure or completion effect shows before its result
// screen.
constexpr float kEffectSeconds = 3;
constexpr float kNoticeTime = 500;
constexpr float kNoticeSpeed = 4;

// Achievements 4, 5, 6: the count that earns each and the latest time.
struct Mark {
  int count;
  float within;
  int achievement;
};
// Read as: 5 catches by 100 s earn achievement 4, 10 by 150 s earn 5, and 15 by 200 s earn 6. The
// order must match the flag and picture arrays in Mission2Manager::OnFrame().
constexpr Mark kMarks[] = {{5, 100, 4}, {10, 150, 5}, {15, 200, 6}};

// The stored level counts from 0 and the goal is one more: level 4 asks for 5 rats. Limits take
// the level; the goal, the texts and the saved keys take the rat count.
int Level() { return SelectionMissionGameWide::mission; }
int RatsToCatch() { return SelectionMissionGameWide::mission + 1; }

}  // namespace

const bool MyTimer::kRegistered = eng::RegisterComponent<MyTimer>("MyTimer", [](auto& c) {
  c.Field("timerValue", &MyTimer::timerValue);
  c.Field("time", &MyTimer::time);
  c.Field("waitfx", &MyTimer::waitfx);
  c.Field("progressText", &MyTimer::progressText);
  c.Field("gameOverCanvas", &MyTimer::gameOverCanvas);
  c.Field("gamePlayCanvas", &MyTimer::gamePlayCanvas);
  c.Field("GameUI", &MyTimer::GameUI);
  c.Field("missionFailFX", &MyTimer::missionFailFX);
  c.Field("controll", &MyTimer::controll);
  c.Field("mission2complete", &MyTimer::mission2complete);
  c.Op("IsStartFtn", &MyTimer::IsStartFtn);
  c.Op("missionfailFX", &MyTimer::missionfailFX);
  c.Op("Restart", &MyTimer::Restart);
  c.Op("Menu", &MyTimer::Menu);
  c.Op("AboutMission", &MyTimer::AboutMission);
  c.Reading("started", &MyTimer::isStart);  // the clock runs
  c.Reading("failureAdDue", &MyTimer::isAdd);
});

const bool Mission2Manager::kRegistered = eng::RegisterComponent<Mission2Manager>("Mission2Manager", [](auto& c) {
  c.Field("timer", &Mission2Manager::timer);
  c.Field("bg1", &Mission2Manager::bg1);
  c.Field("bg2", &Mission2Manager::bg2);
  c.Field("bg3", &Mission2Manager::bg3);
  c.Field("progressText", &Mission2Manager::progressText);
  c.Field("missionText", &Mission2Manager::missionText);
  c.Op("HideBannerAds", &Mission2Manager::HideBannerAds);
  c.Reading("achievement4Due", &Mission2Manager::isAchive1);
  c.Reading("achievement5Due", &Mission2Manager::isAchive2);
  c.Reading("achievement6Due", &Mission2Manager::isAchive3);
});

const bool Mission2Complete::kRegistered = eng::RegisterComponent<Mission2Complete>("Mission2Complete", [](auto& c) {
  c.Field("timer", &Mission2Complete::timer);
  c.Field("waitfx", &Mission2Complete::waitfx);
  c.Field("ismissioncomplete", &Mission2Complete::ismissioncomplete);
  missions::CompletionScreenFields(c);
  c.Field("missionCompleteFX", &Mission2Complete::missionCompleteFX);
  c.Field("controll", &Mission2Complete::controll);
  c.Op("missionCompletebeforeFX", &Mission2Complete::missionCompletebeforeFX);
  c.Op("Restart", &Mission2Complete::Restart);
  c.Op("Menu", &Mission2Complete::Menu);
  c.Op("Next", &Mission2Complete::Next);
  c.Reading("completionAdDue", &Mission2Complete::isCleare);
});

static const bool kStartTextRegistered =
    eng::RegisterComponent<StartText>("StartText", [](auto& c) { c.Field("mytimer", &StartText::mytimer); });

// ===========================================================================
// MyTimer

float MyTimer::TimeLimit(int m) {
  // Each step is rounded to single precision, as the game has always
  // computed it (the texts of the limits depend on it).
  const float n = static_cast<float>(m + 1);
  // Here n is the number of rats. Up to 13 the limit is n times a per-rat time that shrinks by 2 s
  // a rat: 5 rats give 40 * 5 = 200 s, 13 give 24 * 13 = 312 s.
  if (m + 1 > 13) {
    // From 14 rats on the per-rat time shrinks more slowly and one extra share is added: 14 rats
    // give 24.8 * 15 = 372 s. The share turns negative at 28 rats: 27 give 1.4 * 28 = 39.2 s, 28
    // give -0.4 * 29 = -11.6 s.
    const float per_rat = 50.0f - 1.8f * n;
    return per_rat * (n + 1.0f);
  }
  const float per_rat = 50.0f - 2.0f * n;
  return per_rat * n;
}

// ---------------------------------------------------------------------------
// Before the first frame

void MyTimer::OnFirstFrame() {
  // Replaces whatever the scene holds. Mission2Complete and StartText read the limit from this
  // field, so it is computed in one place only.
  timerValue = TimeLimit(Level());
  divideAns = 1.0f / timerValue;
  world().log.Line("divide ans: " + eng::FloatText(divideAns));
  time = 0;
}

// ---------------------------------------------------------------------------
// Every frame

void MyTimer::OnFrame() {
  const int count = Mission2Manager::deathCounter;
  // Time running out loses only with too few catches, while lost health loses at any count. With
  // level 4 (5 rats, 200 s), 4 catches at 200 s lose and 5 do not.
  const bool lost = GameManagerMyGameWide::PlayerHealth < 1 || (time >= timerValue && count < RatsToCatch());
  if (lost) {
    // Lets the failure sequence start once. Without it every lost frame would schedule another
    // missionfailFX. It is also a scene field: if the scene clears it, neither the effect nor the
    // delayed screen starts from here.
    if (waitfx) {
      missions::SetShown(gamePlayCanvas, false);
      missions::SetShown(GameUI, false);
      missions::SetShown(missionFailFX, true);
      missions::FadeToRest(*sceneObject());
      // The string is the name the operation is registered under above; keep the two the same when
      // renaming.
      CallLater("missionfailFX", kEffectSeconds);
      waitfx = false;
    }
    // Outside the one-time block, so a controller enabled again by other code is disabled in the
    // next lost frame.
    missions::SetControl(controll, false);
    // With a negative limit this already holds at time 0, so a lost level of that kind shows
    // limit-limit from its first frame.
    if (time > timerValue)
      missions::SetText(progressText, eng::FloatText(timerValue) + "-" + eng::FloatText(timerValue));
  }
  const Mission2Complete* complete = mission2complete.Get();
  // Mission2Complete raises ismissioncomplete in the frame of the win, and that stops the clock.
  // With no completion component set, the clock simply runs once started.
  if (isStart && !(complete && complete->ismissioncomplete)) time += world().clock.frameTime;
  // Elapsed time is cut to whole seconds (12.7 shows as 12), while the limit keeps its fraction.
  if (time <= timerValue)
    missions::SetText(progressText, std::to_string(static_cast<int>(time)) + "-" + eng::FloatText(timerValue));
}

// ---------------------------------------------------------------------------
// Operations

void MyTimer::IsStartFtn() { isStart = true; }

// Second half of the failure, run after the effect time. The play screen is already hidden by
// then, so only the effect and the game-over screen change places. isAdd keeps a repeated call
// from asking for advertisements again.
void MyTimer::missionfailFX() {
  missions::SetShown(missionFailFX, false);
  missions::SetShown(gameOverCanvas, true);
  if (isAdd) {
    ads::AskInterstitialThenBanners(world());
    isAdd = false;
  }
}

void MyTimer::Restart() {
  missions::ReloadCurrentScene(world());
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void MyTimer::Menu() {
  world().SwitchScene(scenes::kMainMenu);
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void MyTimer::AboutMission() {
  missions::ZeroFirstTwoCounters();
  // Leads back to the mission selection, where the survival mission's button of the same name
  // opens the about-mission scene.
  world().SwitchScene(scenes::kSelectionMission);
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

// ===========================================================================
// Mission2Manager

void Mission2Manager::OnFirstFrame() {
  // The counter is static, so a count left from an earlier attempt would otherwise still be there
  // to satisfy the win test.
  missions::ZeroAllCatchCounters();
  missions::SetText(missionText, "Mission " + std::to_string(RatsToCatch()));
}

void Mission2Manager::OnFrame() {
  // Written before the clock is looked up, so the catch count shows even when no timer is set;
  // only the achievements need one.
  missions::SetText(progressText, std::to_string(deathCounter) + "-" + std::to_string(RatsToCatch()));
  const MyTimer* clock = timer.Get();
  if (!clock) return;
  // Index i means the same achievement in both arrays and in kMarks, so isAchive1 and bg1 belong
  // to achievement 4, not 1.
  bool* flags[] = {&isAchive1, &isAchive2, &isAchive3};
  const std::shared_ptr<eng::Texture>* pictures[] = {&bg1, &bg2, &bg3};
  for (int i = 0; i < 3; ++i) {
    // The count must match exactly and in time: 10 catches at 140 s earn achievement 5, at 160 s
    // they do not. A missed mark does not block the later ones. The count can rest on a mark for
    // many frames, so the flag is what limits the notice to one.
    if (deathCounter != kMarks[i].count || !*flags[i] || !(clock->time <= kMarks[i].within)) continue;
    AddWindow(world(), *pictures[i], kNoticeTime, kNoticeSpeed);
    missions::WriteFlag(world(), keys::Achivement(kMarks[i].achievement));
    *flags[i] = false;
  }
}

void Mission2Manager::HideBannerAds() { ads::AskAdKit(world(), ads::AdAsk::HideBanners); }

// ===========================================================================
// Mission2Complete

void Mission2Complete::OnFrame() {
  const MyTimer* clock = timer.Get();
  if (!clock) return;
  // The goal is a minimum, so two catches in one frame that overshoot it still win. The last
  // condition is a flag shared through Mission3GameOverGameWide; while it is set, no win is
  // recorded.
  if (!(clock->time <= clock->timerValue) || Mission2Manager::deathCounter < RatsToCatch() ||
      Mission3GameOverGameWide::isgameovertagchecker)
    return;
  if (world().hasPrefs()) {
    // The key combines the mode with the rat count, not the stored level: level 4 is saved under
    // 5.
    world().prefs().SetString(keys::LevelKey(SelectionMissionGameWide::missionMode, RatsToCatch()), keys::kTrue);
    // Commits at once, unlike WriteFlag(), which leaves the achievements for a later save.
    world().prefs().Save();
  }
  // Runs once per win; repeating it would schedule the completion screen again in every frame.
  if (waitfx) {
    missions::SetShown(GameUI, false);
    missions::SetShown(missionCompleteFX, true);
    missions::SetShown(gamePlayCanvas, false);
    missions::SetControl(controll, false);
    // MyTimer reads this to stop its clock, which in turn keeps the time part of the win test true
    // during the effect.
    ismissioncomplete = true;
    missions::FadeToRest(*sceneObject());
    CallLater("missionCompletebeforeFX", kEffectSeconds);
    waitfx = false;
  }
}

// ShowCompletion() is not needed here: the play screen and widgets were hidden when the effect
// began, so only the completion screen is left to show.
void Mission2Complete::missionCompletebeforeFX() {
  missions::SetShown(missionCompleteFX, false);
  missions::SetShown(gameCompleteCavas, true);
  if (isCleare) {
    ads::AskInterstitialThenBanners(world());
    isCleare = false;
  }
}

void Mission2Complete::Restart() { missions::LeaveCompletion(world(), missions::CompletionButton::Restart); }

void Mission2Complete::Menu() { missions::LeaveCompletion(world(), missions::CompletionButton::Menu); }

// The next level of the row being played.
void Mission2Complete::Next() {
  // Must be raised before the new scene starts, because MyTimer and Mission2Manager read it there
  // before their first frame. Going from level 4 to 5 asks for 6 rats in 38 * 6 = 228 s. The scene
  // itself depends only on the mode.
  SelectionMissionGameWide::mission += 1;
  missions::LeaveCompletion(world(), missions::CompletionButton::Next,
                            scenes::TimedRow(SelectionMissionGameWide::missionMode));
}

// ===========================================================================
// StartText

std::string StartText::Briefing(int missionMode, int m, float limit) {
  // Both texts begin with a space and the unit because they are joined straight onto the number of
  // seconds.
  static const char* kLight =
      " Seconds.You can freely move in all city.Thier are also moving Dogs in whole city. If they found you. They "
      "will attack to you.When they attack, you can move to any Human and when you reach to man or women they will "
      "ask Don't Fight, then Dog will go away.";
  static const char* kHard =
      " Seconds.But you can't eat selected color rat which Computer AI choose for a specific time.This is more "
      "challeging mode from previous.You can freely move in all city.Thier are also moving Dogs in whole city. If "
      "they found you. They will attack to you.When they attack, you can move to any Human and when you reach to "
      "man or women they will ask Don't Fight, then Dog will go away.";
  // An empty result tells OnFrame() to leave the widget's text alone.
  if (missionMode != 1 && missionMode != 2) return "";
  const std::string rats = std::to_string(m + 1);
  // For m = 4 both numbers read 5: the mission is named after its rat count.
  return "Mission " + rats + ":In this Mission You have to eat " + rats + " rats, Mouse with in a " +
         eng::FloatText(limit) + (missionMode == 1 ? kLight : kHard);
}

void StartText::OnFrame() {
  const MyTimer* clock = mytimer.Get();
  auto* widget = sceneObject()->Get<eng::Text>();
  if (!clock || !widget) return;
  // Built anew each frame, so the text picks up the limit once MyTimer::OnFirstFrame() has
  // computed it, whichever component starts first.
  const std::string text = Briefing(SelectionMissionGameWide::missionMode, Level(), clock->timerValue);
  if (!text.empty()) widget->text = text;
}

}  // namespace game
