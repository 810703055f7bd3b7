// The forward renderer. Once per frame, when a window is open:
//
//   1. the first directional light with shadows renders a depth map from an
//      orthographic box around the part of the main view near the camera
//      (snapped to whole texels so shadows do not shimmer as the cat runs);
//   2. each enabled camera, lowest depth first, clears (colour and depth,
//      depth only or nothing), then draws its draw list: opaque objects near
//      to far with depth writes, then (for a sky backdrop) the sky gradient at
//      the far plane where nothing opaque covers it, then see-through objects
//      far to near with blending and no depth writes; with multisampling (settings.samples)
//      or a render scale below 1 the cameras draw into the scene's own
//      target, which is then resolved and stretched into the window;
//   3. the overlays (the Gui) draw on top, at the window's full size.
//
// Lighting is per pixel: ambient, up to 4 directional and a few point lights,
// the shadow factor, then fog by distance. Objects outside a camera's frustum
// (by bounding sphere) are skipped. All GL objects belong to the current
// context generation and are rebuilt if the window is reopened.
#include "engine/render.h"
#include "engine/window.h"

#include "render/gl.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include "engine/model.h"

namespace eng {

namespace {

constexpr int kMaxDirLights = 4;
constexpr int kMaxPointLights = 8;

// The lit shader is compiled per variant: each define switches one feature
// in, so a pixel pays only for what its object uses (SKINNED, SHADOWS,
// SOFT_SHADOWS, POINT_LIGHTS, FOG_MODE 1..3, UNLIT).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[64];
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUVTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadowPos;
#endif
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  vec4 wp = skin * vec4(aPos, 1.0);
  vNormal = mat3(skin) * aNormal;
#else
  vec4 wp = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMatrix * aNormal;
#endif
  vWorldPos = wp.xyz;
  vUV = aUV * uUVTransform.xy + uUVTransform.zw;
  vColor = aColor;
#ifdef SHADOWS
  vShadowPos = uShadowMatrix * wp;
#endif
  gl_Position = uViewProj * wp;
}
)";

const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
#ifdef POINT_LIGHTS
uniform int uPointCount;
uniform vec3 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
#endif
#ifdef SHADOWS
in vec4 vShadowPos;
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;

float ShadowFactor(vec3 n, vec3 to_light) {
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - clamp(dot(n, to_light), 0.0, 1.0);
  float z = p.z - uShadowBias * (1.0 + 3.0 * slope);
#ifdef SOFT_SHADOWS
  // Four bilinear compares 1.5 texels apart: a 4x4 texel footprint.
  vec2 d = uShadowTexel * 0.75;
  float lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-d.x, -d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(d.x, -d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(-d.x, d.y), z)) +
                      texture(uShadowMap, vec3(p.xy + vec2(d.x, d.y), z)));
#else
  float lit = texture(uShadowMap, vec3(p.xy, z));
#endif
  return mix(1.0, lit, uShadowStrength);
}
#endif
#if FOG_MODE > 0
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
#endif

void main() {
  vec4 albedo = uColor * vColor * texture(uTex, vUV);
  vec3 rgb = albedo.rgb;
#ifndef UNLIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  // Ambient from the sky above and the ground below.
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < uDirCount; ++i) {
    vec3 to_light = -uDirDir[i];
    float nd = max(dot(n, to_light), 0.0);
#ifdef SHADOWS
    float s = (i == uShadowLight && nd > 0.0) ? ShadowFactor(n, to_light) : 1.0;
#else
    float s = 1.0;
#endif
    light += uDirColor[i] * nd * s;
  }
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i] - vWorldPos;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
  }
#endif
  rgb *= light;
#endif
#if FOG_MODE > 0
  float dist = length(vWorldPos - uCameraPos);
#if FOG_MODE == 1
  float f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
#elif FOG_MODE == 2
  float f = exp(-uFogParams.x * dist);
#else
  float f = exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
#endif
  rgb = mix(uFogColor, rgb, f);
