// The two screens that stop play in every mission scene. GameOverManager1
// swaps the play screen for the game-over screen once the cat's health is
// used up, freezes the cat and, once, asks for advertisements and plays the
// game-over sound. Pausemanager stops time with the pause key or button and
// offers resume, restart and menu. Both zero the first two catch counters
// when they leave or reload the scene.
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

  void OnFrame() override;

  // ---- pause and play screen buttons ----
  void Pause();
  void resume();
  void Restart();
  void Menu();
  void ActiveThisScript();

  static constexpr const char* kPauseKey = "p";

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isPausePressed = true;  // the pause key may pause; re-armed by resume()
};

}  // namespace game
