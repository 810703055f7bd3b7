#include "game/menus/cat_select_check.h"

#include <string>
#include <utility>

#include "engine/model.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<CatSelectCheck>("CatSelectCheck", [](auto& c) {
  c.Field("AllMaterials", &CatSelectCheck::AllMaterials);
  c.Field("skin", &CatSelectCheck::skin);
  c.Field("skinParts", &CatSelectCheck::skinParts);
  c.Field("looks", &CatSelectCheck::looks);
  c.Field("cat", &CatSelectCheck::cat);
});

// ---------------------------------------------------------------------------
// Before the first frame

void CatSelectCheck::OnFirstFrame() {
  const int chosen = SelectCatGameWide::catCheck;
  if (eng::Model* model = cat.Get()) {
    if (chosen < 0 || chosen >= static_cast<int>(looks.size()) || !looks[chosen]) return;
    if (!Dress(*model, looks[chosen]))
      world().log.Line("CatSelectCheck: look \"" + looks[chosen]->name + "\" does not fit the cat " +
                          model->sceneObject()->Path() + "; the cat keeps its look");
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
  if (!look) return false;
  // Every renderer the look needs, found before anything changes.
  struct Swap {
    eng::MeshView* view;
    const eng::ModelPrimitive* prim;
  };
  std::vector<Swap> swaps;
  for (size_t i = 0; i < look->nodes.size(); ++i) {
    const eng::ModelNode& n = look->nodes[i];
    if (n.mesh < 0) continue;
    eng::SceneObject* node = cat.Part(look->NodePath(static_cast<int>(i)));
    if (!node) return false;
    const auto& prims = look->meshes[n.mesh];
    for (size_t k = 0; k < prims.size(); ++k) {
      eng::SceneObject* holder = k == 0 ? node : node->FindChild(n.name + "_" + std::to_string(k));
      eng::MeshView* view = holder ? holder->Get<eng::MeshView>() : nullptr;
      if (!view) return false;
      const bool skinned = n.skin >= 0 && !prims[k].mesh->joints.empty();
      if (skinned != (dynamic_cast<eng::SkinView*>(view) != nullptr)) return false;
      swaps.push_back({view, &prims[k]});
    }
  }
  for (const Swap& s : swaps) {
    s.view->mesh = s.prim->mesh;
    s.view->baseMaterial = s.prim->material;
    if (cat.tint != eng::Color::White()) {
      eng::Material& own = s.view->material();
      const eng::Color& t = cat.tint;
      own.color = eng::Color(own.color.r * t.r, own.color.g * t.g, own.color.b * t.b, own.color.a * t.a);
    }
    if (auto* skin = dynamic_cast<eng::SkinView*>(s.view)) skin->model = look;
  }
  cat.model = look;
  return true;
}

}  // namespace game
