// The forbidden-colour rule. A pick first empties the last caught colour, so
// a catch made before a change never counts against the new colour; before
// the first pick no colour is forbidden at all (an empty last colour must not
// match "no colour yet"). Once broken the rule stays broken for the scene:
// later picks do not clear it, only leaving the scene (which disables the
// component) does. The colour counters count every catch, forbidden or not.
#include "game/missions/forbidden_colour.h"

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

constexpr float kFirstPick = 1;
constexpr float kPickEvery = 10;
constexpr float kEffectSeconds = 3;
constexpr float kNoticeTime = 500;
constexpr float kNoticeSpeed = 4;

}  // namespace

// Each name does double duty: it is printed in the warning text and compared letter for letter
// with tagCheck, so a renamed entry no longer matches a caught rat of that colour.
const Mission3GameOver::Colour Mission3GameOver::kColours[4] = {
    {"Gray", eng::Color(0.5f, 0.5f, 0.5f, 1)},
    {"Brown", eng::Color(1, 128.0f / 255.0f, 0, 1)},
    {"White", eng::Color(1, 1, 1, 1)},
    {"Black", eng::Color(0, 0, 0, 1)},
};

// The registration is a static member, not a file-level constant, because its lambdas read the
// private tagLocal and isAdd; Mission3Manager does the same for its three flags.
const bool Mission3GameOver::kRegistered = eng::RegisterComponent<Mission3GameOver>("Mission3GameOver", [](auto& c) {
  c.Field("ratTagStatus", &Mission3GameOver::ratTagStatus);
  c.Field("waitfx", &Mission3GameOver::waitfx);
  c.Field("gameOverCanvas", &Mission3GameOver::gameOverCanvas);
  c.Field("gamePlayCanvas", &Mission3GameOver::gamePlayCanvas);
  c.Field("GameUI", &Mission3GameOver::GameUI);
  c.Field("missionFailFX", &Mission3GameOver::missionFailFX);
  c.Field("controll", &Mission3GameOver::controll);
  c.Op("tagChanger", &Mission3GameOver::tagChanger);
  c.Op("missionfailFX", &Mission3GameOver::missionfailFX);
  c.Op("Restart", &Mission3GameOver::Restart);
  c.Op("Menu", &Mission3GameOver::Menu);
  c.Op("AboutMission", &Mission3GameOver::AboutMission);
  // The colour the rule forbids now (null in the first second).
  c.Reading("forbiddenColour",
            [](const Mission3GameOver& m) { return m.tagLocal ? eng::Json(*m.tagLocal) : eng::Json(); });
  c.Reading("failureAdDue", &Mission3GameOver::isAdd);
});

const bool Mission3Manager::kRegistered = eng::RegisterComponent<Mission3Manager>("Mission3Manager", [](auto& c) {
  c.Field("bg1", &Mission3Manager::bg1);
  c.Field("bg2", &Mission3Manager::bg2);
  c.Field("bg3", &Mission3Manager::bg3);
  c.Field("progressText", &Mission3Manager::progressText);
  c.Reading("achievement7Due", &Mission3Manager::isAchive1);
  c.Reading("achievement8Due", &Mission3Manager::isAchive2);
  c.Reading("achievement9Due", &Mission3Manager::isAchive3);
});

static const bool kCompleteRegistered = eng::RegisterComponent<Mission3Complete>("Mission3Complete", [](auto& c) {
  missions::CompletionScreenFields(c);
  c.Op("Restart", &Mission3Complete::Restart);
  c.Op("Menu", &Mission3Complete::Menu);
  c.Op("Next", &Mission3Complete::Next);
});

static const bool kGoalRegistered = eng::RegisterComponent<Mission3Goal>("Mission3Goal", [](auto& c) {
  c.Field("complete", &Mission3Goal::complete);
  c.Field("rule", &Mission3Goal::rule);
  c.Field("ratsToCatch", &Mission3Goal::ratsToCatch);
});

// ===========================================================================
// Mission3GameOver

// ---------------------------------------------------------------------------
// Before the first frame

void Mission3GameOver::OnFirstFrame() {
  // The counters, tagCheck and the broken flag are game-wide and outlive a scene, so values left
  // by an earlier run are wiped here. tagLocal belongs to the component and stays empty until the
  // first pick.
  grayratCounter = 0;
  brownratCounter = 0;
  blackratCounter = 0;
  whiteratCounter = 0;
  tagCheck.clear();
  isgameovertagchecker = false;
  // Picks fall at 1 s, 11 s, 21 s and so on.
  CallEvery("tagChanger", kFirstPick, kPickEvery);
}

// ---------------------------------------------------------------------------
// Every frame

void Mission3GameOver::OnFrame() {
  // The match holds in each frame from the forbidden catch until the next pick empties tagCheck,
  // so everything below may run many times for one catch.
  if (!tagLocal || tagCheck != *tagLocal) return;
  isgameovertagchecker = true;
  // waitfx lets the failure sequence start once; without it each matching frame would queue
  // another missionfailFX call.
  if (waitfx) {
    missions::SetShown(gamePlayCanvas, false);
    missions::SetShown(GameUI, false);
    missions::SetShown(missionFailFX, true);
    missions::FadeToRest(*sceneObject());
    CallLater("missionfailFX", kEffectSeconds);
    waitfx = false;
  }
  // Stands outside the waitfx block, so control is switched off again in each frame while the
  // match lasts, not just in the first.
  missions::SetControl(controll, false);
}

