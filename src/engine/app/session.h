// One run of `catgame` (not part of the engine's public headers): what
// start-up found, and the world it runs. Its start-up checks are in
// startup.cpp, its frame loop and the three ways to run in app.cpp; the
// command line is read in flags.cpp.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/save_points.h"
#include "engine/scene_file.h"
#include "engine/store_lock.h"

namespace eng {

// A run without --frames in the demo.
constexpr int64_t kDemoFrames = 600;

inline int Usage(std::ostream& err, const std::string& what) {
  err << "catgame: " << what << "\nRun 'catgame --help' for the options.\n";
  return kAppUsage;
}

inline int Failed(std::ostream& err, const std::string& what) {
  err << "catgame: " << what << "\n";
  return kAppFailed;
}

// One run: what start-up found, and the world it runs.
class Session {
 public:
  Session(const AppSettings& s, std::ostream& out, std::ostream& err) : s_(s), out_(out), err_(err) {}

  // Checks and opens everything; -1 to go on, or the exit code.
  int Prepare(bool in_memory_prefs_by_default);

  // After the device is set: game set-up, then the first scene.
  int OnFirstFrame();

  // Before frame `f` (from 0); -1 to go on, or the exit code.
  int BeforeFrame(uint64_t f);
  // After a frame; -1 to go on, 0 when the game asked to quit, or an exit code.
  int AfterFrame();

  // The end of a clean run: the store first (a dump that cannot be written
  // must not cost the player's progress), then the dump, then the log.
  int Finish();

  // A signal asked the process to stop: keep the progress, write no dump.
  int Stopped(int sig);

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
  int Loop(int64_t frames, const FrameSteps& steps, int64_t& ran);

  // The three ways to run, each after Prepare.
  int RunHeadless();
  int RunWindow();

  // A headless run that tells what happened, for machines without a display.
  int RunDemo(const std::string& why);

  World& world() { return world_; }

 private:
  // The output files, the script's dumps among them: none may land on an
  // input, in the content folder, on another output or in a missing folder.
  int CheckOutputs(const Script& script);
  // The scene --scene names (by build index or name), or build index 0.
  int FindStartScene();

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
  InputRecorder recorder_;  // open with --record
  int64_t frames_ran_ = 0;
  SceneEntry scene_;
};

}  // namespace eng
