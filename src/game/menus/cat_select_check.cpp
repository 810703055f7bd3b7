#include "game/menus/cat_select_check.h"

#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<CatSelectCheck>("CatSelectCheck", [](auto& c) {
  c.Field("AllMaterials", &CatSelectCheck::AllMaterials);
  c.Field("skin", &CatSelectCheck::skin);
  c.Field("skinParts", &CatSelectCheck::skinParts);
});

// ---------------------------------------------------------------------------
// Before the first frame

void CatSelectCheck::OnFirstFrame() {
  const int chosen = SelectCatGameWide::catCheck;
  if (chosen < 0 || chosen >= static_cast<int>(AllMaterials.size())) return;
  const std::shared_ptr<eng::Material>& fur = AllMaterials[chosen];
  if (eng::MeshView* r = skin.Get()) r->baseMaterial = fur;
  for (auto& part : skinParts)
    if (eng::MeshView* r = part.Get()) r->baseMaterial = fur;
}

}  // namespace game
