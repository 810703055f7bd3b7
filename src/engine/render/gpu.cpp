// The renderer's GL objects for one context: the shader programs (the lit
// variants compiled when first drawn, the shadow depth and sky programs up
// front), the shadow map, the scene's own multisampled or scaled target and
// the buffer of instanced draws. Everything here belongs to one context
// generation: a new context (the window reopened, the phone back from the
// background) starts from nothing.
//
// The shader sources live in render/shaders/ and are built into the program
// (the build turns each file into a string). The lit shader is compiled per
// variant: each define switches one feature in, so a pixel pays only for
// what its object uses (SKINNED, SHADOWS, SOFT_SHADOWS, POINT_LIGHTS,
// FOG_MODE 1..3, UNLIT, INSTANCED). gl::BuildProgram puts the desktop or ES
// preamble in front of each.
#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "render/frame.h"
#include "render/shaders/lit_frag.h"
#include "render/shaders/lit_vert.h"
#include "render/shaders/shadow_depth_frag.h"
#include "render/shaders/shadow_depth_vert.h"
#include "render/shaders/sky_frag.h"
#include "render/shaders/sky_vert.h"

namespace eng {

std::string VariantDefines(unsigned key) {
  std::string d;
  if (key & kSkinned) d += "#define SKINNED\n";
  if (key & kShadows) d += "#define SHADOWS\n";
  if (key & kSoftShadows) d += "#define SOFT_SHADOWS\n";
  if (key & kPointLights) d += "#define POINT_LIGHTS\n";
  if (key & kUnlit) d += "#define UNLIT\n";
  if (key & kInstanced) d += "#define INSTANCED\n";
  d += "#define FOG_MODE " + std::to_string((key >> kFogShift) & 3u) + "\n";
  return d;
}

bool RenderService::Gpu::Prepare(Log& log, int shadow_map_size) {
  if (generation != gl::Generation()) {
    *this = Gpu{};  // names from an old context are gone with it
    generation = gl::Generation();
    std::string err;
    // The plain lit variant is built up front so a broken driver shows at once.
    bool ok = Lit(0, &err) != nullptr;
    const char* const depth_names[] = {"shadow depth", "shadow depth skinned", "shadow depth instanced"};
    const unsigned depth_keys[] = {0u, unsigned(kSkinned), unsigned(kInstanced)};
    for (int k = 0; ok && k < 3; ++k) {
      std::string head = VariantDefines(depth_keys[k]);
      std::string vs = head + shader_source::shadow_depth_vert, fs = head + shader_source::shadow_depth_frag;
      depth[k] = gl::BuildProgram(depth_names[k], vs.c_str(), fs.c_str(), &err);
      ok = depth[k] != 0;
      if (ok) depth_mvp[k] = glGetUniformLocation(depth[k], "uLightMVP");
    }
    if (ok) sky = gl::BuildProgram("sky", shader_source::sky_vert, shader_source::sky_frag, &err);
    if (!sky) {
      failed = true;
      log.Line("renderer: " + err);
    } else {
      depth_joints = glGetUniformLocation(depth[1], "uJoints");
      sky_inv = glGetUniformLocation(sky, "uInvViewProj");
      sky_top = glGetUniformLocation(sky, "uSky");
      sky_horizon = glGetUniformLocation(sky, "uHorizon");
      sky_ground = glGetUniformLocation(sky, "uGround");
      glGenVertexArrays(1, &empty_vao);
      glGenBuffers(1, &instance_vbo);
      white = std::make_shared<Texture>(1, 1, PixelFormat::Rgba8, "white");
      white->SetTexel(0, 0, Color::White());
      white->Upload();
    }
  }
  if (failed) return false;
  const int size = shadow_map_size;
  if (shadow_size != size) {
    if (!shadow_tex) glGenTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);  // (glDrawBuffer is desktop-only)
    glReadBuffer(GL_NONE);
    shadow_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!shadow_ok) log.Line("renderer: shadow map framebuffer is incomplete; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    shadow_size = size;
  }
  return true;
}

