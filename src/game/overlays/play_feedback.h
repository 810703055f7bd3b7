// What a player feels of the game beyond its numbers. PlayFeedback watches
// what the rules already keep (the cat's health, the catch count) and shows
// it: a bite flashes the screen's edges red and shakes the camera a little,
// a catch bumps the rat counter, health under a third makes the bar pulse.
// It writes nothing the rules read. Effects run on game time: while the
// game is paused (a time scale of 0) none starts and the shake is off.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/gui.h"
#include "engine/ref.h"

namespace eng {
class Text;
class Image;
class Texture;
}  // namespace eng

namespace game {

class CameraShake;

class PlayFeedback : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::Text> counter;      // the rat counter that bumps on a catch
  eng::Ref<eng::Image> healthFill;  // the health bar's fill, which pulses when low
  float flashSeconds = 0.4f;        // a bite's red edges fade over this
  float flashOpacity = 0.5f;
  float bumpSeconds = 0.3f;     // the counter's bump
  float bumpSize = 0.4f;        // how much larger the counter is at the bump's top
  float shakeSize = 0.12f;      // units the camera is thrown by a bite
  float pulsePerSecond = 2.2f;  // the low-health pulse

  void OnFirstFrame() override;
  void OnLateFrame() override;
  void OnGuiPass() override;

  float flash() const { return flash_; }
  float bump() const { return bump_; }
  bool pulsing() const { return pulsing_; }

 private:
  int health_ = 0, catches_ = 0, start_health_ = 0;
  int counter_font_ = 0;        // the counter's own size
  float flash_ = 0, bump_ = 0;  // 1 at the event, falling to 0
  float calm_ = 1e9f;           // seconds since health last fell
  float since_kick_ = 1e9f;     // seconds since the camera was last thrown
  float pulse_time_ = 0;
  bool pulsing_ = false;
  std::shared_ptr<eng::Texture> edges_;  // red towards the edges, clear in the middle
};

// Throws the camera about a little after the follow camera has placed it
// (it sits after the camera controller on the camera's object, so it runs
// after it in the late step). The throw dies away over about a quarter of a
// second of game time and follows a fixed wave, never a random one, so a
// headless run stays the same from run to run.
class CameraShake : public eng::Component {
 public:
  // ---- designer fields ----
  float settleSeconds = 0.25f;

  void OnLateFrame() override;
  void Kick(float size);

  float size() const { return size_; }

 private:
  float size_ = 0, time_ = 0;
  eng::Vec3 offset_{0, 0, 0};
  eng::Vec3 shaken_at_{0, 0, 0};
  bool shaken_ = false;
};

}  // namespace game
