// The `catgame` program: command line, start-up, and the three ways to run
// (headless, demo, window).
//
// Assumes a run must be repeatable: the frame time is fixed (--dt), the
// random source is seeded (--seed), headless input comes only from the
// script, and the clock is never read during a headless run. So the same
// arguments give the same log and the same dump, byte for byte.
//
// Start-up checks everything it can before it writes anything: flags and
// their values, the content folder and its manifest, the scene, the script,
// and that no output file (--log, --dump, --screenshot) would land on an
// input (the script, the preference file, the content). Only then are the
// log opened, the preference store opened and the scene loaded. The store is
// saved at every save point (engine/save_points.h), when the run fails, when
// a signal asks it to stop, and at a clean end, which then writes the dump.
#include "engine/app.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/gui.h"
#include "engine/number_text.h"
#include "engine/prefs.h"
#include "engine/prefs_cli.h"
#include "engine/save_points.h"
#include "engine/scene_file.h"
#include "engine/store_lock.h"
#include "engine/window.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMaxFrames = 1000000000;
constexpr int64_t kDemoFrames = 600;
// Shorter frames would round game time to a standstill (a float clock gains nothing).
constexpr double kMinDt = 1e-6;
constexpr const char* kMemoryPrefs = ":memory:";

int Usage(std::ostream& err, const std::string& what) {
  err << "catgame: " << what << "\nRun 'catgame --help' for the options.\n";
  return kAppUsage;
}

int Failed(std::ostream& err, const std::string& what) {
  err << "catgame: " << what << "\n";
  return kAppFailed;
}

std::string Canon(const std::string& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? p : c.string();
}

bool Inside(const std::string& file, const std::string& folder) {
  std::string f = Canon(file), d = Canon(folder);
  if (!d.empty() && d.back() != '/') d += '/';
  return f.rfind(d, 0) == 0;
}

