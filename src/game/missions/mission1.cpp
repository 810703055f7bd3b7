// The first mission. Achievements test for an exact count, so two catches in
// one frame that jump over a mark skip it for this attempt. Winning freezes
// nothing: the game runs on behind the completion screen, the count keeps
// rising (21-20, ...) and a dog can still end the game over it.
#include "game/missions/mission1.h"

#include <string>

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/ads/ad_call_site.h"
#include "game/core/notice_queue.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

namespace {

constexpr float kNoticeTime = 500;
constexpr float kNoticeSpeed = 4;

struct Mark {
  int count;
  int achievement;
};
constexpr Mark kMarks[] = {{2, 1}, {10, 2}, {15, 3}};

}  // namespace

const bool Mission1Manager::kRegistered = eng::RegisterComponent<Mission1Manager>("Mission1Manager", [](auto& c) {
  c.Field("bg1", &Mission1Manager::bg1);
  c.Field("bg2", &Mission1Manager::bg2);
  c.Field("bg3", &Mission1Manager::bg3);
  c.Field("progressText", &Mission1Manager::progressText);
  // Achievements still to be announced in this attempt (they come at 2, 10 and 15 catches).
  c.Reading("achievement1Due", &Mission1Manager::isAchive1);
  c.Reading("achievement2Due", &Mission1Manager::isAchive2);
  c.Reading("achievement3Due", &Mission1Manager::isAchive3);
});

const bool Mission1Complete::kRegistered = eng::RegisterComponent<Mission1Complete>("Mission1Complete", [](auto& c) {
  missions::CompletionScreenFields(c);
  c.Op("Restart", &Mission1Complete::Restart);
  c.Op("Menu", &Mission1Complete::Menu);
  c.Op("Next", &Mission1Complete::Next);
  c.Reading("completionAdDue", &Mission1Complete::isCleare);
});

// ===========================================================================
// Mission1Manager

void Mission1Manager::OnFirstFrame() { missions::ZeroAllCatchCounters(); }

void Mission1Manager::OnFrame() {
  missions::SetText(progressText, std::to_string(deathCounter) + "-" + std::to_string(kGoal));
  bool* flags[] = {&isAchive1, &isAchive2, &isAchive3};
  const std::shared_ptr<eng::Texture>* pictures[] = {&bg1, &bg2, &bg3};
  for (int i = 0; i < 3; ++i) {
    if (deathCounter != kMarks[i].count || !*flags[i]) continue;
    AddWindow(world(), *pictures[i], kNoticeTime, kNoticeSpeed);
    missions::WriteFlag(world(), keys::Achivement(kMarks[i].achievement));
    *flags[i] = false;
  }
}

// ===========================================================================
// Mission1Complete

void Mission1Complete::OnFrame() {
  if (Mission1Manager::deathCounter < Mission1Manager::kGoal) return;
  ShowCompletion();
  missions::WriteFlag(world(), keys::kMission1);
  if (isCleare) {
    ads::AskInterstitialThenBanners(world());
    isCleare = false;
  }
}

void Mission1Complete::Restart() { missions::LeaveCompletion(world(), missions::CompletionButton::Restart); }

void Mission1Complete::Menu() { missions::LeaveCompletion(world(), missions::CompletionButton::Menu); }

void Mission1Complete::Next() {
  missions::LeaveCompletion(world(), missions::CompletionButton::Next, scenes::kMission2);
}

}  // namespace game
