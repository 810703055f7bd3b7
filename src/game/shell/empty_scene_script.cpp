/*
 * On its first frame, starts the clip-switching routine found on the object named "SoundManager",
 * if there is one.
 */
#include "game/shell/empty_scene_script.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/audio/calling_function.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<EmptySceneScript>("EmptySceneScript", [](auto&) {});

void EmptySceneScript::OnFirstFrame() {
  eng::SceneObject* music = world().FindNamed("SoundManager");
  if (!music) return;
  // The routine is started on this component, not on the switcher.
  if (auto* switcher = music->Get<CallingFunction>()) StartRoutine(switcher->SwitchAudioClip());
}

}  // namespace game
