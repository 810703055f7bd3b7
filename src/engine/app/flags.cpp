// The command line: the flag table (CLI11), each value checked once where
// it is read, and the phone screens --phone may name.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/session.h"
#include "engine/file_budget.h"
#include "engine/json_file.h"
#include "engine/number_text.h"

namespace eng {

namespace {

// Upper bound for --frames, far below the int64_t limit, so the cast from the parsed unsigned
// value keeps its sign. Negative counts stay free to mean that no count was given.
constexpr int64_t kMaxFrames = 1000000000;
// Shorter frames would round game time to a standstill (a float clock gains nothing).
constexpr double kMinDt = 1e-6;

}  // namespace

AppSettings DefaultAppSettings() { return AppSettings{}; }

// Each entry is width, height and default dots per inch. The --phone help text spells out the same
// sizes and densities by hand, so a change here needs one there too.
const std::vector<PhoneScreen>& PhoneScreens() {
  static const std::vector<PhoneScreen> kScreens = {{2400, 1080, 400}, {1600, 720, 270}, {1280, 720, 267}};
  return kScreens;
}

// Returns an empty string on success, else the message to print; out is written only on success.
// For "1600x720@300", the part before '@' picks the known screen and 300 replaces its density of
// 270; without '@' the 270 stays.
std::string ReadPhoneScreen(const std::string& text, PhoneScreen& out) {
  std::string sizes;
  for (const PhoneScreen& p : PhoneScreens())
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(p.width) + "x" + std::to_string(p.height);
  const size_t at = text.find('@');
  // Without '@', at is npos and substr takes the whole text.
  const std::string size = text.substr(0, at);
  const PhoneScreen* known = nullptr;
  for (const PhoneScreen& p : PhoneScreens())
    if (size == std::to_string(p.width) + "x" + std::to_string(p.height)) known = &p;
  // The size must match a listed one character for character, so "1600X720" or a size turned to
  // portrait is refused here.
  if (!known)
    return "--phone: '" + text + "': the screen must be one of " + sizes +
           " (optionally with @DPI, as in 2400x1080@400)";
  PhoneScreen screen = *known;
  if (at != std::string::npos) {
    const std::string dpi = text.substr(at + 1);
    uint64_t v = 0;
    if (!ParseWhole(dpi, v))
      return "--phone: '" + text + "': the density after '@' must be a whole number of dots per inch, not '" + dpi +
             "'";
    // The range is checked on the whole number, before it is narrowed to float.
    if (v < static_cast<uint64_t>(kMinPhoneDotsPerInch) || v > static_cast<uint64_t>(kMaxPhoneDotsPerInch))
      return "--phone: '" + text + "': a density of " + dpi + " dots per inch is not a phone's (from " +
             std::to_string(kMinPhoneDotsPerInch) + " to " + std::to_string(kMaxPhoneDotsPerInch) + ")";
    screen.dotsPerInch = static_cast<float>(v);
  }
  out = screen;
  return "";
}

// Returns -1 to go on with the run, or an exit code (0 after --help) with which the caller ends at
// once. Values are written into s as they are read, so after a failure s may be half filled. The
// order matters: missing values are looked for before CLI11 parses, numbers are checked after it,
// and the rules between flags come last, once --replay has filled in its settings.
int ParseCommandLine(int argc, const char* const* argv, AppSettings& s, std::ostream& out, std::ostream& err) {
  AppSettings d = DefaultAppSettings();
  CLI::App app{"Cat Game: a cat roams a small city, catches rats and is chased by dogs.", "catgame"};
  // Kept as text so that the messages can quote what was typed; an empty string means the flag was
  // not given and the default in s stays.
  std::string frames, dt, seed;
  // Every flag, once, in the order --help lists them: a switch sets a bool,
  // any other takes a value (read as text, numbers checked below).
  struct Flag {
    const char* name;
    std::string help;
    // A table entry sets either this or value. The loop that registers flags tests this one first
    // and otherwise dereferences value, so an entry with neither would crash.
    bool* on = nullptr;
    std::string* value = nullptr;
    const char* type = "";
    std::vector<std::string> oneOf = {};  // the values allowed, when only a few are
  };
  // The entries point into s and the local strings above; app.parse writes through those pointers,
  // so their targets must outlive the parse.
  const Flag flags[] = {
      {"--headless",
       "Run without a window or sound, as fast as possible, for --frames frames; input comes from --script",
       &s.headless},
      {"--demo", "Run headless and print what happened (the scene, what moved, the log); the default without a display",
       &s.demo},
      {"--scene", "Scene to start in: its name or build index in scenes.json (default: build index 0)", nullptr,
       &s.scene, "NAME|INDEX"},
      {"--frames",
       "Frames to run, 0 or more; needed with --headless and --screenshot (a window without it runs until "
       "closed; the demo runs " +
           std::to_string(kDemoFrames) + ")",
       nullptr, &frames, "N"},
      {"--dt", "Fixed frame time in seconds, from 0.000001 to 1 (default 1/60)", nullptr, &dt, "SECONDS"},
      {"--seed", "Seed of the game's random numbers, a whole number (default " + std::to_string(d.seed) + ")", nullptr,
       &seed, "N"},
      {"--script", "Input script: one command per line by frame number (docs/script-format.md)", nullptr, &s.script,
       "FILE"},
      {"--content",
       "Content folder every resource is read from: scenes.json, scenes/, templates/, clips/, sounds/,\n"
       "fonts/, textures, models (default: content/ next to the program, else ../share/catgame/content,\n"
       "else " +
           DefaultSceneFileSettings().contentRoot + ")",
       nullptr, &s.content, "DIR"},
      {"--prefs",
       "Preference file (default: prefs.db in the per-user data folder; the demo keeps them in memory); "
       "':memory:' keeps nothing",
       nullptr, &s.prefs, "PATH"},
      {"--log", "Also write the log lines to FILE", nullptr, &s.log, "FILE"},
      {"--dump",
       "At the end of a clean run, write the scene's objects, their components and fields, and the game-wide "
       "values to FILE as JSON",
       nullptr, &s.dump, "FILE"},
      {"--screenshot", "With a window: after frame N of --frames N, save the window as a PNG and quit", nullptr,
       &s.screenshot, "FILE"},
      {"--offline", "Behave as if there were no network", &s.offline},
      {"--gles", "With a window: draw through OpenGL ES 3.0, the phone's GL, instead of desktop GL 3.3", &s.gles},
      {"--phone",
       "With a window: a phone's landscape screen, 2400x1080, 1600x720 or 1280x720, and its controls "
       "(the mouse is one finger, the keyboard is off); @DPI gives its density in dots per inch "
       "(100 to 1000; by default 400, 270 and 267)",
       nullptr, &s.phone, "WxH[@DPI]"},
      {"--size",
       "The screen in pixels, WIDTHxHEIGHT: headless, what the GUI is laid out on (default 1280x720); "
       "with a window, its size",
       nullptr, &s.size, "WxH"},
      {"--record",
       "Write what the player does, frame by frame, to FILE as a script with the run's settings (window or "
       "headless; docs/script-format.md)",
       nullptr, &s.record, "FILE"},
      {"--replay",
       "Run a recording headless with its seed, frame time, screen, scene and frames; --log and --dump as usual",
       nullptr, &s.replay, "FILE"},
      {"--quiet", "Do not print log lines on stdout (--log still gets them)", &s.quiet},
  };
  for (const Flag& f : flags) {
    if (f.on) {
      app.add_flag(f.name, *f.on, f.help);
      continue;
    }
    CLI::Option* option = app.add_option(f.name, *f.value, f.help)->type_name(f.type);
    if (!f.oneOf.empty()) option->check(CLI::IsMember(f.oneOf));
  }
  app.footer(
      "Other commands:\n"
      "  catgame prefs dump|get KEY|set KEY string|int|float VALUE|delete KEY [--prefs PATH]\n"
      "                             look at or change the preference store\n"
      "\n"
      "Exit codes: 0 done, 1 the run failed (broken content, a script target missing, a file not written),\n"
      "2 a bad command line or script (nothing ran), 128+N stopped by signal N (progress saved).\n"
      "\n"
      "Example: catgame --headless --scene test_ground --frames 300 --script run.txt --log run.log --dump end.json");
  // A flag that takes a value but is followed by another flag would take
  // that flag as its value; say what is missing instead.
  std::set<std::string> takes_value;
  for (const Flag& f : flags)
    if (f.value) takes_value.insert(f.name);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") break;
    // For "--dt=0.02" eq is 4 and the flag is "--dt"; without '=' eq is npos and the whole
    // argument is the flag.
    size_t eq = a.find('=');
    std::string flag = a.substr(0, eq);
    // Switches, unknown flags and stray words are left for CLI11 to judge.
    if (!takes_value.count(flag)) continue;
    if (eq != std::string::npos) {
      if (eq + 1 == a.size()) return Usage(err, flag + ": needs a value");
    } else if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
      // "--log --quiet" ends here, naming --quiet as the flag found. Only a leading "--" counts,
      // so "--seed -5" passes on to the number check.
      return Usage(err, flag + ": needs a value" +
                            (i + 1 < argc ? std::string(" (found the flag ") + argv[i + 1] + ")" : std::string()));
    } else {
      ++i;
    }
  }
  try {
    // CLI11 skips argv[0] itself and throws for help as well as for errors.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must stand first or --help would end as
    // a usage error.
    out << app.help();
    return kAppOk;
  } catch (const CLI::ParseError& e) {
    return Usage(err, e.what());
  }
  uint64_t whole = 0;
  if (!frames.empty()) {
    if (!ParseWhole(frames, whole) || whole > static_cast<uint64_t>(kMaxFrames))
      return Usage(err, "--frames: '" + frames + "' is not a frame count (a whole number from 0 to " +
                            std::to_string(kMaxFrames) + ")");
    s.frames = static_cast<int64_t>(whole);
  }
  if (!dt.empty()) {
    double v = 0;
    if (!ParseNumber(dt, v)) return Usage(err, "--dt: '" + dt + "' is not a number of seconds");
    // Written as !(v >= kMinDt) so that NaN, which fails every comparison, is refused as well.
    if (!(v >= kMinDt) || v > 1) return Usage(err, "--dt: " + dt + " is not a frame time (from 0.000001 to 1 second)");
    s.dt = static_cast<float>(v);
  }
  if (!seed.empty()) {
    if (!ParseWhole(seed, whole)) return Usage(err, "--seed: '" + seed + "' is not a whole number 0 or more");
    s.seed = whole;
  }
  // Catches an empty argument such as --scene "", which the scan above lets through. Without this
  // it would pass for a flag not given, and the default would be used silently.
  for (const Flag& f : flags)
    if (f.value && app.count(f.name) > 0 && f.value->empty())
      return Usage(err, std::string(f.name) + ": needs a value");
  if (app.count("--phone") > 0) {
    if (auto e = ReadPhoneScreen(s.phone, s.phoneScreen); !e.empty()) return Usage(err, e);
    // Headless runs lay out the GUI on screenWidth and screenHeight, while the window takes its
    // size from phoneScreen, so both are set.
    s.screenWidth = s.phoneScreen.width;
    s.screenHeight = s.phoneScreen.height;
  }
  if (app.count("--size") > 0) {
    if (app.count("--phone") > 0) return Usage(err, "--size: leave it out with --phone, which gives the screen");
    if (!ReadScreenSize(s.size, s.screenWidth, s.screenHeight))
      return Usage(err, "--size: '" + s.size + "' is not WIDTHxHEIGHT in pixels (each from 1 to 100000)");
  }
  if (!s.replay.empty()) {
    // Asks whether the flag was typed, not what it holds, since a default value looks the same as
    // a chosen one.
    for (const char* f : {"--script", "--scene", "--frames", "--seed", "--dt", "--size", "--phone", "--offline"})
      if (app.count(f) > 0) return Usage(err, std::string("--replay: leave out ") + f + "; the recording gives it");
    // The recorder truncates its file on opening, which would wipe the recording being replayed.
    if (s.replay == s.record) return Usage(err, "--record and --replay name the same file '" + s.replay + "'");
    std::string text;
    if (auto e = ReadBudgeted(s.replay, FileKind::Recording, text); !e.empty()) return Usage(err, "--replay: " + e);
    RecordingHeader h;
    if (auto e = ReadRecordingHeader(text, s.replay, h); !e.empty()) return Usage(err, e);
    // Parsed here so that a bad line is a usage error before anything runs, and to find the last
    // command's frame. Frames count from 0, so a last command at frame 41 with no "# frames" line
    // gives 42 frames; no commands at all gives 1.
    Script script;
    if (auto e = ParseScript(text, s.replay, script); !e.empty()) return Usage(err, e);
    s.headless = true;
    // The recording doubles as the input script, its header being comment lines.
    s.script = s.replay;
    s.seed = h.seed;
    s.dt = h.frameTime;
    s.screenWidth = h.width;
    s.screenHeight = h.height;
    s.phoneScreen.dotsPerInch = h.dotsPerInch;
    s.scene = h.scene;
    s.offline = !h.networkOn;
    s.personAtScreen = h.watched;
    // A recording cut short runs to its last line's frame.
    s.frames = h.frames >= 0 ? h.frames
                             : (script.commands.empty() ? 1 : static_cast<int64_t>(script.commands.back().frame) + 1);
  }
  // Stands after the replay block, which sets both values. A negative count makes the frame loop
  // run without end, and a headless run has no window to close.
  if (s.headless && s.frames < 0) return Usage(err, "--headless needs --frames N");
  if (!s.screenshot.empty()) {
    // This also refuses --screenshot with --replay, which has set headless by now.
    if (s.headless || s.demo) return Usage(err, "--screenshot needs a window; leave out --headless and --demo");
    if (s.frames < 1) return Usage(err, "--screenshot needs --frames N (1 or more): the window is saved after frame N");
  }
  return -1;
}

}  // namespace eng
