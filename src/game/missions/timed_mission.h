// The timed levels: level m of a row asks for m + 1 rats within a limit
// computed from m. MyTimer computes the limit, runs the clock once the level
// is started and runs the failure; Mission2Manager shows the catch progress
// and the title and announces achievements 4 to 6; Mission2Complete detects
// the win, stores the next level's unlock key and runs the completion;
// StartText writes the briefing. In the hard row the forbidden-colour rule
// (Mission3GameOver) also runs and, once broken, blocks the win.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"
#include "game/missions/screens.h"

namespace eng {
class Text;
class Texture;
}  // namespace eng

namespace game {

class Mission2Complete;

class MyTimer : public eng::Component {
 public:
  // ---- designer fields ----
  float timerValue = 0;  // the limit, computed before the first frame
  float time = 0;        // seconds counted since the level was started
  bool waitfx = true;    // the failure sequence has not started yet
  eng::Ref<eng::Text> progressText;
  eng::Ref<eng::SceneObject> gameOverCanvas;
  eng::Ref<eng::SceneObject> gamePlayCanvas;
  missions::ObjectList GameUI;
  eng::Ref<eng::SceneObject> missionFailFX;  // shown for 3 s before the failure screen
  eng::Ref<TP_Controller> controll;          // disabled on failure
  eng::Ref<Mission2Complete> mission2complete;

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- operations ----
  void IsStartFtn();     // the level's start control: the clock runs from now
  void missionfailFX();  // 3 s after the failure
  void Restart();
  void Menu();
  void AboutMission();

  // The limit of level `m` (n = m + 1 rats), in single precision:
  // (50 - 1.8 n)(n + 1) from 14 rats on, (50 - 2 n) n below.
  static float TimeLimit(int m);

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  float divideAns = 0;  // 1 / limit, written to the log only
  bool isStart = false;
  bool isAdd = true;  // the failure advertisement is still to be asked for
};

class Mission2Manager : public eng::Component, public Mission2ManagerGameWide {
 public:
  // ---- designer fields ----
  eng::Ref<MyTimer> timer;
  std::shared_ptr<eng::Texture> bg1, bg2, bg3;  // pop-up pictures of achievements 4, 5, 6
  eng::Ref<eng::Text> progressText;
  eng::Ref<eng::Text> missionText;

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- operations ----
  void HideBannerAds();

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isAchive1 = true;
  bool isAchive2 = true;
  bool isAchive3 = true;
};

// Designer fields: those below and the completion screens
// (missions::CompletionScreens).
class Mission2Complete : public eng::Component, public missions::CompletionScreens {
 public:
  // ---- designer fields ----
  eng::Ref<MyTimer> timer;
  bool waitfx = true;                            // the completion sequence has not started yet
  bool ismissioncomplete = false;                // won: the clock stops and the dogs leave the cat alone
  eng::Ref<eng::SceneObject> missionCompleteFX;  // shown for 3 s before the completion screen
  eng::Ref<TP_Controller> controll;              // disabled on winning

  void OnFrame() override;

  // ---- operations ----
  void missionCompletebeforeFX();  // 3 s after the win
  void Restart();
  void Menu();
  void Next();

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isCleare = true;
};

class StartText : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<MyTimer> mytimer;

  void OnFrame() override;

  // The briefing of level `m` with `limit` in mode `missionMode`; empty for a
  // mode other than 1 and 2 (the text is then left as it is).
  static std::string Briefing(int missionMode, int m, float limit);
};

}  // namespace game
