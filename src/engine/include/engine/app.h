// The game's front end: the `catgame` command line, the headless and window
// runs, the input script of headless runs (docs/script-format.md) and the
// end-of-run dump.
//
//   catgame --headless --scene NAME|INDEX --frames N [--dt S] [--seed N]
//           [--script FILE] [--content DIR] [--prefs PATH] [--log FILE] [--dump FILE]
//   catgame [--scene ...] [--frames N --screenshot FILE] [--offline] [--gles] [--phone WxH[@DPI]]   (a window)
//   catgame --demo                                                     (headless, with a summary)
//   catgame prefs dump|get KEY|set KEY TYPE VALUE|delete KEY [--prefs PATH]
//
// Exit codes: 0 done, 1 the run failed (broken content, a script target that
// is not there, a file that cannot be written), 2 a bad command line or
// script (nothing ran, nothing was written), 128 + N stopped by signal N
// (the progress was saved first).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace eng {

inline constexpr int kAppOk = 0;
inline constexpr int kAppFailed = 1;
inline constexpr int kAppUsage = 2;
// Stopped by signal N (SIGTERM, SIGINT, SIGHUP, SIGQUIT) after saving: 128 + N.
inline constexpr int kAppStopped = 128;

// A phone screen of the --phone profile: its landscape size in pixels and
// its density.
struct PhoneScreen {
  int width = 0, height = 0;
  float dotsPerInch = 0;
};
// The screens the game is laid out for, each with the density of a common
// phone of that size: 2400x1080 at 400 dots per inch (6.6"), 1600x720 at 270
// (6.5"), 1280x720 at 267 (5.5").
const std::vector<PhoneScreen>& PhoneScreens();
inline constexpr int kMinPhoneDotsPerInch = 100;
inline constexpr int kMaxPhoneDotsPerInch = 1000;
// Reads the value of --phone: "WxH", one of PhoneScreens() with its density,
// or "WxH@DPI", one of those sizes at a density of DPI dots per inch (a whole
// number from 100 to 1000). "" or what is wrong, naming the flag; `out` is
// untouched on an error.
[[nodiscard]] std::string ReadPhoneScreen(const std::string& text, PhoneScreen& out);

struct AppSettings {
  bool headless = false;
  bool demo = false;
  std::string scene;    // a name or a build index; "" for build index 0
  int64_t frames = -1;  // -1: not given (a window then runs until closed)
  float dt = 1.0f / 60.0f;
  uint64_t seed = 1;
  std::string script;
  std::string content;  // "" for the content that ships with the game
  std::string prefs;    // "" for DefaultPrefsPath(); ":memory:" keeps nothing
  std::string log;
  std::string dump;
  std::string screenshot;
  bool offline = false;
  bool gles = false;   // with a window: draw through OpenGL ES 3.0, as the phone does
  bool quiet = false;  // no log lines on stdout
  // With a window: a phone's landscape screen ("WIDTHxHEIGHT" or
  // "WIDTHxHEIGHT@DPI", "" for none) and the phone's controls (the mouse as
  // one finger, no keyboard); phoneScreen is what it says, read by ParseCommandLine.
  std::string phone;
  PhoneScreen phoneScreen;
  // The screen a headless run lays the GUI out on (--size; --phone gives a
  // phone's), and with a window the window's size when --size is given.
  std::string size;
  int screenWidth = 1280, screenHeight = 720;
  // --record FILE: what the player did, as a script (docs/script-format.md).
  std::string record;
  // --replay FILE: the recording it plays, headless, with its settings; a
  // person closed the full-screen ads in the run it came from.
  std::string replay;
  bool personAtScreen = false;
};
AppSettings DefaultAppSettings();

// Reads the command line (everything but `catgame prefs ...`) into
// `settings`. Returns -1 to go on, or the exit code to stop with: 0 after
// --help (printed to `out`), 2 for a bad flag or value (the reason, naming
// the flag, printed to `err`).
int ParseCommandLine(int argc, const char* const* argv, AppSettings& settings, std::ostream& out, std::ostream& err);

// The whole program.
int RunCatgame(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// A run with settings already read (headless, demo or window).
int RunApp(const AppSettings& settings, std::ostream& out, std::ostream& err);

// ---------------------------------------------------------------------------
// The input script

enum class ScriptOp {
  Axis,
  Button,
  Key,
  Pointer,
  PointerButton,
  Press,
  Move,
  Network,
  Focus,
  Pause,
  LowMemory,
  Quit,
  Rate,
  Switch,
  Dump
};

struct ScriptCommand {
  int line = 0;        // in the file, from 1
  uint64_t frame = 0;  // applied before this frame runs (frames count from 0)
  ScriptOp op = ScriptOp::Axis;
  std::string name;        // axis, button or key name; object path for press, move and switch; file for dump
  std::string component;   // switch: the registered class name
  float value = 0;         // axis value; rate
  bool on = false;         // down / on / gained
  int button = 0;          // pointer button
  Vec3 position{0, 0, 0};  // move; pointer uses x and y
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;  // by frame, then by line
};

// "" or "<label>:<line>: <what is wrong>"; `out` is untouched on error.
[[nodiscard]] std::string ParseScript(const std::string& text, const std::string& label, Script& out);
[[nodiscard]] std::string ReadScript(const std::string& path, Script& out);

// Feeds a script into a world frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}
  // Applies the commands of `frame` (and any earlier ones not yet applied).
  // "" or an error naming the line (an object that is not there, a button
  // that cannot be pressed, a dump that could not be written).
  std::string BeforeFrame(World& world, uint64_t frame);
  const Script& script() const { return script_; }
  // The last error of BeforeFrame was a file that could not be written: the
  // world is sound, so the run keeps the player's progress before it stops.
  bool failedWriting() const { return failed_writing_; }

 private:
  Script script_;
  size_t next_ = 0;
  bool failed_writing_ = false;
};

