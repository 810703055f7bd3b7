// The simulated ads' look, drawn with the immediate-mode GUI (engine/gui.h)
// in front of everything the game draws. Sizes come from the screen's
// density, so a banner is the same 320 x 50 units (2 x 0.3 inches) on every
// phone and the close button is a finger's size; text takes the type scale.
#include "sdk/ad_look.h"

#include <algorithm>
#include <cmath>

#include "engine/gui.h"
#include "game/overlays/resources.h"
#include "sdk/sim_networks.h"

namespace game::sdk {

namespace {

// At 320 dpi one unit is 2 pixels, so the 320 x 50 banner takes 640 x 100 pixels.
constexpr float kUnitsPerInch = 160;  // density-independent units
constexpr float kBannerWidthUnits = 320, kBannerHeightUnits = 50;
constexpr float kCloseMillimetres = 8, kMarginMillimetres = 3;

const eng::Color kCard{0.98f, 0.97f, 0.95f, 1};
const eng::Color kInk{0.16f, 0.12f, 0.1f, 1};
const eng::Color kBadge{1, 0.8f, 0.2f, 1};
const eng::Color kVeil{0.04f, 0.04f, 0.07f, 0.96f};
const eng::Color kDark{0.13f, 0.16f, 0.27f, 0.95f};

eng::Style Look(eng::Color background, eng::Color text, eng::TextRole role, float rounding,
                eng::TextAlign align = eng::TextAlign::MidCenter) {
  eng::Style s;
  s.name = "ad";
  s.normal.backgroundColor = background;
  s.normal.textColor = text;
  // The pointer's states copy the normal one, so an ad doesn't change its look under the pointer
  // or a press.
  s.hover = s.active = s.normal;
  s.textRole = role;
  s.rounding = rounding;
  s.alignment = align;
  return s;
}

// What the card calls the ad: a reward, an ad between screens, or the one on coming back to the game.
const char* KindName(const SimFullScreen& ad) {
  // The reward flag is tested before the kind, so an ad that can grant a reward is named as one
  // whatever its kind says.
  if (ad.rewardable || ad.kind == "rewarded") return "Rewarded video";
  if (ad.kind == "app-open") return "Welcome back";
  return "Sponsored";
}

}  // namespace

float AdLook::DotsPerInch(float device_dpi, float screen_height) {
  if (device_dpi > 0) return device_dpi;
  // With no density reported, the screen's height in pixels is taken to span the phone height in
  // millimetres, and 25.4 turns dots per millimetre into dots per inch. The floor of 1 keeps the
  // result above zero for a screen of no height.
  return std::max(1.0f, screen_height) / eng::GuiService::kPhoneHeightMillimetres * 25.4f;
}

eng::Rect AdLook::BannerRect(const std::string& position, float w, float h, float dpi) {
  const float unit = dpi / kUnitsPerInch;
  // Only the width gives way on a narrow screen: at 320 dpi and 400 pixels across, the banner is
  // 400 x 100, not 640 x 100.
  const float bw = std::min(w, kBannerWidthUnits * unit), bh = kBannerHeightUnits * unit;
  // Top centre is the start, and also the result for a name that matches nothing below. Left and
  // Right count anywhere in the name, Bottom and Centre only at its beginning, so "BottomRight"
  // sets both x and y.
  float x = (w - bw) / 2, y = 0;
  if (position.find("Left") != std::string::npos) x = 0;
  if (position.find("Right") != std::string::npos) x = w - bw;
  if (position.rfind("Bottom", 0) == 0)
    y = h - bh;
  else if (position.rfind("Centre", 0) == 0)
    y = (h - bh) / 2;
  return {x, y, bw, bh};
}

eng::Rect AdLook::CloseRect(float w, float /*h*/, float dpi) {
  // At 254 dpi the button is 80 pixels wide with a margin of 30, so on a screen 2000 across it
  // starts at x = 1890. SimAdScreen tests the pointer against this same rectangle, so the drawn
  // button and its touch area move together.
  const float size = kCloseMillimetres * dpi / 25.4f, margin = kMarginMillimetres * dpi / 25.4f;
  return {w - margin - size, margin, size, size};
}

void AdLook::Load() {
  if (loaded_) return;
  // Set before the loading, so a missing picture is not looked for again at each GUI pass; the
  // drawing below goes on without it.
  loaded_ = true;
  picture_ = LoadTextureResource(owner_, "ui/ad_picture");
  close_ = LoadTextureResource(owner_, "ui/close");
}

void AdLook::DrawBanner(const SimBanner& banner, const eng::Rect& r) {
  Load();
  eng::Gui::Box(r, "", Look(kCard, kInk, eng::TextRole::None, 0.12f));
  // For a banner of 640 x 100: pad 10, picture 80, text from x = 105, badge 125 wide from x = 505.
  // The name's label is 390 wide and ends at 495, one pad short of the badge.
  const float pad = r.height * 0.1f, side = r.height - 2 * pad;
  if (picture_) eng::Gui::DrawTexture({r.x + pad, r.y + pad, side, side}, picture_);
  const float text_x = r.x + side + 2.5f * pad;
  const float badge_w = r.height * 1.25f;
  eng::Gui::Box({r.x + r.width - badge_w - pad, r.y + pad, badge_w, r.height * 0.36f}, "Test ad",
                Look(kBadge, kInk, eng::TextRole::Caption, 0.5f));
  eng::Gui::Label({text_x, r.y + pad, r.width - (text_x - r.x) - badge_w - 2 * pad, r.height * 0.5f}, banner.network,
                  Look(eng::Color::Clear(), kInk, eng::TextRole::Body, 0, eng::TextAlign::MidLeft));
  // The badge ends at 0.46 of the height and this line starts at 0.5, so it can run on below the
  // badge to the right edge.
  eng::Gui::Label({text_x, r.y + r.height * 0.5f, r.width - (text_x - r.x) - pad, r.height * 0.42f},
                  "Fresh fish for city cats",
                  Look(eng::Color::Clear(), kInk, eng::TextRole::Caption, 0, eng::TextAlign::MidLeft));
}

void AdLook::DrawFullScreen(const SimFullScreen& ad, float countdown, float w, float h, float dpi) {
  Load();
  eng::Gui::Box({0, 0, w, h}, "", Look(kVeil, kInk, eng::TextRole::None, 0));
  const float mm = dpi / 25.4f;
  // The card is at most 1.2 times as wide as it is high. On 2000 x 1000 it is 1008 x 840; at 1000
  // x 1000 the limit of 0.6 of the width makes it 600 wide.
  const float card_h = h * 0.84f, card_w = std::min(w * 0.6f, card_h * 1.2f);
  const eng::Rect card{(w - card_w) / 2, (h - card_h) / 2, card_w, card_h};
  eng::Gui::Box(card, "", Look(kCard, kInk, eng::TextRole::None, 0.05f));
  const float side = card_h * 0.45f;
  if (picture_) eng::Gui::DrawTexture({card.x + (card_w - side) / 2, card.y + 4 * mm, side, side}, picture_);
  eng::Gui::Box({card.x + 3 * mm, card.y + 3 * mm, 18 * mm, 6 * mm}, "Test ad",
                Look(kBadge, kInk, eng::TextRole::Caption, 0.5f));
  // The 4 mm repeats the picture's offset from the card's top, so the two must change together; 2
  // mm more separate picture and text.
  const float text_y = card.y + 4 * mm + side + 2 * mm;
  eng::Gui::Label({card.x, text_y, card_w, 9 * mm}, ad.network,
                  Look(eng::Color::Clear(), kInk, eng::TextRole::Title, 0));
  eng::Gui::Label({card.x, text_y + 9 * mm, card_w, 6 * mm}, KindName(ad),
                  Look(eng::Color::Clear(), kInk, eng::TextRole::Body, 0));

  const eng::Rect close = CloseRect(w, h, dpi);
  // A countdown only where a reward waits; an ad that grants nothing never shows one.
  if (ad.rewardable && countdown > 0) {
    // The pill starts 9 mm above the card's lower edge and is 7 mm high, which leaves 2 mm below
    // it.
    const eng::Rect pill{card.x + (card_w - 37 * mm) / 2, card.y + card_h - 9 * mm, 37 * mm, 7 * mm};
    // Rounded up, so 2.1 seconds reads 3 and the last fraction of a second reads 1, not 0.
    eng::Gui::Box(pill, "Reward in " + std::to_string(static_cast<int>(std::ceil(countdown))),
                  Look(kDark, kCard, eng::TextRole::Body, 0.5f));
  }
  eng::Gui::Box(close, "", Look(kDark, kCard, eng::TextRole::None, 0.5f));
  const float inset = close.width * 0.25f;
  if (close_)
    eng::Gui::DrawTexture({close.x + inset, close.y + inset, close.width - 2 * inset, close.height - 2 * inset},
                          close_);
}

}  // namespace game::sdk