std::string DemoNumber(double v) {
  char buf[400];  // any double in fixed notation
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, ec == std::errc() ? end : buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string VecText(Vec3 v) { return "(" + DemoNumber(v.x) + ", " + DemoNumber(v.y) + ", " + DemoNumber(v.z) + ")"; }

// One run: what start-up found, and the world it runs.
class Session {
 public:
  Session(const AppSettings& s, std::ostream& out, std::ostream& err) : s_(s), out_(out), err_(err) {}

  // Checks and opens everything; -1 to go on, or the exit code.
  int Prepare(bool in_memory_prefs_by_default) {
    content_ = s_.content.empty() ? DefaultSceneFileSettings().contentRoot : s_.content;
    std::error_code ec;
    if (!fs::is_directory(content_, ec)) return Usage(err_, "--content: no folder '" + content_ + "'");

    prefs_path_ = s_.prefs.empty() ? (in_memory_prefs_by_default ? kMemoryPrefs : DefaultPrefsPath()) : s_.prefs;

    Script script;
    if (!s_.script.empty()) {
      if (auto e = ReadScript(s_.script, script); !e.empty()) return Usage(err_, e);
      if (s_.frames >= 0)
        for (auto& c : script.commands)
          if (c.frame >= static_cast<uint64_t>(s_.frames)) {
            err_ << "catgame: note: " << script.file << ":" << c.line << ": frame " << c.frame
                 << " is not reached (the run has " << s_.frames << " frames)\n";
            break;
          }
    }
    if (int code = CheckOutputs(script); code >= 0) return code;
    if (!s_.script.empty()) player_ = std::make_unique<ScriptPlayer>(std::move(script));

    if (auto e = InstallSceneFiles(world_, {content_}); !e.empty()) return Failed(err_, e);
    if (int code = FindStartScene(); code >= 0) return code;

    // One game per store: a second copy would write back its own view over ours.
    if (prefs_path_ != kMemoryPrefs)
      if (auto e = lock_.Take(prefs_path_); !e.empty()) return Failed(err_, "--prefs: " + e);

    // Nothing is wrong with the command line: outputs and the store may be touched now.
    world_.log.SetStdout(!s_.quiet);
    if (!s_.log.empty() && !world_.log.OpenFile(s_.log)) return Usage(err_, "--log: cannot write '" + s_.log + "'");
    if (s_.content.empty()) world_.log.Line("Content: " + content_ + ", " + DefaultContentRoot().where);
    if (prefs_path_ == kMemoryPrefs) {
      prefs_ = std::make_shared<PrefStore>(PrefStore::InMemory());
    } else {
      std::string report;
      prefs_ = std::make_shared<PrefStore>(PrefStore::Open(prefs_path_, &report));
      if (!report.empty()) err_ << "catgame: " << report << "\n";
    }
    world_.SetPrefs(prefs_);
    saves_ = std::make_unique<SavePoints>(prefs_, "--prefs " + prefs_path_, err_);
    saves_->Attach(world_);
    world_.random.Seed(s_.seed);
    return -1;
  }

  // After the device is set: game set-up, then the first scene.
  int OnFirstFrame() {
    // The GUI passes run in every scene, not only in those with a canvas: a
    // HUD drawn with the immediate calls alone must show and take presses.
    world_.GetService<GuiService>();
    RunWorldSetup(world_);
    if (auto e = world_.SwitchSceneNow(scene_); !e.empty()) return Failed(err_, e);
    return -1;
  }

  // Before frame `f` (from 0); -1 to go on, or the exit code.
  int BeforeFrame(uint64_t f) {
    if (player_)
      if (auto e = player_->BeforeFrame(world_, f); !e.empty()) {
        // A dump that cannot be written must not cost the player's progress.
        if (player_->failedWriting())
          if (auto se = saves_->SaveAtExit(); !se.empty()) err_ << "catgame: " << se << "\n";
        return Failed(err_, e);
      }
    return -1;
  }
  // After a frame; -1 to go on, 0 when the game asked to quit, or an exit code.
  int AfterFrame() {
    if (!world_.fatalError().empty()) {
      // The run stops, but what the player earned so far is kept.
      if (auto e = saves_->SaveAtExit(); !e.empty()) err_ << "catgame: " << e << "\n";
      return Failed(err_, world_.fatalError());
    }
    if (int sig = StopSignal()) return Stopped(sig);
    if (world_.device().quitRequested()) return kAppOk;
    return -1;
  }

  // The end of a clean run: the store first (a dump that cannot be written
  // must not cost the player's progress), then the dump, then the log.
  int Finish() {
    if (auto e = saves_->SaveAtExit(); !e.empty()) return Failed(err_, e);
    if (!s_.dump.empty())
      if (auto e = WriteDump(world_, s_.dump); !e.empty()) return Failed(err_, e);
    if (!world_.log.FlushFile())
      return Failed(err_, "--log " + s_.log + ": writing failed (disk full?); the log is cut short");
    return kAppOk;
  }

  // A signal asked the process to stop: keep the progress, write no dump.
  int Stopped(int sig) {
    std::string e = saves_->SaveAtExit();
    world_.log.FlushFile();
    err_ << "catgame: stopped by " << StopSignalName(sig) << (e.empty() ? "; progress saved" : "; " + e) << "\n";
    return kAppStopped + sig;
  }

  // What a front end adds around each frame of the one frame loop (Loop):
  // the window reads its events before the script's commands, and saves,
  // presents and keeps to real time after the frame; headless runs add nothing.
  struct FrameSteps {
    std::function<void()> before;
    // -1 to go on, or the exit code; `last` is set on the frame the loop ends with.
    std::function<int(bool last)> after;
  };

  // The one frame loop of every front end: frames 0, 1, ... until `frames`
  // have run (-1: until the game asks to quit), the game asks to quit, or a
  // step fails. -1 when the run should finish, or the exit code; `ran`
  // counts the frames that ran.
  int Loop(int64_t frames, const FrameSteps& steps, int64_t& ran) {
    for (uint64_t f = 0; frames < 0 || f < static_cast<uint64_t>(frames); ++f) {
      if (steps.before) steps.before();
      if (int code = BeforeFrame(f); code >= 0) return code;
      world_.Frame(s_.dt);
      ++ran;
      int code = AfterFrame();
      if (code > 0) return code;
      bool last = code == 0 || (frames >= 0 && f + 1 >= static_cast<uint64_t>(frames));
      if (steps.after)
        if (int c = steps.after(last); c >= 0) return c;
      if (last) break;
    }
    return -1;
  }

  int RunHeadless() {
    if (s_.offline) world_.device().SetReachable(false);
    if (int code = OnFirstFrame(); code >= 0) return code;
    int64_t ran = 0;
    if (int code = Loop(s_.frames, {}, ran); code >= 0) return code;
    return Finish();
  }

  int RunWindow() {
    Window window;
    WindowSettings ws = DefaultWindowSettings();
    ws.gles = s_.gles;
    if (s_.phoneScreen.width > 0) {  // checked when the command line was read
      ws.width = s_.phoneScreen.width;
      ws.height = s_.phoneScreen.height;
      ws.resizable = false;
      ws.phoneControls = true;
    }
    if (auto e = window.Open(ws); !e.empty()) return Failed(err_, "cannot open the window: " + e);
    auto device = std::make_unique<DesktopDevice>(world_, &window);
    device->SetOffline(s_.offline);
    device->SetScreenSize(window.drawableWidth(), window.drawableHeight());
    device->SetDotsPerInch(s_.phoneScreen.dotsPerInch);
    if (s_.phoneScreen.width > 0)
      world_.log.Line("Phone screen: " + std::to_string(device->screenWidth()) + " x " +
                      std::to_string(device->screenHeight()) + " pixels at " +
                      std::to_string(static_cast<int>(s_.phoneScreen.dotsPerInch)) + " dots per inch");
    world_.SetDevice(std::move(device));
    if (int code = OnFirstFrame(); code >= 0) return code;
    using Clock = std::chrono::steady_clock;
    auto frame_time = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s_.dt));
    auto next = Clock::now();
    FrameSteps steps;
    steps.before = [&] {
      window.PumpEvents(world_);
      window.UpdateHeldControls(world_, s_.dt);
    };
    steps.after = [&](bool last) {
      if (last && !s_.screenshot.empty()) {
        if (auto e = window.Screenshot(s_.screenshot); !e.empty()) return Failed(err_, e);
      }
      window.Present();
      if (last) return -1;
      // Real time: one fixed step per frame time, whatever vsync does.
      next += frame_time;
      auto now = Clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else if (now - next > 10 * frame_time)
        next = now;  // fell far behind (a breakpoint): do not rush
      return -1;
    };
    // A window shows at least one frame, --frames 0 too.
    int64_t ran = 0;
    if (int code = Loop(s_.frames == 0 ? 1 : s_.frames, steps, ran); code >= 0) return code;
    return Finish();
  }

  // A headless run that tells what happened, for machines without a display.
  int RunDemo(const std::string& why) {
    int64_t frames = s_.frames >= 0 ? s_.frames : kDemoFrames;
    out_ << "catgame headless demo" << (why.empty() ? "" : " (" + why + ")") << ": no window; the game runs " << frames
         << " frames (" << DemoNumber(frames * double(s_.dt)) << " s of game time) and tells what happened.\n";
    world_.log.SetStdout(false);
    world_.log.SetCapture(true);
    if (s_.offline) world_.device().SetReachable(false);
    if (int code = OnFirstFrame(); code >= 0) return code;
    std::vector<std::pair<Ref<SceneObject>, Vec3>> start;
    int count = 0;
    std::string roots;
    for (auto* o : world_.AllObjects()) {
      if (o->isTemplate()) continue;
      ++count;
      start.emplace_back(o, o->transform().position());
      if (!o->parent()) roots += (roots.empty() ? "" : ", ") + o->name;
    }
    out_ << "Scene " << (scene_.index >= 0 ? std::to_string(scene_.index) + " " : "") << "'" << scene_.name
         << "' loaded from " << scene_.file << ": " << count << " objects (" << roots << ").\n";
    int64_t ran = 0;
    if (int code = Loop(frames, {}, ran); code >= 0) return code;
    out_ << "Ran " << ran << " frames; game time " << DemoNumber(world_.clock.time) << " s"
         << (world_.device().quitRequested() ? "; the game asked to quit" : "") << ".\n";
    int moved = 0;
    for (auto& [ref, from] : start) {
      SceneObject* o = ref.Get();
      if (!o || o->parent()) continue;  // children move with their roots
      Vec3 to = o->transform().position();
      if (Length(to - from) > 1e-3f && moved++ < 12)
        out_ << "  moved: " << o->Path() << " " << VecText(from) << " -> " << VecText(to) << "\n";
    }
    if (moved == 0)
      out_ << "  nothing moved.\n";
    else if (moved > 12)
      out_ << "  ... and " << moved - 12 << " more moved.\n";
    // The log, each distinct line once (in the order first written) with how
    // often it came: per-frame lines would drown everything else.
    const auto& lines = world_.log.captured();
    std::vector<std::string> order;
    std::map<std::string, size_t> times;
    for (auto& l : lines)
      if (times[l]++ == 0) order.push_back(l);
    out_ << "Log: " << lines.size() << " line" << (lines.size() == 1 ? "" : "s") << (lines.empty() ? "." : ":") << "\n";
    for (size_t i = 0; i < order.size() && i < 20; ++i)
      out_ << "  " << order[i] << (times[order[i]] > 1 ? "  (x" + std::to_string(times[order[i]]) + ")" : "") << "\n";
    if (order.size() > 20) out_ << "  ... and " << order.size() - 20 << " other lines.\n";
    int code = Finish();
    if (code == kAppOk && !s_.dump.empty()) out_ << "Dump written to " << s_.dump << ".\n";
    return code;
  }

  World& world() { return world_; }

 private:
  // The output files, the script's dumps among them: none may land on an
  // input, in the content folder, on another output or in a missing folder.
  int CheckOutputs(const Script& script) {
    std::vector<std::pair<std::string, std::string>> outputs;  // flag, path
    if (!s_.log.empty()) outputs.emplace_back("--log", s_.log);
    if (!s_.dump.empty()) outputs.emplace_back("--dump", s_.dump);
    if (!s_.screenshot.empty()) outputs.emplace_back("--screenshot", s_.screenshot);
    for (auto& c : script.commands)
      if (c.op == ScriptOp::Dump) outputs.emplace_back(script.file + ":" + std::to_string(c.line) + ": dump", c.name);
    std::vector<std::pair<std::string, std::string>> inputs;
    if (!s_.script.empty()) inputs.emplace_back("--script", s_.script);
    if (prefs_path_ != kMemoryPrefs) inputs.emplace_back("--prefs", prefs_path_);
    std::map<std::string, std::string> seen;
    for (auto& [flag, path] : outputs) {
      std::error_code ec;
      fs::path parent = fs::path(path).parent_path();
      if (fs::is_directory(path, ec)) return Usage(err_, flag + ": '" + path + "' is a folder");
      if (!parent.empty() && !fs::is_directory(parent, ec))
        return Usage(err_, flag + ": no folder '" + parent.string() + "' to write '" + path + "' into");
      if (Inside(path, content_))
        return Usage(err_, flag + ": '" + path + "' is inside the content folder; write it somewhere else");
      for (auto& [in_flag, in_path] : inputs)
        if (Canon(path) == Canon(in_path))
          return Usage(err_, flag + ": '" + path + "' is the " + in_flag + " file; it would be overwritten");
      if (auto [it, fresh] = seen.emplace(Canon(path), flag); !fresh)
        return Usage(err_, flag + " and " + it->second + " name the same file '" + path + "'");
    }
    return -1;
  }

  int FindStartScene() {
    const SceneEntry* e = nullptr;
    uint64_t index = 0;
    if (s_.scene.empty()) {
      e = world_.FindScene(0);
      if (!e) return Failed(err_, content_ + "/scenes.json has no scene with build index 0; choose one with --scene");
    } else if (ParseWhole(s_.scene, index) && index <= 100000) {
      e = world_.FindScene(static_cast<int>(index));
    } else {
      e = world_.FindScene(s_.scene);
    }
    if (!e) {
      std::string known;
      for (auto& sc : world_.buildList())
        known += (known.empty() ? "" : ", ") + (sc.index >= 0 ? std::to_string(sc.index) + " " : "") + sc.name;
      return Usage(err_, "--scene: no scene '" + s_.scene + "' in " + content_ +
                             "/scenes.json (scenes: " + (known.empty() ? "none" : known) + ")");
    }
    scene_ = *e;
    return -1;
  }

  const AppSettings& s_;
  std::ostream& out_;
  std::ostream& err_;
  World world_;
  std::string content_;
  std::string prefs_path_;
  StoreLock lock_;
  std::shared_ptr<PrefStore> prefs_;
  std::unique_ptr<SavePoints> saves_;
  std::unique_ptr<ScriptPlayer> player_;
  SceneEntry scene_;
};

}  // namespace

