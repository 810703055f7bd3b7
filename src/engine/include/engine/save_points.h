// When the game saves the player's progress, and what it says when it cannot.
//
// The store is saved at every save point the world calls (focus lost, pause,
// scene unloaded), when a signal asks the process to stop (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT), when the run fails, and at the end of a clean run. A
// save that fails (another program holds the file longer than the busy
// timeout) keeps every unsaved value in memory and is tried again at the next
// save point and at exit; it is reported once, not at every try.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "engine/prefs.h"
#include "engine/world.h"

namespace eng {

class SavePoints {
 public:
  // `label` names the store in messages ("--prefs PATH").
  SavePoints(std::shared_ptr<PrefStore> prefs, std::string label, std::ostream& err);
  // Makes `world`'s save points save through this.
  void Attach(World& world);

  // Saves what changed; true when nothing is left unsaved. The first failure
  // after a success is reported on `err`, later ones are not.
  bool Save(const char* why);
  // The last save of a run: a store still locked is tried a few more times
  // (each waits the store's busy timeout). "" or why the values are lost.
  [[nodiscard]] std::string SaveAtExit();
  bool reported() const { return reported_; }

 private:
  std::shared_ptr<PrefStore> prefs_;
  std::string label_;
  std::ostream& err_;
  bool reported_ = false;
};

// ---------------------------------------------------------------------------
// Signals that ask the process to stop

// From now on SIGTERM, SIGINT, SIGHUP and SIGQUIT only note that they came;
// the run loop asks StopSignal() after each frame, saves and stops. A second
// signal of the same kind acts at once, as if none were caught (a game that
// hangs can still be stopped). The handler does nothing but store the number,
// so nothing unsafe runs inside it.
void CatchStopSignals();
// Puts the signals back as they were before CatchStopSignals().
void ReleaseStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
// "SIGTERM", "SIGINT", ...
const char* StopSignalName(int signal);

}  // namespace eng
