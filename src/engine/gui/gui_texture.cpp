// The GUI's link to the renderer's textures: their ImGui texture ids (the
// texture itself, as the render module's ImGui renderer takes them), their
// sizes, and their scene-file form.
#include "engine/render.h"
#include "gui/gui_internal.h"
#include "render/imgui_gl.h"

namespace eng::gui_detail {

void* ImGuiTextureOf(Texture& t) { return ImGuiTextureId(&t); }

Vec2 TextureSize(const Texture& t) { return {static_cast<float>(t.width()), static_cast<float>(t.height())}; }

std::string TextureName(const TexturePtr& t) {
  if (!t) return "";
  return t->contentName().empty() ? t->name() : t->contentName();
}

std::string LoadTexture(TexturePtr& out, const Json& j, LoadContext& ctx) {
  return FieldCodec<std::shared_ptr<Texture>>::Load(out, j, ctx);
}

Json SaveTexture(const TexturePtr& t) { return FieldCodec<std::shared_ptr<Texture>>::Save(t); }

}  // namespace eng::gui_detail
