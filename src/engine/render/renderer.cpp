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
//
// What is drawn comes from the service's own lists (drawers, lights,
// cameras, scene looks), which the components join and leave as they switch
// on and off; nothing walks the world in a frame. With `settings.batching`:
//   - opaque pieces of one mesh and one look that a camera sees go in one
//     instanced draw (their matrices in a buffer refilled each pass), in the
//     shadow map too (by mesh alone);
//   - never-moving pieces (MeshView::neverMoves) are merged, per look,
//     shadow flags and 40 m square of the ground, into meshes already in
//     world space, made again when one of them joins, leaves, changes its
//     look or mesh; one that moves is left out of them for good.
// Draws still go nearest first (a draw's nearest piece counts), then the sky,
// then the see-through pieces one by one, farthest first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tuple>

#include "engine/model.h"
#include "engine/render.h"
#include "engine/window.h"
#include "render/gl.h"

namespace eng {

namespace {

// These limits equal the array sizes written into the lit fragment shader (uDirDir[4],
// uPointPos[8] and their companions). Raise one without the other and the count uniform makes the
// shader loop past the end of its arrays.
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
#ifdef INSTANCED
// One draw for many pieces of one mesh: each instance brings its own matrices.
layout(location = 6) in mat4 aModel;
layout(location = 10) in mat3 aNormalMatrix;
#define MODEL aModel
#define NORMAL_MATRIX aNormalMatrix
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#define MODEL uModel
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProj;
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
  vec4 wp = MODEL * vec4(aPos, 1.0);
  vNormal = NORMAL_MATRIX * aNormal;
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

// Light starts as an ambient mix by how far the normal points up, then each directional and point
// light adds its share, and the sum multiplies the albedo unless UNLIT is set. Point light falls
// off as the square of the remaining range: at 5 m from a light of range 10 it is 0.5 * 0.5 =
// 0.25. The fog factor f is the part of the object's colour that is kept: linear fog from 20 to
// 100 gives (100 - 60) / 80 = 0.5 at distance 60. Points outside the shadow box count as fully
// lit.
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

// What uLightMVP must hold depends on the variant. The plain one has no model matrix of its own,
// so the caller multiplies it in; the skinned and instanced ones reach world space through their
// joints or aModel, so they take the light's view-projection alone.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMVP;
#ifdef SKINNED
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uJoints[64];
#endif
#ifdef INSTANCED
layout(location = 6) in mat4 aModel;
#endif
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  gl_Position = uLightMVP * (skin * vec4(aPos, 1.0));
#elif defined(INSTANCED)
  gl_Position = uLightMVP * (aModel * vec4(aPos, 1.0));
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

// The shadow framebuffer has no colour attachment, so there is nothing to output; the depth is
// written by the fixed part of the pipeline.
const char* kDepthFragment = R"(
void main() {}
)";

// One triangle larger than the screen, made from gl_VertexID without a vertex buffer: ids 0, 1 and
// 2 give (-1,-1), (3,-1) and (-1,3), which covers the whole -1..1 square. With z equal to w the
// depth comes out as exactly 1, the far plane.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is turned back into a view direction, and the height of that direction picks the
// colour. The powers below 1 make the change quick near the horizon: at d.y = 0.1 the sky colour
// already has a share of about 0.25, and at d.y = -0.1 the ground colour has about 0.4.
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
  // glm stores matrices by column, so a row has to be gathered from the four columns.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  // A point is inside when -w <= x, y, z <= w in clip space, and each of the six inequalities is a
  // sum or difference of two rows. For the identity matrix the first plane is (1, 0, 0, 1), which
  // says x >= -1.
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (auto& v : p) {
    // Dividing by the length of the normal turns the plane equation into a true distance, which
    // SphereOutside needs to compare it with a radius. A plane with a zero normal is left as it is
    // to avoid dividing by zero.
    float len = glm::length(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

// The sphere is centre in xyz and radius in w. It is outside when it lies wholly behind one plane:
// against (1, 0, 0, 1) a sphere of radius 1 at x = -3 gives -2 < -1 and is dropped, at x = -1.5 it
// gives -0.5 and stays. The test errs towards keeping: a sphere past a corner may be behind no
// single plane and still be drawn.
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
  // The mode fills bits 5 and 6 (values 32 and 64), so the next free flag is 128. Fog mode 2 with
  // shadows, soft shadows and point lights makes the key 64 + 2 + 4 + 8 = 78, and VariantDefines
  // reads the mode back as (78 >> 5) & 3 = 2.
  kFogShift = 5,  // two bits: fog mode 0..3
  kInstanced = 128,
};

struct LitVariant {
  GLuint program = 0;
  // Uniforms that a variant compiles out have location -1, which GL ignores when a value is set,
  // so the drawing code can set them all without asking which features are in. Lit fills this
  // struct by position: a field added or moved here needs the same change in the list there.
  struct {
    GLint model, view_proj, normal_matrix, shadow_matrix, uv_transform, color, tex, ambient_sky, ambient_ground;
    GLint dir_count, dir_dir, dir_color, point_count, point_pos, point_color, point_range;
    GLint shadow_light, shadow_map, shadow_strength, shadow_bias, shadow_texel;
    GLint camera_pos, fog_color, fog_params, joints;
  } u{};
  // Gpu::camera_stamp is raised before the first camera draws, so the starting 0 matches no pass
  // and a new variant gets its uniforms on first use.
  uint64_t camera_stamp = 0;  // the camera pass whose uniforms it holds
};

// The text goes in front of the shader source, so it must hold nothing that may not come before
// the layout lines. FOG_MODE is defined even when it is 0, because the fragment shader compares
// its value instead of asking whether it exists.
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

// The GL names and the state that goes with them, valid for one context generation. OnRender
// replaces the whole struct when the generation changes, so whatever is added here starts again
// from its default after the window is reopened.
struct RenderService::Gpu {
  uint64_t generation = 0;
  // Set when the start-up shaders do not build; OnRender then returns early until a new context
  // generation resets it.
  bool failed = false;
  std::map<unsigned, LitVariant> lit;  // by variant key, compiled when first drawn
  GLuint depth[3] = {0, 0, 0};         // plain, skinned, instanced
  GLint depth_mvp[3] = {-1, -1, -1}, depth_joints = -1;
  GLuint instance_vbo = 0;  // the matrices of the instanced draws, refilled for each pass
  GLuint sky = 0;
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  // Zero is below the smallest size OnRender asks for (64), so a fresh struct makes the shadow map
  // be built on the first frame.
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
  // scene_reported keeps the log to one line per context when the target cannot be made, although
  // the attempt belongs to every frame.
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
    // Colour and depth must have the same sample count or the framebuffer is incomplete. A count
    // of 0 asks for plain storage with one sample.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_color);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
    scene_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled target cannot be stretched straight into the window, so it gets a partner
    // with one sample and the same size. It needs colour only, since depth is not read after the
    // scene is drawn.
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

  // Needs the context that made the objects to be current. Everything is put back to zero, so
  // calling it twice does no harm and the next SceneTarget call starts from nothing.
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
    // A variant that failed stays in the map with program 0, so it is not compiled again on every
    // draw. Such a later call leaves the error text untouched, which is why the caller has a
    // message of its own ready.
    if (it != lit.end()) return it->second.program ? &it->second : nullptr;
    // The entry is made before the build so that a failure is remembered too. A std::map does not
    // move its entries, so pointers handed out earlier stay good when new variants are added.
    LitVariant& v = lit[key];
    std::string head = VariantDefines(key);
    std::string vs = head + kLitVertex, fs = head + kLitFragment;
    v.program = gl::BuildProgram(("lit " + std::to_string(key)).c_str(), vs.c_str(), fs.c_str(), error);
    if (!v.program) return nullptr;
    auto L = [&](const char* n) { return glGetUniformLocation(v.program, n); };
    // The order here must follow the order of the fields in LitVariant::u.
    v.u = {L("uModel"),       L("uViewProj"),    L("uNormalMatrix"), L("uShadowMatrix"),   L("uUVTransform"),
           L("uColor"),       L("uTex"),         L("uAmbientSky"),   L("uAmbientGround"),  L("uDirCount"),
           L("uDirDir"),      L("uDirColor"),    L("uPointCount"),   L("uPointPos"),       L("uPointColor"),
           L("uPointRange"),  L("uShadowLight"), L("uShadowMap"),    L("uShadowStrength"), L("uShadowBias"),
           L("uShadowTexel"), L("uCameraPos"),   L("uFogColor"),     L("uFogParams"),      L("uJoints")};
    return &v;
  }

  void Release() {
    // Names are deleted only while the context that made them is still the current generation. In
    // a newer context the same numbers could belong to other objects, so then they are merely
    // forgotten.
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
};

// ---------------------------------------------------------------------------
// The lists

namespace {

// What makes two pieces look the same, so that one draw may carry both.
struct LookKey {
  // Textures are compared by address, so two textures with equal pixels still count as different
  // looks and do not share a draw.
  const Texture* texture = nullptr;
  Color color;
  Vec2 scale{1, 1}, offset{0, 0};
  bool lit = true;
  bool operator==(const LookKey&) const = default;
};

LookKey LookOf(const Material& m) { return {m.mainTexture.get(), m.color, m.textureScale, m.textureOffset, m.lit}; }

// A tuple gives looks an order, which the sorts need to bring equal looks together. The order
// itself has no meaning. A field added to LookKey must be added here as well, or pieces that
// differ in it could be grouped into one draw.
auto LookTuple(const LookKey& k) {
  return std::make_tuple(k.texture, k.color.r, k.color.g, k.color.b, k.color.a, k.scale.x, k.scale.y, k.offset.x,
                         k.offset.y, k.lit);
}

// The squares the never-moving pieces are merged by (metres): a merged mesh
// is still left out when its square is out of view.
constexpr float kMergeCell = 40;

}  // namespace

// A never-moving piece that may be merged now.
bool RenderService::WantsMerge(const MeshView& v) {
  // Skinned pieces are kept out because their vertices follow the bones, and see-through ones
  // because they must be sorted one by one from far to near. A piece with on_its_own_ set is
  // refused, which is how moved or unmergeable pieces stay out.
  return v.neverMoves && !v.on_its_own_ && v.mesh && v.isLive() && !dynamic_cast<const SkinView*>(&v) &&
         !v.drawMaterial().IsTransparent();
}

template <class T>
void RenderService::JoinInOrder(std::vector<T*>& list, T* member, uint64_t& next_order) {
  // The number is given once and kept when the member leaves; 0 means none was given yet.
  // Something switched off and on again therefore returns to its old place: with 3 and 9 in the
  // list, number 7 goes back between them. That keeps the choice of the first light or scene look
  // steady.
  if (!member->listed_order_) member->listed_order_ = next_order++;
  if (std::find(list.begin(), list.end(), member) != list.end()) return;
  auto at = std::upper_bound(list.begin(), list.end(), member,
                             [](const T* a, const T* b) { return a->listed_order_ < b->listed_order_; });
  list.insert(at, member);
}

// The never-moving pieces merged into meshes, one for each look, shadow
// flags and square of the ground.
struct RenderService::Still {
  // What a piece was like when it was merged. StillIsCurrent compares these values with the piece
  // as it is now to see whether the merged mesh still shows the truth. The pointers own nothing,
  // so RemoveDrawer has to take the member out when its view leaves.
  struct Member {
    MeshView* view = nullptr;
    Mat4 world{1};
    const Mesh* mesh = nullptr;
    uint64_t revision = 0;
    LookKey look;
    bool cast = true, receive = true;
  };
  // One draw of merged pieces. The vertices are already in world space, so the sphere is too, and
  // the batch is drawn with an identity model matrix. pieces is kept for the statistics.
  struct Batch {
    std::shared_ptr<Mesh> mesh;
    Material material;
    bool cast = true, receive = true;
    Vec4 sphere{0, 0, 0, 0};
    int pieces = 0;
  };
  std::vector<Member> members;
  std::vector<Batch> batches;
  // Set when a member has left: the members that remain all look unchanged, yet the merged mesh
  // still contains the one that is gone.
  bool dirty = false;
};

RenderService::RenderService(World& world)
    : world_(world), gpu_(std::make_unique<Gpu>()), still_(std::make_unique<Still>()) {
  // Made after the scene: what is switched on by now joins the lists once.
  for (SceneObject* o : world_.AllObjects())
    for (const auto& c : o->components()) {
      // A component joins only the list of its own kind, and the Add methods ignore one that is
      // already listed, so a repeated call does not make it draw twice.
      if (auto* v = dynamic_cast<MeshView*>(c.get()); v && v->switchedOn()) AddDrawer(v);
      if (auto* l = dynamic_cast<Light*>(c.get()); l && l->switchedOn()) AddLight(l);
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->switchedOn()) AddCamera(cam);
      if (auto* look = dynamic_cast<SceneLook*>(c.get()); look && look->switchedOn()) AddSceneLook(look);
    }
}

RenderService::~RenderService() {
  // The world may outlive its renderer in tests: its pieces forget the lists.
  for (MeshView* v : drawers_) {
    // AddDrawer takes a slot other than SIZE_MAX as already listed, so without this reset these
    // pieces could not join another service later.
    v->drawer_slot_ = SIZE_MAX;
    v->merged_ = false;
  }
  gpu_->Release();
}

void RenderService::AddDrawer(MeshView* view) {
  // Drawers get a lasting number like the other lists, but their vector is not kept in that order.
  // Sorts that need a steady result use the number to settle ties.
  if (!view->listed_order_) view->listed_order_ = next_order_++;
  // The slot doubles as the mark for being listed, which makes adding take constant time with no
  // search.
  if (view->drawer_slot_ != SIZE_MAX) return;
  view->drawer_slot_ = drawers_.size();
  drawers_.push_back(view);
}

void RenderService::RemoveDrawer(MeshView* view) {
  const size_t slot = view->drawer_slot_;
  // Checks that the slot really points at this view before anything is changed, so removing a view
  // that is not listed does nothing.
  if (slot == SIZE_MAX || slot >= drawers_.size() || drawers_[slot] != view) return;
  // The last drawer moves into the gap, so removal does not shift the rest: taking A out of A, B,
  // C leaves C, B with C now in slot 0.
  drawers_[slot] = drawers_.back();
  drawers_[slot]->drawer_slot_ = slot;
  drawers_.pop_back();
  // Must come after the moved drawer got its new slot: when the view is itself the last one, that
  // line has just written a slot into it.
  view->drawer_slot_ = SIZE_MAX;
  if (view->merged_) {  // its merged mesh is made again before the next draw; no pointer to it stays
    view->merged_ = false;
    std::erase_if(still_->members, [view](const Still::Member& m) { return m.view == view; });
    still_->dirty = true;
  }
}

void RenderService::AddLight(Light* light) { JoinInOrder(lights_, light, next_order_); }
void RenderService::RemoveLight(Light* light) { std::erase(lights_, light); }
void RenderService::AddCamera(Camera* camera) { JoinInOrder(cameras_, camera, next_order_); }
void RenderService::RemoveCamera(Camera* camera) { std::erase(cameras_, camera); }
void RenderService::AddSceneLook(SceneLook* look) { JoinInOrder(looks_, look, next_order_); }
void RenderService::RemoveSceneLook(SceneLook* look) { std::erase(looks_, look); }

// The first live scene look in joining order wins, and the service's own environment is the
// fallback. The result is a copy of the settings part alone, so later changes to the look do not
// reach it.
EnvironmentSettings RenderService::CurrentEnvironment() const {
  for (const SceneLook* look : looks_)
    if (look->isLive()) return static_cast<const EnvironmentSettings&>(*look);
  return environment;
}

int RenderService::AddOverlay(std::function<void()> draw) {
  // The id stored here and the one returned are the same, as the counter moves on only in the
  // return. Numbers are not handed out again, so removing with an old id cannot hit a newer
  // overlay.
  overlays_.emplace_back(next_overlay_, std::move(draw));
  return next_overlay_++;
}

void RenderService::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

// ---------------------------------------------------------------------------
// Merged never-moving pieces

bool RenderService::StillIsCurrent() {
  // The loop goes through all the members even after a difference is found. Each piece that moved
  // has to be marked before the rebuild, or the rebuild would take in its new position and merge
  // it again. Matrices are compared exactly, so the smallest move counts.
  Still& st = *still_;
  bool current = !st.dirty;
  for (Still::Member& m : st.members) {
    MeshView& v = *m.view;
    if (v.transform().LocalToWorld() != m.world) {
      // Marked never-moving, yet it moved: drawn on its own from now on.
      v.on_its_own_ = true;
      current = false;
    } else if (!WantsMerge(v) || v.mesh.get() != m.mesh || v.mesh->revision() != m.revision ||
               LookOf(v.drawMaterial()) != m.look || v.castShadows != m.cast || v.receiveShadows != m.receive) {
      current = false;
    }
  }
  // Looks for newcomers only when the members themselves are unchanged, because otherwise a
  // rebuild is due anyway and will pick the newcomers up.
  if (current)
    for (const MeshView* v : drawers_)
      if (!v->merged_ && WantsMerge(*v)) return false;  // one joined, or came back to a mergeable look
  return current;
}

void RenderService::UpdateStill() {
  Still& st = *still_;
  if (!settings.batching) {
    // Batching was switched off while merged meshes existed. The flags must be cleared, or
    // OnRender would leave these pieces out of the single draws with no batch to show them.
    if (!st.members.empty() || !st.batches.empty()) {
      for (Still::Member& m : st.members) m.view->merged_ = false;
      st = Still{};
    }
    return;
  }
  // Keeps the merged meshes and the merged_ flags in step with the scene, so this must run before
  // a frame sorts its pieces by that flag.
  if (!StillIsCurrent()) RebuildStill();
}

void RenderService::RebuildStill() {
  Still& st = *still_;
  // Clears the old flags first, since a piece that no longer qualifies is skipped below and would
  // otherwise keep its flag and vanish from the picture.
  for (Still::Member& m : st.members) m.view->merged_ = false;
  st = Still{};
  struct Entry {
    MeshView* view;
    Mat4 world;
    LookKey look;
    int cell_x, cell_z;
  };
  std::vector<Entry> entries;
  for (MeshView* v : drawers_) {
    if (!WantsMerge(*v)) continue;
    Mat4 w = v->transform().LocalToWorld();
    // A matrix with almost no volume has no usable inverse for the normals; a scale of 0.00005 on
    // all three axes gives 1.25e-13 and is refused.
    if (std::abs(glm::determinant(glm::mat3(w))) < 1e-12f || !v->mesh->Validate().empty()) {
      // Without this mark StillIsCurrent would see a piece that wants merging but is not merged
      // and ask for a rebuild on every frame.
      v->on_its_own_ = true;  // drawn (or reported) on its own
      continue;
    }
    Vec4 s = v->worldBoundingSphere();
    // The square comes from the centre of the piece, so a large piece may reach over its edge.
    // floor rather than plain truncation keeps squares equal on both sides of zero: x = 85 falls
    // in square 2 and x = -5 in square -1, while truncation would put -5 and 5 together in square
    // 0.
    entries.push_back({v, w, LookOf(v->drawMaterial()), static_cast<int>(std::floor(s.x / kMergeCell)),
                       static_cast<int>(std::floor(s.z / kMergeCell))});
  }
  // Everything that has to be the same within one merged draw: the look, both shadow flags and the
  // square.
  auto key = [](const Entry& e) {
    return std::tuple_cat(LookTuple(e.look),
                          std::make_tuple(e.view->castShadows, e.view->receiveShadows, e.cell_x, e.cell_z));
  };
  // Sorting puts pieces with equal keys next to each other. Within a group the joining number
  // decides, so the merged mesh does not depend on how removals have shuffled the drawer list.
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    auto ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a.view->listed_order_ < b.view->listed_order_;
  });
  // Each round takes one run of equal keys, from first up to but not including end, and turns it
  // into one batch.
  for (size_t first = 0; first < entries.size();) {
    size_t end = first + 1;
    while (end < entries.size() && key(entries[end]) == key(entries[first])) ++end;
    bool colors = false;
    // One piece with vertex colours is enough to give the whole mesh a colour array. It needs an
    // entry for every vertex, so pieces without colours are filled with white, which leaves their
    // look unchanged.
    for (size_t i = first; i < end; ++i) colors = colors || !entries[i].view->mesh->colors.empty();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "merged never-moving pieces";
    for (size_t i = first; i < end; ++i) {
      const Entry& e = entries[i];
      const Mesh& src = *e.view->mesh;
      std::vector<Vec3> computed;
      const std::vector<Vec3>* normals = &src.normals;
      // Missing normals are worked out on a scratch copy in the piece's own space, so the shared
      // source mesh is not changed and the result goes through the same normal matrix as stored
      // normals.
      if (src.normals.empty()) {
        Mesh copy;
        copy.vertices = src.vertices;
        copy.triangles = src.triangles;
        copy.RecalculateNormals();
        computed = std::move(copy.normals);
        normals = &computed;
      }
      const glm::mat3 m3(e.world);
      // The inverse transpose keeps normals at right angles to surfaces under uneven scale. The
      // lengths are not put right here, because the fragment shader normalises them.
      const glm::mat3 normal_matrix = glm::transpose(glm::inverse(m3));
      const bool mirrored = glm::determinant(m3) < 0;
      // The number of vertices already in the merged mesh, added to each index of this piece. If
      // 24 vertices came before, index 0 of this piece becomes 24.
      const auto base = static_cast<uint32_t>(mesh->vertices.size());
      for (size_t k = 0; k < src.vertices.size(); ++k) {
        mesh->vertices.push_back(Vec3(e.world * Vec4(src.vertices[k], 1)));
        mesh->normals.push_back(normal_matrix * (*normals)[k]);
        // All pieces must add the same number of entries to each array, so a mesh without texture
        // coordinates contributes zeros; skipping them would shift the coordinates of the pieces
        // after it.
        mesh->uv.push_back(src.uv.empty() ? Vec2(0) : src.uv[k]);
        if (colors) mesh->colors.push_back(src.colors.empty() ? Color::White() : src.colors[k]);
      }
      for (size_t t = 0; t + 2 < src.triangles.size(); t += 3) {
        uint32_t a = src.triangles[t], b = src.triangles[t + 1], c = src.triangles[t + 2];
        if (mirrored) std::swap(b, c);  // a mirroring scale turns the faces round: turn them back
        mesh->triangles.insert(mesh->triangles.end(), {base + a, base + b, base + c});
      }
      e.view->merged_ = true;
      // Records exactly the state that went into the mesh, for StillIsCurrent to compare with on
      // later frames.
      st.members.push_back({e.view, e.world, e.view->mesh.get(), e.view->mesh->revision(), e.look, e.view->castShadows,
                            e.view->receiveShadows});
    }
    // The arrays were filled directly, so the mesh is told about it before its bounds are read and
    // before it is first bound.
    mesh->MarkChanged();
    Still::Batch batch;
    // All pieces of the run share the look and the shadow flags through the key, so the first one
    // speaks for the group.
    batch.material = entries[first].view->drawMaterial();
    batch.cast = entries[first].view->castShadows;
    batch.receive = entries[first].view->receiveShadows;
    Vec3 centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    // The radius is half the diagonal of the bounding box, which encloses every vertex. A box of
    // 40 by 10 by 40 gives sqrt(400 + 25 + 400), about 28.7.
    batch.sphere = Vec4(centre, glm::length(mesh->boundsMax() - centre));
    batch.pieces = static_cast<int>(end - first);
    batch.mesh = std::move(mesh);
    st.batches.push_back(std::move(batch));
    first = end;
  }
}

