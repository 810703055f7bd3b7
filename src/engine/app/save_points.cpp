// Save points and stop signals (engine/save_points.h).
//
// A signal handler may only touch lock-free atomics and call async-signal-safe
// functions; saving SQLite from one could deadlock inside malloc or leave the
// store half-open. So the handler stores the signal number in a
// sig_atomic_t and returns: the frame loop sees it between frames, where the
// world is in one piece, saves and stops. SA_RESETHAND makes a second signal
// of the same kind do what it would have done without us.
#include "engine/save_points.h"

#include <signal.h>

#include <csignal>

namespace eng {

namespace {

constexpr int kExitRetries = 4;  // more tries at exit, each waiting the busy timeout
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_stop_signal = 0;
struct sigaction g_previous[sizeof kStopSignals / sizeof kStopSignals[0]];
bool g_caught = false;

extern "C" void NoteStopSignal(int signal) { g_stop_signal = signal; }

}  // namespace

SavePoints::SavePoints(std::shared_ptr<PrefStore> prefs, std::string label, std::ostream& err)
    : prefs_(std::move(prefs)), label_(std::move(label)), err_(err) {}

void SavePoints::Attach(World& world) {
  world.SetSavePoint([this](const char* why) { Save(why); });
}

bool SavePoints::Save(const char* why) {
  if (!prefs_ || !prefs_->dirty()) return true;
  if (prefs_->Save()) {
    if (reported_) err_ << "catgame: " << label_ << ": saved now (" << why << ")\n";
    reported_ = false;
    return true;
  }
  if (!reported_)
    err_ << "catgame: " << label_ << ": not saved yet (" << prefs_->lastError() << "; " << why
         << "); the changes are kept and tried again at the next save and at exit\n";
  reported_ = true;
  return false;
}

std::string SavePoints::SaveAtExit() {
  if (!prefs_) return "";
  for (int i = 0; i <= kExitRetries; ++i)
    if (Save("at exit")) return "";
  return label_ + ": not saved: " + prefs_->lastError();
}

void CatchStopSignals() {
  if (g_caught) return;
  g_stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &g_previous[i]);
  g_caught = true;
}

void ReleaseStopSignals() {
  if (!g_caught) return;
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &g_previous[i], nullptr);
  g_caught = false;
  g_stop_signal = 0;
}

int StopSignal() { return g_stop_signal; }

const char* StopSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "a signal";
  }
}

}  // namespace eng
