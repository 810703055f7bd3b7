// The connectivity gate (open_internet_canvas.h). Assumes the splash scene
// places the gate's object at the root with the canvas below it, and the ad
// kit as a root object of its own; both roots are kept across loads.
#include "game/shell/open_internet_canvas.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/ads/ad_config.h"
#include "game/core/scenes.h"

namespace game {

namespace {
constexpr float kSplashSeconds = 3;
}

static const bool kRegistered = eng::RegisterComponent<OpenInternetCanvas>("OpenInternetCanvas", [](auto& c) {
  c.Field("InternetCheckCanvas", &OpenInternetCanvas::InternetCheckCanvas);
  c.Field("AddCallPrefab", &OpenInternetCanvas::AddCallPrefab);
  c.Op("LoadNextSceneButton", &OpenInternetCanvas::LoadNextSceneButton);
  c.Op("LoadNextScene", &OpenInternetCanvas::LoadNextScene);
  c.Op("RetryConnection", &OpenInternetCanvas::RetryConnection);
  c.Op("LoadNextSceneFromSplash", &OpenInternetCanvas::LoadNextSceneFromSplash);
});

OpenInternetCanvas* OpenInternetCanvas::Kept() { return kept_.Get(); }

// ---------------------------------------------------------------------------
// Created

void OpenInternetCanvas::OnCreate() {
  if (OpenInternetCanvas* kept = kept_.Get(); kept && kept != this) {
    // The splash scene loaded again: the kept gate and kit stay, this one goes.
    eng::SceneObject* kit = AddCallPrefab.Get();
    if (kit && kit != kept->AddCallPrefab.Get()) world().Destroy(kit);
    world().Destroy(sceneObject());
    kept->CheckAtCreation();
    return;
  }
  kept_ = this;
  world().KeepAcrossLoads(sceneObject());
  if (AddCallPrefab) world().KeepAcrossLoads(AddCallPrefab.Get());
  CheckAtCreation();
}

void OpenInternetCanvas::OnRemove() {
  if (kept_.Get() == this) kept_.Reset();
}

void OpenInternetCanvas::CheckAtCreation() {
  bool connected = CheckInternetConnectionScript::isInternetConnected(world());
  ShowConnected(connected);
  if (connected) LoadNextSceneButton();
}

// ---------------------------------------------------------------------------
// Notices

void OpenInternetCanvas::OnFocusChange(bool has_focus) {
  if (!has_focus) return;
  bool connected = CheckInternetConnectionScript::isInternetConnected(world());
  ShowConnected(connected);
  if (connected && world().activeSceneIndex() == scenes::kFirst) LoadNextSceneButton();
}

// ---------------------------------------------------------------------------
// Operations

void OpenInternetCanvas::LoadNextSceneButton() {
  if (world().activeSceneIndex() != scenes::kFirst) return;
  CallLater("LoadNextSceneFromSplash", kSplashSeconds);
}

void OpenInternetCanvas::LoadNextScene() { world().SwitchScene(scenes::kMainMenu); }

void OpenInternetCanvas::RetryConnection() { OnFocusChange(true); }

void OpenInternetCanvas::LoadNextSceneFromSplash() {
  if (world().activeSceneIndex() != scenes::kFirst) return;
  LoadNextScene();
}

void OpenInternetCanvas::ShowConnected(bool connected) {
  if (InternetCheckCanvas) InternetCheckCanvas->SetActiveOwn(!connected);
  if (AddCallPrefab) AddCallPrefab->SetActiveOwn(connected);
}

}  // namespace game