RenderService::Merged RenderService::MergedNow() {
  // Brings the merged meshes up to date first, so the counts are right even between frames.
  UpdateStill();
  return {static_cast<int>(still_->batches.size()), static_cast<int>(still_->members.size())};
}

// Works out the draw order without touching GL. It lists each piece by itself, including those
// that OnRender draws as part of a merged mesh or an instanced draw.
std::vector<DrawItem> RenderService::BuildDrawList(const Camera& camera) const {
  auto planes = FrustumPlanes(camera.ViewProjectionMatrix());
  Vec3 cam_pos = camera.transform().position();
  Vec3 cam_fwd = camera.transform().forward();
  std::vector<DrawItem> opaque, see_through;
  for (MeshView* r : drawers_) {
    if (!r->isLive() || !r->mesh) continue;
    auto* skin = dynamic_cast<const SkinView*>(r);
    Vec4 sphere = skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere();
    if (SphereOutside(planes, sphere)) continue;
    // The distance is measured along the view direction to the centre of the bounding sphere, not
    // in a straight line from the camera, so it follows depth on screen.
    DrawItem item{r, r->drawMaterial().IsTransparent(), glm::dot(Vec3(sphere) - cam_pos, cam_fwd)};
    (item.transparent ? see_through : opaque).push_back(item);
  }
  auto nearer = [](const DrawItem& a, const DrawItem& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.renderer->listed_order_ < b.renderer->listed_order_;
  };
  // Near objects go first so that their depth hides the pixels of those behind. Equal distances
  // fall back to the joining number, so the order does not flicker between frames.
  std::sort(opaque.begin(), opaque.end(), nearer);
  std::sort(see_through.begin(), see_through.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.renderer->listed_order_ < b.renderer->listed_order_;
  });
  // The see-through part goes last because blending needs the finished opaque picture behind it.
  opaque.insert(opaque.end(), see_through.begin(), see_through.end());
  return opaque;
}

