// Pieces shared by the GUI module's files: text placement and the link to
// the renderer's textures (the only place that knows what a Texture is).
#pragma once

#include <memory>
#include <string>

#include "engine/gui.h"
#include "gui/gui_fonts.h"

struct ImGuiContext;

namespace eng {

// What the GUI service holds of the immediate-mode back end: its own ImGui
// context and the font's faces in that context's atlas.
struct GuiBackend {
  ImGuiContext* context = nullptr;
  std::unique_ptr<GuiFonts> fonts;
  static ImGuiContext* ContextOf(const GuiService& gui) { return gui.backend_->context; }
  static GuiFonts& FontsOf(const GuiService& gui) { return *gui.backend_->fonts; }
};

}  // namespace eng

namespace eng::gui_detail {

// Top-left corner of a text block of `size` placed in `box` by `a`.
Vec2 AlignedTextOrigin(const Rect& box, Vec2 size, TextAlign a);

// The ImGui texture id of a texture (it uploads itself when a window draws it).
void* ImGuiTextureOf(Texture& t);
// Pixel size of a texture.
Vec2 TextureSize(const Texture& t);
// The name the record of a frame gives a texture: its content name, else the
// name it was made with; "" for none.
std::string TextureName(const TexturePtr& t);
// A texture field as the renderer's codec reads and writes it.
std::string LoadTexture(TexturePtr& out, const Json& j, LoadContext& ctx);
Json SaveTexture(const TexturePtr& t);

}  // namespace eng::gui_detail
