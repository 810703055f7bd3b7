// The cat carousel of the cat selection screen ("SelectionCat"): one cat
// model shown at a time, back and next buttons hidden at the ends, and the
// play button that records the shown cat in the game-wide `catCheck` and
// asks for an interstitial. The move into the level is the play button's
// next binding in the scene.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace game {

class SelectCat : public eng::Component, public SelectCatGameWide {
 public:
  // ---- designer fields ----
  int counter = 0;                                  // the cat shown, 0-based
  std::vector<eng::Ref<eng::SceneObject>> AllCats;  // the cat models in carousel order
  eng::Ref<eng::SceneObject> btnBack;
  eng::Ref<eng::SceneObject> btnnext;

  void OnCreate() override;
  void OnFirstFrame() override;

  // ---- operations (buttons) ----
  void next();     // the following cat
  void Back();     // the preceding cat
  void Nextcat();  // shows cat `counter` and sets the navigation buttons
  void PlayBtn();  // records the shown cat, asks for an interstitial
  void menu();     // build index 1
};

}  // namespace game
