// A camera's first passes: its backdrop cleared, the lights, ambient and fog
// its shader variants are given, and what it sees: pieces outside its frustum
// (by bounding sphere) left out, the opaque ones grouped into draws (a piece,
// several pieces of one mesh and look instanced, a merged mesh) nearest
// first, the see-through ones farthest first.
#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "render/frame.h"

namespace eng {

// Colour and depth, depth only or nothing, as the camera's backdrop says.
void RenderService::Frame::ClearPass() {
  // SortPass takes its frustum from view_proj and SkyPass needs view and proj apart, so this pass
  // has to run before them.
  c.view = c.cam->ViewMatrix();
  c.proj = c.cam->ProjectionMatrix();
  c.view_proj = c.proj * c.view;
  // glClear obeys the depth mask: with depth writes off, the old depth would stay.
  glDepthMask(GL_TRUE);
  switch (c.cam->backdrop) {
    case Backdrop::SolidColor:
      glClearColor(c.cam->clearColor.r, c.cam->clearColor.g, c.cam->clearColor.b, c.cam->clearColor.a);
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
}

// The per-camera values, given to each variant the first time it draws for this camera (Use).
void RenderService::Frame::LightPass() {
  // Makes the stamp held by each variant stale, so Use sends this camera's values again.
  ++g.camera_stamp;
  for (Light* l : dir_lights) {
    // These lists are only appended to, so c must arrive with them empty for each camera.
    c.dirs.push_back(Normalized(l->transform().forward()));
    c.dir_colors.push_back(Rgb(l->color) * l->intensity);
  }
  {
    // Sorted as a copy, since the order depends on this camera's position.
    std::vector<Light*> nearest = point_lights;
    std::stable_sort(nearest.begin(), nearest.end(), [&](Light* a, Light* b) {
      return Length(a->transform().position() - c.cam_pos) < Length(b->transform().position() - c.cam_pos);
    });
    // Clamped before the cast, as a negative setting would wrap to a huge size: -2 gives 0 lights,
    // and Variant then leaves out kPointLights.
    size_t limit = static_cast<size_t>(std::clamp(rs.settings.maxPointLights, 0, kMaxPointLights));
    if (nearest.size() > limit) nearest.resize(limit);
    for (Light* l : nearest) {
      c.point_pos.push_back(l->transform().position());
      c.point_colors.push_back(Rgb(l->color) * l->intensity);
      c.point_range.push_back(std::max(l->range, 1e-3f));
    }
  }
  // Outside SkyAndGround both ends get the same colour, so the shader needs no separate case.
  c.ambient_sky = Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientSkyColor : env.ambientLight);
  c.ambient_ground = Rgb(env.ambientMode == AmbientMode::SkyAndGround ? env.ambientGroundColor : env.ambientLight);
  // Variant shifts this number into its key, so the fog mode picks the shader program and is not
  // sent as a uniform.
  c.fog_mode = !env.fog ? 0u : env.fogMode == FogMode::Linear ? 1u : env.fogMode == FogMode::Exponential ? 2u : 3u;
  // The shadow map stays on unit 1 for the whole camera. Unit 0 must be active again afterwards,
  // because Variant binds the material's texture to whichever unit is active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadow_tex);
  glActiveTexture(GL_TEXTURE0);
  glVertexAttrib4f(3, 1, 1, 1, 1);  // meshes without colours are white
  glVertexAttrib4f(4, 0, 0, 0, 0);
  glVertexAttrib4f(5, 1, 0, 0, 0);
}

// Uniform values stay with their program, so one upload per camera is enough. A change to c after
// a variant's first use does not reach that variant until LightPass raises the stamp again.
void RenderService::Frame::Use(LitVariant& v) {
  glUseProgram(v.program);
  if (v.camera_stamp == g.camera_stamp) return;
  v.camera_stamp = g.camera_stamp;
  glUniformMatrix4fv(v.u.view_proj, 1, GL_FALSE, glm::value_ptr(c.view_proj));
  glUniform3fv(v.u.camera_pos, 1, glm::value_ptr(c.cam_pos));
  glUniform3fv(v.u.ambient_sky, 1, glm::value_ptr(c.ambient_sky));
  glUniform3fv(v.u.ambient_ground, 1, glm::value_ptr(c.ambient_ground));
  glUniform1i(v.u.tex, 0);
  glUniform1i(v.u.shadow_map, 1);
  glUniform1i(v.u.dir_count, static_cast<GLint>(c.dirs.size()));
  // Taking the address of element 0 needs a non-empty list.
  if (!c.dirs.empty()) {
    glUniform3fv(v.u.dir_dir, static_cast<GLsizei>(c.dirs.size()), glm::value_ptr(c.dirs[0]));
    glUniform3fv(v.u.dir_color, static_cast<GLsizei>(c.dir_colors.size()), glm::value_ptr(c.dir_colors[0]));
  }
  glUniform1i(v.u.point_count, static_cast<GLint>(c.point_pos.size()));
  if (!c.point_pos.empty()) {
    glUniform3fv(v.u.point_pos, static_cast<GLsizei>(c.point_pos.size()), glm::value_ptr(c.point_pos[0]));
    glUniform3fv(v.u.point_color, static_cast<GLsizei>(c.point_colors.size()), glm::value_ptr(c.point_colors[0]));
    glUniform1fv(v.u.point_range, static_cast<GLsizei>(c.point_range.size()), c.point_range.data());
  }
  glUniform1i(v.u.shadow_light, c.shadow.on ? c.shadow.light_index : -1);
  glUniformMatrix4fv(v.u.shadow_matrix, 1, GL_FALSE, glm::value_ptr(c.shadow.matrix));
  glUniform1f(v.u.shadow_strength, c.shadow.strength);
  glUniform1f(v.u.shadow_bias, c.shadow.bias);
  glUniform2f(v.u.shadow_texel, c.shadow.texel, c.shadow.texel);
  glUniform3fv(v.u.fog_color, 1, glm::value_ptr(Rgb(env.fogColor)));
  glUniform3f(v.u.fog_params, env.fogDensity, env.fogStartDistance, env.fogEndDistance);
}

void RenderService::Frame::SortPass() {
  const auto planes = FrustumPlanes(c.view_proj);
  for (MeshView* r : all_renderers) {
    auto* skin = dynamic_cast<SkinView*>(r);
    Vec4 sphere = skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere();
    if (SphereOutside(planes, sphere)) continue;
    // Distance is depth along the view direction, not straight-line length: a centre offset by (3,
    // 0, 4) with forward (0, 0, 1) gives 4, not 5. Skinned pieces keep the identity matrix and
    // determinant 1, as their joints place them.
    Piece p{r, skin, Mat4(1), glm::dot(Vec3(sphere) - c.cam_pos, c.cam_fwd), 1};
    if (!skin) {
      p.model = r->transform().LocalToWorld();
      // The sign shows mirroring and a value near zero a flattened piece: scale (-1, 1, 1) gives
      // -1, scale (1, 0, 1) gives 0.
      p.det = glm::determinant(glm::mat3(p.model));
    }
    (r->drawMaterial().IsTransparent() ? c.see_through : c.opaque).push_back(p);
  }
  int in_view = static_cast<int>(c.opaque.size() + c.see_through.size());
  // Flattened pieces stay single because DrawPiece skips them, while the instanced path has no
  // such test.
  auto groupable = [&](const Piece& p) { return batching && !p.skin && std::abs(p.det) >= 1e-12f; };
  // Holds what one draw can set only once: mesh, look, shadow variant and winding. Mirrored and
  // unmirrored pieces therefore never share a draw.
  auto group_key = [](const Piece& p) {
    return std::tuple_cat(std::make_tuple(p.view->mesh.get()), LookTuple(LookOf(p.view->drawMaterial())),
                          std::make_tuple(p.view->receiveShadows, p.det < 0));
  };
  auto by_order = [](const Piece& a, const Piece& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.view->listed_order_ < b.view->listed_order_;
  };
  // Pieces that may share a draw first, sorted so each draw's pieces lie together, nearest first.
  auto split = std::stable_partition(c.opaque.begin(), c.opaque.end(), groupable);
  std::sort(c.opaque.begin(), split, [&](const Piece& a, const Piece& b) {
    auto ka = group_key(a), kb = group_key(b);
    return ka != kb ? ka < kb : by_order(a, b);
  });
  // Keys A, A, B followed by one skinned piece give units (0, 2), (2, 1) and (3, 1). Units hold
  // indices, so c.opaque must not be reordered after this.
  for (size_t first = 0; first < c.opaque.size();) {
    size_t end = first + 1;
    const auto grouped_end = static_cast<size_t>(split - c.opaque.begin());
    if (first < grouped_end)
      while (end < grouped_end && group_key(c.opaque[end]) == group_key(c.opaque[first])) ++end;
    // The first piece is the group's nearest, so its distance stands for the whole draw.
    c.units.push_back({first, end - first, -1, 0, c.opaque[first].distance, c.opaque[first].view->listed_order_});
    first = end;
  }
  for (size_t b = 0; b < still->batches.size(); ++b) {
    const Still::Batch& batch = still->batches[b];
    // A merged mesh is kept or dropped whole, and all its pieces count as in view.
    if (SphereOutside(planes, batch.sphere)) continue;
    in_view += batch.pieces;
    c.units.push_back({0, 0, static_cast<int>(b), 0, glm::dot(Vec3(batch.sphere) - c.cam_pos, c.cam_fwd), 0});
  }
  std::sort(c.units.begin(), c.units.end(), [](const Unit& a, const Unit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  });
  // Blending needs what lies behind to be drawn already, and without depth writes nothing else
  // corrects the order.
  std::sort(c.see_through.begin(), c.see_through.end(), [](const Piece& a, const Piece& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.view->listed_order_ < b.view->listed_order_;
  });
  rs.stats_.culled += listed - in_view;
  instance_data.clear();
  for (Unit& u : c.units)
    if (u.count > 1) {
      // Index of the unit's first instance in the shared buffer: counts 3, 1, 2 give starts 0,
      // none, 3.
      u.instance = instance_data.size();
      for (size_t i = u.first; i < u.first + u.count; ++i) instance_data.push_back(Instance(c.opaque[i].model));
    }
  // Sent once, after every unit is gathered, for OpaquePass to bind by u.instance.
  UploadInstances();
}

}  // namespace eng
