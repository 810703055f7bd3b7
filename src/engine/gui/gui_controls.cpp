// The Gui:: controls. Each call runs in every pass and does the pass's part:
//
//   layout        interactive controls note rectangle and depth
//   pointer down  the first control under the pointer that no noted control
//                 at a smaller depth covers takes it (becomes the hot control)
//   pointer drag  the hot slider follows the pointer
//   pointer up    the hot control lets go; a button reports the press when
//                 the pointer is still inside it
//   repaint       draw ops, in the state the control is in (normal, hovered, held)
//
// Controls are told apart across passes and frames by the order in which
// they are called in a pass, so the game's OnGuiPass code must call the same
// controls in every pass of a frame (it does: it draws what it shows).
// Called outside a GUI pass, the controls do nothing.
#include <algorithm>
#include <cmath>

#include "engine/gui.h"
#include "gui/gui_internal.h"

namespace eng {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

const Skin& CurrentSkin() { return Gui::skin ? *Gui::skin : Skin::Default(); }

bool HasBackground(const StateLook& s) { return s.background || s.backgroundColor.a > 0; }

enum class Look { Normal, Hover, Active };

void DrawBackground(GuiService& gui, const Rect& r, const Style& style, Look look) {
  const StateLook* state = look == Look::Active ? &style.active : look == Look::Hover ? &style.hover : &style.normal;
  if (!HasBackground(*state)) state = &style.normal;  // a state without a background looks like normal
  GuiDrawOp op;
  op.rect = r;
  if (state->background) {
    op.kind = GuiDrawOp::Kind::Image;
    op.texture = state->background;
    op.color = Gui::color;
  } else if (state->backgroundColor.a > 0) {
    op.kind = GuiDrawOp::Kind::Fill;
    op.color = Mul(state->backgroundColor, Gui::color);
    op.rounding = style.rounding * std::min(r.width, r.height);
  } else {
    return;
  }
  gui.AddImmediateOp(std::move(op));
}

// Text and/or an image inside the style's padding.
void DrawContent(GuiService& gui, const Rect& r, const Style& style, Look look, const std::string* text,
                 const TexturePtr* image) {
  const StateLook& state = look == Look::Active ? style.active : look == Look::Hover ? style.hover : style.normal;
  Rect inner = style.padding.Remove(r);
  if (image && *image) {
    // Scaled down to fit, aspect kept, placed by the alignment.
    Vec2 size = gui_detail::TextureSize(**image);
    if (size.x > 0 && size.y > 0) {
      float k = std::min({1.0f, inner.width / size.x, inner.height / size.y});
      size *= std::max(k, 0.0f);
    }
    Vec2 at = gui_detail::AlignedTextOrigin(inner, size, style.alignment);
    GuiDrawOp op;
    op.kind = GuiDrawOp::Kind::Image;
    op.rect = {at.x, at.y, size.x, size.y};
    op.texture = *image;
    op.color = Gui::color;
    gui.AddImmediateOp(std::move(op));
  }
  if (text && !text->empty()) {
    GuiDrawOp op;
    op.kind = GuiDrawOp::Kind::Text;
    op.rect = inner;
    op.text = *text;
    op.color = Mul(state.textColor, Gui::color);
    op.fontSize = style.textRole != TextRole::None ? gui.TextPixels(style.textRole)
                  : style.fontSize > 0             ? static_cast<float>(style.fontSize)
                                                   : gui.DefaultFontSize();
    op.alignment = style.alignment;
    op.wordWrap = style.wordWrap;
    gui.AddImmediateOp(std::move(op));
  }
}

const StateLook& StateOf(const Style& style, Look look) {
  return look == Look::Active ? style.active : look == Look::Hover ? style.hover : style.normal;
}

// The background texture a control drew in `look` ("" for none), as DrawBackground picks it.
std::string BackgroundName(const Style& style, Look look) {
  const StateLook* state = &StateOf(style, look);
  if (!HasBackground(*state)) state = &style.normal;
  return gui_detail::TextureName(state->background);
}

// Notes a call that drew text (and perhaps a background) in the frame's record.
void NoteShown(GuiService& gui, GuiItemShown::Kind kind, const Rect& r, const Style& style, Look look,
               const std::string* text, const TexturePtr* image) {
  GuiItemShown item;
  item.kind = kind;
  item.rect = r;
  if (text) item.text = *text;
  item.color = text && !text->empty() ? Mul(StateOf(style, look).textColor, Gui::color) : Gui::color;
  item.texture = image && *image ? gui_detail::TextureName(*image) : BackgroundName(style, look);
  gui.NoteItemShown(std::move(item));
}

// The pointer is over the control and nothing in front of it covers it.
bool Hovered(GuiService& gui, const Rect& r) {
  Vec2 p = gui.eventPointer();
  return r.Contains(p) && !gui.Covered(p, Gui::order);
}

Look LookOf(GuiService& gui, int id, const Rect& r) {
  bool hot = gui.hotControl() == id;
  bool over = Hovered(gui, r);
  if (hot) return over ? Look::Active : Look::Hover;
  if (over && gui.hotControl() == 0) return Look::Hover;
  return Look::Normal;
}

bool ButtonImpl(const Rect& r, const std::string* text, const TexturePtr* image, const Style& style) {
  GuiService* gui = GuiService::Current();
  if (!gui) return false;
  int id = gui->NextControlId();
  switch (gui->currentEvent()) {
    case GuiEvent::Layout:
      gui->NoteControl(r, Gui::order);
      break;
    case GuiEvent::PointerDown:
      if (!gui->eventUsed() && Hovered(*gui, r)) {
        gui->SetHotControl(id);
        gui->UseEvent();
      }
      break;
    case GuiEvent::PointerUp:
      if (gui->hotControl() == id) {
        gui->SetHotControl(0);
        gui->UseEvent();
        return r.Contains(gui->eventPointer());
      }
      break;
    case GuiEvent::Repaint: {
      Look look = LookOf(*gui, id, r);
      DrawBackground(*gui, r, style, look);
      DrawContent(*gui, r, style, look, text, image);
      NoteShown(*gui, GuiItemShown::Kind::Button, r, style, look, text, image);
      break;
    }
    default:
      break;
  }
  return false;
}

float ThumbWidth(const Rect& r, const Style& thumb) { return thumb.fixedWidth > 0 ? thumb.fixedWidth : r.height; }

}  // namespace

