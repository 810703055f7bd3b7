// The never-moving pieces (MeshView::neverMoves) merged into meshes already
// in world space, per look, shadow flags and 40 m square of the ground, so
// the city's fixed dressing costs a few draws. The merged meshes are made
// again when one of their pieces joins, leaves, changes its look or mesh; a
// piece marked never-moving that moves anyway is left out of them for good.
#include <algorithm>
#include <cmath>

#include "render/frame.h"

namespace eng {

namespace {

// The squares the never-moving pieces are merged by (metres): a merged mesh
// is still left out when its square is out of view.
constexpr float kMergeCell = 40;

}  // namespace

// A never-moving piece that may be merged now.
bool RenderService::WantsMerge(const MeshView& v) {
  return v.neverMoves && !v.on_its_own_ && v.mesh && v.isLive() && !dynamic_cast<const SkinView*>(&v) &&
         !v.drawMaterial().IsTransparent();
}

bool RenderService::StillIsCurrent() {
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
  if (current)
    for (const MeshView* v : drawers_)
      if (!v->merged_ && WantsMerge(*v)) return false;  // one joined, or came back to a mergeable look
  return current;
}

void RenderService::UpdateStill() {
  Still& st = *still_;
  if (!settings.batching) {
    if (!st.members.empty() || !st.batches.empty()) {
      for (Still::Member& m : st.members) m.view->merged_ = false;
      st = Still{};
    }
    return;
  }
  if (!StillIsCurrent()) RebuildStill();
}

void RenderService::RebuildStill() {
  Still& st = *still_;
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
    if (std::abs(glm::determinant(glm::mat3(w))) < 1e-12f || !v->mesh->Validate().empty()) {
      v->on_its_own_ = true;  // drawn (or reported) on its own
      continue;
    }
    Vec4 s = v->worldBoundingSphere();
    entries.push_back({v, w, LookOf(v->drawMaterial()), static_cast<int>(std::floor(s.x / kMergeCell)),
                       static_cast<int>(std::floor(s.z / kMergeCell))});
  }
  auto key = [](const Entry& e) {
    return std::tuple_cat(LookTuple(e.look),
                          std::make_tuple(e.view->castShadows, e.view->receiveShadows, e.cell_x, e.cell_z));
  };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    auto ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a.view->listed_order_ < b.view->listed_order_;
  });
  for (size_t first = 0; first < entries.size();) {
    size_t end = first + 1;
    while (end < entries.size() && key(entries[end]) == key(entries[first])) ++end;
    bool colors = false;
    for (size_t i = first; i < end; ++i) colors = colors || !entries[i].view->mesh->colors.empty();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "merged never-moving pieces";
    for (size_t i = first; i < end; ++i) {
      const Entry& e = entries[i];
      const Mesh& src = *e.view->mesh;
      std::vector<Vec3> computed;
      const std::vector<Vec3>* normals = &src.normals;
      if (src.normals.empty()) {
        Mesh copy;
        copy.vertices = src.vertices;
        copy.triangles = src.triangles;
        copy.RecalculateNormals();
        computed = std::move(copy.normals);
        normals = &computed;
      }
      const glm::mat3 m3(e.world);
      const glm::mat3 normal_matrix = glm::transpose(glm::inverse(m3));
      const bool mirrored = glm::determinant(m3) < 0;
      const auto base = static_cast<uint32_t>(mesh->vertices.size());
      for (size_t k = 0; k < src.vertices.size(); ++k) {
        mesh->vertices.push_back(Vec3(e.world * Vec4(src.vertices[k], 1)));
        mesh->normals.push_back(normal_matrix * (*normals)[k]);
        mesh->uv.push_back(src.uv.empty() ? Vec2(0) : src.uv[k]);
        if (colors) mesh->colors.push_back(src.colors.empty() ? Color::White() : src.colors[k]);
      }
      for (size_t t = 0; t + 2 < src.triangles.size(); t += 3) {
        uint32_t a = src.triangles[t], b = src.triangles[t + 1], c = src.triangles[t + 2];
        if (mirrored) std::swap(b, c);  // a mirroring scale turns the faces round: turn them back
        mesh->triangles.insert(mesh->triangles.end(), {base + a, base + b, base + c});
      }
      e.view->merged_ = true;
      st.members.push_back({e.view, e.world, e.view->mesh.get(), e.view->mesh->revision(), e.look, e.view->castShadows,
                            e.view->receiveShadows});
    }
    mesh->MarkChanged();
    Still::Batch batch;
    batch.material = entries[first].view->drawMaterial();
    batch.cast = entries[first].view->castShadows;
    batch.receive = entries[first].view->receiveShadows;
    Vec3 centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    batch.sphere = Vec4(centre, glm::length(mesh->boundsMax() - centre));
    batch.pieces = static_cast<int>(end - first);
    batch.mesh = std::move(mesh);
    st.batches.push_back(std::move(batch));
    first = end;
  }
}

RenderService::Merged RenderService::MergedNow() {
  UpdateStill();
  return {static_cast<int>(still_->batches.size()), static_cast<int>(still_->members.size())};
}

}  // namespace eng
