// The two screens that stop play in every mission scene. GameOverManager1
// swaps the play screen for the game-over screen once the cat's health is
// used up, freezes the cat and, once, asks for advertisements and plays the
// game-over sound. Pausemanager stops time with the pause key or button and
// offers resume, restart and menu; in the mission scenes the back key
// (Escape) pauses from play and resumes from the pause screen too. Both zero
// the first two catch counters when they leave or reload the scene.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/missions/screens.h"

namespace eng {
class Sound;
}

namespace game {

class GameOverManager1 : public eng::Component {
 public:
  // ---- designer fields ----
  std::shared_ptr<eng::Sound> OverClip;  // once, on this object's audio source
  eng::Ref<eng::SceneObject> gameOverCanvas;
  eng::Ref<eng::SceneObject> gamePlayCanvas;
  eng::Ref<TP_Controller> controll;
  missions::ObjectList GameUI;

  void OnFrame() override;

  // ---- game-over screen buttons ----
  void Restart();
  void Menu();
  void AboutMission();

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isAdd = true;  // the advertisements and the sound are still to come
};

class Pausemanager : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> gamePauseCovas;
  eng::Ref<eng::SceneObject> gamePlayCanvas;
  missions::ObjectList GameUI;
  // The back key (Escape; the phone's back button) pauses while the in-play
  // screen shows and resumes from the pause screen. The mission scenes set
  // it, and leave the HUD without a pause of its own (GamePlay.ownPause).
  bool backKeyPauses = false;

  void OnFrame() override;

  // ---- pause and play screen buttons ----
  void Pause();
  void resume();
  void Restart();
  void Menu();
  void ActiveThisScript();

  bool paused() const { return paused_; }

  static constexpr const char* kPauseKey = "p";
  static constexpr const char* kBackKey = "escape";

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isPausePressed = true;  // the pause key may pause; re-armed by resume()
  bool paused_ = false;        // between Pause() and resume()
};

}  // namespace game
