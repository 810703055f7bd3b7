// The survival mission: reach the girl within 300 s while the dogs hunt the
// cat. Mission4GameOver (on the cat) runs the clock, its progress and the
// failure (clock at 300 s or health gone); Mission4Complete shows the
// completion screen once the girl's trigger sets Mission4Complete::isComplete;
// Mission4Manager announces achievement 10 for reaching her within 100 s.
// The last mission: its completion offers the maker's other apps, not a next
// level, and stores no completion key.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"
#include "game/missions/screens.h"

namespace eng {
class Sound;
class Text;
class Texture;
}  // namespace eng

namespace game {

class Mission4GameOver : public eng::Component {
 public:
  // ---- designer fields ----
  float time = 0;  // seconds since the player started; the scene's value only feeds the log line
  eng::Ref<eng::Text> progressText;
  eng::Ref<eng::SceneObject> gameOverCanvas;
  eng::Ref<eng::SceneObject> gamePlayCanvas;
  missions::ObjectList GameUI;
  eng::Ref<TP_Controller> controll;      // disabled on failure
  std::shared_ptr<eng::Sound> OverClip;  // played once on this object's audio source

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- operations ----
  void IsStartFtn();
  void Restart();
  void Menu();
  void AboutMission();

  static constexpr float kLimit = 300;

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  float divideAns = 0;  // written to the log only
  bool isStart = false;
  bool isAdd = true;  // the failure advertisement and sound are still to come
};

// Designer fields: the timer, the completion screens
// (missions::CompletionScreens) and the store page.
class Mission4Complete : public eng::Component, public Mission4CompleteGameWide, public missions::CompletionScreens {
 public:
  // ---- designer fields ----
  eng::Ref<Mission4GameOver> timer;
  // The store page of the maker's other apps, opened by More().
  std::string moreAppsUrl = "https://play.google.com/store/apps/developer?id=Cat+City+Games";

  void OnFirstFrame() override;
  void OnFrame() override;

  // ---- completion screen buttons ----
  void Restart();
  void Menu();
  void More();

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isCleare = true;
};

class Mission4Manager : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<Mission4GameOver> timer;
  std::shared_ptr<eng::Texture> bg1;  // pop-up picture of achievement 10

  void OnFrame() override;

  static constexpr float kWithin = 100;

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isAchive1 = true;
};

}  // namespace game