// The flag is game-wide and Mission3Goal reads it, so a broken rule would otherwise outlast the
// component that set it.
void Mission3GameOver::OnSwitchOff() { isgameovertagchecker = false; }

// ---------------------------------------------------------------------------
// Operations

void Mission3GameOver::tagChanger() {
  tagCheck.clear();
  // The upper bound is exclusive, so the index is 0 to 3 and fits the four entries. Picks are
  // independent: the same colour can come up twice running.
  const Colour& pick = kColours[world().random.Between(0, 4)];
  tagLocal = pick.name;
  if (eng::Text* text = ratTagStatus.Get()) {
    text->text = std::string("Don't Kill ") + pick.name + " Rat";
    text->color = pick.color;
  }
  world().log.Line(pick.name);
}

// Second half of the failure, called by the timer set in OnFrame: the effect gives way to the
// failure screen. isAdd keeps the advertisement to one request per component, even if the
// operation is called again.
void Mission3GameOver::missionfailFX() {
  missions::SetShown(missionFailFX, false);
  missions::SetShown(gameOverCanvas, true);
  if (isAdd) {
    ads::AskInterstitialThenBanners(world());
    isAdd = false;
  }
}

void Mission3GameOver::Restart() {
  missions::ReloadCurrentScene(world());
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  // The failure screen asked for banners, so returning to play hides them; Menu and AboutMission
  // leave play and ask for an interstitial instead.
  ads::AskAdKit(world(), ads::AdAsk::HideBanners);
}

void Mission3GameOver::Menu() {
  world().SwitchScene(scenes::kMainMenu);
  missions::SetControl(controll, true);
  missions::ZeroFirstTwoCounters();
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

void Mission3GameOver::AboutMission() {
  missions::ZeroFirstTwoCounters();
  world().SwitchScene(scenes::kSelectionMission);
  ads::AskAdKit(world(), ads::AdAsk::Interstitial);
}

// ===========================================================================
// Mission3Manager

void Mission3Manager::OnFirstFrame() { missions::ZeroAllCatchCounters(); }

void Mission3Manager::OnFrame() {
  missions::SetText(progressText, std::to_string(deathCounter) + "-" + std::to_string(kGoal));
  struct Mark {
    int counter;
    int count;
    bool* flag;
    const std::shared_ptr<eng::Texture>* picture;
    int achievement;
  };
  // Built anew each frame because the counters are copied by value, while the flags are held by
  // pointer so that clearing one reaches the member. Brown catches have no entry.
  const Mark marks[] = {
      {Mission3GameOverGameWide::blackratCounter, 2, &isAchive1, &bg1, 7},
      {Mission3GameOverGameWide::whiteratCounter, 3, &isAchive2, &bg2, 8},
      {Mission3GameOverGameWide::grayratCounter, 4, &isAchive3, &bg3, 9},
  };
  for (const Mark& mark : marks) {
    // A counter keeps its value over many frames, so the flag limits each notice to one. With the
    // second black rat the counter is 2: the bg1 window is queued, achievement 7 is written and
    // isAchive1 turns false; the next frame still sees 2 but skips. The flags are not read from
    // the preferences, so a fresh component can announce the same achievement again.
    if (mark.counter != mark.count || !*mark.flag) continue;
    AddWindow(world(), *mark.picture, kNoticeTime, kNoticeSpeed);
    missions::WriteFlag(world(), keys::Achivement(mark.achievement));
    *mark.flag = false;
  }
}

// ===========================================================================
// Mission3Complete

void Mission3Complete::OnFrame() {
  // Showing the screen and writing the mission flag repeat in each enabled frame; the
  // advertisement request alone is held to one, by isCleare.
  ShowCompletion();
  missions::WriteFlag(world(), keys::kMission3);
  if (isCleare) {
    ads::AskInterstitialThenBanners(world());
    isCleare = false;
  }
}

void Mission3Complete::Restart() { missions::LeaveCompletion(world(), missions::CompletionButton::Restart); }

void Mission3Complete::Menu() { missions::LeaveCompletion(world(), missions::CompletionButton::Menu); }

void Mission3Complete::Next() {
  missions::LeaveCompletion(world(), missions::CompletionButton::Next, scenes::kMission4);
}

// ===========================================================================
// Mission3Goal

void Mission3Goal::OnFrame() {
  Mission3Complete* screen = complete.Get();
  // An enabled screen means the win has been given, so nothing is tested again.
  if (!screen || screen->enabled()) return;
  // The rule's own test may come later in this frame: a last catch of the
  // forbidden colour counts as broken already.
  const Mission3GameOver* game_over = rule.Get();
  // Example: Gray is forbidden and the 20th rat is gray. If this runs before the rule's OnFrame,
  // the game-wide flag is still false, but tagCheck equals "Gray", so the win is refused. Without
  // a linked rule the flag decides alone, and before the first pick forbidden() is empty, so the
  // comparison is skipped.
  const bool broken =
      Mission3GameOverGameWide::isgameovertagchecker ||
      (game_over && game_over->forbidden() && Mission3GameOverGameWide::tagCheck == *game_over->forbidden());
  // Uses "at least", so a total that passes ratsToCatch within one frame still wins.
  if (Mission3Manager::deathCounter >= ratsToCatch && !broken) screen->SetEnabled(true);
}

}  // namespace game
