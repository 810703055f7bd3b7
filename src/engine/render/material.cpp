// Materials and the MeshView component.
//
// An object's own material instance is marked with its owner (a Ref to the
// renderer), so material() knows whether baseMaterial is already its own.
// Copying a material never copies the mark; Copy copies an owned
// instance instead of sharing it, so a faded cat never fades its clones.
#include <algorithm>
#include <cmath>

#include "engine/render.h"

namespace eng {

// Lets objects share materials until one asks for its own, and turns materials into JSON and back.
// Drawing reads drawMaterial(), which copies nothing; material() clones the shared material when
// the object has none of its own, marks the clone and stores it in baseMaterial. The copy
// constructor and the assignment both leave out owner_, and material() and the codec's Copy rely
// on that. A new Material field has to be added to both by hand, and to Save and Load if scenes
// are to keep it.
Material::Material(const Material& other)
    : name(other.name),
      color(other.color),
      mainTexture(other.mainTexture),
      textureScale(other.textureScale),
      textureOffset(other.textureOffset),
      lit(other.lit) {}

Material& Material::operator=(const Material& other) {
  if (this != &other) {
    name = other.name;
    color = other.color;
    mainTexture = other.mainTexture;
    textureScale = other.textureScale;
    textureOffset = other.textureOffset;
    lit = other.lit;
  }
  return *this;  // the owner stays what it was
}

// The null test matters: the empty owner of a shared material would otherwise compare equal to a
// null renderer.
bool Material::IsInstanceOf(const Component* renderer) const { return renderer && owner_.Get() == renderer; }

Material& MeshView::material() {
  if (!hasOwnMaterial()) {
    auto own = baseMaterial ? std::make_shared<Material>(*baseMaterial) : std::make_shared<Material>();
    // The clone starts unmarked, so the mark is set here. Without it the next call would clone
    // again, and references handed out earlier could dangle.
    own->owner_ = Ref<Component>(this);
    own->name = (own->name.empty() ? std::string("Default") : own->name);
    baseMaterial = std::move(own);
  }
  return *baseMaterial;
}

const Material& MeshView::drawMaterial() const {
  static const Material kWhite;
  return baseMaterial ? *baseMaterial : kWhite;
}

// The radius is half the box's diagonal times the longest axis of the world matrix. A box from
// (-1,-1,-1) to (1,1,1) scaled by (2,1,1) gives 1.73 * 2 = 3.46, more than the stretched box needs
// but never dependent on its rotation. Without a mesh the radius is 0.
Vec4 MeshView::worldBoundingSphere() const {
  if (!mesh) return {transform().position(), 0};
  Mat4 m = transform().LocalToWorld();
  Vec3 centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
  Vec3 half = (mesh->boundsMax() - mesh->boundsMin()) * 0.5f;
  float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
  return {Vec3(m * Vec4(centre, 1)), glm::length(half) * scale};
}

void MeshView::OnSwitchOn() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->AddDrawer(this);
}

void MeshView::OnSwitchOff() {
  if (auto* renderer = world().FindService<RenderService>()) renderer->RemoveDrawer(this);
}

// ---------------------------------------------------------------------------

Json FieldCodec<std::shared_ptr<Material>>::Save(const std::shared_ptr<Material>& v) {
  if (!v) return nullptr;
  Json out = Json::object();
  if (!v->name.empty()) out["name"] = v->name;
  out["color"] = FieldCodec<Color>::Save(v->color);
  out["texture"] = FieldCodec<std::shared_ptr<Texture>>::Save(v->mainTexture);
  out["tiling"] = FieldCodec<Vec2>::Save(v->textureScale);
  out["offset"] = FieldCodec<Vec2>::Save(v->textureOffset);
  out["lit"] = v->lit;
  return out;
}

// Fills a fresh material and hands it over only at the end, so an error leaves v as it was. Keys
// that are absent keep the Material defaults.
std::string FieldCodec<std::shared_ptr<Material>>::Load(std::shared_ptr<Material>& v, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return "";
  }
  if (!j.is_object()) return "expected a material {\"color\": ..., \"texture\": ...} or null";
  auto m = std::make_shared<Material>();
  for (auto& [key, value] : j.items()) {
    std::string err;
    if (key == "color") {
      err = FieldCodec<Color>::Load(m->color, value, ctx);
    } else if (key == "texture") {
      err = FieldCodec<std::shared_ptr<Texture>>::Load(m->mainTexture, value, ctx);
    } else if (key == "tiling") {
      err = FieldCodec<Vec2>::Load(m->textureScale, value, ctx);
    } else if (key == "offset") {
      err = FieldCodec<Vec2>::Load(m->textureOffset, value, ctx);
    } else if (key == "lit") {
      err = FieldCodec<bool>::Load(m->lit, value, ctx);
    } else if (key == "name") {
      err = FieldCodec<std::string>::Load(m->name, value, ctx);
    } else {
      err = "unknown key (expected color, texture, tiling, offset, lit, name)";
    }
    if (!err.empty()) return "material " + key + ": " + err;
  }
  v = std::move(m);
  return "";
}

// The new copy carries no mark, so the clone's first material() call makes one more copy and marks
// that one for the clone.
void FieldCodec<std::shared_ptr<Material>>::Copy(const std::shared_ptr<Material>& src, std::shared_ptr<Material>& dst,
                                                 const CopyMap&) {
  if (src && src->owner_)
    dst = std::make_shared<Material>(*src);  // an object's own instance stays its own
  else
    dst = src;
}

[[maybe_unused]] static const bool kMeshViewRegistered = RegisterComponent<MeshView>("MeshView", [](auto& c) {
  c.Field("mesh", &MeshView::mesh);
  c.Field("material", &MeshView::baseMaterial);
  c.Field("castShadows", &MeshView::castShadows);
  c.Field("receiveShadows", &MeshView::receiveShadows);
  c.Field("neverMoves", &MeshView::neverMoves);
});

}  // namespace eng
