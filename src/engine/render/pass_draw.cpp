// A camera's drawing passes: the opaque draws nearest first with depth
// writes, the sky gradient at the far plane where nothing opaque covers it,
// then the see-through pieces farthest first, blended, without depth writes.
// Lighting is per pixel: ambient, up to 4 directional and a few point lights,
// the shadow factor, then fog by distance (render/shaders/lit.frag).
#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "render/frame.h"

namespace eng {

// The variant `mat` and the piece need, in use with the material's values;
// null (said once) when it does not build.
LitVariant* RenderService::Frame::Variant(const Material& mat, bool skinned, bool receive, bool instanced) {
  unsigned key = (c.fog_mode << kFogShift) | (skinned ? kSkinned : 0u) | (instanced ? kInstanced : 0u);
  if (!mat.lit) {
    key |= kUnlit;
  } else {
    if (c.shadow.on && receive) key |= kShadows | (c.shadow.soft ? kSoftShadows : 0u);
    if (!c.point_pos.empty()) key |= kPointLights;
  }
  std::string build_error;
  LitVariant* v = g.Lit(key, &build_error);
  if (!v) {
    Report(build_error.empty() ? "shader variant " + std::to_string(key) + " does not build" : build_error);
    return nullptr;
  }
  Use(*v);
  unsigned tex = mat.mainTexture ? mat.mainTexture->GpuId() : 0;
  if (!tex) tex = g.white->GpuId();
  glBindTexture(GL_TEXTURE_2D, tex);
  glUniform4f(v->u.uv_transform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
  glUniform4f(v->u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
  return v;
}

int RenderService::Frame::BindMesh(Mesh& mesh, const MeshView* owner) {
  std::string err;
  int count = mesh.BindForDraw(&err);
  if (!count && !err.empty()) Report(err + (owner ? " (on " + owner->sceneObject()->Path() + ")" : ""));
  return count;
}

// One piece on its own.
void RenderService::Frame::DrawPiece(const Piece& p, bool transparent) {
  MeshView* r = p.view;
  if (!p.skin && std::abs(p.det) < 1e-12f) return;  // squashed flat: nothing to see
  int count = BindMesh(*r->mesh, r);
  if (!count) return;
  std::vector<Mat4> joints;
  if (p.skin && !p.skin->JointMatrices(joints)) {
    Report("skinned mesh on " + r->sceneObject()->Path() + " has a missing bone or no bind poses; not drawn");
    return;
  }
  LitVariant* v = Variant(r->drawMaterial(), p.skin != nullptr, r->receiveShadows, false);
  if (!v) return;
  if (p.skin) {
    glFrontFace(GL_CW);
    glUniformMatrix4fv(v->u.joints, static_cast<GLsizei>(joints.size()), GL_FALSE, glm::value_ptr(joints[0]));
    ++rs.stats_.skinnedDrawn;
  } else {
    glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(p.model)));
    glFrontFace(p.det < 0 ? GL_CCW : GL_CW);  // a mirroring scale turns the faces round
    glUniformMatrix4fv(v->u.model, 1, GL_FALSE, glm::value_ptr(p.model));
    glUniformMatrix3fv(v->u.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
  }
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  ++rs.stats_.drawCalls;
  ++rs.stats_.objectsDrawn;
  if (transparent) ++rs.stats_.transparentDrawn;
}

void RenderService::Frame::OpaquePass() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Unit& u : c.units) {
    if (u.batch >= 0) {  // merged never-moving pieces, already in world space
      const Still::Batch& b = still->batches[static_cast<size_t>(u.batch)];
      int count = BindMesh(*b.mesh, nullptr);
      if (!count) continue;
      LitVariant* v = Variant(b.material, false, b.receive, false);
      if (!v) continue;
      const Mat4 identity(1);
      const glm::mat3 identity3(1);
      glFrontFace(GL_CW);
      glUniformMatrix4fv(v->u.model, 1, GL_FALSE, glm::value_ptr(identity));
      glUniformMatrix3fv(v->u.normal_matrix, 1, GL_FALSE, glm::value_ptr(identity3));
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      ++rs.stats_.drawCalls;
      ++rs.stats_.mergedDraws;
      rs.stats_.objectsDrawn += b.pieces;
    } else if (u.count > 1) {  // several pieces of one mesh and look
      const Piece& p = c.opaque[u.first];
      int count = BindMesh(*p.view->mesh, p.view);
      if (!count) continue;
      LitVariant* v = Variant(p.view->drawMaterial(), false, p.view->receiveShadows, true);
      if (!v) continue;
      glFrontFace(p.det < 0 ? GL_CCW : GL_CW);
      BindInstances(g.instance_vbo, u.instance);
      glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(u.count));
      UnbindInstances();
      ++rs.stats_.drawCalls;
      ++rs.stats_.instancedDraws;
      rs.stats_.objectsDrawn += static_cast<int>(u.count);
    } else {
      DrawPiece(c.opaque[u.first], false);
    }
  }
}

// The sky gradient at the far plane, behind the opaque objects and before
// the see-through ones: only the pixels nothing opaque covers are shaded.
void RenderService::Frame::SkyPass() {
  if (c.cam->backdrop == Backdrop::Sky) {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky);
    Mat4 rot_only = c.view;
    rot_only[3] = Vec4(0, 0, 0, 1);
    Mat4 inv = glm::inverse(c.proj * rot_only);
    glUniformMatrix4fv(g.sky_inv, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(g.sky_top, 1, glm::value_ptr(Rgb(env.skyColor)));
    glUniform3fv(g.sky_horizon, 1, glm::value_ptr(Rgb(env.horizonColor)));
    glUniform3fv(g.sky_ground, 1, glm::value_ptr(Rgb(env.groundColor)));
    glBindVertexArray(g.empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++rs.stats_.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
  }
}

void RenderService::Frame::SeeThroughPass() {
  if (!c.see_through.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Piece& p : c.see_through) DrawPiece(p, true);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CW);
}

}  // namespace eng
