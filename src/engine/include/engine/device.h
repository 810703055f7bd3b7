// Device services: web addresses, quitting, network reachability, screen size
// and density.
// The headless device logs what a phone would do; the desktop device opens the
// browser (without a shell) and watches the window and the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/math.h"

namespace eng {

class World;

enum class Reachability { Offline, CellNetwork, LocalNetwork };

// A moment on the device's wall clock (what the player's phone would show).
using WallTime = std::chrono::system_clock::time_point;

class Device {
 public:
  virtual ~Device() = default;
  virtual void OpenAddress(const std::string& url) = 0;
  virtual void Quit() = 0;
  virtual bool quitRequested() const = 0;
  virtual Reachability reachability() const = 0;
  virtual void SetReachable(bool reachable) = 0;  // script and test switch
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  virtual void SetScreenSize(int width, int height) = 0;

  // The screen's density in dots per inch: the phone profile's (catgame
  // --phone), or 0 where it is not known (a desktop window, headless runs).
  float dotsPerInch() const { return dots_per_inch_; }
  void SetDotsPerInch(float dots_per_inch) { dots_per_inch_ = dots_per_inch > 0 ? dots_per_inch : 0; }
  // How many pixels of this screen make `millimetres`; 0 when the density is
  // not known (callers then keep their sizes in pixels).
  float PixelsForMillimetres(float millimetres) const { return millimetres * dots_per_inch_ / kMillimetresPerInch; }
  static constexpr float kMillimetresPerInch = 25.4f;

  // Strips along the top and bottom edges, in pixels, that something the
  // game does not lay out may cover at any time (an advertising banner; the
  // ad kit reports them). Canvases lay their screens out between them.
  void SetCoveredStrips(float top, float bottom) {
    covered_top_ = top > 0 ? top : 0;
    covered_bottom_ = bottom > 0 ? bottom : 0;
  }
  float coveredTop() const { return covered_top_; }
  float coveredBottom() const { return covered_bottom_; }
  // The screen between the covered strips, pixels from the top-left corner.
  Rect ClearArea() const {
    const float w = static_cast<float>(screenWidth()), h = static_cast<float>(screenHeight());
    return {0, covered_top_, w, h > covered_top_ + covered_bottom_ ? h - covered_top_ - covered_bottom_ : 0};
  }

  // A person is at the screen to close full-screen ads (a window, or the
  // replay of a window's recording); headless runs close them by themselves.
  bool personAtScreen() const { return person_at_screen_; }
  void SetPersonAtScreen(bool on) { person_at_screen_ = on; }

  // The wall clock: what an ad's age (app-open ads expire 4 hours after they
  // load) is measured on. A window reads real time; headless runs count from
  // a fixed start with each frame's unscaled frame time, so runs repeat.
  virtual WallTime wallClock() const = 0;
  // Time that passed while the app was away (a script's `away SECONDS`): the
  // wall clock moves on, the game's frame clock does not.
  void LetTimePass(double seconds) { away_seconds_ += seconds; }
  double awaySeconds() const { return away_seconds_; }

 protected:
  // The away time as a wall-clock span.
  WallTime::duration AwaySpan() const;

 private:
  double away_seconds_ = 0;
  float dots_per_inch_ = 0;
  float covered_top_ = 0;
  float covered_bottom_ = 0;
  bool person_at_screen_ = false;
};

// Percent-encodes only the characters that may not appear anywhere in a web
// address (spaces, controls, non-ASCII bytes, quotes, <>, {}, |, \, ^, `);
// reserved characters such as / ? & = # : stay as they are.
std::string EscapeAddress(const std::string& text);

// A device without hardware: URLs and quits go to the World's log.
class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(World& world) : world_(world) {}
  void OpenAddress(const std::string& url) override;
  void Quit() override;
  bool quitRequested() const override { return quit_; }
  Reachability reachability() const override { return reachable_ ? Reachability::LocalNetwork : Reachability::Offline; }
  void SetReachable(bool reachable) override { reachable_ = reachable; }
  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  void SetScreenSize(int width, int height) override {
    width_ = width;
    height_ = height;
  }
  // Starts at kHeadlessWallStart; moves with the world's unscaled time and
  // the away time.
  WallTime wallClock() const override;
  // 2026-01-01 00:00:00 UTC, in seconds since 1970.
  static constexpr int64_t kHeadlessWallStart = 1767225600;

 protected:
  World& world_;
  bool quit_ = false;
  bool reachable_ = true;
  int width_ = 1280, height_ = 720;
};

}  // namespace eng