#endif
  oColor = vec4(rgb, albedo.a);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMVP;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[64];
#endif
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  gl_Position = uLightMVP * (skin * vec4(aPos, 1.0));
#else
  gl_Position = uLightMVP * vec4(aPos, 1.0);
#endif
#ifdef GL_ES
  // ES 3.0 has no depth clamping: casters nearer than the light's box are
  // pressed onto its near side here instead (exact for its straight rays).
  gl_Position.z = max(gl_Position.z, -gl_Position.w);
#endif
}
)";

const char* kDepthFragment = R"(
void main() {}
)";

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
  vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(w.xyz / w.w);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uSky, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.4));
  oColor = vec4(c, 1.0);
}
)";

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// Frustum planes (a, b, c, d), normals pointing inwards, from a -1..1 clip space.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (auto& v : p) {
    float len = glm::length(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

bool SphereOutside(const std::array<Vec4, 6>& planes, Vec4 sphere) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return true;
  return false;
}

}  // namespace

// Features a lit variant compiles in.
enum VariantBit : unsigned {
  kSkinned = 1,
  kShadows = 2,
  kSoftShadows = 4,
  kPointLights = 8,
  kUnlit = 16,
  kFogShift = 5,  // two bits: fog mode 0..3
};

struct LitVariant {
  GLuint program = 0;
  struct {
    GLint model, view_proj, normal_matrix, shadow_matrix, uv_transform, color, tex, ambient_sky, ambient_ground;
    GLint dir_count, dir_dir, dir_color, point_count, point_pos, point_color, point_range;
    GLint shadow_light, shadow_map, shadow_strength, shadow_bias, shadow_texel;
    GLint camera_pos, fog_color, fog_params, joints;
  } u{};
  uint64_t camera_stamp = 0;  // the camera pass whose uniforms it holds
};

std::string VariantDefines(unsigned key) {
  std::string d;
  if (key & kSkinned) d += "#define SKINNED\n";
  if (key & kShadows) d += "#define SHADOWS\n";
  if (key & kSoftShadows) d += "#define SOFT_SHADOWS\n";
  if (key & kPointLights) d += "#define POINT_LIGHTS\n";
  if (key & kUnlit) d += "#define UNLIT\n";
  d += "#define FOG_MODE " + std::to_string((key >> kFogShift) & 3u) + "\n";
  return d;
}

struct RenderService::Gpu {
  uint64_t generation = 0;
  bool failed = false;
  std::map<unsigned, LitVariant> lit;  // by variant key, compiled when first drawn
  GLuint depth[2] = {0, 0};            // plain, skinned
  GLint depth_mvp[2] = {-1, -1}, depth_joints = -1;
  GLuint sky = 0;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  bool shadow_ok = false;
  std::shared_ptr<Texture> white;
  GLint sky_inv = -1, sky_top = -1, sky_horizon = -1, sky_ground = -1;
  uint64_t camera_stamp = 0;
  // The scene's own target when it is multisampled or scaled: `scene_fbo`
  // (samples as asked), resolved into `resolve_fbo` (one sample) and then
  // stretched into the window.
  GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0, resolve_fbo = 0, resolve_color = 0;
  int scene_w = 0, scene_h = 0, scene_samples = 0;
  bool scene_ok = false, scene_reported = false;

