// In a level: dresses the cat in the chosen cat's look. Every level scene
// places one, next to the cat.
//
// A model cat: `cat` is the cat's placed Model and `looks` the names of the
// cat models in the cat screen's carousel order (one rig: each look has the
// cat's node tree, its nodes named after the look). The chosen look's meshes
// and materials go onto the parts the cat's model built; the parts keep their
// names, so the cat's clips, joints and the level's links into it stay. Only
// the chosen look is read, and its clips are not added to the world's.
//
// A cat built of boxes: `skin` is the cat's body renderer and `AllMaterials`
// the cats' materials in carousel order; the other renderers that take the
// same material are listed in `skinParts`.
//
// A choice outside the list leaves the cat as the level dresses it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "game/core/game_wide.h"

namespace eng {
class Material;
class MeshView;
class Model;
class ModelAsset;
}  // namespace eng

namespace game {

class CatSelectCheck : public eng::Component {
 public:
  // ---- designer fields ----
  std::vector<std::shared_ptr<eng::Material>> AllMaterials;  // one per cat
  eng::Ref<eng::MeshView> skin;                              // the cat's body
  std::vector<eng::Ref<eng::MeshView>> skinParts;            // more meshes of the same fur
  std::vector<std::string> looks;                            // one model name per cat
  eng::Ref<eng::Model> cat;                                  // the cat's placed model

  void OnFirstFrame() override;

  // The look the cat wears since the first frame (null: the level's own).
  const std::shared_ptr<eng::ModelAsset>& wornLook() const { return worn_; }

  // Puts the look's meshes and materials onto the parts `cat` built, node by
  // node in the rig's order. False, with nothing changed, when the look's
  // node tree is not the cat's.
  static bool Dress(eng::Model& cat, const std::shared_ptr<eng::ModelAsset>& look);

 private:
  std::shared_ptr<eng::ModelAsset> worn_;  // held: its meshes are drawn
};

// A cat on show in one look: the Model on the same object (placed as the
// cat screen's first cat, so every cat on show animates with the same clips)
// is dressed in the model named `look` before its first frame.
class CatLook : public eng::Component {
 public:
  std::string look;  // a cat model's name ("cat_tabby")

  void OnFirstFrame() override;
  const std::shared_ptr<eng::ModelAsset>& wornLook() const { return worn_; }

 private:
  std::shared_ptr<eng::ModelAsset> worn_;
};

}  // namespace game
