// The spawner's clock: a person is due when the wait drawn last is shorter
// than the time since the last person; the wait starts at 0, so the first
// person comes in the second frame, and then every 1, 2 or 3 seconds for as
// long as the scene runs. Nothing limits the number of people: DESTROYER
// volumes placed in the street remove them. Draws come from the world's
// seeded random numbers in a fixed order (template, offset, yaw, look, wait).
#include "game/creatures/spawner.h"

#include "engine/animation.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "game/creatures/look_maker.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<SPAWNER>("SPAWNER", [](auto& c) {
  c.Field("characters", &SPAWNER::characters);
  c.Field("deviation", &SPAWNER::deviation);
});

namespace {

constexpr int kTemplateCount = 8;
constexpr int kFirstMan = 4;

// Dresses a new person: prepare, randomize, the walk clip, finish.
template <class Maker>
void Dress(eng::SceneObject& person, eng::ClipPlayer& animation, const char* walk_clip) {
  Maker* maker = person.Get<Maker>();
  if (maker) {
    maker->Prepare();
    maker->Randomize();
  }
  animation.Play(walk_clip);
  if (maker) maker->Finish();
}

}  // namespace

void SPAWNER::OnFrame() {
  if (static_cast<int>(characters.size()) < kTemplateCount) {
    if (!warned_)
      world().log.Line("SPAWNER on '" + sceneObject()->Path() + "': needs " + std::to_string(kTemplateCount) +
                       " people templates (0-3 women, 4-7 men), has " + std::to_string(characters.size()) +
                       "; nobody is sent");
    warned_ = true;
    return;
  }
  eng::World& w = world();
  if (randomTime < timeCounter) {
    const int i = w.random.Between(0, kTemplateCount);
    coin = i;
    const eng::Transform& t = transform();
    const eng::Vec3 position = t.position() + t.right() * w.random.Between(-1.0f, 1.0f);
    const eng::Quat rotation = t.rotation() * eng::Euler(0, w.random.Between(-deviation, deviation), 0);
    if (const eng::SceneObject* original = characters[i].Get()) {
      eng::SceneObject* person = w.Copy(original, position, rotation);
      if (auto* animation = person->Get<eng::ClipPlayer>()) {
        if (i < kFirstMan)
          Dress<FemaleLookMaker>(*person, *animation, kFemaleWalkClip);
        else
          Dress<MaleLookMaker>(*person, *animation, kMaleWalkClip);
      }
    }
    randomTime = static_cast<float>(w.random.Between(1, 4));
    timeCounter = 0;
  }
  timeCounter += w.clock.frameTime;
}

}  // namespace game
