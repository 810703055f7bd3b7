// Dear ImGui's draw lists, drawn with OpenGL 3.3 into the open window, for
// the GUI module (immediate-mode and retained GUI alike).
//
// Texture ids: an ImTextureID is a pointer to an eng::Texture. The font atlas
// is one too (made by ImGuiCreateFontTexture). For a game texture pass
// ImGuiTextureId(texture) and keep the shared_ptr alive while it is drawn;
// uvs in ImGui calls count from the image's top-left corner, as ImGui
// expects (the renderer turns our bottom-up rows round).
//
// Per frame, with a window open:
//   ImGuiCreateFontTexture();        // once, after adding fonts, before NewFrame
//   ... ImGui::NewFrame(); widgets; ImGui::Render();
//   RenderImGuiDrawData(ImGui::GetDrawData());   // e.g. from a RenderService overlay
#pragma once

#include <imgui.h>

#include <memory>

namespace eng {

class Texture;

// Builds the current ImGui context's font atlas into a texture and makes it
// the atlas's texture id (replacing an earlier one). Works without a GL
// context; the pixels go to the GPU at the first draw. Also tells ImGui what
// this renderer supports (large meshes through vertex offsets).
std::shared_ptr<Texture> ImGuiCreateFontTexture();
// Forgets the current context's font texture (before destroying the context).
void ImGuiDestroyFontTexture();

inline ImTextureID ImGuiTextureId(Texture* texture) { return static_cast<ImTextureID>(texture); }
inline ImTextureID ImGuiTextureId(const std::shared_ptr<Texture>& texture) { return ImGuiTextureId(texture.get()); }

// Draws `draw_data` over whatever is in the window's frame. Does nothing
// (and makes no GL calls) when no window is open or the data is empty.
void RenderImGuiDrawData(ImDrawData* draw_data);

}  // namespace eng
