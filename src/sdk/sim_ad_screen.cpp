// The simulated ads on screen, in a window: banners where their network put
// them, a full-screen ad over everything with its close button (and the
// countdown while a reward waits), drawn as sdk/ad_look.h has them, and
// focus changes passed on to network A as the app's trips to the background
// and back.
#include "engine/gui.h"
#include "engine/reflect.h"
#include "sdk/ad_look.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

static const bool kScreenRegistered = eng::RegisterComponent<SimAdScreen>("SimAdScreen", [](auto&) {});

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
