// The input script of headless runs: one command per line, by frame number
// (docs/script-format.md).
//
// Assumes names of axes, buttons and keys may hold spaces ("Mouse X",
// "left shift"), so a command's fixed words are taken from the ends of the
// line and the name is what is left in the middle. The whole file is checked
// before the first frame (component class names against the registry too);
// only what depends on the world (an object path, a button that can be
// pressed, a file that can be written) is checked when its frame comes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/app.h"
#include "engine/file_budget.h"
#include "engine/message_text.h"
#include "engine/number_text.h"
#include "engine/reflect.h"
#include "engine/scene_file.h"
#include "engine/ui.h"

namespace eng {

namespace {

// Shown when the command word is unknown or missing. Nothing ties it to the branches of
// ParseCommand, so a new command has to be added here by hand as well.
constexpr const char* kCommands =
    "axis, button, key, pointer, press, move, network, focus, pause, lowmemory, quit, rate, switch, dump";
constexpr uint64_t kMaxFrame = 1000000000ULL;
// The clock's rate a script may set: 0 holds the game, 100 is far faster
// than any test needs and keeps a physics step from swallowing a level.
constexpr float kMaxRate = 100;

// Axes that hold a movement of this frame only (mouse drags, the wheel).
bool IsDeltaAxis(const std::string& name) {
  // The answer decides two things that must agree: ParseCommand lets these axes go beyond -1..1,
  // and BeforeFrame hands their values over as increments instead of levels.
  return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

bool ParseFloat(const std::string& s, float& out) { return ParseNumber(s, out); }

bool ParseUInt(const std::string& s, uint64_t& out) { return ParseWhole(s, out, 12); }

bool IsKnown(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Join(const std::vector<std::string>& words, size_t from, size_t to) {
  // Takes the words from `from` up to but not including `to`, with one space between them. Runs of
  // blanks in the script line are therefore folded: a name holding two spaces in a row cannot be
  // written in a script.
  std::string out;
  for (size_t i = from; i < to; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// Reads one command's words (after the frame number); "" or what is wrong.
std::string ParseCommand(const std::vector<std::string>& w, ScriptCommand& c) {
  // Needs at least one word; ParseScript makes sure of that before it calls. After an error `c`
  // may be half filled, so the caller has to drop it.
  const std::string& cmd = w[0];
  size_t n = w.size();
  // "down"/"up" and the like; what is wrong names the command (and its name).
  auto pair_word = [&](const std::string& word, const char* yes, const char* no, bool& out) -> std::string {
    // The message reads c.name, so a branch that has a name must set it before calling this.
    // Without one the text starts with the command alone, as in "network: expected 'on' or 'off',
    // not 'x'".
    if (word == yes)
      out = true;
    else if (word == no)
      out = false;
    else
      return cmd + (c.name.empty() ? "" : " " + c.name) + ": expected '" + yes + "' or '" + no + "', not '" + word +
             "'";
    return "";
  };
  if (cmd == "axis") {
    if (n < 3) return "axis needs a name and a value, e.g. '10 axis Vertical 1'";
    c.op = ScriptOp::Axis;
    // With "axis Mouse X 3", n is 4: words 1 and 2 make the name "Mouse X" and word 3 is the
    // value.
    c.name = Join(w, 1, n - 1);
    if (!IsKnown(KnownAxes(), c.name))
      return "unknown axis " + QuoteForMessage(c.name) + " (axes: " + KnownNamesText(KnownAxes()) + ")";
    if (!ParseFloat(w[n - 1], c.value)) return "axis value '" + w[n - 1] + "' is not a number";
    // A level outside -1..1 is refused here, before the first frame, because BeforeFrame passes
    // the value on without another check.
    if (!IsDeltaAxis(c.name) && std::fabs(c.value) > 1)
      return "axis value " + w[n - 1] + " is outside -1..1 (only Mouse X, Mouse Y and Mouse ScrollWheel go further)";
    return "";
  }
  if (cmd == "button" || cmd == "key") {
    if (n < 3)
      return cmd + " needs a name and 'down' or 'up', e.g. '12 " + cmd + (cmd == "key" ? " escape" : " Jump") +
             " down'";
    c.op = cmd == "button" ? ScriptOp::Button : ScriptOp::Key;
    c.name = Join(w, 1, n - 1);
    // Tested before the lookup so that "Escape" is answered with the lower-case rule and not with
    // "unknown key". The cast is needed because isupper is undefined for negative char values,
    // which bytes outside ASCII can have.
    if (cmd == "key" &&
        std::any_of(c.name.begin(), c.name.end(), [](char ch) { return std::isupper(static_cast<unsigned char>(ch)); }))
      return "key names are lower case (" + QuoteForMessage(c.name) + ")";
    if (cmd == "key" && !IsKnownKey(c.name))
      return "unknown key " + QuoteForMessage(c.name) + " (keys: " + KnownKeysText() + ")";
    if (cmd == "button" && !IsKnown(KnownButtons(), c.name))
      return "unknown button " + QuoteForMessage(c.name) + " (buttons: " + KnownNamesText(KnownButtons()) + ")";
    return pair_word(w[n - 1], "down", "up", c.on);
  }
  if (cmd == "pointer") {
    // Has to come before the position form, which also has three words: "pointer down 0" would
    // otherwise fail as an x that is not a number.
    if (n == 3 && (w[1] == "down" || w[1] == "up")) {
      c.op = ScriptOp::PointerButton;
      c.on = w[1] == "down";
      uint64_t b = 0;
      if (!ParseUInt(w[2], b) || b > 2) return "pointer button '" + w[2] + "' is not 0, 1 or 2";
      c.button = static_cast<int>(b);
      return "";
    }
    // Also catches a button form of the wrong length, such as "pointer down" without its button.
    if (n != 3) return "pointer takes 'X Y' in pixels, or 'down B' / 'up B' with button 0, 1 or 2";
    c.op = ScriptOp::Pointer;
    if (!ParseFloat(w[1], c.position.x)) return "pointer x '" + w[1] + "' is not a number";
    if (!ParseFloat(w[2], c.position.y)) return "pointer y '" + w[2] + "' is not a number";
    return "";
  }
  if (cmd == "press") {
    if (n < 2) return "press needs an object path, e.g. '30 press UiRoot/Menu/PlayButton'";
    c.op = ScriptOp::Press;
    c.name = Join(w, 1, n);
    return "";
  }
  if (cmd == "move") {
    if (n < 5) return "move needs an object path and a position, e.g. '40 move Player 1 0 5'";
    c.op = ScriptOp::Move;
    // The last three words are the position, so a path may end in a number: "move Dog 1 1 0 5" has
    // n = 6, giving the path "Dog 1" and the position 1 0 5.
    c.name = Join(w, 1, n - 3);
    for (int i = 0; i < 3; ++i)
      if (!ParseFloat(w[n - 3 + i], c.position[i])) return "move position '" + w[n - 3 + i] + "' is not a number";
    return "";
  }
  if (cmd == "network" || cmd == "focus" || cmd == "pause") {
    if (n != 2) return cmd + " takes one word";
    // These three leave c.name empty; their one word becomes c.on, where true means reachable,
    // focus gained or paused.
    c.op = cmd == "network" ? ScriptOp::Network : cmd == "focus" ? ScriptOp::Focus : ScriptOp::Pause;
    if (cmd == "focus") return pair_word(w[1], "gained", "lost", c.on);
    return pair_word(w[1], "on", "off", c.on);
  }
  if (cmd == "rate") {
    if (n != 2) return "rate takes one number, the clock's rate (0 holds the game, 1 is normal), e.g. '10 rate 0.5'";
    c.op = ScriptOp::Rate;
    if (!ParseFloat(w[1], c.value)) return "rate '" + w[1] + "' is not a number";
    // Written as a negated range so that a NaN, which fails both comparisons, would be refused
    // too.
    if (!(c.value >= 0 && c.value <= kMaxRate)) return "rate " + w[1] + " is outside 0..100";
    return "";
  }
  if (cmd == "switch") {
    if (n < 3) return "switch needs PATH:Class and 'on' or 'off', e.g. '20 switch Dog 1:PatrolBehavior off'";
    c.op = ScriptOp::Switch;
    std::string target = Join(w, 1, n - 1);
    // Splits at the last colon, so the path may hold colons itself: "Room:A/Dog 1:PatrolBehavior"
    // gives "Room:A/Dog 1" and "PatrolBehavior". A colon at either end would leave the path or the
    // class empty and is refused.
    size_t colon = target.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == target.size())
      return "switch " + QuoteForMessage(target) + ": expected PATH:Class, e.g. 'Dog 1:PatrolBehavior'";
    c.name = target.substr(0, colon);
    c.component = target.substr(colon + 1);
    // Component classes must be registered before a script is parsed, or correct names are refused
    // here. Whether the object has such a component is not known until the frame comes.
    if (!Registry::Get().Find(c.component)) {
      std::vector<std::string> names;
      for (const ClassInfo* info : Registry::Get().All()) names.push_back(info->name);
      std::string near = NearestName(c.component, names);
      return "switch " + QuoteForMessage(c.name) + ": unknown component class " + QuoteForMessage(c.component) +
             (near.empty() ? "" : " (nearest: " + QuoteForMessage(near) + ")");
    }
    return pair_word(w[n - 1], "on", "off", c.on);
  }
  if (cmd == "dump") {
    if (n < 2) return "dump needs a file to write, e.g. '60 dump mid.json'";
    c.op = ScriptOp::Dump;
    c.name = Join(w, 1, n);
    return "";
  }
  if (cmd == "lowmemory" || cmd == "quit") {
    if (n != 1) return cmd + " takes nothing after it";
    c.op = cmd == "quit" ? ScriptOp::Quit : ScriptOp::LowMemory;
    return "";
  }
  return "unknown command " + QuoteForMessage(cmd) + " (commands: " + kCommands + ")";
}

}  // namespace

std::string ParseScript(const std::string& text, const std::string& label, Script& out) {
  // Filled locally and moved to `out` at the very end, so a script with an error leaves the
  // caller's `out` as it was.
  Script script;
  script.file = label;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    // Counts blank and comment lines too, so the number in a message is the one an editor shows.
    ++line;
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Extraction never yields an empty word, so w[0][0] exists. A '#' starts a comment only as the
    // first character of the line's first word; later in a line it is part of the command.
    if (w.empty() || w[0][0] == '#') continue;
    std::string at = label + ":" + std::to_string(line) + ": ";
    ScriptCommand c;
    c.line = line;
    if (!ParseUInt(w[0], c.frame) || c.frame > kMaxFrame)
      return at + "'" + w[0] + "' is not a frame number (a whole number from 0 to " + std::to_string(kMaxFrame) + ")";
    if (w.size() < 2) return at + "a command is missing after the frame number (commands: " + kCommands + ")";
    // Drops the frame number so that ParseCommand finds the command at index 0. The size check
    // above guarantees that a word is left.
    w.erase(w.begin());
    if (auto e = ParseCommand(w, c); !e.empty()) return at + e;
    script.commands.push_back(c);
  }
  // Lines may be written in any frame order, but BeforeFrame stops at the first command of a later
  // frame and so needs them sorted. The sort must be stable: lines for frames 10, 5, 10 run as 5,
  // then the two of frame 10 in file order, which matters for a "down" followed by an "up".
  std::stable_sort(script.commands.begin(), script.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  out = std::move(script);
  return "";
}

std::string ReadScript(const std::string& path, Script& out) {
  std::string text;
  // A read error is returned as it is, without a line number, and `out` is not touched.
  if (auto e = ReadBudgeted(path, FileKind::Script, text); !e.empty()) return e;
  return ParseScript(text, path, out);
}

namespace {

// Objects as the dump lists them: scene objects (not templates) not yet destroyed.
std::vector<SceneObject*> DumpedObjects(World& world) {
  std::vector<SceneObject*> out;
  for (SceneObject* o : world.AllObjects())
    if (!o->isTemplate() && !o->IsDestroyed()) out.push_back(o);
  return out;
}

// Switches the components of class `cls` on the first object at `path`
// (active or not); "" or what is missing, with the nearest path or the
// classes that object has.
std::string SwitchComponent(World& world, const std::string& path, const std::string& cls, bool on) {
  // Walks the same list a dump shows, so inactive objects can be switched too. If several objects
  // share a path, the first in that list is taken.
  std::vector<SceneObject*> objects = DumpedObjects(world);
  SceneObject* target = nullptr;
  std::vector<std::string> paths;
  for (SceneObject* o : objects) {
    std::string p = o->Path();
    if (p == path) {
      target = o;
      break;
    }
    // Kept for the nearest-path hint; the list is complete exactly when no object matched.
    paths.push_back(std::move(p));
  }
  if (!target) {
    std::string near = NearestName(path, paths);
    return "no object at path " + QuoteForMessage(path) +
           (near.empty() ? " (the scene has no objects)" : " (nearest: " + QuoteForMessage(near) + ")");
  }
  bool found = false;
  std::string has;
  // Does not stop at the first match: every live component whose class name equals `cls` is
  // switched. The other class names are gathered in the same pass for the error text.
  for (auto& comp : target->components()) {
    if (comp->IsDestroyed()) continue;
    std::string name = comp->ClassName();
    if (name == cls) {
      comp->SetEnabled(on);
      found = true;
    } else if (has.find("'" + name + "'") == std::string::npos) {
      has += (has.empty() ? "" : ", ") + QuoteForMessage(name);
    }
  }
  if (!found)
    return QuoteForMessage(path) + " has no " + cls + " (it has " + (has.empty() ? "no components" : has) + ")";
  return "";
}

}  // namespace

std::string ScriptPlayer::BeforeFrame(World& world, uint64_t frame) {
  static const std::string kSource = "script";
  // Cleared on each call, so it describes this call alone: true means the returned error came from
  // a dump that could not be written, not from another command.
  failed_writing_ = false;
  // next_ carries over between calls, so a command that succeeded is not run again. The test is <=
  // and not ==, so commands of skipped frames are caught up on. An error returns before ++next_,
  // leaving next_ on the failed command.
  for (; next_ < script_.commands.size() && script_.commands[next_].frame <= frame; ++next_) {
    const ScriptCommand& c = script_.commands[next_];
    std::string at = script_.file + ":" + std::to_string(c.line) + ": ";
    switch (c.op) {
      case ScriptOp::Axis:
        if (IsDeltaAxis(c.name))
          world.input.AddAxisDelta(c.name, c.value);
        else
          world.input.SetAxisFrom(kSource, c.name, c.value);
        break;
      case ScriptOp::Button:
        world.input.SetButtonFrom(kSource, c.name, c.on);
        break;
      case ScriptOp::Key:
        world.input.SetKey(c.name, c.on);
        break;
      case ScriptOp::Pointer:
        world.input.SetPointer({c.position.x, c.position.y});
        break;
      case ScriptOp::PointerButton:
        world.input.SetPointerButton(c.button, c.on);
        break;
      case ScriptOp::Press: {
        std::string why;
        if (!PressButton(world, c.name, &why))
          return at + "press " + c.name + " at frame " + std::to_string(frame) + ": " +
                 (why.empty() ? "the button cannot be pressed" : why);
        break;
      }
      case ScriptOp::Move: {
        // Unlike switch, this uses the world's own lookup, and the position is set before the
        // frame runs.
        SceneObject* o = world.FindByPath(c.name);
        if (!o) return at + "move: no active object at path '" + c.name + "' at frame " + std::to_string(frame);
        o->transform().SetPosition(c.position);
        break;
      }
      case ScriptOp::Network:
        world.device().SetReachable(c.on);
        break;
      case ScriptOp::Focus:
        world.SendFocusChange(c.on);
        break;
      case ScriptOp::Pause:
        world.SendPauseChange(c.on);
        break;
      case ScriptOp::LowMemory:
        world.SendLowMemory();
        break;
      case ScriptOp::Quit:
        // Does not end the loop here: commands listed after it for the same frame still run.
        world.device().Quit();
        break;
      case ScriptOp::Rate:
        world.clock.rate = c.value;
        break;
      case ScriptOp::Switch:
        if (auto e = SwitchComponent(world, c.name, c.component, c.on); !e.empty()) {
          std::string what = at;
          what += "switch " + EscapeForMessage(c.name) + ":" + c.component;
          what += " at frame " + std::to_string(frame) + ": ";
          return what + e;
        }
        break;
      case ScriptOp::Dump:
        // Shows the world after the earlier commands of this frame and before the frame itself
        // runs, so the order of lines with the same frame number decides what the file holds.
        if (auto e = WriteDump(world, c.name, at + "dump " + c.name); !e.empty()) {
          failed_writing_ = true;
          return e + " (at frame " + std::to_string(frame) + ")";
        }
        break;
    }
  }
  return "";
}

}  // namespace eng
