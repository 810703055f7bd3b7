// The input layer the game reads: named axes and buttons (the touch-control
// layer of the mission scenes), keys, and the pointer. In a window it is fed
// by the keyboard, mouse, touch and game controller; in a headless run by the
// script. Values set during a frame are seen by that frame's steps;
// "went down" flags last exactly one frame.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng {

// The names the game reads and the front ends write. A script line naming
// anything else is a typing mistake and is refused; the lists say what is
// known, for the message.
const std::vector<std::string>& KnownAxes();
const std::vector<std::string>& KnownButtons();
// Keys as the window names them (lower case): letters, digits, f1..f12 and
// the named keys ("space", "escape", "left shift", ...).
bool IsKnownKey(const std::string& key);
// "Vertical, Horizontal, ..." for messages; keys as a short summary.
std::string KnownNamesText(const std::vector<std::string>& names);
std::string KnownKeysText();
// A name read from a file for an axis, a button or a key: "" when it is
// known or empty (nothing is fed), else what is wrong, with a near miss and
// the known names: "unknown button 'Jmup' (did you mean 'Jump'?); buttons:
// Jump, Fire1, Fire2".
std::string CheckAxisName(const std::string& name);
std::string CheckButtonName(const std::string& name);
std::string CheckKeyName(const std::string& name);

class Input {
 public:
  // ---- read by the game ----
  // "Vertical", "Horizontal" (-1..1), "Mouse X", "Mouse Y" (drag deltas this
  // frame), "Mouse ScrollWheel". Unknown axes read 0. The touch layer does no
  // smoothing, so the raw value equals the value.
  float Axis(const std::string& name) const;
  float AxisUnsmoothed(const std::string& name) const { return Axis(name); }
  // "Jump", "Fire1", "Fire2": held, went down this frame, went up this frame.
  bool ButtonHeld(const std::string& name) const;
  bool ButtonWentDown(const std::string& name) const;
  bool ButtonWentUp(const std::string& name) const;
  // Keys by lower-case name: "w", "space", "left shift", "escape", "p", "f11".
  bool KeyHeld(const std::string& key) const;
  bool KeyWentDown(const std::string& key) const;
  // Pointer in pixels from the top-left corner; buttons 0 (left/finger), 1 (right), 2 (middle).
  Vec2 pointerPosition() const { return pointer_; }
  bool PointerHeld(int button) const;
  bool PointerWentDown(int button) const;
  bool PointerWentUp(int button) const;

  // ---- read by a recording (what the front ends wrote) ----
  // The axis or button as every source but `except` sets it (the touch
  // controls write theirs during the frame, from the pointer a recording
  // already keeps).
  float AxisExcept(const std::string& name, const std::string& except) const;
  bool ButtonHeldExcept(const std::string& name, const std::string& except) const;
  // This frame's movement on a per-frame axis ("Mouse X"), 0 for none.
  float AxisDelta(const std::string& name) const;
  const std::set<std::string>& keysHeld() const { return keys_; }

  // ---- written by the front ends ----
  void SetAxis(const std::string& name, float value);
  // Adds to a per-frame axis (mouse deltas, wheel); cleared at the end of the frame.
  void AddAxisDelta(const std::string& name, float delta);
  void SetButton(const std::string& name, bool held);
  void SetKey(const std::string& key, bool held);
  void SetPointer(Vec2 position) { pointer_ = position; }
  void SetPointerButton(int button, bool held);

  // Axes and buttons may come from several sources (keyboard and on-screen
  // stick); each source writes under its own name and the layer combines them:
  // for axes the value of largest magnitude, for buttons any held.
  void SetAxisFrom(const std::string& source, const std::string& name, float value);
  void SetButtonFrom(const std::string& source, const std::string& name, bool held);

  // ---- holding the game's input ----
  // While held (a full-screen advertisement is up) the game reads no input:
  // axes read 0, buttons, keys and pointer buttons read up and nothing goes
  // down. The front ends keep writing, so the state is right again when the
  // hold ends; the holder reads what they wrote through Unheld().
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  Input Unheld() const {
    Input copy = *this;
    copy.held_ = false;
    return copy;
  }

  // Called by the frame loop after every step of the frame.
  void EndFrame();
  // Forgets everything (scene tests).
  void Reset() { *this = Input(); }

 private:
  std::map<std::string, std::map<std::string, float>> axes_;  // name -> source -> value
  std::map<std::string, float> deltas_;
  std::map<std::string, std::set<std::string>> buttons_;  // name -> sources holding it
  std::set<std::string> buttons_down_, buttons_up_;
  std::set<std::string> keys_, keys_down_;
  Vec2 pointer_{0, 0};
  bool pointer_held_[3] = {false, false, false};
  bool pointer_down_[3] = {false, false, false};
  bool pointer_up_[3] = {false, false, false};
  bool held_ = false;
};

}  // namespace eng
