// Mode and level selection ("SelectionMission", build index 2): two rows of
// timed levels, each level under a lock overlay until its key holds "true"
// ("Mission1<n>" for the first row, "Mission2<n>" for the second). Level 0
// of both rows is always open. Choosing a level sets the game-wide `mission`
// and `missionMode`, and moves on to the cat selection when the level is
// unlocked; a locked choice stays on the screen with the new values kept.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace game {

class SelectionMission : public eng::Component, public SelectionMissionGameWide {
 public:
  // ---- designer fields ----
  std::vector<eng::Ref<eng::SceneObject>> locks;   // first row: element i covers level i
  std::vector<eng::Ref<eng::SceneObject>> locks2;  // second row

  void OnCreate() override;
  void OnFirstFrame() override;

  // ---- operations (the level buttons pass their level index) ----
  void MissionChallenge(int num);   // first row ("ChallengeLight")
  void MissionChallenge2(int num);  // second row ("ChallengeHard")
  void menu();                      // build index 1

 private:
  void Choose(int mode, int num);
};

}  // namespace game
