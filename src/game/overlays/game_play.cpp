// The HUD. Layouts are in pixels from the top-left corner, mostly fractions
// of the screen: the banners, the zoom button and the decorative texture
// follow the current screen size, the labels, the pause button and the
// pause dialog the size taken when the component was created (SW, SH). A
// scene may place the banners, labels, paw and zoom button itself (the
// *Place fields, fractions of the current screen).
//
// Custom styles of `guiSkin`: 0 pause button, 1 labels and zoom button
// (font W / 30, applied from the next pass), 2 and 3 fonts W / 40 and
// W / 10, 4 resume, 5 restart, 6 menu.
//
// The menu button leaves with the pause flag still set; from its press on
// the dialog no longer holds time at 0, or the later passes of the same
// frame would stop the clock again and the next scene would start frozen.
//
// The score counts the rats caught since the HUD started: every catch adds
// one to the game's catch count (the mission managers' counter, which a
// mission's start sets back to 0), and the HUD adds what the count gained
// since it last looked. A score that beats the stored "bestScore" is stored
// at once and saved at the next save point.
//
// Restart reloads the scene that is loaded now: by its build index, or by
// its name when it has none (the mission scenes are loaded by name).
#include "game/overlays/game_play.h"

#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"
#include "game/overlays/resources.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<GamePlay>("GamePlay", [](auto& c) {
  c.Field("guiSkin", &GamePlay::guiSkin);
  c.Field("gameLevel", &GamePlay::gameLevel);
  c.Field("texLevel1", &GamePlay::texLevel1);
  c.Field("shootTex", &GamePlay::shootTex);
  c.Field("zoomTex", &GamePlay::zoomTex);
  c.Field("ownPause", &GamePlay::ownPause);
  c.Field("bannerPlace", &GamePlay::bannerPlace);
  c.Field("framePlace", &GamePlay::framePlace);
  c.Field("scorePanelPlace", &GamePlay::scorePanelPlace);
  c.Field("scorePlace", &GamePlay::scorePlace);
  c.Field("bestPlace", &GamePlay::bestPlace);
  c.Field("pawPlace", &GamePlay::pawPlace);
  c.Field("zoomPlace", &GamePlay::zoomPlace);
});

namespace {

void SetMasterVolume(eng::World& world, float volume) { world.GetService<eng::AudioService>().SetMasterVolume(volume); }

}  // namespace

// ---------------------------------------------------------------------------
// Created

void GamePlay::OnCreate() {
  SW = static_cast<float>(world().device().screenWidth());
  SH = static_cast<float>(world().device().screenHeight());
}

// ---------------------------------------------------------------------------
// Before the first frame

void GamePlay::OnFirstFrame() {
  score = 0;
  caught_seen_ = Mission1ManagerGameWide::deathCounter;
  texPause = LoadTextureResource(*this, "Pause");
  gamePause = LoadTextureResource(*this, "paused");
  zoomTex = LoadTextureResource(*this, "texzoom");
  if (world().hasPrefs()) {
    eng::PrefStore& prefs = world().prefs();
    if (prefs.GetString(keys::kSoundOn) != keys::kSwitchOff) {
      prefs.SetString(keys::kSoundOn, keys::kSwitchOn);
      SetMasterVolume(world(), 1);
    } else {
      SetMasterVolume(world(), 0);
    }
  }
  isPause = false;
}

// ---------------------------------------------------------------------------
// Every frame

void GamePlay::OnFrame() {
  const int caught = Mission1ManagerGameWide::deathCounter;
  if (caught > caught_seen_) score += caught - caught_seen_;
  caught_seen_ = caught;  // a mission's start sets the count back
  if (!world().hasPrefs()) return;
  eng::PrefStore& prefs = world().prefs();
  if (score > prefs.GetInt(keys::kBestScore)) prefs.SetInt(keys::kBestScore, score);
}

// ---------------------------------------------------------------------------
// GUI pass

