// Placing models in scenes: the Model component builds a model's node tree
// as scene objects under its own object, and SkinView draws a mesh whose
// vertices follow joint objects.
//
// The parts are ordinary objects, so clip players move joints by path as
// they move any part, scripts can find "Armature/body/head", and a copy of a
// placed object (Copy) copies its parts with it; the copy's Model then
// sees its parts already built and builds nothing. Materials stay shared
// between every placement of one model unless a tint asks for its own.
#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/model.h"

namespace eng {

// ---------------------------------------------------------------------------
// Registration

[[maybe_unused]] static const bool kModelRegistered = RegisterComponent<Model>("Model", [](auto& c) {
  c.Field("model", &Model::model);
  c.Field("castShadows", &Model::castShadows);
  c.Field("receiveShadows", &Model::receiveShadows);
  c.Field("tint", &Model::tint);
  c.Field("clipNames", &Model::clipNames);
  c.Field("parts", &Model::parts);
});

[[maybe_unused]] static const bool kSkinRegistered = RegisterComponent<SkinView>("SkinView", [](auto& c) {
  c.template Base<MeshView>();
  c.Field("bones", &SkinView::bones);
  c.Field("rootBone", &SkinView::rootBone);
  c.Field("model", &SkinView::model);
  c.Field("skin", &SkinView::skin);
});

// ---------------------------------------------------------------------------
// Model

void Model::OnCreate() {
  Build();
  for (const std::string& problem : ClipNameProblems())
    world().log.Line("Model on " + sceneObject()->Path() + ": " + problem);
}

std::vector<std::string> Model::ClipNameProblems() const {
  std::vector<std::string> out;
  if (!model) return out;
  for (const std::string& entry : clipNames) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size())
      out.push_back("clipNames entry \"" + entry + "\" is not NAME=CLIP");
    else if (!model->FindClip(entry.substr(eq + 1)))
      out.push_back("clipNames entry \"" + entry + "\": " + model->name + " has no clip \"" + entry.substr(eq + 1) +
                    "\"");
  }
  return out;
}

bool Model::Build() {
  if (!model) return false;
  bool built = !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const Ref<SceneObject>& p) { return p; });
  if (built) return true;
  for (auto& p : parts)
    if (p) world().DestroyAtOnce(p.Get());
  parts.clear();

  const ModelAsset& m = *model;
  std::vector<SceneObject*> made(m.nodes.size(), nullptr);
  std::function<void(int, SceneObject*)> make = [&](int i, SceneObject* parent) {
    const ModelNode& n = m.nodes[i];
    SceneObject* o = world().CreateObject(n.name, parent);
    o->layer = sceneObject()->layer;
    o->transform().localPosition = n.position;
    o->transform().localRotation = n.rotation;
    o->transform().localScale = n.scale;
    made[i] = o;
    for (int c : n.children) make(c, o);
  };
  for (int r : m.roots) {
    make(r, sceneObject());
    parts.emplace_back(made[r]);
  }

  // Renderers once every joint exists.
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const ModelNode& n = m.nodes[i];
    if (n.mesh < 0 || !made[i]) continue;
    const auto& prims = m.meshes[n.mesh];
    for (size_t k = 0; k < prims.size(); ++k) {
      SceneObject* holder = made[i];
      if (k > 0) {
        holder = world().CreateObject(n.name + "_" + std::to_string(k), made[i]);
        holder->layer = sceneObject()->layer;
      }
      MeshView* r = nullptr;
      if (n.skin >= 0 && !prims[k].mesh->joints.empty()) {
        auto* s = holder->Attach<SkinView>();
        s->model = model;
        s->skin = n.skin;
        s->rootBone = sceneObject();
        for (int j : m.skins[n.skin].joints) s->bones.emplace_back(made[j]);
        r = s;
      } else {
        r = holder->Attach<MeshView>();
      }
      r->mesh = prims[k].mesh;
      r->baseMaterial = prims[k].material;
      r->castShadows = castShadows;
      r->receiveShadows = receiveShadows;
      if (tint != Color::White()) {
        Material& own = r->material();
        own.color = Color(own.color.r * tint.r, own.color.g * tint.g, own.color.b * tint.b, own.color.a * tint.a);
      }
    }
  }
  return true;
}

SceneObject* Model::Part(const std::string& node_path) const { return sceneObject()->FindChild(node_path); }

std::shared_ptr<const Clip> Model::OwnClip(const std::string& name) const {
  if (!model) return nullptr;
  if (auto own = model->FindClip(name)) return own;
  // Another name for one of the model's clips.
  for (const std::string& entry : clipNames)
    if (entry.size() > name.size() + 1 && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return model->FindClip(entry.substr(name.size() + 1));
  return nullptr;
}

// ---------------------------------------------------------------------------
// SkinView

const std::vector<Mat4>* SkinView::BindPoses() const {
  if (!bindPoses.empty()) return &bindPoses;
  if (model && skin >= 0 && skin < static_cast<int>(model->skins.size())) return &model->skins[skin].inverseBind;
  return nullptr;
}

bool SkinView::JointMatrices(std::vector<Mat4>& out) const {
  out.clear();
  const std::vector<Mat4>* binds = BindPoses();
  if (!binds || binds->size() != bones.size() || bones.size() > static_cast<size_t>(kMaxJoints)) return false;
  out.reserve(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    SceneObject* b = bones[i].Get();
    if (!b) {
      out.clear();
      return false;
    }
    out.push_back(b->transform().LocalToWorld() * (*binds)[i]);
  }
  return true;
}

std::vector<Vec3> SkinView::SkinnedVertices() const {
  std::vector<Vec3> out;
  std::vector<Mat4> joints;
  if (!mesh || !JointMatrices(joints) || mesh->joints.size() != mesh->vertices.size()) return out;
  out.reserve(mesh->vertices.size());
  for (size_t v = 0; v < mesh->vertices.size(); ++v) {
    Vec4 p(mesh->vertices[v], 1);
    Vec4 sum(0);
    for (int k = 0; k < 4; ++k) {
      float w = mesh->weights[v][k];
      uint32_t j = mesh->joints[v][k];
      if (w > 0 && j < joints.size()) sum += w * (joints[j] * p);
    }
    out.push_back(Vec3(sum));
  }
  return out;
}

Vec4 SkinView::SkinnedBoundingSphere() const {
  // The mesh's rest-pose size around the bones' middle: joints move the
  // skin, and the skin never strays farther from its bones than the mesh is big.
  Vec3 lo(0), hi(0);
  bool any = false;
  for (auto& b : bones)
    if (SceneObject* o = b.Get()) {
      Vec3 p = o->transform().position();
      lo = any ? glm::min(lo, p) : p;
      hi = any ? glm::max(hi, p) : p;
      any = true;
    }
  if (!any || !mesh) return worldBoundingSphere();
  Vec3 s = rootBone ? rootBone->transform().worldScale() : Vec3(1);
  float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  float mesh_radius = 0.5f * glm::length(mesh->boundsMax() - mesh->boundsMin()) * scale;
  return Vec4((lo + hi) * 0.5f, 0.5f * glm::length(hi - lo) + mesh_radius);
}

}  // namespace eng
