/*
 * Dresses an already built model in another model's meshes and materials while its scene nodes
 * stay in place. Both components load a named look before the first frame, hand it to the shared
 * Dress and hold it in worn_ only once Dress has succeeded; a look that cannot be read or does not
 * fit is logged. CatSelectCheck picks its look by the game-wide choice and turns to plain material
 * swapping when no model is linked.
 */
#include "game/menus/cat_select_check.h"

#include <string>
#include <utility>

#include "engine/model.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"
#include "game/overlays/resources.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<CatSelectCheck>("CatSelectCheck", [](auto& c) {
  c.Field("AllMaterials", &CatSelectCheck::AllMaterials);
  c.Field("skin", &CatSelectCheck::skin);
  c.Field("skinParts", &CatSelectCheck::skinParts);
  c.Field("looks", &CatSelectCheck::looks);
  c.Field("cat", &CatSelectCheck::cat);
});
static const bool kLookRegistered =
    eng::RegisterComponent<CatLook>("CatLook", [](auto& c) { c.Field("look", &CatLook::look); });

// ---------------------------------------------------------------------------
// Before the first frame

void CatSelectCheck::OnFirstFrame() {
  const int chosen = SelectCatGameWide::catCheck;
  if (eng::Model* model = cat.Get()) {
    // With five looks the choices 0 to 4 pass; an empty list turns every choice away.
    if (chosen < 0 || chosen >= static_cast<int>(looks.size())) return;
    const std::string& name = looks[chosen];
    std::string error;
    std::shared_ptr<eng::ModelAsset> look = eng::ModelAsset::LoadNamed(ContentRoot(world()), name, &error);
    if (!look) {
      world().log.Line(Referrer(*this) + ": look \"" + name + "\" not read: " + error + "; the cat keeps its look");
    } else if (!Dress(*model, look)) {
      world().log.Line(Referrer(*this) + ": look \"" + name + "\" does not fit the cat " +
                       model->sceneObject()->Path() + "; the cat keeps its look");
    } else {
      worn_ = std::move(look);
    }
    // A linked model ends here even when its look failed, so the materials below never reach it.
    return;
  }
  if (chosen < 0 || chosen >= static_cast<int>(AllMaterials.size())) return;
  const std::shared_ptr<eng::Material>& fur = AllMaterials[chosen];
  if (eng::MeshView* r = skin.Get()) r->baseMaterial = fur;
  for (auto& part : skinParts)
    if (eng::MeshView* r = part.Get()) r->baseMaterial = fur;
}

// ---------------------------------------------------------------------------
// A model look on a placed model

bool CatSelectCheck::Dress(eng::Model& cat, const std::shared_ptr<eng::ModelAsset>& look) {
  const eng::ModelAsset* own = cat.model.get();
  // One rig: node i of the look is node i of the cat's model, with the same
  // parent, top nodes, kind and joint name (a look names its top and mesh
  // nodes after itself).
  if (!look || !own || look->nodes.size() != own->nodes.size() || look->roots != own->roots) return false;
  for (size_t i = 0; i < look->nodes.size(); ++i) {
    const eng::ModelNode &a = look->nodes[i], &b = own->nodes[i];
    // A negative mesh or skin index means none. Only its presence is compared, so the indices
    // themselves may differ between the two models.
    if (a.parent != b.parent || (a.mesh < 0) != (b.mesh < 0) || (a.skin < 0) != (b.skin < 0)) return false;
    if (a.mesh < 0 && a.parent >= 0 && a.name != b.name) return false;  // the joints keep their names
  }
  // Every renderer the look needs, found before anything changes.
  struct Swap {
    eng::MeshView* view;
    const eng::ModelPrimitive* prim;
  };
  std::vector<Swap> swaps;
  for (size_t i = 0; i < look->nodes.size(); ++i) {
    const eng::ModelNode& n = look->nodes[i];
    if (n.mesh < 0) continue;
    // The path is built from the cat's own node names, because the look's top and mesh nodes are
    // named differently.
    eng::SceneObject* node = cat.Part(own->NodePath(static_cast<int>(i)));
    if (!node) return false;
    const auto& prims = look->meshes[n.mesh];
    for (size_t k = 0; k < prims.size(); ++k) {
      // The first primitive sits on the node itself and later ones on numbered children: three
      // primitives of a node "body" are sought on "body", "body_1" and "body_2".
      eng::SceneObject* holder = k == 0 ? node : node->FindChild(own->nodes[i].name + "_" + std::to_string(k));
      eng::MeshView* view = holder ? holder->Get<eng::MeshView>() : nullptr;
      if (!view) return false;
      const bool skinned = n.skin >= 0 && !prims[k].mesh->joints.empty();
      // A skinned primitive needs a SkinView and a plain one must not have it; one mismatch
      // rejects the whole look.
      if (skinned != (dynamic_cast<eng::SkinView*>(view) != nullptr)) return false;
      swaps.push_back({view, &prims[k]});
    }
  }
  // All checks that can return false lie above, so a rejected look leaves no part half changed.
  for (const Swap& s : swaps) {
    s.view->mesh = s.prim->mesh;
    s.view->baseMaterial = s.prim->material;
    // The tint is multiplied in after the new base material is set: red 0.8 under a tint red of
    // 0.5 becomes 0.4.
    if (cat.tint != eng::Color::White()) {
      eng::Material& mine = s.view->material();
      const eng::Color& t = cat.tint;
      mine.color = eng::Color(mine.color.r * t.r, mine.color.g * t.g, mine.color.b * t.b, mine.color.a * t.a);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// A cat on show

void CatLook::OnFirstFrame() {
  eng::Model* model = sceneObject()->Get<eng::Model>();
  if (!model || look.empty() || (model->model && model->model->name == look)) return;
  std::string error;
  std::shared_ptr<eng::ModelAsset> asset = eng::ModelAsset::LoadNamed(ContentRoot(world()), look, &error);
  // Build must come before Dress, which looks up the model's parts in the scene.
  if (!asset) {
    world().log.Line("CatLook on " + sceneObject()->Path() + ": look \"" + look + "\" not read: " + error);
  } else if (!model->Build() || !CatSelectCheck::Dress(*model, asset)) {
    world().log.Line("CatLook on " + sceneObject()->Path() + ": look \"" + look + "\" does not fit its model");
  } else {
    worn_ = std::move(asset);
  }
}

}  // namespace game
