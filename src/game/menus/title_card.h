// The title card at build index 0: the game's name for a few seconds, then
// the main menu; a tap anywhere (a button bound to LoadMenu) goes on at once.
// With `seconds` at 0 or below it waits for the tap. Build index 0 is now the
// app shell's splash (src/game/shell/); the pass-through scene's menu button
// still uses this card's LoadMenu.
#pragma once

#include "engine/component.h"

namespace game {

class TitleCard : public eng::Component {
 public:
  // ---- designer fields ----
  float seconds = 3;  // how long the card stays

  void OnFirstFrame() override;

  // ---- operations ----
  void LoadMenu();  // build index 1
};

// The play button of the cat screen: loads the row of timed levels chosen on
// the mission selection ("ChallengeLight" for the first mode, else
// "ChallengeHard"), after the button's earlier bindings recorded the cat.
class RowSceneLoader : public eng::Component {
 public:
  void LoadChosenRow();
};

}  // namespace game
