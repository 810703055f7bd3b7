// Recordings of a run, and the comment lines that let a headless run replay one.
//
// Assumes the front end feeds the world's input only between two frames (a
// window's events, a script's commands) and that everything else the game
// reads follows from that input, the seed, the frame time, the screen and the
// scene: the clock runs in fixed steps in every run, so a replay that feeds
// the same lines at the same frames runs the same frames. The recorder looks
// at the input before and after the front end feeds a frame and writes what
// changed as script lines (docs/script-format.md); the touch controls write
// theirs during the frame from the pointer, so their own source is left out
// (the replay's touch controls write it again). Numbers are written exactly
// (FloatExact), so the replay reads the same floats.
#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "engine/app.h"
#include "engine/number_text.h"

namespace eng {

namespace {

constexpr const char* kTouchSource = "touch";
constexpr const char* kFirstLine = "# catgame recording";
const char* const kHeldAxes[] = {"Vertical", "Horizontal"};
const char* const kDeltaAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A message from its pieces, after `at` (the file and line).
std::string Say(const std::string& at, std::initializer_list<std::string_view> pieces) {
  std::string out = at;
  for (std::string_view p : pieces) out += p;
  return out;
}

}  // namespace

bool ReadScreenSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  uint64_t a = 0, b = 0;
  if (!ParseWhole(text.substr(0, x), a, 6) || !ParseWhole(text.substr(x + 1), b, 6)) return false;
  if (a < 1 || b < 1 || a > 100000 || b > 100000) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

std::string ReadRecordingHeader(const std::string& text, const std::string& label, RecordingHeader& out) {
  RecordingHeader h;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  bool first = false, seed = false, dt = false, screen = false, scene = false;
  while (std::getline(in, raw)) {
    ++line;
    std::string l = Trim(raw);
    if (l.rfind('#', 0) != 0) continue;
    std::string at = label + ":" + std::to_string(line) + ": ";
    if (l.rfind(kFirstLine, 0) == 0) {
      first = true;
      continue;
    }
    // "# NAME VALUE": the value is what follows the name.
    auto value_of = [&](const std::string& name, std::string& v) {
      const std::string lead = "# " + name + " ";
      if (l.rfind(lead, 0) != 0) return false;
      v = Trim(l.substr(lead.size()));
      return true;
    };
    std::string v;
    if (value_of("seed", v)) {
      if (!ParseWhole(v, h.seed, 20)) return Say(at, {"seed '", v, "' is not a whole number"});
      seed = true;
    } else if (value_of("frame time", v)) {
      if (!ParseNumber(v, h.frameTime) || !(h.frameTime > 0) || h.frameTime > 1)
        return Say(at, {"frame time '", v, "' is not a number of seconds above 0, at most 1"});
      dt = true;
    } else if (value_of("screen", v)) {
      if (!ReadScreenSize(v, h.width, h.height)) return Say(at, {"screen '", v, "' is not WIDTHxHEIGHT in pixels"});
      screen = true;
    } else if (value_of("density", v)) {
      if (!ParseNumber(v, h.dotsPerInch) || h.dotsPerInch < kMinPhoneDotsPerInch ||
          h.dotsPerInch > kMaxPhoneDotsPerInch)
        return Say(at, {"density '", v, "' is not a phone's dots per inch (", std::to_string(kMinPhoneDotsPerInch),
                        " to ", std::to_string(kMaxPhoneDotsPerInch), ")"});
    } else if (value_of("scene", v)) {
      if (v.empty()) return Say(at, {"the scene is missing after '# scene'"});
      h.scene = v;
      scene = true;
    } else if (value_of("network", v)) {
      if (v != "on" && v != "off") return Say(at, {"network: expected 'on' or 'off', not '", v, "'"});
      h.networkOn = v == "on";
    } else if (value_of("watched", v)) {
      if (v != "yes" && v != "no") return Say(at, {"watched: expected 'yes' or 'no', not '", v, "'"});
      h.watched = v == "yes";
    } else if (value_of("frames", v)) {
      uint64_t f = 0;
      if (!ParseWhole(v, f, 12)) return Say(at, {"frames '", v, "' is not a whole number"});
      h.frames = static_cast<int64_t>(f);
    }
  }
  if (!first) return label + ": not a recording (its first comment line is not '" + kFirstLine + "')";
  const char* missing = !seed ? "seed" : !dt ? "frame time" : !screen ? "screen" : !scene ? "scene" : nullptr;
  if (missing) return label + ": the recording has no '# " + missing + "' line";
  out = std::move(h);
  return "";
}

// ---------------------------------------------------------------------------
// Recording

std::string InputRecorder::Open(const std::string& path, const RecordingHeader& header, World& world) {
  path_ = path;
  world_ = &world;
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) return "--record " + path + ": cannot write the file";
  recorded_ = Look(world);
  out_ << kFirstLine << ": replay with catgame --replay FILE\n"
       << "# seed " << header.seed << "\n"
       << "# frame time " << FloatExact(header.frameTime) << "\n"
       << "# screen " << header.width << "x" << header.height << "\n";
  if (header.dotsPerInch > 0) out_ << "# density " << FloatExact(header.dotsPerInch) << "\n";
  out_ << "# scene " << header.scene << "\n"
       << "# network " << (recorded_.networkOn ? "on" : "off") << "\n"
       << "# watched " << (header.watched ? "yes" : "no") << "\n";
  world.WatchNotices([this](World::Notice n, bool on) {
    switch (n) {
      case World::Notice::Focus:
        notices_.push_back(on ? "focus gained" : "focus lost");
        break;
      case World::Notice::Pause:
        notices_.push_back(on ? "pause on" : "pause off");
        break;
      case World::Notice::LowMemory:
        notices_.push_back("lowmemory");
        break;
    }
  });
  return out_ ? "" : "--record " + path + ": writing failed (disk full?)";
}