AppSettings DefaultAppSettings() { return AppSettings{}; }

const std::vector<PhoneScreen>& PhoneScreens() {
  static const std::vector<PhoneScreen> kScreens = {{2400, 1080, 400}, {1600, 720, 270}, {1280, 720, 267}};
  return kScreens;
}

std::string ReadPhoneScreen(const std::string& text, PhoneScreen& out) {
  std::string sizes;
  for (const PhoneScreen& p : PhoneScreens())
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(p.width) + "x" + std::to_string(p.height);
  const size_t at = text.find('@');
  const std::string size = text.substr(0, at);
  const PhoneScreen* known = nullptr;
  for (const PhoneScreen& p : PhoneScreens())
    if (size == std::to_string(p.width) + "x" + std::to_string(p.height)) known = &p;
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
    if (v < static_cast<uint64_t>(kMinPhoneDotsPerInch) || v > static_cast<uint64_t>(kMaxPhoneDotsPerInch))
      return "--phone: '" + text + "': a density of " + dpi + " dots per inch is not a phone's (from " +
             std::to_string(kMinPhoneDotsPerInch) + " to " + std::to_string(kMaxPhoneDotsPerInch) + ")";
    screen.dotsPerInch = static_cast<float>(v);
  }
  out = screen;
  return "";
}

