// In a level: dresses the cat in the chosen cat's material. Every level
// scene places one, next to the cat: `skin` is the cat's body renderer and
// `AllMaterials` the cats' materials in the cat screen's carousel order.
// A cat built of several meshes lists the other renderers that take the same
// material in `skinParts`. A choice outside the list leaves the cat as the
// level dresses it.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace eng {
class Material;
class MeshView;
}  // namespace eng

namespace game {

class CatSelectCheck : public eng::Component {
 public:
  // ---- designer fields ----
  std::vector<std::shared_ptr<eng::Material>> AllMaterials;  // one per cat
  eng::Ref<eng::MeshView> skin;                          // the cat's body
  std::vector<eng::Ref<eng::MeshView>> skinParts;        // more meshes of the same fur

  void OnFirstFrame() override;
};

}  // namespace game
