// The immediate-mode HUD of the levels: two level banners, the score (the
// rats caught since the HUD started) and the best score (stored under
// "bestScore" whenever a scene's score beats it), a pause button (or the Escape / back key), a decorative
// texture and a zoom button; while paused, a pause dialog with resume,
// restart and menu buttons that holds the time scale at 0. It owns the
// game-wide pause flag GamePlay::isPause that freezes the rats.
//
// This pause is its own: the pause screen of the missions neither reads nor
// sets the flag. A scene with a pause screen of its own (the mission scenes)
// clears `ownPause`: then the HUD draws no pause button, leaves Escape alone
// and never shows its dialog, so only one pause shows.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/gui.h"
#include "game/core/game_wide.h"

namespace eng {
class Texture;
}

namespace game {

class GamePlay : public eng::Component, public GamePlayGameWide {
 public:
  // ---- designer fields ----
  eng::Skin guiSkin;  // custom styles 0 to 6 are used (see game_play.cpp)
  std::shared_ptr<eng::Texture> gameLevel;
  std::shared_ptr<eng::Texture> texLevel1;
  std::shared_ptr<eng::Texture> shootTex;
  std::shared_ptr<eng::Texture> zoomTex;  // replaced by the resource "texzoom" before the first frame
  bool ownPause = true;  // the HUD's pause button, Escape and pause dialog; false leaves the pause to the scene
  // Where the play HUD's pieces go in a scene that lays its screens out
  // around them (the mission scenes): fractions of the current screen, x, y,
  // width, height from the top-left corner. A place without a size keeps the
  // piece where the level layout has it.
  eng::Rect bannerPlace;  // gameLevel
  eng::Rect framePlace;   // texLevel1
  eng::Rect scorePanelPlace;  // a box behind the score and best labels; none without a size
  eng::Rect scorePlace;
  eng::Rect bestPlace;
  eng::Rect pawPlace;  // shootTex
  eng::Rect zoomPlace;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnGuiPass() override;

  // ---- read by tests ----
  const std::shared_ptr<eng::Texture>& pauseTexture() const { return texPause; }
  const std::shared_ptr<eng::Texture>& pausedTitle() const { return gamePause; }
  float screenWidthAtCreation() const { return SW; }
  float screenHeightAtCreation() const { return SH; }
  // What the last GUI pass drew of the play HUD, by piece ("banner",
  // "frame", "panel", "score", "best", "pause", "paw", "zoom"), in screen pixels.
  struct Piece {
    const char* name;
    eng::Rect rect;
  };
  const std::vector<Piece>& piecesDrawn() const { return pieces_; }

 private:
  void DrawPlayHud(float W, float H);
  void DrawPauseDialog();
  // Custom style i of the skin; the skin's label style when the skin has fewer.
  eng::Style& Style(size_t i);
  // `place` on a W x H screen when it has a size, else `level`.
  static eng::Rect Placed(const eng::Rect& place, const eng::Rect& level, float W, float H);

  std::shared_ptr<eng::Texture> texPause;
  std::shared_ptr<eng::Texture> gamePause;
  float SW = 0;
  float SH = 0;
  eng::Style missing_style_;
  bool leaving_ = false;  // the menu button was pressed: the scene is about to go
  int caught_seen_ = 0;   // the game's catch count when last looked at
  std::vector<Piece> pieces_;
};

}  // namespace game
