// The lock overlays are set once, before the first frame; nothing on this
// screen unlocks a level afterwards.
#include "game/menus/selection_mission.h"

#include "engine/reflect.h"
#include "engine/world.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<SelectionMission>("SelectionMission", [](auto& c) {
  c.Field("locks", &SelectionMission::locks);
  c.Field("locks2", &SelectionMission::locks2);
  c.Op("MissionChallenge", &SelectionMission::MissionChallenge);
  c.Op("MissionChallenge2", &SelectionMission::MissionChallenge2);
  c.Op("menu", &SelectionMission::menu);
});

namespace {
bool Unlocked(eng::World& world, int mode, int level) {
  return world.hasPrefs() && keys::IsSet(world.prefs(), keys::LevelKey(mode, level));
}
}  // namespace

// ---------------------------------------------------------------------------
// When created

void SelectionMission::OnCreate() {
  keys::NormaliseSwitch(world(), keys::kMusicOn, keys::Volume::Follow);
  keys::NormaliseSwitch(world(), keys::kSoundOn, keys::Volume::Keep);
}

// ---------------------------------------------------------------------------
// Before the first frame

void SelectionMission::OnFirstFrame() {
  if (world().hasPrefs()) {
    // The first level of each row is always open (not saved here: the write is repeated on every visit).
    world().prefs().SetString(keys::LightLevel(0), keys::kTrue);
    world().prefs().SetString(keys::HardLevel(0), keys::kTrue);
  }
  for (size_t i = 0; i < locks.size(); ++i)
    if (eng::SceneObject* lock = locks[i].Get()) lock->SetActiveOwn(!Unlocked(world(), 1, static_cast<int>(i)));
  for (size_t i = 0; i < locks2.size(); ++i)
    if (eng::SceneObject* lock = locks2[i].Get()) lock->SetActiveOwn(!Unlocked(world(), 2, static_cast<int>(i)));
}

// ---------------------------------------------------------------------------
// Operations

void SelectionMission::Choose(int mode, int num) {
  mission = num;
  missionMode = mode;
  if (Unlocked(world(), mode, num)) world().SwitchScene(scenes::kSelectionCat);
}

void SelectionMission::MissionChallenge(int num) { Choose(1, num); }
void SelectionMission::MissionChallenge2(int num) { Choose(2, num); }
void SelectionMission::menu() { world().SwitchScene(scenes::kMainMenu); }

}  // namespace game