  // Makes the scene target `w` x `h` with `samples`; false when the driver
  // cannot (then the scene draws straight into the window).
  bool SceneTarget(int w, int h, int samples) {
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

  void ReleaseSceneTarget() {
    if (scene_fbo) glDeleteFramebuffers(1, &scene_fbo);
    if (resolve_fbo) glDeleteFramebuffers(1, &resolve_fbo);
    GLuint rbs[] = {scene_color, scene_depth, resolve_color};
    for (GLuint rb : rbs)
      if (rb) glDeleteRenderbuffers(1, &rb);
    scene_fbo = scene_color = scene_depth = resolve_fbo = resolve_color = 0;
    scene_w = scene_h = scene_samples = 0;
    scene_ok = false;
  }

  // The variant for `key`, compiled now if it is new; null (and `error`) if it does not build.
  LitVariant* Lit(unsigned key, std::string* error) {
    auto it = lit.find(key);
    if (it != lit.end()) return it->second.program ? &it->second : nullptr;
    LitVariant& v = lit[key];
    std::string head = VariantDefines(key);
    std::string vs = head + kLitVertex, fs = head + kLitFragment;
    v.program = gl::BuildProgram(("lit " + std::to_string(key)).c_str(), vs.c_str(), fs.c_str(), error);
    if (!v.program) return nullptr;
    auto L = [&](const char* n) { return glGetUniformLocation(v.program, n); };
    v.u = {L("uModel"),        L("uViewProj"),    L("uNormalMatrix"), L("uShadowMatrix"), L("uUVTransform"),
           L("uColor"),        L("uTex"),         L("uAmbientSky"),   L("uAmbientGround"), L("uDirCount"),
           L("uDirDir"),       L("uDirColor"),    L("uPointCount"),   L("uPointPos"),     L("uPointColor"),
           L("uPointRange"),   L("uShadowLight"), L("uShadowMap"),    L("uShadowStrength"), L("uShadowBias"),
           L("uShadowTexel"),  L("uCameraPos"),   L("uFogColor"),     L("uFogParams"),    L("uJoints")};
    return &v;
  }

  void Release() {
    if (generation && generation == gl::Generation()) {
      for (auto& [key, v] : lit)
        if (v.program) glDeleteProgram(v.program);
      glDeleteProgram(depth[0]);
      glDeleteProgram(depth[1]);
      glDeleteProgram(sky);
      glDeleteVertexArrays(1, &empty_vao);
      if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
      if (shadow_tex) glDeleteTextures(1, &shadow_tex);
      ReleaseSceneTarget();
    }
    *this = Gpu{};
  }
};

RenderService::RenderService(World& world) : world_(world), gpu_(std::make_unique<Gpu>()) {}

RenderService::~RenderService() { gpu_->Release(); }

EnvironmentSettings RenderService::CurrentEnvironment() const {
  if (auto* rs = world_.FindFirstOf<SceneLook>(); rs && rs->isLive())
    return static_cast<const EnvironmentSettings&>(*rs);
  return environment;
}

int RenderService::AddOverlay(std::function<void()> draw) {
  overlays_.emplace_back(next_overlay_, std::move(draw));
  return next_overlay_++;
}

void RenderService::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

std::vector<DrawItem> RenderService::BuildDrawList(const Camera& camera) const {
  auto planes = FrustumPlanes(camera.ViewProjectionMatrix());
  Vec3 cam_pos = camera.transform().position();
  Vec3 cam_fwd = camera.transform().forward();
  std::vector<DrawItem> opaque, see_through;
  for (MeshView* r : world_.FindAllOf<MeshView>()) {
    if (!r->isLive() || !r->mesh) continue;
    auto* skin = dynamic_cast<const SkinView*>(r);
    Vec4 sphere = skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere();
    if (SphereOutside(planes, sphere)) continue;
    DrawItem item{r, r->drawMaterial().IsTransparent(), glm::dot(Vec3(sphere) - cam_pos, cam_fwd)};
    (item.transparent ? see_through : opaque).push_back(item);
  }
  std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  std::stable_sort(see_through.begin(), see_through.end(), [](auto& a, auto& b) { return a.distance > b.distance; });
  opaque.insert(opaque.end(), see_through.begin(), see_through.end());
  return opaque;
}

namespace {

struct ShadowView {
  bool on = false;
  int light_index = -1;
  Mat4 matrix{1};
  float bias = 0;
  float strength = 1;
  bool soft = false;
  float texel = 0;
};

}  // namespace

void RenderService::OnRender() {
  Window* window = Window::Active();
  if (!window || !gl::Ready()) return;
  Gpu& g = *gpu_;

  // ---- GL objects for this context ----
  if (g.generation != gl::Generation()) {
    g = Gpu{};  // names from an old context are gone with it
    g.generation = gl::Generation();
    std::string err;
    // The plain lit variant is built up front so a broken driver shows at once.
    bool ok = g.Lit(0, &err) != nullptr;
    for (int k = 0; ok && k < 2; ++k) {
      std::string head = VariantDefines(k ? unsigned(kSkinned) : 0u);
      std::string vs = head + kDepthVertex, fs = head + kDepthFragment;
      g.depth[k] = gl::BuildProgram(k ? "shadow depth skinned" : "shadow depth", vs.c_str(), fs.c_str(), &err);
      ok = g.depth[k] != 0;
      if (ok) g.depth_mvp[k] = glGetUniformLocation(g.depth[k], "uLightMVP");
    }
    if (ok) g.sky = gl::BuildProgram("sky", kSkyVertex, kSkyFragment, &err);
    if (!g.sky) {
      g.failed = true;
      world_.log.Line("renderer: " + err);
    } else {
      g.depth_joints = glGetUniformLocation(g.depth[1], "uJoints");
      g.sky_inv = glGetUniformLocation(g.sky, "uInvViewProj");
      g.sky_top = glGetUniformLocation(g.sky, "uSky");
      g.sky_horizon = glGetUniformLocation(g.sky, "uHorizon");
      g.sky_ground = glGetUniformLocation(g.sky, "uGround");
      glGenVertexArrays(1, &g.empty_vao);
      g.white = std::make_shared<Texture>(1, 1, PixelFormat::Rgba8, "white");
      g.white->SetTexel(0, 0, Color::White());
      g.white->Upload();
    }
  }
  if (g.failed) return;
  int size = std::clamp(settings.shadowMapSize, 64, 8192);
  if (g.shadow_size != size) {
    if (!g.shadow_tex) glGenTextures(1, &g.shadow_tex);
    if (!g.shadow_fbo) glGenFramebuffers(1, &g.shadow_fbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadow_tex, 0);
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);  // (glDrawBuffer is desktop-only)
    glReadBuffer(GL_NONE);
    g.shadow_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!g.shadow_ok) world_.log.Line("renderer: shadow map framebuffer is incomplete; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    g.shadow_size = size;
  }

