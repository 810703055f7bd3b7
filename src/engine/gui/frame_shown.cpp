// The record of what the GUI drew in the last frame, in the dump's form.
//
// The GUI service keeps the record in every run, window or headless: each
// immediate-mode call notes itself in the repaint pass (Gui:: controls,
// gui_controls.cpp) and each retained widget placed on a canvas notes itself
// when the canvases draw (UiRouter::Draw). Numbers go through the field
// codecs, so two runs write the same bytes.
#include "engine/gui.h"

namespace eng {

const char* GuiItemKindName(GuiItemShown::Kind k) {
  switch (k) {
    case GuiItemShown::Kind::Label:
      return "label";
    case GuiItemShown::Kind::Button:
      return "button";
    case GuiItemShown::Kind::Box:
      return "box";
    case GuiItemShown::Kind::Texture:
      return "texture";
    case GuiItemShown::Kind::SlideBar:
      return "slideBar";
  }
  return "?";
}

Json FrameShownJson(const GuiFrameShown& shown) {
  Json items = Json::array();
  for (const GuiItemShown& it : shown.items) {
    Json j;
    j["kind"] = GuiItemKindName(it.kind);
    j["text"] = it.text;
    j["rect"] = FieldCodec<Rect>::Save(it.rect);
    j["color"] = FieldCodec<Color>::Save(it.color);
    j["texture"] = it.texture;
    j["order"] = it.order;
    if (it.kind == GuiItemShown::Kind::SlideBar) j["value"] = FieldCodec<float>::Save(it.value);
    j["component"] = it.component;
    j["object"] = it.object;
    items.push_back(std::move(j));
  }
  Json widgets = Json::array();
  for (const WidgetShown& w : shown.widgets) {
    Json j;
    j["object"] = w.object;
    j["type"] = w.type;
    j["rect"] = FieldCodec<Rect>::Save(w.rect);
    if (!w.text.empty()) j["text"] = w.text;
    if (!w.texture.empty()) j["texture"] = w.texture;
    widgets.push_back(std::move(j));
  }
  return {{"items", items}, {"widgets", widgets}};
}

}  // namespace eng