int ParseCommandLine(int argc, const char* const* argv, AppSettings& s, std::ostream& out, std::ostream& err) {
  AppSettings d = DefaultAppSettings();
  CLI::App app{"Cat Game: a cat roams a small city, catches rats and is chased by dogs.", "catgame"};
  std::string frames, dt, seed;
  // Every flag, once, in the order --help lists them: a switch sets a bool,
  // any other takes a value (read as text, numbers checked below).
  struct Flag {
    const char* name;
    std::string help;
    bool* on = nullptr;
    std::string* value = nullptr;
    const char* type = "";
    std::vector<std::string> oneOf = {};  // the values allowed, when only a few are
  };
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
    size_t eq = a.find('=');
    std::string flag = a.substr(0, eq);
    if (!takes_value.count(flag)) continue;
    if (eq != std::string::npos) {
      if (eq + 1 == a.size()) return Usage(err, flag + ": needs a value");
    } else if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
      return Usage(err, flag + ": needs a value" +
                            (i + 1 < argc ? std::string(" (found the flag ") + argv[i + 1] + ")" : std::string()));
    } else {
      ++i;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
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
    if (!(v >= kMinDt) || v > 1) return Usage(err, "--dt: " + dt + " is not a frame time (from 0.000001 to 1 second)");
    s.dt = static_cast<float>(v);
  }
  if (!seed.empty()) {
    if (!ParseWhole(seed, whole)) return Usage(err, "--seed: '" + seed + "' is not a whole number 0 or more");
    s.seed = whole;
  }
  for (const Flag& f : flags)
    if (f.value && app.count(f.name) > 0 && f.value->empty())
      return Usage(err, std::string(f.name) + ": needs a value");
  if (app.count("--phone") > 0)
    if (auto e = ReadPhoneScreen(s.phone, s.phoneScreen); !e.empty()) return Usage(err, e);
  if (s.headless && s.frames < 0) return Usage(err, "--headless needs --frames N");
  if (!s.screenshot.empty()) {
    if (s.headless || s.demo) return Usage(err, "--screenshot needs a window; leave out --headless and --demo");
    if (s.frames < 1) return Usage(err, "--screenshot needs --frames N (1 or more): the window is saved after frame N");
  }
  return -1;
}

