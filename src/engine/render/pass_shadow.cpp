// The shadow pass: the first directional light with shadows renders a depth
// map from an orthographic box around the part of the camera's view near it
// (snapped to whole texels so shadows do not shimmer as the cat runs). Skinned
// casters draw one by one; the others by mesh, each mesh in one instanced
// draw when batching is on, and the merged never-moving pieces as they are.
#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/frame.h"

namespace eng {

// Runs once per camera and relies on Begin having filled dir_lights, still, all_renderers and
// target. When no light qualifies, c.shadow keeps the values it was reset to. Otherwise the pass
// takes over the framebuffer, viewport and depth state, and hands the framebuffer and viewport
// back at its end for the passes that follow.
void RenderService::Frame::ShadowPass() {
  if (rs.settings.shadows && g.shadow_ok)
    for (size_t i = 0; i < dir_lights.size(); ++i) {
      Light* l = dir_lights[i];
      if (l->shadows == LightShadows::None || l->shadowStrength <= 0) continue;
      float reach = std::min(rs.settings.shadowDistance, c.cam->farPlane);
      float t = std::tan(glm::radians(std::clamp(c.cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
      // Radius of a sphere about the midpoint of the view that reaches its far corners: half the
      // reach forwards, reach * t up and reach * t * aspect sideways. With reach 40, a 90 degree
      // view (t = 1) and aspect 1 it is 40 * sqrt(2.25) = 60. It does not depend on where the
      // camera looks, so turning leaves the texel size alone.
      float radius = reach * std::sqrt(0.25f + t * t * (1.0f + c.cam->aspect() * c.cam->aspect()));
      Vec3 centre = c.cam_pos + c.cam_fwd * (reach * 0.5f);
      Vec3 dir = Normalized(l->transform().forward());
      // A usable direction has length 1. This ends the search, so no later light is tried in its
      // place.
      if (Length(dir) < 0.5f) break;
      // The up hint must not be parallel to the light, so a nearly vertical light uses kForward.
      Quat lrot = LookRotation(dir, std::abs(dir.y) > 0.99f ? kForward : kUp);
      Mat4 to_light = glm::mat4_cast(glm::conjugate(lrot));
      Vec3 lc = Vec3(to_light * Vec4(centre, 1));
      float texel = 2.0f * radius / static_cast<float>(shadow_size);
      // With radius 64 and a 1024 map a texel is 0.125, so x = 3.30 becomes 26 * 0.125 = 3.25.
      // Depth is left unsnapped because it does not move the texel grid.
      lc.x = std::floor(lc.x / texel) * texel;
      lc.y = std::floor(lc.y / texel) * texel;
      Mat4 light_view = glm::translate(Mat4(1), -lc) * to_light;
      // The box is 6 * radius deep; the bias below is divided by that same length.
      Mat4 light_proj = glm::orthoLH_NO(-radius, radius, -radius, radius, -3 * radius, 3 * radius);
      Mat4 light_vp = light_proj * light_view;

      glBindFramebuffer(GL_FRAMEBUFFER, g.shadow_fbo);
      glViewport(0, 0, shadow_size, shadow_size);
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      if (!gl::IsEs()) glEnable(GL_DEPTH_CLAMP);  // casters above the box still shadow it (ES: the shader)
      glDisable(GL_CULL_FACE);
      glDisable(GL_BLEND);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes the stored depth slightly away from the light, so that lit surfaces do not shadow
      // themselves.
      glPolygonOffset(2.0f, 4.0f);
      std::vector<Mat4> joints;
      // Tests a world-space sphere (w is its radius) against the box. There is no lower limit on
      // z: a caster between the light and the box can still throw a shadow into it.
      auto in_light_box = [&](Vec4 s) {
        Vec3 p = Vec3(light_view * Vec4(Vec3(s), 1));
        return std::abs(p.x) <= radius + s.w && std::abs(p.y) <= radius + s.w && p.z <= 3 * radius + s.w;
      };
      auto shadow_draw = [&](int count, GLsizei instances) {
        if (instances > 1)
          glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances);
        else
          glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        ++rs.stats_.drawCalls;
        ++rs.stats_.shadowDrawCalls;
      };
      for (const Still::Batch& b : still->batches) {
        if (!b.cast || !in_light_box(b.sphere)) continue;
        int count = b.mesh->BindForDraw(nullptr);
        if (!count) continue;
        glUseProgram(g.depth[0]);
        // Merged vertices are already in world space, so no model matrix is needed.
        glUniformMatrix4fv(g.depth_mvp[0], 1, GL_FALSE, glm::value_ptr(light_vp));
        shadow_draw(count, 1);
        ++rs.stats_.mergedDraws;
        rs.stats_.shadowCasters += b.pieces;
      }
      // Skinned casters one by one; the others by mesh, each mesh in one instanced draw.
      struct Caster {
        MeshView* view;
        Mat4 model;
      };
      std::vector<Caster> casters;
      for (MeshView* r : all_renderers) {
        if (!r->castShadows || r->drawMaterial().IsTransparent()) continue;
        auto* skin = dynamic_cast<SkinView*>(r);
        if (!in_light_box(skin ? skin->SkinnedBoundingSphere() : r->worldBoundingSphere())) continue;
        if (!skin) {
          casters.push_back({r, r->transform().LocalToWorld()});
          continue;
        }
        // The joints vector is refilled for each skin, so a skinned caster is drawn at once
        // instead of being queued.
        if (!skin->JointMatrices(joints)) continue;
        int count = r->mesh->BindForDraw(nullptr);
        if (!count) continue;
        glUseProgram(g.depth[1]);
        glUniformMatrix4fv(g.depth_mvp[1], 1, GL_FALSE, glm::value_ptr(light_vp));
        glUniformMatrix4fv(g.depth_joints, static_cast<GLsizei>(joints.size()), GL_FALSE, glm::value_ptr(joints[0]));
        shadow_draw(count, 1);
        ++rs.stats_.shadowCasters;
      }
      // Brings casters of one mesh next to each other, which the run search below depends on.
      // Without batching each run holds one caster.
      if (batching)
        std::stable_sort(casters.begin(), casters.end(),
                         [](const Caster& a, const Caster& b) { return a.view->mesh.get() < b.view->mesh.get(); });
      struct Run {
        size_t first, end, instance;
      };
      // Meshes A A B C C give the runs {0,2,0}, {2,3,2} and {3,5,2}: the single B adds no instance
      // data, so C also starts at 2.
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
      // One upload serves all runs, so it has to follow the loop that fills instance_data and
      // precede the first BindInstances.
      UploadInstances();
      for (const Run& run : runs) {
        const Caster& caster = casters[run.first];
        int count = caster.view->mesh->BindForDraw(nullptr);
        if (!count) continue;
        const auto n = static_cast<GLsizei>(run.end - run.first);
        if (n > 1) {
          glUseProgram(g.depth[2]);
          glUniformMatrix4fv(g.depth_mvp[2], 1, GL_FALSE, glm::value_ptr(light_vp));
          BindInstances(g.instance_vbo, run.instance);
          shadow_draw(count, n);
          UnbindInstances();
          ++rs.stats_.instancedDraws;
        } else {
          glUseProgram(g.depth[0]);
          Mat4 mvp = light_vp * caster.model;
          glUniformMatrix4fv(g.depth_mvp[0], 1, GL_FALSE, glm::value_ptr(mvp));
          shadow_draw(count, 1);
        }
        rs.stats_.shadowCasters += n;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      if (!gl::IsEs()) glDisable(GL_DEPTH_CLAMP);
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, view_w, view_h);

      c.shadow.on = true;
      // An index into dir_lights, so it holds only while that list keeps its order.
      c.shadow.light_index = static_cast<int>(i);
      c.shadow.matrix = light_vp;
      // Turns a bias in world units into a fraction of the box depth: 0.06 with radius 60 becomes
      // 0.06 / 360.
      c.shadow.bias = std::max(l->shadowBias, 0.0f) / (6 * radius);
      c.shadow.strength = Clamp01(l->shadowStrength);
      c.shadow.soft = l->shadows == LightShadows::Soft && rs.settings.softShadows;
      c.shadow.texel = 1.0f / static_cast<float>(shadow_size);
      break;
    }
}

}  // namespace eng
