/*
 * Registers `back` as an operation, so that it can be called by name, and switches the scene.
 */
#include "game/menus/back_btn.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered =
    eng::RegisterComponent<BackBtn>("BackBtn", [](auto& c) { c.Op("back", &BackBtn::back); });

void BackBtn::back() { world().SwitchScene(scenes::kAboutMission); }

}  // namespace game
