// The input layer: each source (keyboard, on-screen controls, script) writes
// its own value for a named axis or button; readers see the value of largest
// magnitude and a button held by any source.
#include "engine/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/message_text.h"

namespace eng {

namespace {

// Named keys beyond letters, digits and f1..f12, as the window spells them.
const char* const kNamedKeys[] = {
    "space",       "escape",    "return",     "tab",      "backspace", "delete", "insert", "home",
    "end",         "page up",   "page down",  "up",       "down",      "left",   "right",  "left shift",
    "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "-",      "=",      "[",
    "]",           ";",         "'",          ",",        ".",         "/",      "`",      "\\"};

}  // namespace

const std::vector<std::string>& KnownAxes() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The order here is the order error messages list the names in.
  static const std::vector<std::string> names = {"Vertical", "Horizontal", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};
  return names;
}

const std::vector<std::string>& KnownButtons() {
  static const std::vector<std::string> names = {"Jump", "Fire1", "Fire2"};
  return names;
}

bool IsKnownKey(const std::string& key) {
  // A lone "f" is accepted here as a letter, so the function-key branch below only sees two or
  // three characters.
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9'))) return true;
  // This branch decides for each key of two or three characters starting with f, without reaching
  // the named keys: a new named key of that shape would be refused here.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < key.size(); ++i) {
      if (key[i] < '0' || key[i] > '9') return false;
      n = n * 10 + (key[i] - '0');
    }
    // The first digit may not be 0, so "f1" passes while "f01" does not; "f13" fails on the upper
    // bound.
    return key[1] != '0' && n >= 1 && n <= 12;
  }
  for (const char* k : kNamedKeys)
    if (key == k) return true;
  return false;
}