namespace {

// One piece of an instanced draw: its model matrix and its normal matrix.
struct InstanceData {
  float model[16];
  float normal[9];
};
constexpr GLuint kInstanceModel = 6;    // four columns: attributes 6..9
constexpr GLuint kInstanceNormal = 10;  // three columns: attributes 10..12

InstanceData Instance(const Mat4& model) {
  InstanceData d;
  std::copy_n(glm::value_ptr(model), 16, d.model);
  // The 3x3 part must have an inverse for the normals to mean anything. The camera pass keeps
  // flattened pieces out of its groups for this reason; the depth shader does not read the normal
  // matrix.
  const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
  std::copy_n(glm::value_ptr(normal_matrix), 9, d.normal);
  return d;
}

// Points the bound mesh's layout at the instances from `first` on in `buffer`.
void BindInstances(GLuint buffer, size_t first) {
  // The attribute pointers remember the buffer bound at this moment, so it must be bound before
  // they are set.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  // An instanced draw starts counting its instances at zero, so a group further on in the buffer
  // is reached by moving the pointers instead. For first = 3 the base is 300 bytes, and the second
  // normal column starts at 300 + 64 + 12 = 376.
  const size_t base = first * sizeof(InstanceData);
  // GL takes offsets into the bound buffer as pointers.
  auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };  // NOLINT(performance-no-int-to-ptr)
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kInstanceModel + c);
    glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(InstanceData, model) + static_cast<size_t>(c) * 4 * sizeof(float)));
    // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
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
  // Covers attributes 6 to 12, the four model and three normal columns. Left enabled on the mesh,
  // they would still point into the instance buffer when the mesh is next drawn by itself.
  for (GLuint a = kInstanceModel; a < kInstanceNormal + 3; ++a) {
    glVertexAttribDivisor(a, 0);
    glDisableVertexAttribArray(a);
  }
}

