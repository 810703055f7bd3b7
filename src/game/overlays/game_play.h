// The immediate-mode HUD of the levels: two level banners, the score and
// best-score labels, a pause button (or the Escape / back key), a decorative
// texture and a zoom button; while paused, a pause dialog with resume,
// restart and menu buttons that holds the time scale at 0. It owns the
// game-wide pause flag GamePlay::isPause that freezes the rats.
//
// This pause is its own: the pause screen of the missions neither reads nor
// sets the flag.
#pragma once

#include <memory>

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

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnGuiPass() override;

  // ---- read by tests ----
  const std::shared_ptr<eng::Texture>& pauseTexture() const { return texPause; }
  const std::shared_ptr<eng::Texture>& pausedTitle() const { return gamePause; }
  float screenWidthAtCreation() const { return SW; }
  float screenHeightAtCreation() const { return SH; }

 private:
  void DrawPlayHud(float W, float H);
  void DrawPauseDialog();
  // Custom style i of the skin; the skin's label style when the skin has fewer.
  eng::Style& Style(size_t i);

  std::shared_ptr<eng::Texture> texPause;
  std::shared_ptr<eng::Texture> gamePause;
  float SW = 0;
  float SH = 0;
  eng::Style missing_style_;
  bool leaving_ = false;  // the menu button was pressed: the scene is about to go
};

}  // namespace game
