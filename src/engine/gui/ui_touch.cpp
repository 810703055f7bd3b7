// On-screen touch controls of the mission scenes. They are canvas widgets:
// the UiRouter gives them the finger (eng::Input's pointer, which the window
// feeds from the first finger or the mouse) when it goes down on them, every
// frame while it is held, and when it comes up. They write eng::Input under
// the source "touch", before the frame's OnFrame, so the cat moves in the same
// frame the finger does. Hiding a control (or its canvas) while it is held
// lets go of everything it was feeding. The names they feed (axes, buttons,
// keys) are checked when the scene loads: a typing mistake would otherwise
// give a control that does nothing.
#include <algorithm>
#include <cmath>

#include "engine/ui.h"

namespace eng {

namespace {

constexpr const char* kSource = "touch";
// Pixels; 0 takes half the smaller side of the stick's box.
constexpr FieldRange kRadiusRange{1, 100000, true};
// Millimetres on the screen; 0 keeps the radius in pixels.
constexpr FieldRange kRadiusMillimetresRange{1, 200, true};

const bool kRegistered = [] {
  RegisterComponent<TouchStick>("TouchStick", [](auto& c) {
    c.Field("radius", &TouchStick::radius, kRadiusRange);
    c.Field("radiusMillimetres", &TouchStick::radiusMillimetres, kRadiusMillimetresRange);
    c.Field("horizontalAxis", &TouchStick::horizontalAxis, CheckAxisName);
    c.Field("verticalAxis", &TouchStick::verticalAxis, CheckAxisName);
    c.Field("baseColor", &TouchStick::baseColor);
    c.Field("knobColor", &TouchStick::knobColor);
  });
  RegisterComponent<TouchButton>("TouchButton", [](auto& c) {
    c.Field("button", &TouchButton::button, CheckButtonName);
    c.Field("key", &TouchButton::key, CheckKeyName);
    c.Field("onPress", &TouchButton::onPress);
    c.Field("interactable", &TouchButton::interactable);
  });
  RegisterComponent<TouchDragArea>("TouchDragArea", [](auto& c) {
    c.Field("sensitivity", &TouchDragArea::sensitivity);
    c.Field("button", &TouchDragArea::button, CheckButtonName);
    c.Field("axisX", &TouchDragArea::axisX, CheckAxisName);
    c.Field("axisY", &TouchDragArea::axisY, CheckAxisName);
  });
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------

float TouchStick::RadiusFor(const Rect& rect) const {
  if (radiusMillimetres > 0 && sceneObject() != nullptr) {
    if (float pixels = world().device().PixelsForMillimetres(radiusMillimetres); pixels > 0) return pixels;
  }
  return radius > 0 ? radius : std::min(rect.width, rect.height) * 0.5f;
}

Vec2 TouchStick::ValueAt(const Rect& rect, Vec2 pointer) const {
  float r = RadiusFor(rect);
  if (r <= 0) return {0, 0};
  Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  Vec2 v = (pointer - centre) / r;
  v.y = -v.y;  // screen y runs down; "Vertical" is up-positive
  float len = glm::length(v);
  return len > 1 ? v / len : v;
}

void TouchStick::Feed(Vec2 v) {
  value_ = v;
  world().input.SetAxisFrom(kSource, horizontalAxis, v.x);
  world().input.SetAxisFrom(kSource, verticalAxis, v.y);
}

void TouchStick::OnPointerDown(Vec2 pointer, const Rect& rect) { Feed(ValueAt(rect, pointer)); }
void TouchStick::OnPointerHeld(Vec2 pointer, Vec2 /*delta*/, const Rect& rect) { Feed(ValueAt(rect, pointer)); }
void TouchStick::OnPointerUp(Vec2 /*pointer*/, bool /*over_it*/) { Feed({0, 0}); }
void TouchStick::OnSwitchOff() {
  Widget::OnSwitchOff();
  if (value_ != Vec2(0, 0)) Feed({0, 0});
}

void TouchStick::Draw(GuiService& gui, const Rect& rect, float /*scale*/) {
  float r = RadiusFor(rect);
  if (r <= 0) return;
  Vec2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  GuiDrawOp base;
  base.kind = GuiDrawOp::Kind::Circle;
  base.rect = {centre.x - r, centre.y - r, 2 * r, 2 * r};
  base.color = baseColor;
  gui.AddCanvasOp(base);
  float kr = r * 0.4f;
  Vec2 knob = centre + Vec2(value_.x, -value_.y) * r;
  GuiDrawOp k;
  k.kind = GuiDrawOp::Kind::Circle;
  k.rect = {knob.x - kr, knob.y - kr, 2 * kr, 2 * kr};
  k.color = knobColor;
  gui.AddCanvasOp(k);
}

// ---------------------------------------------------------------------------

void TouchButton::OnPointerDown(Vec2 /*pointer*/, const Rect& /*rect*/) {
  held_ = true;
  if (!button.empty()) world().input.SetButtonFrom(kSource, button, true);
  if (!key.empty()) world().input.SetKey(key, true);
  std::vector<Binding> calls = onPress;
  for (auto& b : calls) b.Call();
}

void TouchButton::Release() {
  if (!held_) return;
  held_ = false;
  if (!button.empty()) world().input.SetButtonFrom(kSource, button, false);
  if (!key.empty()) world().input.SetKey(key, false);
}

void TouchButton::OnPointerUp(Vec2 /*pointer*/, bool /*over_it*/) { Release(); }
void TouchButton::OnSwitchOff() {
  Widget::OnSwitchOff();
  Release();
}

// ---------------------------------------------------------------------------

void TouchDragArea::OnPointerDown(Vec2 /*pointer*/, const Rect& /*rect*/) {
  held_ = true;
  if (!button.empty()) world().input.SetButtonFrom(kSource, button, true);
}

void TouchDragArea::OnPointerHeld(Vec2 /*pointer*/, Vec2 delta, const Rect& /*rect*/) {
  if (delta.x != 0) world().input.AddAxisDelta(axisX, delta.x * sensitivity);
  if (delta.y != 0) world().input.AddAxisDelta(axisY, -delta.y * sensitivity);
}

void TouchDragArea::OnPointerUp(Vec2 /*pointer*/, bool /*over_it*/) {
  if (!held_) return;
  held_ = false;
  if (!button.empty()) world().input.SetButtonFrom(kSource, button, false);
}

void TouchDragArea::OnSwitchOff() {
  Widget::OnSwitchOff();
  OnPointerUp({0, 0}, false);
}

}  // namespace eng
