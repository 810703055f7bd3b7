// The ten pointer achievements of a scene: pressing, both buttons at once,
// counting presses, aiming at the scene, zooming the showcase camera, and
// all of them. Each is announced once on the pop-up queue; a progress image
// chosen by how many are awarded is drawn at the top of the screen. Held in
// memory only, apart from the stored mission achievements. Lives on the
// scene object "Sample", where the showcase camera finds it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace eng {
class Texture;
}

namespace game {

class Sample : public eng::Component {
 public:
  static constexpr int kAchievements = 10;

  // ---- designer fields ----
  std::shared_ptr<eng::Texture> ach1Tex, ach2Tex, ach3Tex, ach4Tex, ach5Tex, ach6Tex, ach7Tex, ach8Tex, ach9Tex,
      ach10Tex;  // pop-up image of each
  // Awarded; a designer may set one in the scene to keep it from being announced.
  bool ach1 = false, ach2 = false, ach3 = false, ach4 = false, ach5 = false, ach6 = false, ach7 = false, ach8 = false,
       ach9 = false, ach10 = false;
  // Progress images, by the number awarded so far (eleven cover 0 to 10).
  std::vector<std::shared_ptr<eng::Texture>> count;

  void OnFrame() override;
  void OnGuiPass() override;

  // ---- operations ----
  // The showcase camera's zoom changed: awards achievement 9.
  void ZoomAchievment();

  // ---- read by tests ----
  bool Awarded(int n) const;
  int pressCount() const { return counter; }
  int awardedCount() const { return achievmentCount; }

 private:
  void AimAndClick(bool primary);  // primary: a primary press counts this frame
  // Awards achievement n (1..10) once and announces it.
  void Award(int n);

  int counter = 0;
  int achievmentCount = 0;
};

}  // namespace game
