// The cat's health in a mission scene: back to 1000 before the first frame,
// shown on a slider whose fill turns red below a third, and the stored sound
// switch applied to the scene. Dogs lower GameManagerMy::PlayerHealth
// directly; the failure rules of the missions compare it with 0.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace eng {
class Image;
class Slider;
}  // namespace eng

namespace game {

class GameManagerMy : public eng::Component, public GameManagerMyGameWide {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Slider> playerhealthSlider;  // its value is the health
  eng::Ref<eng::Image> sliderImage;          // the slider's fill, recoloured every frame

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  static constexpr int kStartHealth = 1000;

 private:
  static const bool kRegistered;  // the registration, readings of private state included

  int healthlocaltotal = 0;  // the health at the start of the scene
};

}  // namespace game
