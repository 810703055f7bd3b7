/*
 * Shows and hides one dialog object in answer to device notices, with a single component doing the
 * listening. The first frame settles which component that is, and only that one sets listening_,
 * which the low-memory notice tests before it shows anything. NeverAskAgain and a gain of focus
 * both hide the dialog through CancelDialogue.
 */
#include "game/shell/check_memory_device.h"

#include "engine/device.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<CheckMemoryDevice>("CheckMemoryDevice", [](auto& c) {
  c.Field("LowMemoryDialogue", &CheckMemoryDevice::LowMemoryDialogue);
  c.Op("QuiteApplicationNow", &CheckMemoryDevice::QuiteApplicationNow);
  c.Op("NeverAskAgain", &CheckMemoryDevice::NeverAskAgain);
  c.Op("CancelDialogue", &CheckMemoryDevice::CancelDialogue);
  c.Op("OpenStorageSettings", &CheckMemoryDevice::OpenStorageSettings);
});

// ---------------------------------------------------------------------------
// Before the first frame

void CheckMemoryDevice::OnFirstFrame() {
  // A duplicate returns with listening_ still false, so a low-memory notice that reaches it does
  // nothing.
  if (CheckMemoryDevice* kept = kept_.Get(); kept && kept != this) {
    world().Destroy(sceneObject());
    return;
  }
  kept_ = this;
  world().KeepAcrossLoads(sceneObject());
  listening_ = true;
}

void CheckMemoryDevice::OnRemove() {
  // A duplicate's removal must leave the survivor's reference alone, or the next copy would take
  // itself for the first.
  if (kept_.Get() == this) kept_.Reset();
}

// ---------------------------------------------------------------------------
// Notices

void CheckMemoryDevice::OnLowMemory() {
  // A notice that comes before the first frame is dropped, not kept for later.
  if (!listening_ || NeverAsk) return;
  if (LowMemoryDialogue) LowMemoryDialogue->SetActiveOwn(true);
}

void CheckMemoryDevice::OnFocusChange(bool has_focus) {
  if (has_focus) CancelDialogue();
}

// ---------------------------------------------------------------------------
// Operations

void CheckMemoryDevice::QuiteApplicationNow() { world().device().Quit(); }

void CheckMemoryDevice::NeverAskAgain() {
  NeverAsk = true;
  CancelDialogue();
}

void CheckMemoryDevice::CancelDialogue() {
  // Runs on every focus gain, whether or not the dialog is showing.
  if (LowMemoryDialogue) LowMemoryDialogue->SetActiveOwn(false);
}

// The storage button changes nothing: the game opens no system screen, and
// says so, so that a press is not lost without a word.
void CheckMemoryDevice::OpenStorageSettings() {
  world().log.Line("Storage: this device has no storage settings for the game to open; free space with its own tools");
}

}  // namespace game
