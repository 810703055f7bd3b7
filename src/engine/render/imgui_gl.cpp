// The window's side of the GUI: Dear ImGui's OpenGL 3 renderer from the
// distribution's libimgui, started once per ImGui context and GL context.
//
// Assumes one GL context at a time (the window's), on the main thread. The
// renderer keeps its GL objects per ImGui context; they belong to the GL
// context that was current when it started, so it is shut down while that
// context still lives (gl::ContextClosing calls back here) and started again
// in the next one. The atlas's id stays null in ImGui's eyes and every other
// id is an eng::Texture*; both are swapped for GL names for the draw and put
// back after it, so the same draw data can be drawn twice (a screenshot).
#include "render/imgui_gl.h"

#include <backends/imgui_impl_opengl3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/render.h"
#include "render/gl.h"

namespace eng {

namespace {

struct ContextRenderer {
  uint64_t generation = 0;  // the GL context it started in; 0: not started
  bool fontsStale = false;
  ImTextureID font = nullptr;  // the atlas's GL name, as ImGui handed it out
};
std::map<ImGuiContext*, ContextRenderer> g_renderers;
bool g_hooked = false;

// Shuts down every started renderer while the closing GL context is current.
void ShutDownAll() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  for (auto& [context, r] : g_renderers) {
    if (r.generation == 0) continue;
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_Shutdown();
    r = ContextRenderer{};
  }
  ImGui::SetCurrentContext(previous);
}

// The renderer of the current ImGui context, started in the current GL context; null when it cannot start.
ContextRenderer* Started() {
  if (!g_hooked) {
    gl::OnContextClosing(ShutDownAll);
    g_hooked = true;
  }
  ContextRenderer& r = g_renderers[ImGui::GetCurrentContext()];
  if (r.generation == gl::Generation()) return &r;
  if (r.generation != 0) {  // started in a GL context that is gone without telling us: forget it
    ImGui::GetIO().BackendRendererUserData = nullptr;
    ImGui::GetIO().BackendRendererName = nullptr;
    r = ContextRenderer{};
  }
  if (!ImGui_ImplOpenGL3_Init(gl::IsEs() ? "#version 300 es" : "#version 330 core")) {
    std::fprintf(stderr, "GUI renderer: the OpenGL 3 renderer does not start in this context\n");
    return nullptr;
  }
  r.generation = gl::Generation();
  return &r;
}

ImTextureID GlName(ImTextureID id, ImTextureID font) {
  if (!id) return font;
  // GL names travel in ImGui's pointer-sized id.
  const auto name = static_cast<uintptr_t>(static_cast<Texture*>(id)->GpuId());
  return reinterpret_cast<ImTextureID>(name);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

void ImGuiFontsChanged() {
  if (!ImGui::GetCurrentContext()) return;
  if (auto it = g_renderers.find(ImGui::GetCurrentContext()); it != g_renderers.end()) it->second.fontsStale = true;
}

void ImGuiReleaseRenderer() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  auto it = g_renderers.find(context);
  if (it == g_renderers.end()) return;
  if (it->second.generation != 0 && it->second.generation == gl::Generation()) ImGui_ImplOpenGL3_Shutdown();
  ImGui::GetIO().BackendRendererUserData = nullptr;
  g_renderers.erase(it);
}

void RenderImGuiDrawData(ImDrawData* dd) {
  if (!dd || !dd->Valid || dd->CmdListsCount == 0 || !gl::Ready()) return;
  if (dd->DisplaySize.x <= 0 || dd->DisplaySize.y <= 0) return;
  ContextRenderer* r = Started();
  if (!r) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (r->fontsStale && r->font) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  r->fontsStale = false;
  ImGui_ImplOpenGL3_NewFrame();  // makes its shaders and the atlas's texture when it has none
  if (atlas->TexID) {
    r->font = atlas->TexID;
    atlas->SetTexID(nullptr);
  }

  std::vector<ImTextureID> ours;
  for (int n = 0; n < dd->CmdListsCount; ++n)
    for (ImDrawCmd& cmd : dd->CmdLists[n]->CmdBuffer) {
      ours.push_back(cmd.TextureId);
      if (!cmd.UserCallback) cmd.TextureId = GlName(cmd.TextureId, r->font);
    }
  // Our textures' rows run bottom-up and the callers' uvs say so; nothing to turn round here.
  ImGui_ImplOpenGL3_RenderDrawData(dd);
  size_t i = 0;
  for (int n = 0; n < dd->CmdListsCount; ++n)
    for (ImDrawCmd& cmd : dd->CmdLists[n]->CmdBuffer) cmd.TextureId = ours[i++];
}

}  // namespace eng
