// The first mission: catch 20 rats, no time limit. Mission1Manager shows the
// progress and announces achievements 1 to 3 at exactly 2, 10 and 15
// catches; Mission1Complete shows the completion screen from the 20th catch
// on and stores "Mission1". The failure is the scene's game-over screen
// (GameOverManager1) when the cat's health runs out.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"
#include "game/missions/screens.h"

namespace eng {
class Text;
class Texture;
}  // namespace eng

namespace game {

class Mission1Manager : public eng::Component, public Mission1ManagerGameWide {
 public:
  // ---- designer fields ----
  std::shared_ptr<eng::Texture> bg1, bg2, bg3;  // pop-up pictures of achievements 1, 2, 3
  eng::Ref<eng::Text> progressText;

  void OnFirstFrame() override;
  void OnFrame() override;

  static constexpr int kGoal = 20;

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isAchive1 = true;  // not yet announced in this attempt
  bool isAchive2 = true;
  bool isAchive3 = true;
};

// Designer fields: the completion screens (missions::CompletionScreens).
class Mission1Complete : public eng::Component, public missions::CompletionScreens {
 public:
  void OnFrame() override;

  // ---- completion screen buttons ----
  void Restart();
  void Menu();
  void Next();

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  bool isCleare = true;  // the completion advertisement is still to be asked for
};

}  // namespace game
