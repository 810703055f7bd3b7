// Device services: web addresses, quitting, network reachability, screen size
// and density.
// The headless device logs what a phone would do; the desktop device opens the
// browser (without a shell) and watches the window and the network.
#pragma once

#include <string>

#include "engine/math.h"

namespace eng {

class World;

enum class Reachability { Offline, CellNetwork, LocalNetwork };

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

  // A person is at the screen to close full-screen ads (a window, or the
  // replay of a window's recording); headless runs close them by themselves.
  bool personAtScreen() const { return person_at_screen_; }
  void SetPersonAtScreen(bool on) { person_at_screen_ = on; }

 private:
  float dots_per_inch_ = 0;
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

 protected:
  World& world_;
  bool quit_ = false;
  bool reachable_ = true;
  int width_ = 1280, height_ = 720;
};

}  // namespace eng
