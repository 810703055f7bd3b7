// ImGui's renderer side on OpenGL 3.3 core or OpenGL ES 3.0. Assumes ImGui's default 16-bit
// indices and ImDrawVert layout, one GL context at a time (the window's).
// Each draw list's vertices and indices are streamed into one buffer pair;
// each command sets a scissor from its clip rectangle (GL counts rows from
// the bottom) and binds its texture, an eng::Texture that uploads itself on
// first use. Font atlases keep ImGui's top-down rows; every other texture has
// its v turned round in the vertex shader so ImGui's top-left uvs show our
// bottom-up textures the right way up.
#include "render/imgui_gl.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <set>

#include "engine/render.h"
#include "render/gl.h"

namespace eng {

namespace {

// BuildProgram puts the #version line and the ES precisions in front, so none stand here. uFlipV
// is set to 0 or 1, and mix then picks one of two values: with 1, a v of 0.25 becomes 0.75; with 0
// it passes through.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
uniform float uFlipV;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = vec2(aUV.x, mix(aUV.y, 1.0 - aUV.y, uFlipV));
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUV); }
)";

// The GL names and uniform locations made for one context. They mean something only while
// `generation` equals gl::Generation(); EnsureGl replaces the whole struct when it does not.
struct ImGuiGl {
  uint64_t generation = 0;
  bool failed = false;
  GLuint program = 0, vao = 0, vbo = 0, ebo = 0;
  GLint proj = -1, flip = -1, tex = -1;
};
ImGuiGl g_gl;

// g_fonts owns one texture per atlas, and g_font_textures holds the same textures as bare pointers
// for the lookup at draw time. Both must change together: a pointer left behind could match a
// later texture at the same address, which would then be drawn without its v turned.
std::map<ImFontAtlas*, std::shared_ptr<Texture>> g_fonts;
std::set<const Texture*> g_font_textures;

// Builds the program and buffers once per context generation. A failure is remembered too, so a
// shader that does not build prints its error once per context and later frames just skip drawing.
bool EnsureGl() {
  if (g_gl.generation == gl::Generation()) return !g_gl.failed;
  // The old names are dropped without glDelete calls, because they belonged to a context that is
  // no longer current.
  g_gl = ImGuiGl{};
  g_gl.generation = gl::Generation();
  std::string err;
  g_gl.program = gl::BuildProgram("imgui", kVertex, kFragment, &err);
  if (!g_gl.program) {
    std::fprintf(stderr, "imgui renderer: %s\n", err.c_str());
    g_gl.failed = true;
    return false;
  }
  g_gl.proj = glGetUniformLocation(g_gl.program, "uProj");
  g_gl.flip = glGetUniformLocation(g_gl.program, "uFlipV");
  g_gl.tex = glGetUniformLocation(g_gl.program, "uTex");
  glGenVertexArrays(1, &g_gl.vao);
  glGenBuffers(1, &g_gl.vbo);
  glGenBuffers(1, &g_gl.ebo);
  return true;
}

// Points the vertex attributes at the bound buffer from vertex `first` on.
// This stands in for a base-vertex draw, which OpenGL ES 3.0 does not have.
void PointAttributes(size_t first) {
  // With the default 20-byte ImDrawVert, first = 100 gives base 2000: positions start at byte
  // 2000, uvs at 2008 and colours at 2016.
  const size_t base = first * sizeof(ImDrawVert);
  // GL takes buffer offsets as pointers.
  auto at = [&](size_t field) { return reinterpret_cast<void*>(base + field); };  // NOLINT(performance-no-int-to-ptr)
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
}

// Sets all the state the draw loop relies on, including the buffer bindings that its glBufferData
// calls fill. It runs at the start and again when a command asks for a reset.
void SetupState(ImDrawData* dd, int fb_w, int fb_h) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fb_w, fb_h);
  // Column-major orthographic matrix with y pointing down. For a display at (0, 0) of 800 x 600, x
  // = 800 maps to 2 - 1 = 1, y = 0 to 1 (top) and y = 600 to -2 + 1 = -1 (bottom).
  float l = dd->DisplayPos.x, r = dd->DisplayPos.x + dd->DisplaySize.x;
  float t = dd->DisplayPos.y, b = dd->DisplayPos.y + dd->DisplaySize.y;
  const float proj[16] = {2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                          (t + b) / (b - t), 0, 1};
  glUseProgram(g_gl.program);
  glUniformMatrix4fv(g_gl.proj, 1, GL_FALSE, proj);
  glUniform1i(g_gl.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  // The vertex array goes first, since the element buffer binding and the attribute settings below
  // are stored in it.
  glBindVertexArray(g_gl.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_gl.ebo);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  PointAttributes(0);
}

}  // namespace