// What the shadow pass hands to the lit pass of the same camera. light_index counts within the
// directional lights sent to the shader, and bias is in units of shadow depth (0..1), not world
// units. While on is false the variants leave the shadow code out.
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
  // Without a window or a ready GL context there is nothing to draw into, and the GL calls below
  // must not be reached.
  if (!window || !gl::Ready()) return;
  Gpu& g = *gpu_;

  // ---- GL objects for this context ----
  if (g.generation != gl::Generation()) {
    g = Gpu{};  // names from an old context are gone with it
    // Noted before the shaders are built, so a failure is not tried again on each frame but only
    // with the next context.
    g.generation = gl::Generation();
    std::string err;
    // The plain lit variant is built up front so a broken driver shows at once.
    bool ok = g.Lit(0, &err) != nullptr;
    const char* const depth_names[] = {"shadow depth", "shadow depth skinned", "shadow depth instanced"};
    const unsigned depth_keys[] = {0u, unsigned(kSkinned), unsigned(kInstanced)};
    // Stops at the first program that does not build, so err still describes that one.
    for (int k = 0; ok && k < 3; ++k) {
      std::string head = VariantDefines(depth_keys[k]);
      std::string vs = head + kDepthVertex, fs = head + kDepthFragment;
      g.depth[k] = gl::BuildProgram(depth_names[k], vs.c_str(), fs.c_str(), &err);
      ok = g.depth[k] != 0;
      if (ok) g.depth_mvp[k] = glGetUniformLocation(g.depth[k], "uLightMVP");
    }
    if (ok) g.sky = gl::BuildProgram("sky", kSkyVertex, kSkyFragment, &err);
    // The sky program is built last and only if all before it succeeded, so a zero here stands for
    // a failure anywhere in the chain.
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
      glGenBuffers(1, &g.instance_vbo);
      // A single white texel stands in for a missing texture: the shader multiplies by it, which
      // leaves the colour as it is, so no variant without a texture is needed.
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
    // The shadow map lives on unit 1 and the main texture on unit 0, so unit 0 is made active
    // again at the end of this block for the code that binds textures without naming a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering together with the compare mode makes one lookup blend the results of four
    // depth comparisons, which the shader's soft edges build on.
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
    // If the driver refuses the depth framebuffer, the scene is still drawn, only without shadows.
    // The new size is stored either way, so the attempt and its log line are not repeated until
    // the setting changes.
    g.shadow_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!g.shadow_ok) world_.log.Line("renderer: shadow map framebuffer is incomplete; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    g.shadow_size = size;
  }

  const int fb_w = window->drawableWidth(), fb_h = window->drawableHeight();
  stats_ = {};

  std::vector<Camera*> cameras;
  for (Camera* c : cameras_)
    if (c->isLive()) cameras.push_back(c);
  // Stable, so cameras of equal depth keep their joining order and the later one draws on top.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  std::vector<Light*> dir_lights, point_lights;
  for (Light* l : lights_)
    if (l->isLive()) (l->type == LightType::Directional ? dir_lights : point_lights).push_back(l);
  // Lights beyond the fourth are dropped in joining order. The shadow search below uses this
  // shortened list too, so its index fits the shader's arrays.
  if (dir_lights.size() > kMaxDirLights) dir_lights.resize(kMaxDirLights);
  const EnvironmentSettings env = CurrentEnvironment();

  // Where the scene draws: the window, or its own target when multisampled or scaled.
  const int samples = std::clamp(settings.samples, 1, 16);
  // A value that is not finite is caught first, since clamping does not repair a NaN and the
  // rounding below would then be undefined.
  const float scale = std::isfinite(settings.renderScale) ? std::clamp(settings.renderScale, 0.25f, 1.0f) : 1.0f;
  // At least one pixel is kept, as a window with no area would otherwise ask for an empty target.
  // A width of 1283 at scale 0.75 gives 962.25, rounded to 962.
  const int scene_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_w) * scale)));
  const int scene_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_h) * scale)));
  bool offscreen = samples > 1 || scene_w != fb_w || scene_h != fb_h;
  if (offscreen && !g.SceneTarget(scene_w, scene_h, samples)) {
    if (!g.scene_reported)
      world_.log.Line(
          "renderer: the multisampled or scaled scene target is not available; "
          "drawing straight into the window");
    g.scene_reported = true;
    // From here on the frame goes straight to the window at full size; the target and the view
    // size below are chosen from this flag.
    offscreen = false;
  }
  const GLuint target = offscreen ? g.scene_fbo : 0;
  const int view_w = offscreen ? scene_w : fb_w, view_h = offscreen ? scene_h : fb_h;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, view_w, view_h);
  // glClear respects the scissor box and the write masks, so leftovers from earlier drawing would
  // leave parts of the picture uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // With no live camera nothing else would clear the window, and an old picture or garbage could
  // stay on screen.
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Must come before the list below is made, which leaves out pieces by the merged_ flag that this
  // call sets and clears.
  UpdateStill();
  const bool batching = settings.batching;
  const Still& still = *still_;
  // The pieces drawn one by one or instanced (the merged ones are in `still`).
  std::vector<MeshView*> all_renderers;
  // Counts the merged pieces as well, so that each camera can work out how many it skipped.
  int listed = 0;
  for (MeshView* r : drawers_)
    if (r->isLive() && r->mesh) {
      ++listed;
      if (!r->merged_) all_renderers.push_back(r);
    }
  // The matrices of one pass's instanced draws go up to the GPU in one buffer.
  std::vector<InstanceData> instance_data;
  auto upload_instances = [&] {
    // Each pass fills the whole buffer anew and then draws from it, so all matrices of a pass have
    // to be gathered before this is called.
    if (instance_data.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_data.size() * sizeof(InstanceData)),
                 instance_data.data(), GL_STREAM_DRAW);
  };

  auto report = [&](const std::string& what) {
    // Each different message is logged once and remembered, otherwise a broken mesh would fill the
    // log on every frame.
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
    // The shadow box follows the camera, so each camera draws the map anew for itself into the
    // same texture. Only the first suitable light casts shadows; the loop ends after it.
    if (settings.shadows && g.shadow_ok)
      for (size_t i = 0; i < dir_lights.size(); ++i) {
        Light* l = dir_lights[i];
        if (l->shadows == LightShadows::None || l->shadowStrength <= 0) continue;
        float reach = std::min(settings.shadowDistance, cam->farPlane);
        float t = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
        // The sphere around the middle of the view's depth that reaches its far corners: half the
        // reach along the view, and reach * t upwards and reach * t * aspect sideways. With reach
        // 40, a 60 degree view and aspect 16:9 the radius is about 51.2. A sphere keeps its size
        // as the camera turns, so the texel size stays the same.
        float radius = reach * std::sqrt(0.25f + t * t * (1.0f + cam->aspect() * cam->aspect()));
        Vec3 centre = cam_pos + cam_fwd * (reach * 0.5f);
        Vec3 dir = Normalized(l->transform().forward());
        // A direction that cannot be normalised gives no light view, so this camera goes without
        // shadows.
        if (Length(dir) < 0.5f) break;
        // Looking almost straight up or down, the usual up vector is nearly parallel to the
        // direction and would give no clear rotation, so another axis takes its place.
        Quat lrot = LookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
        // The conjugate of a unit quaternion is its inverse, so this turns world directions into
        // the light's own axes.
        Mat4 to_light = glm::mat4_cast(glm::conjugate(lrot));
        Vec3 lc = Vec3(to_light * Vec4(centre, 1));
        float texel = 2.0f * radius / static_cast<float>(size);
        // The box may move across the light only by whole texels, so a still object falls on the
        // same texels from frame to frame. With a texel of 0.05, x = 10.03 becomes 10.00. Depth
        // needs no snapping.
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        Mat4 light_view = glm::translate(Mat4(1), -lc) * to_light;
        // The depth range is three radii to either side of the centre, six in all, to catch
        // casters well outside the visible part. The bias below is divided by the same six radii.
        Mat4 light_proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -3 * radius, 3 * radius);
        Mat4 light_vp = light_proj * light_view;

        glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (!gl::IsEs()) glEnable(GL_DEPTH_CLAMP);  // casters above the box still shadow it (ES: the shader)
        // Both sides of each triangle are drawn, so mirrored casters need no change of front face
        // in this pass.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light, more on steep slopes, so surfaces
        // do not shade themselves. It works together with the bias in the shader.
        glPolygonOffset(2.0f, 4.0f);
        std::vector<Mat4> joints;
        auto in_light_box = [&](Vec4 s) {
          Vec3 p = Vec3(light_view * Vec4(Vec3(s), 1));
          // There is no test on the near side: a caster between the light and the box still throws
          // its shadow into it, and its depth is clamped to the near side.
          return std::abs(p.x) <= radius + s.w && std::abs(p.y) <= radius + s.w && p.z <= 3 * radius + s.w;
        };
        // Expects the mesh, the program and the matrices to be set already.
        auto shadow_draw = [&](int count, GLsizei instances) {
          if (instances > 1)
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances);
          else
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
          ++stats_.drawCalls;
          ++stats_.shadowDrawCalls;
        };
        for (const Still::Batch& b : still.batches) {
          if (!b.cast || !in_light_box(b.sphere)) continue;
          int count = b.mesh->BindForDraw(nullptr);
          if (!count) continue;
          glUseProgram(g.depth[0]);
          // Merged vertices are in world space, so the light's matrix is used without a model
          // matrix.
          glUniformMatrix4fv(g.depth_mvp[0], 1, GL_FALSE, glm::value_ptr(light_vp));
          shadow_draw(count, 1);
          ++stats_.mergedDraws;
          stats_.shadowCasters += b.pieces;
        }
        // Skinned casters one by one; the others by mesh, each mesh in one instanced draw.
        struct Caster {
          MeshView* view;
          Mat4 model;
        };
        std::vector<Caster> casters;
        for (MeshView* r : all_renderers) {
          // See-through pieces cast no shadow, since the map can only store full cover.
          if (!r->castShadows || r->drawMaterial().IsTransparent()) continue;
          auto* skin = dynamic_cast<SkinView*>(r);
          if (!in_light_box(skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere())) continue;
          if (!skin) {
            casters.push_back({r, r->transform().LocalToWorld()});
            continue;
          }
          // Without a full set of joint matrices the piece is skipped here without a word; the
          // camera pass reports it if the piece is in view.
          if (!skin->JointMatrices(joints)) continue;
          int count = r->mesh->BindForDraw(nullptr);
          if (!count) continue;
          glUseProgram(g.depth[1]);
          glUniformMatrix4fv(g.depth_mvp[1], 1, GL_FALSE, glm::value_ptr(light_vp));
          glUniformMatrix4fv(g.depth_joints, static_cast<GLsizei>(joints.size()), GL_FALSE, glm::value_ptr(joints[0]));
          shadow_draw(count, 1);
          ++stats_.shadowCasters;
        }
        if (batching)
          std::stable_sort(casters.begin(), casters.end(),
                           [](const Caster& a, const Caster& b) { return a.view->mesh.get() < b.view->mesh.get(); });
        // Casters from first up to end share one mesh, and instance is where their matrices begin.
        // Single casters add no matrices: for meshes A A A B C the runs are {0, 3, 0}, {3, 4, 3}
        // and {4, 5, 3}.
        struct Run {
          size_t first, end, instance;
        };
        std::vector<Run> runs;
        instance_data.clear();
        for (size_t first = 0; first < casters.size();) {
          size_t end = first + 1;
          while (batching && end < casters.size() && casters[end].view->mesh == casters[first].view->mesh) ++end;
          runs.push_back({first, end, instance_data.size()});
          if (end - first > 1)
            for (size_t i = first; i < end; ++i) instance_data.push_back(Instance(casters[i].model));
          first = end;
        }
        upload_instances();
        for (const Run& run : runs) {
          const Caster& c = casters[run.first];
          int count = c.view->mesh->BindForDraw(nullptr);
          if (!count) continue;
          const auto n = static_cast<GLsizei>(run.end - run.first);
          if (n > 1) {
            glUseProgram(g.depth[2]);
            glUniformMatrix4fv(g.depth_mvp[2], 1, GL_FALSE, glm::value_ptr(light_vp));
            BindInstances(g.instance_vbo, run.instance);
            shadow_draw(count, n);
            // Must follow the draw at once, while this mesh is still the bound one.
            UnbindInstances();
            ++stats_.instancedDraws;
          } else {
            glUseProgram(g.depth[0]);
            Mat4 mvp = light_vp * c.model;
            glUniformMatrix4fv(g.depth_mvp[0], 1, GL_FALSE, glm::value_ptr(mvp));
            shadow_draw(count, 1);
          }
          stats_.shadowCasters += n;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        if (!gl::IsEs()) glDisable(GL_DEPTH_CLAMP);
        // Back to the camera's target and view size, which the clear below relies on.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, view_w, view_h);

        shadow.on = true;
        shadow.light_index = static_cast<int>(i);
        shadow.matrix = light_vp;
        // Turns a bias in world units into the 0..1 depth of the map, which spans six radii: 0.06
        // with a radius of 50 becomes 0.06 / 300 = 0.0002. Negative values are treated as none.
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
    // Clearing the depth buffer has no effect while depth writes are off.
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
        // The colours of the cameras before stay, and this camera's objects draw over them
        // whatever their depth was.
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      // The depth stays too, so objects of this camera can be hidden by what earlier cameras drew.
      case Backdrop::Nothing:
        break;
    }

    // ---- per-camera values, given to each variant the first time it draws for this camera ----
    ++g.camera_stamp;
    std::vector<Vec3> dirs, dir_colors;
    // Keeps the order of dir_lights, because shadow.light_index refers to a position in it.
    for (Light* l : dir_lights) {
      dirs.push_back(Normalized(l->transform().forward()));
      dir_colors.push_back(Rgb(l->color) * l->intensity);
    }
    std::vector<Vec3> point_pos, point_colors;
    std::vector<float> point_range;
    {
      // The lights nearest to the camera are chosen once for the whole pass, not per object, so a
      // lamp far from the camera may be left out even for objects beside it.
      std::vector<Light*> nearest = point_lights;
      std::stable_sort(nearest.begin(), nearest.end(), [&](Light* a, Light* b) {
        return Length(a->transform().position() - cam_pos) < Length(b->transform().position() - cam_pos);
      });
      size_t limit = static_cast<size_t>(std::clamp(settings.maxPointLights, 0, kMaxPointLights));
      if (nearest.size() > limit) nearest.resize(limit);
      for (Light* l : nearest) {
        point_pos.push_back(l->transform().position());
        point_colors.push_back(Rgb(l->color) * l->intensity);
        // The shader divides by the range, so it must not be zero.
        point_range.push_back(std::max(l->range, 1e-3f));
      }
    }
    // Without the sky and ground mode both ends get the same colour, so the shader's mix returns
    // it for any normal and no extra variant is needed.
    const Vec3 ambient_sky = Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientSkyColor : env.ambientLight);
    const Vec3 ambient_ground =
        Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientGroundColor : env.ambientLight);
    // The numbers are the FOG_MODE values the fragment shader tests: 0 none, 1 linear, 2
    // exponential, 3 exponential squared.
    const unsigned fog_mode = !env.fog                              ? 0u
                              : env.fogMode == FogMode::Linear      ? 1u
                              : env.fogMode == FogMode::Exponential ? 2u
                                                                    : 3u;
    auto use = [&](LitVariant& v) {
      glUseProgram(v.program);
      // Uniforms stay with their program, so the values shared by the whole camera pass are sent
      // once per variant. Anything that differs from piece to piece must not be set below this
      // line, or it would go stale.
      if (v.camera_stamp == g.camera_stamp) return;
      v.camera_stamp = g.camera_stamp;
      glUniformMatrix4fv(v.u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
      glUniform3fv(v.u.camera_pos, 1, glm::value_ptr(cam_pos));
      glUniform3fv(v.u.ambient_sky, 1, glm::value_ptr(ambient_sky));
      glUniform3fv(v.u.ambient_ground, 1, glm::value_ptr(ambient_ground));
      glUniform1i(v.u.tex, 0);
      glUniform1i(v.u.shadow_map, 1);
      glUniform1i(v.u.dir_count, static_cast<GLint>(dirs.size()));
      // Taking the address of the first element needs at least one; with a count of 0 the shader
      // does not read the arrays.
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
    // Constants for attributes a mesh does not supply: joint 0, and just below it full weight on
    // that first joint.
    glVertexAttrib4f(4, 0, 0, 0, 0);
    glVertexAttrib4f(5, 1, 0, 0, 0);

    // ---- what this camera sees ----
    const auto planes = FrustumPlanes(view_proj);
    struct Piece {
      MeshView* view;
      SkinView* skin;
      Mat4 model;
      float distance;
      float det;  // of the model matrix: below 0 it mirrors, near 0 it is squashed flat
    };
    std::vector<Piece> opaque, see_through;
    for (MeshView* r : all_renderers) {
      auto* skin = dynamic_cast<SkinView*>(r);
      Vec4 sphere = skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere();
      if (SphereOutside(planes, sphere)) continue;
      // Skinned pieces keep an identity matrix and determinant 1, since their joint matrices lead
      // straight to world space.
      Piece p{r, skin, Mat4(1), glm::dot(Vec3(sphere) - cam_pos, cam_fwd), 1};
      if (!skin) {
        p.model = r->transform().LocalToWorld();
        p.det = glm::determinant(glm::mat3(p.model));
      }
      (r->drawMaterial().IsTransparent() ? see_through : opaque).push_back(p);
    }
    int in_view = static_cast<int>(opaque.size() + see_through.size());
    // One unit is one draw: a piece, several pieces of one mesh and look
    // (instanced), or a merged mesh of never-moving pieces.
    struct Unit {
      size_t first = 0, count = 1;  // pieces of `opaque`
      int batch = -1;               // or a merged mesh
      size_t instance = 0;          // the first instance in `instance_data`
      float distance = 0;
      uint64_t order = 0;
    };
    // A skinned piece needs its own joint matrices, and a flattened one has no inverse for its
    // normals, so both are drawn one by one.
    auto groupable = [&](const Piece& p) { return batching && !p.skin && std::abs(p.det) >= 1e-12f; };
    // Besides mesh and look, a group must agree on receiving shadows, which picks the shader
    // variant, and on being mirrored, which picks the front face: both are set once for the whole
    // draw.
    auto group_key = [](const Piece& p) {
      return std::tuple_cat(std::make_tuple(p.view->mesh.get()), LookTuple(LookOf(p.view->drawMaterial())),
                            std::make_tuple(p.view->receiveShadows, p.det < 0));
    };
    auto by_order = [](const Piece& a, const Piece& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.view->listed_order_ < b.view->listed_order_;
    };
    // Pieces that may share a draw first, sorted so each draw's pieces lie together, nearest first.
    auto split = std::stable_partition(opaque.begin(), opaque.end(), groupable);
    std::sort(opaque.begin(), split, [&](const Piece& a, const Piece& b) {
      auto ka = group_key(a), kb = group_key(b);
      return ka != kb ? ka < kb : by_order(a, b);
    });
    std::vector<Unit> units;
    for (size_t first = 0; first < opaque.size();) {
      size_t end = first + 1;
      const auto grouped_end = static_cast<size_t>(split - opaque.begin());
      if (first < grouped_end)
        while (end < grouped_end && group_key(opaque[end]) == group_key(opaque[first])) ++end;
      // The group is sorted nearest first, so its first piece gives the distance: pieces at 3, 8
      // and 20 are drawn together as if at 3. Pieces past the split each become a unit of one.
      units.push_back({first, end - first, -1, 0, opaque[first].distance, opaque[first].view->listed_order_});
      first = end;
    }
    for (size_t b = 0; b < still.batches.size(); ++b) {
      const Still::Batch& batch = still.batches[b];
      if (SphereOutside(planes, batch.sphere)) continue;
      in_view += batch.pieces;
      // A merged mesh is placed by the centre of its sphere. It has no pieces in the opaque list,
      // so first and count are 0 and batch says what to draw.
      units.push_back({0, 0, static_cast<int>(b), 0, glm::dot(Vec3(batch.sphere) - cam_pos, cam_fwd), 0});
    }
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
    std::sort(see_through.begin(), see_through.end(), [](const Piece& a, const Piece& b) {
      return a.distance != b.distance ? a.distance > b.distance : a.view->listed_order_ < b.view->listed_order_;
    });
    // Whatever is listed but not in view was skipped by this camera, and the count adds up over
    // all cameras. With 500 listed and 120 in view it grows by 380. A merged mesh in view counts
    // all its pieces as seen.
    stats_.culled += listed - in_view;
    instance_data.clear();
    for (Unit& u : units)
      if (u.count > 1) {
        // Where this unit's matrices begin, noted before they are added; BindInstances turns it
        // into a byte offset.
        u.instance = instance_data.size();
        for (size_t i = u.first; i < u.first + u.count; ++i) instance_data.push_back(Instance(opaque[i].model));
      }
    upload_instances();

    // ---- objects ----
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    auto variant = [&](const Material& mat, bool skinned, bool receive, bool instanced) -> LitVariant* {
      unsigned key = (fog_mode << kFogShift) | (skinned ? kSkinned : 0u) | (instanced ? kInstanced : 0u);
      // Unlit pieces ignore shadows and point lights, so those bits are left out and such pieces
      // share fewer variants.
      if (!mat.lit) {
        key |= kUnlit;
      } else {
        if (shadow.on && receive) key |= kShadows | (shadow.soft ? kSoftShadows : 0u);
        if (!point_pos.empty()) key |= kPointLights;
      }
      std::string build_error;
      LitVariant* v = g.Lit(key, &build_error);
      if (!v) {
        report(build_error.empty() ? "shader variant " + std::to_string(key) + " does not build" : build_error);
        return nullptr;
      }
      // Selects the program, which has to happen before the uniforms of this piece are set, as
      // they go to the program in use.
      use(*v);
      unsigned tex = mat.mainTexture ? mat.mainTexture->GpuId() : 0;
      if (!tex) tex = g.white->GpuId();
      glBindTexture(GL_TEXTURE_2D, tex);
      glUniform4f(v->u.uv_transform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
      glUniform4f(v->u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
      return v;
    };
    auto bind_mesh = [&](Mesh& mesh, const MeshView* owner) {
      std::string err;
      int count = mesh.BindForDraw(&err);
      // A count of 0 tells the caller to draw nothing. The object's path is added where there is
      // one; a merged mesh has no single owner.
      if (!count && !err.empty()) report(err + (owner ? " (on " + owner->sceneObject()->Path() + ")" : ""));
      return count;
    };
    // One piece on its own.
    auto draw_piece = [&](const Piece& p, bool transparent) {
      MeshView* r = p.view;
      if (!p.skin && std::abs(p.det) < 1e-12f) return;  // squashed flat: nothing to see
      int count = bind_mesh(*r->mesh, r);
      if (!count) return;
      std::vector<Mat4> joints;
      // Checked before any state for the draw is set, since the matrices are read from the first
      // element on below.
      if (p.skin && !p.skin->JointMatrices(joints)) {
        report("skinned mesh on " + r->sceneObject()->Path() + " has a missing bone or no bind poses; not drawn");
        return;
      }
      LitVariant* v = variant(r->drawMaterial(), p.skin != nullptr, r->receiveShadows, false);
      if (!v) return;
      if (p.skin) {
        glFrontFace(GL_CW);
        glUniformMatrix4fv(v->u.joints, static_cast<GLsizei>(joints.size()), GL_FALSE, glm::value_ptr(joints[0]));
        ++stats_.skinnedDrawn;
      } else {
        // For a scale of (2, 1, 1) this gives (0.5, 1, 1), which keeps normals at right angles to
        // the stretched surface.
        glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(p.model)));
        glFrontFace(p.det < 0 ? GL_CCW : GL_CW);  // a mirroring scale turns the faces round
        glUniformMatrix4fv(v->u.model, 1, GL_FALSE, glm::value_ptr(p.model));
        glUniformMatrix3fv(v->u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
      }
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      ++stats_.drawCalls;
      ++stats_.objectsDrawn;
      if (transparent) ++stats_.transparentDrawn;
    };
    for (const Unit& u : units) {
      if (u.batch >= 0) {  // merged never-moving pieces, already in world space
        const Still::Batch& b = still.batches[static_cast<size_t>(u.batch)];
        int count = bind_mesh(*b.mesh, nullptr);
        if (!count) continue;
        LitVariant* v = variant(b.material, false, b.receive, false);
        if (!v) continue;
        const Mat4 identity(1);
        const glm::mat3 identity3(1);
        glFrontFace(GL_CW);
        // The same variant may have drawn a single piece just before and still hold its matrix, so
        // the identity has to be sent each time.
        glUniformMatrix4fv(v->u.model, 1, GL_FALSE, glm::value_ptr(identity));
        glUniformMatrix3fv(v->u.normal_matrix, 1, GL_FALSE, glm::value_ptr(identity3));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        ++stats_.mergedDraws;
        stats_.objectsDrawn += b.pieces;
      } else if (u.count > 1) {  // several pieces of one mesh and look
        const Piece& p = opaque[u.first];
        int count = bind_mesh(*p.view->mesh, p.view);
        if (!count) continue;
        LitVariant* v = variant(p.view->drawMaterial(), false, p.view->receiveShadows, true);
        if (!v) continue;
        glFrontFace(p.det < 0 ? GL_CCW : GL_CW);
        BindInstances(g.instance_vbo, u.instance);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(u.count));
        UnbindInstances();
        ++stats_.drawCalls;
        ++stats_.instancedDraws;
        stats_.objectsDrawn += static_cast<int>(u.count);
      } else {
        draw_piece(opaque[u.first], false);
      }
    }
    // The sky gradient at the far plane, behind the opaque objects and before
    // the see-through ones: only the pixels nothing opaque covers are shaded.
    if (cam->backdrop == Backdrop::Sky) {
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glUseProgram(g.sky);
      Mat4 rot_only = view;
      // Dropping the camera's position leaves only its rotation, so the inverse turns a screen
      // point into a pure direction and the sky does not shift as the camera moves.
      rot_only[3] = Vec4(0, 0, 0, 1);
      Mat4 inv = glm::inverse(proj * rot_only);
      glUniformMatrix4fv(g.sky_inv, 1, GL_FALSE, glm::value_ptr(inv));
      glUniform3fv(g.sky_top, 1, glm::value_ptr(Rgb(env.skyColor)));
      glUniform3fv(g.sky_horizon, 1, glm::value_ptr(Rgb(env.horizonColor)));
      glUniform3fv(g.sky_ground, 1, glm::value_ptr(Rgb(env.groundColor)));
      // Drawing needs a vertex array bound even though the shader reads no attributes. The depth
      // test still passes where nothing was drawn, because the sky's depth of 1 equals the cleared
      // value under GL_LEQUAL.
      glBindVertexArray(g.empty_vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glEnable(GL_CULL_FACE);
      glDepthMask(GL_TRUE);
    }
    if (!see_through.empty()) {
      glEnable(GL_BLEND);
      // Alpha has its own rule so that the target keeps its cover: a piece of alpha 0.5 over alpha
      // 1 gives 0.5 + 1 * 0.5 = 1, while the colour rule would give 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      // See-through pieces are still hidden by opaque ones, but write no depth, so they cannot cut
      // each other out.
      glDepthMask(GL_FALSE);
      for (const Piece& p : see_through) draw_piece(p, true);
    }
    // Puts the state back for the next camera, whose depth clear needs depth writes on.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
  }

  // Leaves no vertex array, program, culling or depth test behind for the overlays.
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  if (offscreen) {  // resolve the samples, then stretch into the window
    GLuint read = g.scene_fbo;
    // Asks for the sample count the target was really made with, because only that one tells
    // whether a resolve framebuffer exists.
    if (g.scene_samples > 1) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene_fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolve_fbo);
      // GL resolves samples only between rectangles of the same size, so the stretch has to be a
      // second copy.
      glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, scene_w, scene_h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      read = g.resolve_fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes are copied texel for texel; linear filtering is used only when the picture is
    // really stretched.
    glBlitFramebuffer(0, 0, scene_w, scene_h, 0, 0, fb_w, fb_h, GL_COLOR_BUFFER_BIT,
                      scene_w == fb_w && scene_h == fb_h ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, fb_w, fb_h);
  }

  auto overlays = overlays_;  // an overlay may remove itself
  // The calls run from the copy, so an overlay removed by an earlier one still draws in this
  // frame, and one added during the loop first draws in the next.
  for (auto& [id, draw] : overlays)
    if (draw) draw();
}

}  // namespace eng