// The demo plays what the content's demo.json names ({"scene": ..., "script":
// ...}, the script relative to the content folder) unless the command line
// chose a scene or a script itself.
std::string ApplyDemoDefaults(AppSettings& s) {
  if (!s.scene.empty() || !s.script.empty()) return "";
  std::string root = s.content.empty() ? DefaultSceneFileSettings().contentRoot : s.content;
  std::string path = (fs::path(root) / "demo.json").string();
  std::error_code ec;
  if (!fs::exists(path, ec)) return "";
  std::string text;
  if (auto e = ReadTextFile(path, text); !e.empty()) return e;
  Json j;
  if (auto e = ParseJsonText(text, path, j); !e.empty()) return e;
  if (!j.is_object()) return path + ": expected an object with \"scene\" and \"script\"";
  for (auto& [key, value] : j.items()) {
    if (key != "scene" && key != "script") return path + ": unknown key '" + key + "'";
    if (!value.is_string()) return path + ": \"" + key + "\" must be a string";
  }
  if (j.contains("scene")) s.scene = j["scene"].get<std::string>();
  if (j.contains("script")) s.script = (fs::path(root) / j["script"].get<std::string>()).string();
  return "";
}

int RunApp(const AppSettings& s, std::ostream& out, std::ostream& err) {
  // Two component classes under one name would make scene files ambiguous.
  if (auto e = Registry::Get().startupError(); !e.empty()) return Failed(err, e);
  bool window = !s.headless && !s.demo;
  std::string why;
  if (window && !Window::DisplayAvailable()) {
    if (!s.screenshot.empty()) return Failed(err, "--screenshot: no display to open a window on");
    window = false;
    why = "no display found";
  }
  bool demo = !s.headless && !window;
  AppSettings chosen = s;
  if (demo) {
    if (auto e = ApplyDemoDefaults(chosen); !e.empty()) return Failed(err, e);
  }
  // Stop signals are noted and acted on between frames, for this run only.
  struct CaughtSignals {
    CaughtSignals() { CatchStopSignals(); }
    ~CaughtSignals() { ReleaseStopSignals(); }
  } caught;
  Session session(chosen, out, err);
  if (int code = session.Prepare(demo); code >= 0) return code;
  if (window) return session.RunWindow();
  if (demo) return session.RunDemo(why);
  return session.RunHeadless();
}

int RunCatgame(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  if (argc >= 2 && std::string(argv[1]) == "prefs")
    return RunPrefsCommand(std::vector<std::string>(argv + 2, argv + argc), out, err);
  AppSettings s = DefaultAppSettings();
  if (int code = ParseCommandLine(argc, argv, s, out, err); code >= 0) return code;
  return RunApp(s, out, err);
}

}  // namespace eng
