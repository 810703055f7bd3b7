// The link window. The page link comes from content/links.json; when the
// file is missing or broken the reason is logged and that button opens
// nothing. Addresses open through the device's browser (http and https
// only), so the asset button's empty address opens no page.
#include "game/achievements/window.h"

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/achievements/links.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<Window>("Window", [](auto& c) {
  c.Field("texture", &Window::texture);
  c.Field("size", &Window::size);
  c.Field("startActive", &Window::startActive);
  c.Field("buttonPosition", &Window::buttonPosition);
  c.Field("skin", &Window::skin);
  c.Op("Show", &Window::Show);
  c.Op("Hide", &Window::Hide);
  c.Op("Change", &Window::Change);
});

namespace {

constexpr eng::Rect kPageLinkRect{410, 260, 186, 47};
constexpr eng::Rect kAssetLinkRect{150, 260, 186, 47};
constexpr float kCloseWidth = 31, kCloseHeight = 33;

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void Window::OnFirstFrame() {
  isActive = startActive;
  position = {static_cast<float>(world().device().screenWidth()) * 0.5f - size.x * 0.5f,
              static_cast<float>(world().device().screenHeight()) * 0.5f - size.y * 0.5f};
  LinkSettings links;
  if (std::string e = ReadLinkSettings(LinkSettingsPath(world()), links); !e.empty()) world().log.Line("Window: " + e);
  buttons = {Button(kPageLinkRect, links.pageLink, "pageLink"), Button(kAssetLinkRect, "", "assetLink")};
}

// ---------------------------------------------------------------------------
// GUI pass

void Window::OnGuiPass() {
  if (!isActive) return;
  eng::Gui::skin = &skin;
  eng::Gui::order = kDepth;
  eng::Gui::DrawTexture({position.x, position.y, size.x, size.y}, texture);
  const bool close = eng::Gui::Button(
      {position.x + buttonPosition.x, position.y + buttonPosition.y, kCloseWidth, kCloseHeight}, "", Style("close"));
  for (const Button& b : buttons)
    if (eng::Gui::Button(ScreenRect(b), "", Style(b.skin))) OpenWebAddress(world(), b.url);
  if (close) isActive = false;
}

const eng::Style& Window::Style(const std::string& name) const {
  const eng::Style* style = skin.FindStyle(name);
  return style ? *style : skin.button;
}

}  // namespace game
