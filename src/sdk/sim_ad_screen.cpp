// The simulated ads on screen, in every run (headless runs keep them in the
// GUI's record): banners where their network put them, a full-screen ad over
// everything with its close button (and the countdown while a reward waits),
// drawn as sdk/ad_look.h has them, and focus changes passed on to network A
// as the app's trips to the background and back.
#include "engine/gui.h"
#include "engine/reflect.h"
#include "sdk/ad_look.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

// The networks' state for the dump: per network (A, B, C) the formats it
// holds loaded, its banners, and the full-screen ad it shows (null for none).
static eng::Json NetworksReading(const SimAdScreen& screen) {
  eng::Json out = eng::Json::object();
  auto* sim = screen.world().FindService<SimAds>();
  if (!sim || !sim->core) return out;
  const SimCore& core = *sim->core;
  for (const char* network : {"Admob", "AppLovin", "Tavalo"}) {
    eng::Json n;
    n["loaded"] = eng::Json::object();
    if (auto it = core.loadedByNetwork().find(network); it != core.loadedByNetwork().end())
      for (const auto& [format, on] : it->second) n["loaded"][format] = on;
    n["banners"] = eng::Json::array();
    for (const auto& b : core.Banners())
      if (b->network == network)
        n["banners"].push_back({{"unit", b->unit}, {"loaded", b->loaded}, {"visible", b->visible}});
    const auto& full = core.fullScreen();
    n["showing"] = full && full->network == network ? eng::Json(full->kind) : eng::Json(nullptr);
    const std::string name = network;
    out[name == "Admob" ? "A" : name == "AppLovin" ? "B" : "C"] = n;
  }
  return out;
}

static const bool kScreenRegistered = eng::RegisterComponent<SimAdScreen>(
    "SimAdScreen", [](auto& c) { c.Reading("networks", [](const SimAdScreen& s) { return NetworksReading(s); }); });


void SimAdScreen::OnGuiPass() {
  auto* sim = world().FindService<SimAds>();
  if (!sim || !sim->core) return;
  SimCore& core = *sim->core;
  const float w = static_cast<float>(world().device().screenWidth());
  const float h = static_cast<float>(world().device().screenHeight());
  const float dpi = AdLook::DotsPerInch(world().device().dotsPerInch(), h);
  eng::Gui::order = -1000;  // in front of the game's own screens
  for (auto& b : core.Banners())
    if (b->visible) look_.DrawBanner(*b, AdLook::BannerRect(b->position, w, h, dpi));
  const auto& full = core.fullScreen();
  if (!full) return;
  look_.DrawFullScreen(*full, core.RewardCountdown(), w, h, dpi);
  const eng::Rect close = AdLook::CloseRect(w, h, dpi);
  // The game's input is held: the close button reads the pointer itself.
  const eng::Input seen = world().input.Unheld();
  const eng::Vec2 p = seen.pointerPosition();
  if (seen.PointerWentDown(0) && p.x >= close.x && p.x <= close.x + close.width && p.y >= close.y &&
      p.y <= close.y + close.height)
    core.CloseFullScreen();
}

void SimAdScreen::OnFocusChange(bool has_focus) {
  auto* sim = world().FindService<SimAds>();
  if (sim && sim->admob) sim->admob->SendAppState(has_focus ? AppState::Foreground : AppState::Background);
}

}  // namespace game::sdk