std::shared_ptr<Texture> ImGuiCreateFontTexture() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "catgame_gl3";
  // This promise lets ImGui put more than 65536 vertices in one list despite 16-bit indices; the
  // VtxOffset handling in RenderImGuiDrawData keeps it.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  auto tex = std::make_shared<Texture>(w, h, PixelFormat::Rgba8, "imgui font");
  tex->sampling = Sampling::Smooth;
  tex->wrapMode = TextureEdge::Clamp;
  tex->SetPixelData(pixels, static_cast<size_t>(w) * h * 4);
  tex->Upload();
  // The old pointer leaves the set before the assignment below drops the map's hold on that
  // texture.
  if (auto it = g_fonts.find(io.Fonts); it != g_fonts.end()) g_font_textures.erase(it->second.get());
  g_fonts[io.Fonts] = tex;
  g_font_textures.insert(tex.get());
  io.Fonts->SetTexID(ImGuiTextureId(tex));
  return tex;
}

void ImGuiDestroyFontTexture() {
  if (!ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  if (auto it = g_fonts.find(io.Fonts); it != g_fonts.end()) {
    g_font_textures.erase(it->second.get());
    g_fonts.erase(it);
  }
  io.Fonts->SetTexID(nullptr);
}

void RenderImGuiDrawData(ImDrawData* dd) {
  if (!dd || !dd->Valid || dd->CmdListsCount == 0 || !gl::Ready()) return;
  // Size in pixels, not ImGui units: 800 x 600 at scale 2 gives 1600 x 1200. Leaving on zero also
  // keeps SetupState from dividing by a zero width or height.
  int fb_w = static_cast<int>(dd->DisplaySize.x * dd->FramebufferScale.x);
  int fb_h = static_cast<int>(dd->DisplaySize.y * dd->FramebufferScale.y);
  if (fb_w <= 0 || fb_h <= 0) return;
  if (!EnsureGl()) return;
  SetupState(dd, fb_w, fb_h);

  const ImVec2 off = dd->DisplayPos;
  const ImVec2 scale = dd->FramebufferScale;
  for (int n = 0; n < dd->CmdListsCount; ++n) {
    const ImDrawList* list = dd->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    // The vertex offset the attributes now stand at, so they are only set again when a command's
    // offset differs.
    size_t pointed_at = 0;
    PointAttributes(0);
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function, so it must be caught
        // before the call below. SetupState points the attributes back at vertex 0, hence the
        // reset of pointed_at.
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          SetupState(dd, fb_w, fb_h);
          pointed_at = 0;
        } else
          cmd.UserCallback(list, &cmd);
        continue;
      }
      float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
      float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      // In a 600-pixel-high frame a clip from y 100 to 150 becomes a scissor starting at row 450,
      // 50 rows high.
      glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fb_h) - y1), static_cast<int>(x1 - x0),
                static_cast<int>(y1 - y0));
      auto* tex = static_cast<Texture*>(cmd.GetTexID());
      GLuint name = tex ? tex->GpuId() : 0;
      glBindTexture(GL_TEXTURE_2D, name);
      glUniform1f(g_gl.flip, tex && !g_font_textures.count(tex) ? 1.0f : 0.0f);
      if (cmd.VtxOffset != pointed_at) {
        pointed_at = cmd.VtxOffset;
        PointAttributes(pointed_at);
      }
      // IdxOffset counts indices while GL wants bytes: offset 30 becomes byte 60 with 16-bit
      // indices.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));  // NOLINT(performance-no-int-to-ptr)
    }
  }
  // A scissor left on would also clip later draws and clears.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace eng