  const int fb_w = window->drawableWidth(), fb_h = window->drawableHeight();
  stats_ = {};

  std::vector<Camera*> cameras;
  for (Camera* c : world_.FindAllOf<Camera>())
    if (c->isLive()) cameras.push_back(c);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<Light*> dir_lights, point_lights;
  for (Light* l : world_.FindAllOf<Light>())
    if (l->isLive()) (l->type == LightType::Directional ? dir_lights : point_lights).push_back(l);
  if (dir_lights.size() > kMaxDirLights) dir_lights.resize(kMaxDirLights);
  const EnvironmentSettings env = CurrentEnvironment();

  // Where the scene draws: the window, or its own target when multisampled or scaled.
  const int samples = std::clamp(settings.samples, 1, 16);
  const float scale = std::isfinite(settings.renderScale) ? std::clamp(settings.renderScale, 0.25f, 1.0f) : 1.0f;
  const int scene_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_w) * scale)));
  const int scene_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_h) * scale)));
  bool offscreen = samples > 1 || scene_w != fb_w || scene_h != fb_h;
  if (offscreen && !g.SceneTarget(scene_w, scene_h, samples)) {
    if (!g.scene_reported) world_.log.Line("renderer: the multisampled or scaled scene target is not available; "
                                           "drawing straight into the window");
    g.scene_reported = true;
    offscreen = false;
  }
  const GLuint target = offscreen ? g.scene_fbo : 0;
  const int view_w = offscreen ? scene_w : fb_w, view_h = offscreen ? scene_h : fb_h;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, view_w, view_h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  std::vector<MeshView*> all_renderers;
  for (MeshView* r : world_.FindAllOf<MeshView>())
    if (r->isLive() && r->mesh) all_renderers.push_back(r);

  auto report = [&](const std::string& what) {
    if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return;
    reported_.push_back(what);
    world_.log.Line("renderer: " + what);
  };

  for (Camera* cam : cameras) {
    ++stats_.cameras;
    const Vec3 cam_pos = cam->transform().position();
    const Vec3 cam_fwd = cam->transform().forward();

    // ---- shadow map ----
    ShadowView shadow;
    if (settings.shadows && g.shadow_ok)
      for (size_t i = 0; i < dir_lights.size(); ++i) {
        Light* l = dir_lights[i];
        if (l->shadows == LightShadows::None || l->shadowStrength <= 0) continue;
        float reach = std::min(settings.shadowDistance, cam->farPlane);
        float t = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        float radius = reach * std::sqrt(0.25f + t * t * (1.0f + cam->aspect() * cam->aspect()));
        Vec3 centre = cam_pos + cam_fwd * (reach * 0.5f);
        Vec3 dir = Normalized(l->transform().forward());
        if (Length(dir) < 0.5f) break;
        Quat lrot = LookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
        Mat4 to_light = glm::mat4_cast(glm::conjugate(lrot));
        Vec3 lc = Vec3(to_light * Vec4(centre, 1));
        float texel = 2.0f * radius / static_cast<float>(size);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        Mat4 light_view = glm::translate(Mat4(1), -lc) * to_light;
        Mat4 light_proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -3 * radius, 3 * radius);
        Mat4 light_vp = light_proj * light_view;

        glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (!gl::IsEs()) glEnable(GL_DEPTH_CLAMP);  // casters above the box still shadow it (ES: the shader)
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        std::vector<Mat4> joints;
        for (MeshView* r : all_renderers) {
          if (!r->castShadows || r->drawMaterial().IsTransparent()) continue;
          auto* skin = dynamic_cast<SkinView*>(r);
          Vec4 s = skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere();
          Vec3 p = Vec3(light_view * Vec4(Vec3(s), 1));
          if (std::abs(p.x) > radius + s.w || std::abs(p.y) > radius + s.w || p.z > 3 * radius + s.w) continue;
          if (skin && !skin->JointMatrices(joints)) continue;
          int count = r->mesh->BindForDraw(nullptr);
          if (!count) continue;
          const int k = skin ? 1 : 0;
          glUseProgram(g.depth[k]);
          Mat4 mvp = skin ? light_vp : light_vp * r->transform().LocalToWorld();
          glUniformMatrix4fv(g.depth_mvp[k], 1, GL_FALSE, glm::value_ptr(mvp));
          if (skin)
            glUniformMatrix4fv(g.depth_joints, static_cast<GLsizei>(joints.size()), GL_FALSE,
                               glm::value_ptr(joints[0]));
          glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
          ++stats_.shadowCasters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (!gl::IsEs()) glDisable(GL_DEPTH_CLAMP);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, view_w, view_h);

        shadow.on = true;
        shadow.light_index = static_cast<int>(i);
        shadow.matrix = light_vp;
        shadow.bias = std::max(l->shadowBias, 0.0f) / (6 * radius);
        shadow.strength = Clamp01(l->shadowStrength);
        shadow.soft = l->shadows == LightShadows::Soft && settings.softShadows;
        shadow.texel = 1.0f / static_cast<float>(size);
        break;
      }

    // ---- clear ----
    const Mat4 view = cam->ViewMatrix();
    const Mat4 proj = cam->ProjectionMatrix();
    const Mat4 view_proj = proj * view;
    glDepthMask(GL_TRUE);
    switch (cam->backdrop) {
      case Backdrop::SolidColor:
        glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, cam->clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case Backdrop::Sky:
        // The sky itself is drawn after the opaque objects, where nothing covers it.
        glClearColor(env.horizonColor.r, env.horizonColor.g, env.horizonColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case Backdrop::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case Backdrop::Nothing:
        break;
    }

    // ---- per-camera values, given to each variant the first time it draws for this camera ----
    ++g.camera_stamp;
    std::vector<Vec3> dirs, dir_colors;
    for (Light* l : dir_lights) {
      dirs.push_back(Normalized(l->transform().forward()));
      dir_colors.push_back(Rgb(l->color) * l->intensity);
    }
    std::vector<Vec3> point_pos, point_colors;
    std::vector<float> point_range;
    {
      std::vector<Light*> nearest = point_lights;
      std::stable_sort(nearest.begin(), nearest.end(), [&](Light* a, Light* b) {
        return Length(a->transform().position() - cam_pos) < Length(b->transform().position() - cam_pos);
      });
      size_t limit = static_cast<size_t>(std::clamp(settings.maxPointLights, 0, kMaxPointLights));
      if (nearest.size() > limit) nearest.resize(limit);
      for (Light* l : nearest) {
        point_pos.push_back(l->transform().position());
        point_colors.push_back(Rgb(l->color) * l->intensity);
        point_range.push_back(std::max(l->range, 1e-3f));
      }
    }
    const Vec3 ambient_sky = Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientSkyColor : env.ambientLight);
    const Vec3 ambient_ground =
        Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientGroundColor : env.ambientLight);
    const unsigned fog_mode =
        !env.fog ? 0u : env.fogMode == FogMode::Linear ? 1u : env.fogMode == FogMode::Exponential ? 2u : 3u;
    auto use = [&](LitVariant& v) {
      glUseProgram(v.program);
      if (v.camera_stamp == g.camera_stamp) return;
      v.camera_stamp = g.camera_stamp;
      glUniformMatrix4fv(v.u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
      glUniform3fv(v.u.camera_pos, 1, glm::value_ptr(cam_pos));
      glUniform3fv(v.u.ambient_sky, 1, glm::value_ptr(ambient_sky));
      glUniform3fv(v.u.ambient_ground, 1, glm::value_ptr(ambient_ground));
      glUniform1i(v.u.tex, 0);
      glUniform1i(v.u.shadow_map, 1);
      glUniform1i(v.u.dir_count, static_cast<GLint>(dirs.size()));
      if (!dirs.empty()) {
        glUniform3fv(v.u.dir_dir, static_cast<GLsizei>(dirs.size()), glm::value_ptr(dirs[0]));
        glUniform3fv(v.u.dir_color, static_cast<GLsizei>(dir_colors.size()), glm::value_ptr(dir_colors[0]));
      }
      glUniform1i(v.u.point_count, static_cast<GLint>(point_pos.size()));
      if (!point_pos.empty()) {
        glUniform3fv(v.u.point_pos, static_cast<GLsizei>(point_pos.size()), glm::value_ptr(point_pos[0]));
        glUniform3fv(v.u.point_color, static_cast<GLsizei>(point_colors.size()), glm::value_ptr(point_colors[0]));
        glUniform1fv(v.u.point_range, static_cast<GLsizei>(point_range.size()), point_range.data());
      }
      glUniform1i(v.u.shadow_light, shadow.on ? shadow.light_index : -1);
      glUniformMatrix4fv(v.u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(shadow.matrix));
      glUniform1f(v.u.shadow_strength, shadow.strength);
      glUniform1f(v.u.shadow_bias, shadow.bias);
      glUniform2f(v.u.shadow_texel, shadow.texel, shadow.texel);
      glUniform3fv(v.u.fog_color, 1, glm::value_ptr(Rgb(env.fogColor)));
      glUniform3f(v.u.fog_params, env.fogDensity, env.fogStartDistance, env.fogEndDistance);
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
    glActiveTexture(GL_TEXTURE0);
    glVertexAttrib4f(3, 1, 1, 1, 1);  // meshes without colours are white
    glVertexAttrib4f(4, 0, 0, 0, 0);
    glVertexAttrib4f(5, 1, 0, 0, 0);

    // ---- objects ----
    std::vector<DrawItem> items = BuildDrawList(*cam);
    stats_.culled += static_cast<int>(all_renderers.size() - items.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The sky gradient at the far plane, behind the opaque objects and before
    // the see-through ones: only the pixels nothing opaque covers are shaded.
    bool sky_pending = cam->backdrop == Backdrop::Sky;
    auto draw_sky = [&] {
      sky_pending = false;
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glUseProgram(g.sky);
      Mat4 rot_only = view;
      rot_only[3] = Vec4(0, 0, 0, 1);
      Mat4 inv = glm::inverse(proj * rot_only);
      glUniformMatrix4fv(g.sky_inv, 1, GL_FALSE, glm::value_ptr(inv));
      glUniform3fv(g.sky_top, 1, glm::value_ptr(Rgb(env.skyColor)));
      glUniform3fv(g.sky_horizon, 1, glm::value_ptr(Rgb(env.horizonColor)));
      glUniform3fv(g.sky_ground, 1, glm::value_ptr(Rgb(env.groundColor)));
      glBindVertexArray(g.empty_vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_TRUE);
    };
    for (const DrawItem& item : items) {
      MeshView* r = item.renderer;
      if (item.transparent && sky_pending) draw_sky();
      if (item.transparent && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      std::string err;
      int count = r->mesh->BindForDraw(&err);
      if (!count) {
        if (!err.empty()) report(err + " (on " + r->sceneObject()->Path() + ")");
        continue;
      }
      const Material& mat = r->drawMaterial();
      auto* skin = dynamic_cast<SkinView*>(r);
      std::vector<Mat4> joints;
      if (skin && !skin->JointMatrices(joints)) {
        report("skinned mesh on " + r->sceneObject()->Path() + " has a missing bone or no bind poses; not drawn");
        continue;
      }
      unsigned key = (fog_mode << kFogShift) | (skin ? kSkinned : 0u);
      if (!mat.lit) {
        key |= kUnlit;
      } else {
        if (shadow.on && r->receiveShadows) key |= kShadows | (shadow.soft ? kSoftShadows : 0u);
        if (!point_pos.empty()) key |= kPointLights;
      }
      std::string build_error;
      LitVariant* v = g.Lit(key, &build_error);
      if (!v) {
        report(build_error.empty() ? "shader variant " + std::to_string(key) + " does not build" : build_error);
        continue;
      }
      use(*v);
      if (skin) {
        glFrontFace(GL_CW);
        glUniformMatrix4fv(v->u.joints, static_cast<GLsizei>(joints.size()), GL_FALSE, glm::value_ptr(joints[0]));
        ++stats_.skinnedDrawn;
      } else {
        Mat4 model = r->transform().LocalToWorld();
        glm::mat3 m3(model);
        float det = glm::determinant(m3);
        if (std::abs(det) < 1e-12f) continue;  // squashed flat: nothing to see
        glm::mat3 normal_matrix = glm::transpose(glm::inverse(m3));
        glFrontFace(det < 0 ? GL_CCW : GL_CW);  // a mirroring scale turns the faces round
        glUniformMatrix4fv(v->u.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(v->u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
      }
      unsigned tex = mat.mainTexture ? mat.mainTexture->GpuId() : 0;
      if (!tex) tex = g.white->GpuId();
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform4f(v->u.uv_transform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
      glUniform4f(v->u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      ++stats_.objectsDrawn;
      if (item.transparent) ++stats_.transparentDrawn;
    }
    if (sky_pending) draw_sky();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
  }

  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  if (offscreen) {  // resolve the samples, then stretch into the window
    GLuint read = g.scene_fbo;
    if (g.scene_samples > 1) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene_fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolve_fbo);
      glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, scene_w, scene_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      read = g.resolve_fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, fb_w, fb_h, GL_COLOR_BUFFER_BIT,
                      scene_w == fb_w && scene_h == fb_h ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fb_w, fb_h);
  }

  auto overlays = overlays_;  // an overlay may remove itself
  for (auto& [id, draw] : overlays)
    if (draw) draw();
}

}  // namespace eng
