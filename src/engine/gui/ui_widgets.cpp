// UiRoot widgets: Image, Text, Button, Toggle, Slider, and their scene-file
// registrations. Presses come from the UiRouter (ui_router.cpp), which has
// already checked that the widget is active, enabled and interactable; the
// scripted Press() operations check that themselves.
//
// A Pressable tints its target graphic every OnLateFrame from the router's
// state of this frame (pressed, under the pointer, not interactable).
// Sliders keep their fill and handle in step with the value in OnLateFrame,
// so a value set by game code shows in the same frame.
#include <algorithm>
#include <cmath>

#include "engine/render.h"
#include "engine/ui.h"

namespace eng {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void InvokeAll(const std::vector<Binding>& bindings) {
  // A binding may change the list (a menu rebuilding itself): call a copy.
  std::vector<Binding> calls = bindings;
  for (auto& b : calls) b.Call();
}

template <class T>
void GraphicFields(ClassBuilder<T>& c) {
  c.Field("color", static_cast<Color T::*>(&T::color));
  c.Field("catchesPointer", static_cast<bool T::*>(&T::catchesPointer));
}

template <class T>
void SelectableFields(ClassBuilder<T>& c) {
  // Members of the base, seen as members of T.
  c.Field("interactable", static_cast<bool T::*>(&T::interactable));
  c.Field("tintTarget", static_cast<Ref<Image> T::*>(&T::tintTarget));
  c.Field("normalColor", static_cast<Color T::*>(&T::normalColor));
  c.Field("hoverColor", static_cast<Color T::*>(&T::hoverColor));
  c.Field("pressedColor", static_cast<Color T::*>(&T::pressedColor));
  c.Field("disabledColor", static_cast<Color T::*>(&T::disabledColor));
}

// What a designer may set on the UI, so that every box stays a size the GUI
// can draw (a box of 5e9 units, or a design size of 1e-30 that makes every
// unit a billion pixels, would reach the GUI unbounded).
constexpr FieldRange kDesignSizeRange{1, 100000, true};  // pixels; 0 x 0: one unit is one pixel
constexpr FieldRange kFractionRange{0, 1};
constexpr FieldRange kBoxUnitsRange{-1000000, 1000000};  // canvas units
constexpr FieldRange kAnchorRange{-100, 100};            // fractions of the parent box
constexpr FieldRange kFontSizeRange{1, 1000, true};
constexpr FieldRange kRoundingRange{0, 0.5f};  // of the smaller side

const bool kRegistered = [] {
  RegisterComponent<UiRoot>("UiRoot", [](auto& c) {
    c.Field("drawOrder", &UiRoot::drawOrder);
    c.Field("designSize", &UiRoot::designSize, kDesignSizeRange);
    c.Field("matchHeight", &UiRoot::matchHeight, kFractionRange);
  });
  RegisterComponent<UiBox>("UiBox", [](auto& c) {
    c.Field("anchorLow", &UiBox::anchorLow, kAnchorRange);
    c.Field("anchorHigh", &UiBox::anchorHigh, kAnchorRange);
    c.Field("offset", &UiBox::offset, kBoxUnitsRange);
    c.Field("extraSize", &UiBox::extraSize, kBoxUnitsRange);
    c.Field("pivot", &UiBox::pivot, kAnchorRange);
  });
  RegisterComponent<Image>("Image", [](auto& c) {
    GraphicFields(c);
    c.Field("texture", &Image::texture);
    c.Field("texRect", &Image::texRect);
    c.Field("filled", &Image::filled);
    c.Field("rounding", &Image::rounding, kRoundingRange);
    c.Field("shadowColor", &Image::shadowColor);
    c.Field("shadowDepth", &Image::shadowDepth, kBoxUnitsRange);
  });
  RegisterComponent<Text>("Text", [](auto& c) {
    GraphicFields(c);
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize, kFontSizeRange);
    c.Enum("textRole", &Text::textRole, TextRoleNames());
    c.Enum("alignment", &Text::alignment, TextAlignNames());
    c.Field("wordWrap", &Text::wordWrap);
  });
  RegisterComponent<Button>("Button", [](auto& c) {
    SelectableFields(c);
    c.Field("onPress", &Button::onPress);
    c.Op("Press", &Button::Press);
  });
  RegisterComponent<Toggle>("Toggle", [](auto& c) {
    SelectableFields(c);
    c.Field("isOn", &Toggle::isOn);
    c.Field("graphic", &Toggle::graphic);
    c.Field("onChange", &Toggle::onChange);
    c.Op("Press", &Toggle::Press);
  });
  RegisterComponent<Slider>("Slider", [](auto& c) {
    SelectableFields(c);
    c.Field("minValue", &Slider::minValue);
    c.Field("maxValue", &Slider::maxValue);
    c.Field("value", &Slider::value);
    c.Field("integersOnly", &Slider::integersOnly);
    c.Field("fill", &Slider::fill);
    c.Field("handle", &Slider::handle);
    c.Field("onChange", &Slider::onChange);
    c.Op("SetValue", &Slider::SetValue);
  });
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------

void Image::Draw(GuiService& gui, const Rect& rect, float scale) {
  float fill_amount = Clamp01(filled);
  if (fill_amount <= 0) return;
  if (!texture && shadowColor.a > 0 && shadowDepth != 0) {
    GuiDrawOp shadow;
    shadow.kind = GuiDrawOp::Kind::Fill;
    shadow.rect = {rect.x, rect.y + shadowDepth * scale, rect.width * fill_amount, rect.height};
    shadow.color = {shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * color.a * stateTint.a};
    shadow.rounding = Clamp01(rounding) * std::min(shadow.rect.width, rect.height);
    gui.AddCanvasOp(std::move(shadow));
  }
  GuiDrawOp op;
  op.kind = texture ? GuiDrawOp::Kind::Image : GuiDrawOp::Kind::Fill;
  op.rect = {rect.x, rect.y, rect.width * fill_amount, rect.height};
  op.texture = texture;
  op.uv = {texRect.x, texRect.y, texRect.width * fill_amount, texRect.height};
  op.color = Mul(color, stateTint);
  if (!texture) op.rounding = Clamp01(rounding) * std::min(op.rect.width, rect.height);
  gui.AddCanvasOp(std::move(op));
}

void Text::Draw(GuiService& gui, const Rect& rect, float scale) {
  if (text.empty()) return;
  GuiDrawOp op;
  op.kind = GuiDrawOp::Kind::Text;
  op.rect = rect;
  op.text = text;
  op.fontSize =
      textRole != TextRole::None ? gui.TextPixels(textRole) : static_cast<float>(std::max(1, fontSize)) * scale;
  op.alignment = alignment;
  op.wordWrap = wordWrap;
  op.color = Mul(color, stateTint);
  gui.AddCanvasOp(std::move(op));
}

// ---------------------------------------------------------------------------

void Pressable::OnLateFrame() {
  Image* target = tintTarget ? tintTarget.Get() : sceneObject()->Get<Image>();
  if (!target) return;
  const UiRouter* router = nullptr;
  if (auto* gui = world().FindService<GuiService>()) router = &gui->router();
  bool pressed = router && router->pressed() == this;
  bool over = router && router->hovered() == this;
  if (!interactable)
    target->stateTint = disabledColor;
  else if (pressed && over)
    target->stateTint = pressedColor;
  else if (pressed || over)
    target->stateTint = hoverColor;
  else
    target->stateTint = normalColor;
}

bool Button::Click() {
  if (!isLive() || !interactable) return false;
  InvokeAll(onPress);
  return true;
}

void Button::Press() { Click(); }

void Button::OnPointerUp(Vec2 /*pointer*/, bool over_it) {
  if (over_it) Click();
}

void Toggle::OnFirstFrame() {
  if (auto* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::SetIsOn(bool on) {
  if (auto* g = graphic.Get()) g->SetEnabled(on);
  if (on == isOn) return;
  isOn = on;
  InvokeAll(onChange);
}

void Toggle::Press() {
  if (isLive() && interactable) SetIsOn(!isOn);
}

void Toggle::OnPointerUp(Vec2 /*pointer*/, bool over_it) {
  if (over_it) Press();
}

float Slider::fraction() const {
  if (maxValue == minValue) return 0;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetValue(float v) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (integersOnly) v = std::round(v);
  if (v == value) {
    SyncVisuals();
    return;
  }
  value = v;
  SyncVisuals();
  InvokeAll(onChange);
}

float Slider::ValueAt(const Rect& rect, float x) const {
  float t = rect.width > 0 ? Clamp01((x - rect.x) / rect.width) : 0.0f;
  return minValue + (maxValue - minValue) * t;
}

void Slider::OnFirstFrame() {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  if (integersOnly) value = std::round(value);
  SyncVisuals();
}

void Slider::OnLateFrame() {
  Pressable::OnLateFrame();
  SyncVisuals();
}

void Slider::OnPointerDown(Vec2 pointer, const Rect& rect) { SetValue(ValueAt(rect, pointer.x)); }

void Slider::OnPointerHeld(Vec2 pointer, Vec2 /*delta*/, const Rect& rect) { SetValue(ValueAt(rect, pointer.x)); }

void Slider::SyncVisuals() {
  float t = fraction();
  if (auto* f = fill.Get()) f->filled = t;
  if (auto* h = handle.Get()) h->anchorLow.x = h->anchorHigh.x = t;
}

}  // namespace eng
