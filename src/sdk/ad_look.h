// How the simulated networks' ads look in the window: a banner in the
// standard 320 x 50 shape (in density-independent units, 160 to the inch)
// and full-screen ads as a card over a dark veil. Each shows a "Test ad"
// badge, the network's name and a picture; a full-screen ad has a close
// button, and a countdown only while a reward waits. Unit ids stay in the
// log: a player never sees them.
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"

namespace eng {
class Component;
class Texture;
}  // namespace eng

namespace game::sdk {

struct SimBanner;
struct SimFullScreen;

class AdLook {
 public:
  // `owner` loads the pictures (content/textures/ui/) and names itself in a warning when one is missing.
  explicit AdLook(const eng::Component& owner) : owner_(owner) {}

  // The screen's density in dots per inch: the device's, or that of a phone of the screen's height.
  static float DotsPerInch(float device_dpi, float screen_height);
  // A banner at the network's position name ("Top", "BottomRight", "Centre" ...), 320 x 50 units at `dpi`.
  static eng::Rect BannerRect(const std::string& position, float w, float h, float dpi);
  // The full-screen ad's close button: a finger's size at the top right.
  static eng::Rect CloseRect(float w, float h, float dpi);

  // Immediate-mode drawing, from a GUI pass.
  void DrawBanner(const SimBanner& banner, const eng::Rect& r);
  // `countdown`: seconds until the reward, 0 when none waits.
  void DrawFullScreen(const SimFullScreen& ad, float countdown, float w, float h, float dpi);

 private:
  void Load();
  const eng::Component& owner_;
  bool loaded_ = false;
  std::shared_ptr<eng::Texture> picture_, close_;
};

}  // namespace game::sdk
