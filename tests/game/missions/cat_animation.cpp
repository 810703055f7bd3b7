// The cat's animation player for the mission tests, apart from the files
// that include the renderer's header (the two headers do not meet in one file).
#include "engine/animation.h"
#include "mission_world.h"

namespace missions_test {

void AddCatAnimation(eng::GameObject* cat) {
  auto* animation = cat->AddComponent<eng::Animation>();
  auto walk = std::make_shared<eng::AnimationClip>();
  walk->name = "cat_run";
  walk->length = 1;
  auto rest = std::make_shared<eng::AnimationClip>();
  rest->name = "A_idle";
  rest->length = 1;
  animation->AddClip(walk, "cat_run");
  animation->AddClip(rest, "A_idle");
  animation->Play("cat_run");
}

bool CatRests(eng::GameObject* cat) {
  auto* animation = cat->GetComponent<eng::Animation>();
  return animation && animation->IsPlaying("A_idle");
}

}  // namespace missions_test