InputRecorder::Held InputRecorder::Look(World& world) const {
  Held h;
  const Input& in = world.input;
  for (const char* a : kHeldAxes) h.axes[a] = in.AxisExcept(a, kTouchSource);
  for (const std::string& b : KnownButtons()) h.buttons[b] = in.ButtonHeldExcept(b, kTouchSource);
  h.keys = in.keysHeld();
  h.pointer = in.pointerPosition();
  // Read through Unheld: a full-screen ad holds the game's input, not the player's hands.
  const Input seen = in.Unheld();
  for (int b = 0; b < 3; ++b) h.pointerHeld[b] = seen.PointerHeld(b);
  h.networkOn = world.device().reachability() != Reachability::Offline;
  return h;
}

void InputRecorder::Line(uint64_t frame, const std::string& command) { out_ << frame << " " << command << "\n"; }

void InputRecorder::BeforeInput(World& world) {
  if (!isOpen()) return;
  keys_before_ = world.input.keysHeld();
  notices_.clear();
}

void InputRecorder::AfterInput(World& world, uint64_t frame, const Script* script) {
  if (!isOpen()) return;
  Held now = Look(world);
  // The notices first, in the order they came: a focus loss releases what was held.
  for (const std::string& n : notices_) Line(frame, n);
  notices_.clear();
  if (now.networkOn != recorded_.networkOn) Line(frame, now.networkOn ? "network on" : "network off");
  for (const char* a : kHeldAxes)
    if (now.axes[a] != recorded_.axes[a]) Line(frame, std::string("axis ") + a + " " + FloatExact(now.axes[a]));
  for (const char* a : kDeltaAxes)
    if (float d = world.input.AxisDelta(a); d != 0) Line(frame, std::string("axis ") + a + " " + FloatExact(d));
  for (const std::string& b : KnownButtons())
    if (now.buttons[b] != recorded_.buttons[b]) Line(frame, "button " + b + (now.buttons[b] ? " down" : " up"));
  // Keys by what the front end changed: the touch controls' keys change during frames.
  for (const std::string& k : keys_before_)
    if (!now.keys.count(k)) Line(frame, "key " + k + " up");
  for (const std::string& k : now.keys)
    if (!keys_before_.count(k)) Line(frame, "key " + k + " down");
  if (now.pointer != recorded_.pointer)
    Line(frame, "pointer " + FloatExact(now.pointer.x) + " " + FloatExact(now.pointer.y));
  for (int b = 0; b < 3; ++b)
    if (now.pointerHeld[b] != recorded_.pointerHeld[b])
      Line(frame, std::string("pointer ") + (now.pointerHeld[b] ? "down " : "up ") + std::to_string(b));
  // A script's commands that are not input, as it gave them.
  if (script) {
    const auto& commands = script->commands;
    for (; next_command_ < commands.size() && commands[next_command_].frame <= frame; ++next_command_) {
      const ScriptCommand& c = commands[next_command_];
      switch (c.op) {
        case ScriptOp::Press:
          Line(frame, "press " + c.name);
          break;
        case ScriptOp::Move:
          Line(frame, "move " + c.name + " " + FloatExact(c.position.x) + " " + FloatExact(c.position.y) + " " +
                          FloatExact(c.position.z));
          break;
        case ScriptOp::Switch:
          Line(frame, "switch " + c.name + ":" + c.component + (c.on ? " on" : " off"));
          break;
        case ScriptOp::Rate:
          Line(frame, "rate " + FloatExact(c.value));
          break;
        default:  // input and notices are written from what the world was fed; dumps are the run's own
          break;
      }
    }
  }
  recorded_ = std::move(now);
}

std::string InputRecorder::Finish(uint64_t frames_ran) {
  if (!isOpen()) return "";
  if (world_) world_->WatchNotices(nullptr);
  out_ << "# frames " << frames_ran << "\n";
  out_.flush();
  bool ok = static_cast<bool>(out_);
  out_.close();
  return ok && out_ ? "" : "--record " + path_ + ": writing failed (disk full?)";
}

}  // namespace eng
