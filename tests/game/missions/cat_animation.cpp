// The cat's animation player for the mission tests, apart from the files
// that include the renderer's header (the two headers do not meet in one file).
#include "engine/animation.h"
#include "mission_world.h"

namespace missions_test {

void AddCatAnimation(eng::SceneObject* cat) {
  auto* animation = cat->Attach<eng::ClipPlayer>();
  auto walk = std::make_shared<eng::Clip>();
  walk->name = "cat_run";
  walk->length = 1;
  auto rest = std::make_shared<eng::Clip>();
  rest->name = "A_idle";
  rest->length = 1;
  animation->AddClip(walk, "cat_run");
  animation->AddClip(rest, "A_idle");
  animation->Play("cat_run");
}

bool CatRests(eng::SceneObject* cat) {
  auto* animation = cat->Get<eng::ClipPlayer>();
  return animation && animation->IsPlaying("A_idle");
}

}  // namespace missions_test