void GamePlay::OnGuiPass() {
  const float W = static_cast<float>(world().device().screenWidth());
  const float H = static_cast<float>(world().device().screenHeight());
  eng::Gui::skin = &guiSkin;
  Style(2).fontSize = static_cast<int>(W) / 40;
  Style(3).fontSize = static_cast<int>(W) / 10;

  pieces_.clear();
  const bool paused = ownPause && isPause;
  if (!paused) DrawPlayHud(W, H);
  if (paused) DrawPauseDialog();

  Style(1).fontSize = static_cast<int>(W) / 30;
}

eng::Rect GamePlay::Placed(const eng::Rect& place, const eng::Rect& level, float W, float H) {
  if (place.width <= 0 || place.height <= 0) return level;
  return {place.x * W, place.y * H, place.width * W, place.height * H};
}

void GamePlay::DrawPlayHud(float W, float H) {
  eng::Gui::order = 0;
  auto picture = [&](const char* name, const eng::Rect& r, const std::shared_ptr<eng::Texture>& texture) {
    eng::Gui::DrawTexture(r, texture);
    if (texture) pieces_.push_back({name, r});
  };
  auto label = [&](const char* name, const eng::Rect& r, const std::string& text) {
    eng::Gui::Label(r, text, Style(1));
    pieces_.push_back({name, r});
  };
  picture("banner", Placed(bannerPlace, {0.44f * W, 0.01f * H, 0.17f * W, 0.08f * H}, W, H), gameLevel);
  picture("frame", Placed(framePlace, {0.4f * W, 0.017f * H, 0.25f * W, 0.12f * H}, W, H), texLevel1);
  if (scorePanelPlace.width > 0 && scorePanelPlace.height > 0) {
    const eng::Rect panel = Placed(scorePanelPlace, {}, W, H);
    eng::Gui::Box(panel, "");
    pieces_.push_back({"panel", panel});
  }
  label("score", Placed(scorePlace, {0.027f * SH, 0.16f * SH, 0.2f * SH, 0.2f * SH}, W, H),
        "Score : " + std::to_string(score));
  const int best = world().hasPrefs() ? world().prefs().GetInt(keys::kBestScore) : 0;
  label("best", Placed(bestPlace, {0.027f * SH, 0.21f * SH, 0.2f * SH, 0.2f * SH}, W, H),
        "Best   : " + std::to_string(best));
  if (ownPause) {
    const eng::Rect pause{0, 0.02f * SH, 0.1f * SW, 0.1f * SH};
    pieces_.push_back({"pause", pause});
    if (eng::Gui::Button(pause, texPause, Style(0)) || world().input.KeyWentDown("escape")) isPause = true;
  }
  picture("paw", Placed(pawPlace, {W - 200, 0.64f * H, 200, 200}, W, H), shootTex);
  const eng::Rect zoom = Placed(zoomPlace, {0.85f * W, 0.47f * H, 0.1f * W, 0.15f * H}, W, H);
  pieces_.push_back({"zoom", zoom});
  (void)eng::Gui::Button(zoom, zoomTex, Style(1));
}

void GamePlay::DrawPauseDialog() {
  eng::Gui::DrawTexture({0.38f * SW, 0.25f * SH, 0.3f * SW, 0.1f * SH}, gamePause);
  if (!leaving_) world().clock.rate = 0;
  const float w = 0.18f * SH, h = 0.14f * SH, y = 0.5f * SH;
  if (eng::Gui::Button({0.25f * SW, y, w, h}, "", Style(4))) {
    SetMasterVolume(world(), 1);
    isPause = false;
    world().clock.rate = 1;
  }
  if (eng::Gui::Button({0.44f * SW, y, w, h}, "", Style(5))) {
    SetMasterVolume(world(), 1);
    world().clock.rate = 1;
    isPause = false;
    world().log.Line("Restart");
    if (world().activeSceneIndex() >= 0)
      world().SwitchScene(world().activeSceneIndex());
    else
      world().SwitchScene(world().activeSceneName());
  }
  if (eng::Gui::Button({0.62f * SW, y, w, h}, "", Style(6))) {
    leaving_ = true;
    world().clock.rate = 1;
    world().SwitchScene(scenes::kFirst);
  }
}

eng::Style& GamePlay::Style(size_t i) {
  if (i < guiSkin.extraStyles.size()) return guiSkin.extraStyles[i];
  missing_style_ = guiSkin.label;
  return missing_style_;
}

}  // namespace game