namespace gui_detail {

Vec2 AlignedTextOrigin(const Rect& box, Vec2 size, TextAlign a) {
  int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  float x = box.x + (box.width - size.x) * 0.5f * static_cast<float>(col);
  float y = box.y + (box.height - size.y) * 0.5f * static_cast<float>(row);
  return {x, y};
}

}  // namespace gui_detail

GuiEvent Gui::currentEvent() {
  GuiService* gui = GuiService::Current();
  return gui ? gui->currentEvent() : GuiEvent::None;
}

void Gui::DrawTexture(const Rect& position, const TexturePtr& texture) {
  GuiService* gui = GuiService::Current();
  if (!gui || gui->currentEvent() != GuiEvent::Repaint || !texture) return;
  GuiDrawOp op;
  op.kind = GuiDrawOp::Kind::Image;
  op.rect = position;
  op.texture = texture;
  op.color = color;
  gui->AddImmediateOp(std::move(op));
  GuiItemShown item;
  item.kind = GuiItemShown::Kind::Texture;
  item.rect = position;
  item.color = color;
  item.texture = gui_detail::TextureName(texture);
  gui->NoteItemShown(std::move(item));
}

namespace {

// A label and a box draw alike; the record tells them apart.
void TextItem(GuiItemShown::Kind kind, const Rect& position, const std::string& text, const Style& style) {
  GuiService* gui = GuiService::Current();
  if (!gui || gui->currentEvent() != GuiEvent::Repaint) return;
  DrawBackground(*gui, position, style, Look::Normal);
  DrawContent(*gui, position, style, Look::Normal, &text, nullptr);
  NoteShown(*gui, kind, position, style, Look::Normal, &text, nullptr);
}

}  // namespace

