#include "game/shell/empty_scene_script.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/audio/calling_function.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<EmptySceneScript>("EmptySceneScript", [](auto&) {});

void EmptySceneScript::Start() {
  eng::GameObject* music = world().Find("SoundManager");
  if (!music) return;
  if (auto* switcher = music->GetComponent<CallingFunction>()) StartRoutine(switcher->SwitchAudioClip());
}

}  // namespace game
