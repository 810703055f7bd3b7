// The forward renderer. Once per frame, when a window is open, OnRender runs
// the frame's passes (render/frame.h lists them) over one Frame:
//
//   1. the first directional light with shadows renders a depth map from an
//      orthographic box around the part of the main view near the camera
//      (render/pass_shadow.cpp);
//   2. each enabled camera, lowest depth first, clears (colour and depth,
//      depth only or nothing), then draws what it sees: opaque objects near
//      to far with depth writes, then (for a sky backdrop) the sky gradient at
//      the far plane where nothing opaque covers it, then see-through objects
//      far to near with blending and no depth writes (render/pass_camera.cpp,
//      render/pass_draw.cpp); with multisampling (settings.samples) or a
//      render scale below 1 the cameras draw into the scene's own target,
//      which is then resolved and stretched into the window;
//   3. the overlays (the Gui) draw on top, at the window's full size.
//
// Objects outside a camera's frustum (by bounding sphere) are skipped. All GL
// objects belong to the current context generation and are rebuilt if the
// window is reopened (render/gpu.cpp, with the shaders of render/shaders/).
//
// What is drawn comes from the service's own lists (drawers, lights,
// cameras, scene looks), which the components join and leave as they switch
// on and off; nothing walks the world in a frame. With `settings.batching`:
//   - opaque pieces of one mesh and one look that a camera sees go in one
//     instanced draw (their matrices in a buffer refilled each pass), in the
//     shadow map too (by mesh alone);
//   - never-moving pieces (MeshView::neverMoves) are merged, per look,
//     shadow flags and 40 m square of the ground, into meshes already in
//     world space (render/still.cpp).
// Draws still go nearest first (a draw's nearest piece counts), then the sky,
// then the see-through pieces one by one, farthest first.
#include <algorithm>
#include <cmath>

#include "render/frame.h"

namespace eng {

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

// ---------------------------------------------------------------------------
// The lists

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

// ---------------------------------------------------------------------------
// The frame

void RenderService::OnRender() {
  Window* window = Window::Active();
  if (!window || !gl::Ready()) return;
  if (!gpu_->Prepare(world_.log, std::clamp(settings.shadowMapSize, 64, 8192))) return;

  Frame frame(*this, *window);
  frame.Begin();
  for (Camera* cam : frame.cameras) {
    ++stats_.cameras;
    frame.c = {};
    frame.c.cam = cam;
    frame.c.cam_pos = cam->transform().position();
    frame.c.cam_fwd = cam->transform().forward();
    frame.ShadowPass();
    frame.ClearPass();
    frame.LightPass();
    frame.SortPass();
    frame.OpaquePass();
    frame.SkyPass();
    frame.SeeThroughPass();
  }
  frame.PresentPass();
  frame.OverlayPass();
}

// The frame's lists (cameras, lights, the pieces to draw), where the scene
// draws, and the window's target bound and cleared when no camera draws.
void RenderService::Frame::Begin() {
  fb_w = window.drawableWidth();
  fb_h = window.drawableHeight();
  shadow_size = g.shadow_size;
  rs.stats_ = {};

  for (Camera* cam : rs.cameras_)
    if (cam->isLive()) cameras.push_back(cam);
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

  for (Light* l : rs.lights_)
    if (l->isLive()) (l->type == LightType::Directional ? dir_lights : point_lights).push_back(l);
  if (dir_lights.size() > kMaxDirLights) dir_lights.resize(kMaxDirLights);
  env = rs.CurrentEnvironment();

  // Where the scene draws: the window, or its own target when multisampled or scaled.
  const int samples = std::clamp(rs.settings.samples, 1, 16);
  const float scale = std::isfinite(rs.settings.renderScale) ? std::clamp(rs.settings.renderScale, 0.25f, 1.0f) : 1.0f;
  scene_w = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_w) * scale)));
  scene_h = std::max(1, static_cast<int>(std::lround(static_cast<float>(fb_h) * scale)));
  offscreen = samples > 1 || scene_w != fb_w || scene_h != fb_h;
  if (offscreen && !g.SceneTarget(scene_w, scene_h, samples)) {
    if (!g.scene_reported)
      rs.world_.log.Line(
          "renderer: the multisampled or scaled scene target is not available; "
          "drawing straight into the window");
    g.scene_reported = true;
    offscreen = false;
  }
  target = offscreen ? g.scene_fbo : 0;
  view_w = offscreen ? scene_w : fb_w;
  view_h = offscreen ? scene_h : fb_h;

  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, view_w, view_h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (cameras.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  rs.UpdateStill();
  batching = rs.settings.batching;
  still = rs.still_.get();
  for (MeshView* r : rs.drawers_)
    if (r->isLive() && r->mesh) {
      ++listed;
      if (!r->merged_) all_renderers.push_back(r);
    }
}

// The scene's own target: its samples resolved, then stretched into the window.
void RenderService::Frame::PresentPass() {
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  if (!offscreen) return;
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

void RenderService::Frame::OverlayPass() {
  auto overlays = rs.overlays_;  // an overlay may remove itself
  for (auto& [id, draw] : overlays)
    if (draw) draw();
}

void RenderService::Frame::Report(const std::string& what) {
  if (std::find(rs.reported_.begin(), rs.reported_.end(), what) != rs.reported_.end()) return;
  rs.reported_.push_back(what);
  rs.world_.log.Line("renderer: " + what);
}

void RenderService::Frame::UploadInstances() {
  if (instance_data.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, g.instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_data.size() * sizeof(InstanceData)),
               instance_data.data(), GL_STREAM_DRAW);
}

}  // namespace eng
