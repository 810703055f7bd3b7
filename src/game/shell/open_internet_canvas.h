// The connectivity gate of the splash scene (build index 0). While the
// device reports no network path it shows the no-connection canvas and
// keeps the ad kit switched off; with a path it hides the canvas, switches
// the kit on and, in the splash scene, moves on to the main menu 3 seconds
// later. The gate and the kit are kept across scene loads, so the gate looks
// again at every focus gain in whatever scene is showing; a connection that
// comes or goes while the app keeps the focus changes nothing until then.
//
// Layout: the no-connection canvas is a child of the gate's object, so it is
// kept with it and can cover any later scene. On the desktop the canvas
// carries a retry button bound to RetryConnection (the check of a focus gain).
//
// One gate per run: when the splash scene is loaded again later (the HUD's
// menu button), the new gate hands over to the kept one, which checks again
// as a new gate would, and removes itself and its own ad kit. One scene
// change: the gate's scheduled move to the main menu is skipped when the
// splash driver has already left build index 0.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

namespace game {

class OpenInternetCanvas : public eng::Component {
 public:
  // ---- designer fields ----
  eng::Ref<eng::SceneObject> InternetCheckCanvas;  // the no-connection canvas
  eng::Ref<eng::SceneObject> AddCallPrefab;        // the ad kit, "AdCallScriptPrefab"

  void OnCreate() override;
  void OnRemove() override;
  void OnFocusChange(bool has_focus) override;

  // ---- operations ----
  // In build index 0: the main menu 3 seconds from now. Elsewhere nothing. No connection test.
  void LoadNextSceneButton();
  // Build index 1 (the main menu), at once.
  void LoadNextScene();
  // The desktop retry button: the same check as a focus gain.
  void RetryConnection();
  // What LoadNextSceneButton schedules: the main menu, unless build index 0
  // has been left already (the splash driver went first).
  void LoadNextSceneFromSplash();

  // The gate kept for this run (null before the first splash scene).
  static OpenInternetCanvas* Kept();

 private:
  // Creation: connected -> canvas off, kit on, LoadNextSceneButton; else canvas on, kit off.
  void CheckAtCreation();
  void ShowConnected(bool connected);

  static inline eng::Ref<OpenInternetCanvas> kept_;
};

}  // namespace game