// ---------------------------------------------------------------------------
// Recordings: what the player did, frame by frame, as a script that a
// headless run replays (docs/script-format.md, "From a player's bug to a test")

// The run a recording came from, in its comment lines (a script skips them):
//   # catgame recording
//   # seed 5
//   # frame time 0.016666668
//   # screen 1280x720
//   # density 267           (a phone's screen; left out without one)
//   # scene Mission1
//   # network on|off        (at the start)
//   # watched yes|no        (a person at the screen closes full-screen ads)
//   ... the script's lines ...
//   # frames 600            (the last line: the frames the run ran)
struct RecordingHeader {
  uint64_t seed = 1;
  float frameTime = 1.0f / 60.0f;
  int width = 1280, height = 720;
  float dotsPerInch = 0;
  std::string scene;  // a name or a build index
  bool networkOn = true;
  bool watched = false;
  int64_t frames = -1;  // -1: the recording was cut short (the replay runs to its last line's frame)
};
// Reads "WIDTHxHEIGHT" (each a whole number from 1 to 100000); false and
// `w`, `h` untouched when it is not.
bool ReadScreenSize(const std::string& text, int& w, int& h);

// Reads a recording's comment lines; "" or "<label>:<line>: what is wrong"
// (a line the recording needs that is missing names the file).
[[nodiscard]] std::string ReadRecordingHeader(const std::string& text, const std::string& label, RecordingHeader& out);

// Writes what the front end fed the world in each frame: axes, buttons,
// keys and the pointer as they changed, focus, pause and low-memory notices,
// network changes, and the commands of a script that are not input (press,
// move, switch, rate), so a headless replay feeds the same.
class InputRecorder {
 public:
  // Starts `path` over and writes the header; "" or what is wrong. The
  // world's input and network as they are now are the start.
  [[nodiscard]] std::string Open(const std::string& path, const RecordingHeader& header, World& world);
  bool isOpen() const { return out_.is_open(); }
  // Before the front end feeds frame `frame` (a window's events; a script's commands).
  void BeforeInput(World& world);
  // After it, before the frame runs: writes the frame's lines. `script`
  // (may be null) is the script the run plays, for its non-input commands.
  void AfterInput(World& world, uint64_t frame, const Script* script);
  // Writes the frames line and closes the file; "" or what failed.
  [[nodiscard]] std::string Finish(uint64_t frames_ran);

 private:
  struct Held {
    std::map<std::string, float> axes;
    std::map<std::string, bool> buttons;
    std::set<std::string> keys;
    Vec2 pointer{0, 0};
    bool pointerHeld[3] = {false, false, false};
    bool networkOn = true;
  };
  Held Look(World& world) const;
  void Line(uint64_t frame, const std::string& command);

  std::string path_;
  std::ofstream out_;
  World* world_ = nullptr;
  Held recorded_;                      // what the replay's script holds after the lines so far
  std::set<std::string> keys_before_;  // keys held before the front end fed this frame
  std::vector<std::string> notices_;   // heard between BeforeInput and AfterInput
  size_t next_command_ = 0;
};

// ---------------------------------------------------------------------------
// The dump

// Game code adds its game-wide values (scores, counters, flags) to every
// dump: the function returns a JSON object whose keys go under "gameWide".
void RegisterGameWideDump(std::function<Json()> fn);
// Game code prepares each new world (services, managers) before its first
// scene loads.
void RegisterWorldSetup(std::function<void(World&)> fn);
void RunWorldSetup(World& world);

// The loaded scenes' objects (path, tag, layer, active, world position and
// rotation, components with their enabled flags, designer fields and
// readings) and the game-wide values.
Json DumpWorld(World& world);
// Writes DumpWorld as indented JSON through a temporary file; "" or an error
// starting "--dump PATH: ". A failed write leaves no file behind, and an
// older file at `path` as it was.
[[nodiscard]] std::string WriteDump(World& world, const std::string& path);
// The same with the error starting `who` (a script line: "run.txt:7: dump PATH").
[[nodiscard]] std::string WriteDump(World& world, const std::string& path, const std::string& who);

}  // namespace eng
