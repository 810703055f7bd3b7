// The GUI's draw lists drawn into the open window by Dear ImGui's own OpenGL 3
// renderer (the distribution's libimgui: GL 3.3 core, or OpenGL ES 3.0 when
// the window speaks it, picked by the GLSL version the renderer is given).
//
// Texture ids: an ImTextureID is a pointer to an eng::Texture, or null for the
// font atlas. The ids stay ours while the GUI builds its frame (headless runs
// never touch GL); only while drawing are they swapped for GL names, so a
// texture uploads itself the first time a window shows it. For a game texture
// pass ImGuiTextureId(texture) and keep the shared_ptr alive while it is
// drawn. ImGui's uvs count from the image's top-left corner; our textures'
// rows run bottom-up, so callers give top-left uvs of (u, 1 - v).
//
// Per frame, with a window open:
//   ... build the atlas; ImGui::NewFrame(); widgets; ImGui::Render();
//   RenderImGuiDrawData(ImGui::GetDrawData());   // e.g. from a RenderService overlay
// and after rebuilding an atlas, ImGuiFontsChanged().
#pragma once

#include <imgui.h>

#include <memory>

namespace eng {

class Texture;

inline ImTextureID ImGuiTextureId(Texture* texture) { return static_cast<ImTextureID>(texture); }
inline ImTextureID ImGuiTextureId(const std::shared_ptr<Texture>& texture) { return ImGuiTextureId(texture.get()); }

// The current ImGui context's font atlas was rebuilt: its GPU copy is made
// again at the next draw. Safe without a window.
void ImGuiFontsChanged();
// Lets go of the current context's renderer and its GL objects (before
// destroying the context). Safe without a window.
void ImGuiReleaseRenderer();

// Draws `draw_data` over whatever is in the window's frame, starting the
// renderer for the current ImGui context on first use (and again after the
// window's GL context was replaced). Does nothing (and makes no GL calls)
// when no window is open or the data is empty.
void RenderImGuiDrawData(ImDrawData* draw_data);

}  // namespace eng
