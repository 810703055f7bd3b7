// The forbidden-colour mission: one rat colour at a time is forbidden,
// picked at random 1 s after the scene starts and again every 10 s; catching
// a rat of that colour loses the mission. Mission3GameOver (on the cat) runs
// the rule and its failure; Mission3Manager shows the progress against 20 and
// announces achievements 7 to 9, which count catches by colour;
// Mission3Complete is the completion screen, enabled by Mission3Goal when 20
// rats are caught while the rule holds. The hard row of the timed levels runs
// the same rule, where breaking it also blocks the level's win.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"
#include "game/missions/screens.h"

namespace eng {
class Text;
class Texture;
}  // namespace eng

namespace game {

class Mission3GameOver : public eng::Component, public Mission3GameOverGameWide {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Text> ratTagStatus;  // "Don't Kill <colour> Rat", in that colour
  bool waitfx = true;                // the failure sequence has not started yet
  eng::Ref<eng::SceneObject> gameOverCanvas;
  eng::Ref<eng::SceneObject> gamePlayCanvas;
  missions::ObjectList GameUI;
  eng::Ref<eng::SceneObject> missionFailFX;  // shown for 3 s before the failure screen
  eng::Ref<TP_Controller> controll;          // disabled on failure

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnSwitchOff() override;

  // ---- operations ----
  void tagChanger();     // picks the forbidden colour (its own repeating schedule)
  void missionfailFX();  // 3 s after the failure
  void Restart();
  void Menu();
  void AboutMission();

  // The colours the rule picks from, by the random pick 0..3.
  struct Colour {
    const char* name;
    eng::Color color;
  };
  static const Colour kColours[4];

  // The forbidden colour; none in the first second.
  const std::optional<std::string>& forbidden() const { return tagLocal; }

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  std::optional<std::string> tagLocal;
  bool isAdd = true;  // the failure advertisement is still to be asked for
};

class Mission3Manager : public eng::Component, public Mission3ManagerGameWide {
 public:
  // ---- designer fields ----
  std::shared_ptr<eng::Texture> bg1, bg2, bg3;  // pop-up pictures of achievements 7, 8, 9
  eng::Ref<eng::Text> progressText;

  void OnFirstFrame() override;
  void OnFrame() override;

  static constexpr int kGoal = 20;

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isAchive1 = true;
  bool isAchive2 = true;
  bool isAchive3 = true;
};

// Designer fields: the completion screens (missions::CompletionScreens).
class Mission3Complete : public eng::Component, public missions::CompletionScreens {
 public:
  // Acts from the first frame it is enabled (scenes place it disabled).
  void OnFrame() override;

  // ---- completion screen buttons ----
  void Restart();
  void Menu();
  void Next();

 private:
  bool isCleare = true;
};

// Wins the forbidden-colour mission: enables `complete` in the first frame in
// which `ratsToCatch` rats are caught while the rule is unbroken.
class Mission3Goal : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<Mission3Complete> complete;
  eng::Ref<Mission3GameOver> rule;  // the scene's rule: a forbidden last catch blocks the win in its own frame
  int ratsToCatch = Mission3Manager::kGoal;

  void OnFrame() override;
};

}  // namespace game
