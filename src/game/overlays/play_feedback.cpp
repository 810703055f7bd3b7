// Play feedback and the camera's shake. See play_feedback.h.
//
// A bite is a fall of GameManagerMy::PlayerHealth from one frame to the
// next (a biting dog takes a point every frame): the edges stay red while
// the biting goes on and fade after it; the camera is thrown at the first
// bite after a calm and again each second the biting lasts. A catch is a
// rise of the catch count every rat adds to (Mission1Manager's, whichever
// mission runs; a mission resetting it is no catch).
#include "game/overlays/play_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/game_wide.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<PlayFeedback>("PlayFeedback", [](auto& c) {
  c.Field("counter", &PlayFeedback::counter);
  c.Field("healthFill", &PlayFeedback::healthFill);
  c.Field("flashSeconds", &PlayFeedback::flashSeconds);
  c.Field("flashOpacity", &PlayFeedback::flashOpacity);
  c.Field("bumpSeconds", &PlayFeedback::bumpSeconds);
  c.Field("bumpSize", &PlayFeedback::bumpSize);
  c.Field("shakeSize", &PlayFeedback::shakeSize);
  c.Field("pulsePerSecond", &PlayFeedback::pulsePerSecond);
  c.Reading("flash", [](const PlayFeedback& f) { return eng::Json(f.flash()); });
  c.Reading("bump", [](const PlayFeedback& f) { return eng::Json(f.bump()); });
  c.Reading("pulsing", [](const PlayFeedback& f) { return eng::Json(f.pulsing()); });
});

static const bool kShakeRegistered = eng::RegisterComponent<CameraShake>("CameraShake", [](auto& c) {
  c.Field("settleSeconds", &CameraShake::settleSeconds);
  c.Reading("size", [](const CameraShake& s) { return eng::Json(s.size()); });
});

namespace {

constexpr float kBiteKickEvery = 1;  // seconds of continuous biting between throws
constexpr float kCalmBeforeKick = 0.5f;

// A screen-sized picture, clear in the middle and red towards every edge.
std::shared_ptr<eng::Texture> MakeEdges() {
  const int w = 64, h = 36;
  auto t = std::make_shared<eng::Texture>(w, h, eng::PixelFormat::Rgba8, "bite edges");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = std::fabs((x + 0.5f) / w * 2 - 1), dy = std::fabs((y + 0.5f) / h * 2 - 1);
      const float edge = std::clamp((std::max(dx, dy) - 0.7f) / 0.3f, 0.0f, 1.0f);
      (void)t->SetTexel(x, y, eng::Color(0.85f, 0.02f, 0.02f, edge * edge));
    }
  t->Upload();
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Before the first frame

void PlayFeedback::OnFirstFrame() {
  health_ = start_health_ = GameManagerMyGameWide::PlayerHealth;
  catches_ = Mission1ManagerGameWide::deathCounter;
  if (eng::Text* t = counter.Get()) counter_font_ = t->fontSize;
  edges_ = MakeEdges();
}

// ---------------------------------------------------------------------------
// Late: after the health and the counters have been written this frame

void PlayFeedback::OnLateFrame() {
  const float dt = world().clock.frameTime;
  const int health = GameManagerMyGameWide::PlayerHealth;
  const int catches = Mission1ManagerGameWide::deathCounter;
  if (start_health_ <= 0) start_health_ = health;  // the health was set after this woke
  const bool bitten = health < health_;
  const bool caught = catches > catches_;
  health_ = health;
  catches_ = catches;
  if (dt <= 0) return;  // paused: nothing starts, nothing fades

  const bool after_calm = calm_ >= kCalmBeforeKick;
  calm_ = bitten ? 0 : calm_ + dt;
  since_kick_ += dt;
  flash_ = bitten ? 1.0f : std::max(0.0f, flash_ - dt / std::max(flashSeconds, 0.01f));
  if (bitten && (after_calm || since_kick_ >= kBiteKickEvery)) {
    if (auto* shake = world().FindFirstOf<CameraShake>()) shake->Kick(shakeSize);
    since_kick_ = 0;
  }

  bump_ = caught ? 1.0f : std::max(0.0f, bump_ - dt / std::max(bumpSeconds, 0.01f));
  if (eng::Text* t = counter.Get(); t && counter_font_ > 0)
    t->fontSize = static_cast<int>(std::lround(counter_font_ * (1 + bumpSize * bump_ * bump_)));

  pulsing_ = start_health_ > 0 && health < start_health_ / 3;
  pulse_time_ = pulsing_ ? pulse_time_ + dt : 0;
  if (eng::Image* fill = healthFill.Get(); fill && pulsing_) {
    // Between the bar's own red and a pale hot red.
    const float glow = 0.5f - 0.5f * std::cos(2 * 3.14159265f * pulsePerSecond * pulse_time_);
    fill->color = eng::Color(1, 0.55f * glow, 0.45f * glow, 1);
  }
}

// ---------------------------------------------------------------------------
// GUI pass

void PlayFeedback::OnGuiPass() {
  if (flash_ <= 0 || world().clock.rate <= 0 || !edges_) return;
  const float W = static_cast<float>(world().device().screenWidth());
  const float H = static_cast<float>(world().device().screenHeight());
  const eng::Color before = eng::Gui::color;
  const int order = eng::Gui::order;
  eng::Gui::order = 50;  // over the play screen, under the dialogs
  eng::Gui::color = eng::Color(1, 1, 1, flashOpacity * flash_);
  eng::Gui::DrawTexture({0, 0, W, H}, edges_);
  eng::Gui::color = before;
  eng::Gui::order = order;
}

// ---------------------------------------------------------------------------
// The camera's shake

void CameraShake::Kick(float size) { size_ = std::max(size_, size); }

void CameraShake::OnLateFrame() {
  const float dt = world().clock.frameTime;
  eng::Vec3 p = transform().position();
  // Nothing placed the camera since the last throw: take the throw back first.
  if (shaken_ && p == shaken_at_) p -= offset_;
  shaken_ = false;
  offset_ = {0, 0, 0};
  if (dt <= 0 || size_ <= 0.001f) {  // paused, or settled
    if (dt > 0) size_ = 0;
    transform().SetPosition(p);
    return;
  }
  time_ += dt;
  size_ *= std::exp(-dt / std::max(settleSeconds / 3, 0.01f));
  const eng::Vec3 right = transform().right(), up = transform().up();
  offset_ = right * (size_ * std::sin(time_ * 47.0f)) + up * (size_ * 0.7f * std::sin(time_ * 61.0f + 1.3f));
  shaken_at_ = p + offset_;
  shaken_ = true;
  transform().SetPosition(shaken_at_);
}

}  // namespace game