void Gui::Label(const Rect& position, const std::string& text) { Label(position, text, CurrentSkin().label); }
void Gui::Label(const Rect& position, const std::string& text, const Style& style) {
  TextItem(GuiItemShown::Kind::Label, position, text, style);
}

void Gui::Box(const Rect& position, const std::string& text) { Box(position, text, CurrentSkin().box); }
void Gui::Box(const Rect& position, const std::string& text, const Style& style) {
  TextItem(GuiItemShown::Kind::Box, position, text, style);
}

bool Gui::Button(const Rect& position, const std::string& text) { return Button(position, text, CurrentSkin().button); }
bool Gui::Button(const Rect& position, const std::string& text, const Style& style) {
  return ButtonImpl(position, &text, nullptr, style);
}
bool Gui::Button(const Rect& position, const TexturePtr& image) {
  return Button(position, image, CurrentSkin().button);
}
bool Gui::Button(const Rect& position, const TexturePtr& image, const Style& style) {
  return ButtonImpl(position, nullptr, &image, style);
}

float Gui::SliderValueAt(const Rect& r, float pointer_x, float left, float right, float thumb_width) {
  float span = r.width - thumb_width;
  float t = span > 0 ? Clamp01((pointer_x - r.x - thumb_width * 0.5f) / span)
                     : (pointer_x < r.x + r.width * 0.5f ? 0.0f : 1.0f);
  return left + (right - left) * t;
}

float Gui::SlideBar(const Rect& position, float value, float left, float right) {
  const Skin& s = CurrentSkin();
  return SlideBar(position, value, left, right, s.slider, s.sliderThumb);
}

float Gui::SlideBar(const Rect& r, float value, float left, float right, const Style& slider, const Style& thumb) {
  GuiService* gui = GuiService::Current();
  if (!gui) return value;
  int id = gui->NextControlId();
  float tw = ThumbWidth(r, thumb);
  switch (gui->currentEvent()) {
    case GuiEvent::Layout:
      gui->NoteControl(r, order);
      break;
    case GuiEvent::PointerDown:
      if (!gui->eventUsed() && Hovered(*gui, r)) {
        gui->SetHotControl(id);
        gui->UseEvent();
        return SliderValueAt(r, gui->eventPointer().x, left, right, tw);
      }
      break;
    case GuiEvent::PointerDrag:
      if (gui->hotControl() == id) {
        gui->UseEvent();
        return SliderValueAt(r, gui->eventPointer().x, left, right, tw);
      }
      break;
    case GuiEvent::PointerUp:
      if (gui->hotControl() == id) {
        gui->SetHotControl(0);
        gui->UseEvent();
        return SliderValueAt(r, gui->eventPointer().x, left, right, tw);
      }
      break;
    case GuiEvent::Repaint: {
      Look look = LookOf(*gui, id, r);
      DrawBackground(*gui, r, slider, look == Look::Active ? Look::Hover : look);
      float lo = std::min(left, right), hi = std::max(left, right);
      float t = right != left ? (std::clamp(value, lo, hi) - left) / (right - left) : 0.0f;
      float th = thumb.fixedHeight > 0 ? thumb.fixedHeight : r.height;
      Rect knob{r.x + t * std::max(0.0f, r.width - tw), r.y + (r.height - th) * 0.5f, tw, th};
      DrawBackground(*gui, knob, thumb, look);
      GuiItemShown item;
      item.kind = GuiItemShown::Kind::SlideBar;
      item.rect = r;
      item.color = color;
      item.texture = BackgroundName(slider, look == Look::Active ? Look::Hover : look);
      item.value = value;
      gui->NoteItemShown(std::move(item));
      break;
    }
    default:
      break;
  }
  return value;
}

}  // namespace eng