bool RenderService::Gpu::SceneTarget(int w, int h, int samples) {
  if (scene_fbo && w == scene_w && h == scene_h && samples == scene_samples) return scene_ok;
  ReleaseSceneTarget();
  GLint max_samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(max_samples)));
  glGenFramebuffers(1, &scene_fbo);
  glGenRenderbuffers(1, &scene_color);
  glGenRenderbuffers(1, &scene_depth);
  glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, scene_color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color);
  glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
  scene_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (scene_ok && samples > 1) {
    glGenFramebuffers(1, &resolve_fbo);
    glGenRenderbuffers(1, &resolve_color);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, resolve_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color);
    scene_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  scene_w = w;
  scene_h = h;
  scene_samples = samples;
  return scene_ok;
}

void RenderService::Gpu::ReleaseSceneTarget() {
  if (scene_fbo) glDeleteFramebuffers(1, &scene_fbo);
  if (resolve_fbo) glDeleteFramebuffers(1, &resolve_fbo);
  GLuint rbs[] = {scene_color, scene_depth, resolve_color};
  for (GLuint rb : rbs)
    if (rb) glDeleteRenderbuffers(1, &rb);
  scene_fbo = scene_color = scene_depth = resolve_fbo = resolve_color = 0;
  scene_w = scene_h = scene_samples = 0;
  scene_ok = false;
}

LitVariant* RenderService::Gpu::Lit(unsigned key, std::string* error) {
  auto it = lit.find(key);
  if (it != lit.end()) return it->second.program ? &it->second : nullptr;
  LitVariant& v = lit[key];
  std::string head = VariantDefines(key);
  std::string vs = head + shader_source::lit_vert, fs = head + shader_source::lit_frag;
  v.program = gl::BuildProgram(("lit " + std::to_string(key)).c_str(), vs.c_str(), fs.c_str(), error);
  if (!v.program) return nullptr;
  auto L = [&](const char* n) { return glGetUniformLocation(v.program, n); };
  v.u = {L("uModel"),       L("uViewProj"),    L("uNormalMatrix"), L("uShadowMatrix"),   L("uUVTransform"),
         L("uColor"),       L("uTex"),         L("uAmbientSky"),   L("uAmbientGround"),  L("uDirCount"),
         L("uDirDir"),      L("uDirColor"),    L("uPointCount"),   L("uPointPos"),       L("uPointColor"),
         L("uPointRange"),  L("uShadowLight"), L("uShadowMap"),    L("uShadowStrength"), L("uShadowBias"),
         L("uShadowTexel"), L("uCameraPos"),   L("uFogColor"),     L("uFogParams"),      L("uJoints")};
  return &v;
}

void RenderService::Gpu::Release() {
  if (generation && generation == gl::Generation()) {
    for (auto& [key, v] : lit)
      if (v.program) glDeleteProgram(v.program);
    for (GLuint d : depth) glDeleteProgram(d);
    if (instance_vbo) glDeleteBuffers(1, &instance_vbo);
    glDeleteProgram(sky);
    glDeleteVertexArrays(1, &empty_vao);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    ReleaseSceneTarget();
  }
  *this = Gpu{};
}

InstanceData Instance(const Mat4& model) {
  InstanceData d;
  std::copy_n(glm::value_ptr(model), 16, d.model);
  const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
  std::copy_n(glm::value_ptr(normal_matrix), 9, d.normal);
  return d;
}

// Points the bound mesh's layout at the instances from `first` on in `buffer`.
void BindInstances(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  const size_t base = first * sizeof(InstanceData);
  // GL takes offsets into the bound buffer as pointers.
  auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };  // NOLINT(performance-no-int-to-ptr)
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kInstanceModel + c);
    glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, model) + static_cast<size_t>(c) * 4 * sizeof(float)));
    glVertexAttribDivisor(kInstanceModel + c, 1);
  }
  for (GLuint c = 0; c < 3; ++c) {
    glEnableVertexAttribArray(kInstanceNormal + c);
    glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, normal) + static_cast<size_t>(c) * 3 * sizeof(float)));
    glVertexAttribDivisor(kInstanceNormal + c, 1);
  }
}

// Leaves the bound mesh's layout as its own draws expect it.
void UnbindInstances() {
  for (GLuint a = kInstanceModel; a < kInstanceNormal + 3; ++a) {
    glVertexAttribDivisor(a, 0);
    glDisableVertexAttribArray(a);
  }
}

}  // namespace eng
