// The `catgame` program: command line, start-up, and the three ways to run
// (headless, demo, window).
//
// Assumes a run must be repeatable: the frame time is fixed (--dt), the
// random source is seeded (--seed), headless input comes only from the
// script, and the clock is never read during a headless run. So the same
// arguments give the same log and the same dump, byte for byte.
//
// The store is saved at every save point (engine/save_points.h), when the
// run fails, when a signal asks it to stop, and at a clean end, which then
// writes the dump. This file holds the one frame loop and the three ways to
// run; the command line is read in flags.cpp, start-up checks in startup.cpp.
#include "engine/app.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include "app/session.h"
#include "engine/file_budget.h"
#include "engine/gui.h"
#include "engine/prefs_cli.h"
#include "engine/window.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

std::string DemoNumber(double v) {
  char buf[400];  // any double in fixed notation
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, ec == std::errc() ? end : buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string VecText(Vec3 v) { return "(" + DemoNumber(v.x) + ", " + DemoNumber(v.y) + ", " + DemoNumber(v.z) + ")"; }

}  // namespace

int Session::OnFirstFrame() {
  if (!s_.record.empty()) {
    // The start as the device has it now: the screen, the density, the network.
    RecordingHeader h;
    h.seed = s_.seed;
    h.frameTime = s_.dt;
    h.width = world_.device().screenWidth();
    h.height = world_.device().screenHeight();
    h.dotsPerInch = world_.device().dotsPerInch();
    h.scene = s_.scene.empty() ? "0" : s_.scene;
    h.watched = world_.device().personAtScreen();
    if (auto e = recorder_.Open(s_.record, h, world_); !e.empty()) return Failed(err_, e);
  }
  // The GUI passes run in every scene, not only in those with a canvas: a
  // HUD drawn with the immediate calls alone must show and take presses.
  world_.GetService<GuiService>();
  RunWorldSetup(world_);
  if (auto e = world_.SwitchSceneNow(scene_); !e.empty()) return Failed(err_, e);
  return -1;
}

int Session::BeforeFrame(uint64_t f) {
  if (player_)
    if (auto e = player_->BeforeFrame(world_, f); !e.empty()) {
      // A dump that cannot be written must not cost the player's progress.
      if (player_->failedWriting())
        if (auto se = saves_->SaveAtExit(); !se.empty()) err_ << "catgame: " << se << "\n";
      return Failed(err_, e);
    }
  return -1;
}

int Session::AfterFrame() {
  if (!world_.fatalError().empty()) {
    // The run stops, but what the player earned so far is kept.
    if (auto e = saves_->SaveAtExit(); !e.empty()) err_ << "catgame: " << e << "\n";
    return Failed(err_, world_.fatalError());
  }
  if (int sig = StopSignal()) return Stopped(sig);
  if (world_.device().quitRequested()) return kAppOk;
  return -1;
}

int Session::Finish() {
  if (auto e = recorder_.Finish(static_cast<uint64_t>(frames_ran_)); !e.empty()) return Failed(err_, e);
  if (auto e = saves_->SaveAtExit(); !e.empty()) return Failed(err_, e);
  if (!s_.dump.empty())
    if (auto e = WriteDump(world_, s_.dump); !e.empty()) return Failed(err_, e);
  if (!world_.log.FlushFile())
    return Failed(err_, "--log " + s_.log + ": writing failed (disk full?); the log is cut short");
  return kAppOk;
}

int Session::Stopped(int sig) {
  if (auto re = recorder_.Finish(static_cast<uint64_t>(frames_ran_)); !re.empty()) err_ << "catgame: " << re << "\n";
  std::string e = saves_->SaveAtExit();
  world_.log.FlushFile();
  err_ << "catgame: stopped by " << StopSignalName(sig) << (e.empty() ? "; progress saved" : "; " + e) << "\n";
  return kAppStopped + sig;
}

int Session::Loop(int64_t frames, const FrameSteps& steps, int64_t& ran) {
  for (uint64_t f = 0; frames < 0 || f < static_cast<uint64_t>(frames); ++f) {
    recorder_.BeforeInput(world_);
    if (steps.before) steps.before();
    if (int code = BeforeFrame(f); code >= 0) return code;
    recorder_.AfterInput(world_, f, player_ ? &player_->script() : nullptr);
    world_.Frame(s_.dt);
    ++ran;
    frames_ran_ = ran;
    int code = AfterFrame();
    if (code > 0) return code;
    bool last = code == 0 || (frames >= 0 && f + 1 >= static_cast<uint64_t>(frames));
    if (steps.after)
      if (int c = steps.after(last); c >= 0) return c;
    if (last) break;
  }
  return -1;
}

int Session::RunHeadless() {
  if (s_.offline) world_.device().SetReachable(false);
  // The GUI is laid out on the screen a window of this size would have.
  world_.device().SetScreenSize(s_.screenWidth, s_.screenHeight);
  world_.device().SetDotsPerInch(s_.phoneScreen.dotsPerInch);
  world_.device().SetPersonAtScreen(s_.personAtScreen);
  if (int code = OnFirstFrame(); code >= 0) return code;
  int64_t ran = 0;
  if (int code = Loop(s_.frames, {}, ran); code >= 0) return code;
  return Finish();
}

int Session::RunWindow() {
  Window window;
  WindowSettings ws = DefaultWindowSettings();
  ws.gles = s_.gles;
  if (s_.phoneScreen.width > 0) {  // checked when the command line was read
    ws.width = s_.phoneScreen.width;
    ws.height = s_.phoneScreen.height;
    ws.resizable = false;
    ws.phoneControls = true;
  } else if (!s_.size.empty()) {
    ws.width = s_.screenWidth;
    ws.height = s_.screenHeight;
  }
  if (auto e = window.Open(ws); !e.empty()) return Failed(err_, "cannot open the window: " + e);
  auto device = std::make_unique<DesktopDevice>(world_, &window);
  device->SetOffline(s_.offline);
  device->SetScreenSize(window.drawableWidth(), window.drawableHeight());
  device->SetDotsPerInch(s_.phoneScreen.dotsPerInch);
  device->SetPersonAtScreen(true);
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

int Session::RunDemo(const std::string& why) {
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
  if (auto e = ReadBudgeted(path, FileKind::Settings, text); !e.empty()) return e;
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