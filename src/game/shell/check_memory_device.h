// The low-memory dialog: when the device says it is short of memory the
// dialog offers to quit, to dismiss it, or to dismiss it for the rest of the
// run (NeverAsk, a game-wide value, not stored). A focus gain hides it. The
// component is kept across scene loads from its first frame, with the dialog
// as a child of its object, so the warning is heard in every later scene.
// One per run: a later copy (the splash scene loaded again) removes itself.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace game {

class CheckMemoryDevice : public eng::Component, public CheckMemoryDeviceGameWide {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> LowMemoryDialogue;  // switched on to show the dialog

  void OnFirstFrame() override;
  void OnRemove() override;
  void OnLowMemory() override;
  void OnFocusChange(bool has_focus) override;

  // ---- operations (the dialog's buttons) ----
  void QuiteApplicationNow();
  void NeverAskAgain();
  void CancelDialogue();
  void OpenStorageSettings();

 private:
  bool listening_ = false;  // subscribed to the warning (from the first frame on)
  static inline eng::Ref<CheckMemoryDevice> kept_;
};

}  // namespace game
