// The simulated ads on screen, in a window: banners where their network put
// them, a full-screen ad over everything with its close button (the
// countdown of a rewarded ad first), and focus changes passed on to network
// A as the app's trips to the background and back.
#include <algorithm>
#include <cmath>

#include "engine/gui.h"
#include "engine/reflect.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

using namespace adsdk;

static const bool kScreenRegistered = eng::RegisterComponent<SimAdScreen>("SimAdScreen", [](auto&) {});

namespace {

eng::Rect BannerRect(const std::string& position, float w, float h) {
  const float bw = std::min(w, 468.0f), bh = 60;
  float x = (w - bw) / 2, y = 0;
  if (position.find("Left") != std::string::npos) x = 0;
  if (position.find("Right") != std::string::npos) x = w - bw;
  if (position.rfind("Bottom", 0) == 0)
    y = h - bh;
  else if (position.rfind("Centre", 0) == 0)
    y = (h - bh) / 2;
  if (position == "Top" || position == "Bottom") {
    x = 0;
    return {x, y, w, bh};
  }
  return {x, y, bw, bh};
}

}  // namespace

void SimAdScreen::OnGuiPass() {
  auto* sim = world().FindService<SimAds>();
  if (!sim || !sim->core) return;
  SimCore& core = *sim->core;
  const float w = static_cast<float>(world().device().screenWidth());
  const float h = static_cast<float>(world().device().screenHeight());
  eng::Gui::order = -1000;  // in front of the game's own screens
  for (auto& b : core.Banners())
    if (b->visible) eng::Gui::Box(BannerRect(b->position, w, h), b->network + " banner  " + b->unit);
  const auto& full = core.fullScreen();
  if (!full) return;
  eng::Gui::Box({0, 0, w, h}, full->network + " " + full->kind + "\n" + full->unit);
  const float left = core.RewardCountdown();
  const eng::Rect close{w - 140, 20, 120, 48};
  eng::Gui::Box(close, left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) : "Close");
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