std::string KnownNamesText(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

std::string KnownKeysText() {
  std::string out = "a..z, 0..9, f1..f12";
  for (const char* k : kNamedKeys) out += std::string(", ") + k;
  return out;
}

namespace {

std::string CheckName(const char* what, const char* plural, const std::string& name,
                      const std::vector<std::string>& known) {
  // An empty name passes as well as a known one.
  if (name.empty() || std::find(known.begin(), known.end(), name) != known.end()) return "";
  return std::string("unknown ") + what + " " + QuoteForMessage(name) + NearMissText(name, known) + "; " + plural +
         ": " + KnownNamesText(known);
}

}  // namespace

std::string CheckAxisName(const std::string& name) { return CheckName("axis", "axes", name, KnownAxes()); }

std::string CheckButtonName(const std::string& name) { return CheckName("button", "buttons", name, KnownButtons()); }

std::string CheckKeyName(const std::string& name) {
  if (name.empty() || IsKnownKey(name)) return "";
  // The near miss looks among the keys of more than one letter: any short
  // word is one edit from some letter.
  std::vector<std::string> longer(std::begin(kNamedKeys), std::end(kNamedKeys));
  for (int n = 1; n <= 12; ++n) longer.push_back("f" + std::to_string(n));
  // Drops the punctuation keys, which are single characters too.
  std::erase_if(longer, [](const std::string& k) { return k.size() < 2; });
  std::string lower = name;
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A wrong case gets the exact answer: "Space" lowers to "space", which is known. Other names
  // fall back to the near-miss search.
  std::string hint = IsKnownKey(lower) ? " (did you mean " + QuoteForMessage(lower) + "? keys are lower case)"
                                       : NearMissText(name, longer);
  return "unknown key " + QuoteForMessage(name) + hint + "; keys: " + KnownKeysText();
}

// The largest magnitude wins with its sign kept: sources at 0.4 and -0.9 give -0.9. The comparison
// is strict, so on equal magnitudes the value met first stays, and a delta must exceed the sources
// to replace them.
float Input::Axis(const std::string& name) const {
  float best = 0;
  if (held_) return best;
  if (auto it = axes_.find(name); it != axes_.end())
    for (auto& [src, v] : it->second)
      if (std::fabs(v) > std::fabs(best)) best = v;
  if (auto it = deltas_.find(name); it != deltas_.end())
    if (std::fabs(it->second) > std::fabs(best)) best = it->second;
  return best;
}

// Unlike Axis, this reads neither held_ nor the deltas, only what the other sources last set.
float Input::AxisExcept(const std::string& name, const std::string& except) const {
  float best = 0;
  if (auto it = axes_.find(name); it != axes_.end())
    for (auto& [src, v] : it->second)
      if (src != except && std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

bool Input::ButtonHeldExcept(const std::string& name, const std::string& except) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  for (const std::string& src : it->second)
    if (src != except) return true;
  return false;
}

// Returns the sum gathered since the last EndFrame, whatever held_ says.
float Input::AxisDelta(const std::string& name) const {
  auto it = deltas_.find(name);
  return it == deltas_.end() ? 0.0f : it->second;
}

bool Input::ButtonHeld(const std::string& name) const {
  if (held_) return false;
  auto it = buttons_.find(name);
  // A released button keeps its entry with no holders left, so finding the name is not enough.
  return it != buttons_.end() && !it->second.empty();
}
bool Input::ButtonWentDown(const std::string& name) const { return !held_ && buttons_down_.count(name) > 0; }
bool Input::ButtonWentUp(const std::string& name) const { return !held_ && buttons_up_.count(name) > 0; }
bool Input::KeyHeld(const std::string& key) const { return !held_ && keys_.count(key) > 0; }
bool Input::KeyWentDown(const std::string& key) const { return !held_ && keys_down_.count(key) > 0; }

// The range test comes before the array read, so an index outside 0 to 2 answers false.
bool Input::PointerHeld(int b) const { return !held_ && b >= 0 && b < 3 && pointer_held_[b]; }
bool Input::PointerWentDown(int b) const { return !held_ && b >= 0 && b < 3 && pointer_down_[b]; }
bool Input::PointerWentUp(int b) const { return !held_ && b >= 0 && b < 3 && pointer_up_[b]; }

// Callers of this form share one source slot, so the last write among them stands.
void Input::SetAxis(const std::string& name, float value) { SetAxisFrom("", name, value); }
void Input::SetAxisFrom(const std::string& source, const std::string& name, float value) {
  // The value outlives EndFrame: a source must write 0 itself to let go of the axis.
  axes_[name][source] = value;
}
// Deltas add up within a frame: 2 and then -3 read as -1.
void Input::AddAxisDelta(const std::string& name, float delta) { deltas_[name] += delta; }

void Input::SetButton(const std::string& name, bool held) { SetButtonFrom("", name, held); }
void Input::SetButtonFrom(const std::string& source, const std::string& name, bool held) {
  // Must be read before the holders change, as the edges below compare before with after. With
  // held_ off, a second source pressing a held button records no new press, and the release is
  // recorded only when the last holder lets go.
  bool was = ButtonHeld(name);
  auto& holders = buttons_[name];
  if (held)
    holders.insert(source);
  else
    holders.erase(source);
  bool now = !holders.empty();
  if (now && !was) buttons_down_.insert(name);
  if (!now && was) buttons_up_.insert(name);
}

void Input::SetKey(const std::string& key, bool held) {
  if (held) {
    // Only a key not yet in the set counts as going down, so repeated held reports do not press it
    // again.
    if (keys_.insert(key).second) keys_down_.insert(key);
  } else {
    keys_.erase(key);
  }
}

void Input::SetPointerButton(int b, bool held) {
  if (b < 0 || b >= 3) return;
  if (held && !pointer_held_[b]) pointer_down_[b] = true;
  if (!held && pointer_held_[b]) pointer_up_[b] = true;
  // Stored last, because both edge tests above need the previous state.
  pointer_held_[b] = held;
}

// Call this after the frame's readers are done. It drops edges and deltas, while held buttons,
// keys, pointer buttons and axis values carry over. A press and release between two calls leaves
// both edges set until here.
void Input::EndFrame() {
  buttons_down_.clear();
  buttons_up_.clear();
  keys_down_.clear();
  deltas_.clear();
  for (int i = 0; i < 3; ++i) pointer_down_[i] = pointer_up_[i] = false;
}

}  // namespace eng
