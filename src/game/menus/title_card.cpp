/*
 * Registers two components that change scenes: one goes to the main menu, on a timer or when its
 * operation is called, the other loads the row that the game-wide missionMode selects.
 */
#include "game/menus/title_card.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/game_wide.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = [] {
  eng::RegisterComponent<TitleCard>("TitleCard", [](auto& c) {
    c.Field("seconds", &TitleCard::seconds);
    c.Op("LoadMenu", &TitleCard::LoadMenu);
  });
  eng::RegisterComponent<RowSceneLoader>("RowSceneLoader",
                                         [](auto& c) { c.Op("LoadChosenRow", &RowSceneLoader::LoadChosenRow); });
  return true;
}();

void TitleCard::OnFirstFrame() {
  // The string must stay equal to the operation name registered above.
  if (seconds > 0) CallLater("LoadMenu", seconds);
}

void TitleCard::LoadMenu() { world().SwitchScene(scenes::kMainMenu); }

void RowSceneLoader::LoadChosenRow() { world().SwitchScene(scenes::TimedRow(SelectionMissionGameWide::missionMode)); }

}  // namespace game
