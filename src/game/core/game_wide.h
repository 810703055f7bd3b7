// Game-wide values: what passes from one scene to the next within one run of
// the app. They are class-level values of the game's component classes,
// shared by every instance, kept across scene loads and lost when the app
// quits (what must outlive the app is in the preference store, saved_keys.h).
//
// Each owner class gets a small holder here with only its statics, named
// <Owner>GameWide. The component itself derives from its holder:
//
//   class SelectionMission : public eng::Component, public game::SelectionMissionGameWide { ... };
//
// so the values are read and written as SelectionMission::mission wherever
// the component is known, and as SelectionMissionGameWide::mission from code
// that must not depend on the component (this folder, tests, and other
// subsystems: a caught rat counts for the mission managers without knowing
// them). Components that do not exist yet can be added later without moving
// their values.
//
// Values are read and written directly; there are no accessors. Each holder
// registers its values once, as its last member:
//
//   static inline const GameWideOwner registered{"SelectionMission", {{"mission", mission}, ...}};
//
// and that is all an owner adds: ResetGameWide and the dump walk the
// registry. A value's start value is its initializer above; the registration
// reads it when the app starts, before any game code runs (the holder's
// values are initialized before the member declared after them). A value
// left out of its holder's registration fails tests/game/core/game_wide_test.cpp.
#pragma once

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ref.h"

namespace eng {
class Walker;
}

namespace game {

// ---------------------------------------------------------------------------
// The registry

// One registered value: where it is, how it goes back to its start value and
// how the dump writes it.
struct GameWideEntry {
  const char* owner = "";  // "SelectionMission"
  const char* field = "";  // "mission"
  std::function<void()> reset;
  std::function<nlohmann::json()> dump;
  void* value = nullptr;
  const std::type_info* type = &typeid(void);

  // The value itself if it is a T, else null.
  template <class T>
  T* As() const {
    return *type == typeid(T) ? static_cast<T*>(value) : nullptr;
  }
};

// Every registered value, in the order the registrations ran (the dump sorts
// its keys, so that order shows nowhere).
const std::vector<GameWideEntry>& GameWideRegistry();

// How the dump writes a value: numbers, flags and texts as they are,
// references only whether they are set (the classes they point at live in
// other folders).
template <class T>
nlohmann::json GameWideDumpForm(const T& value) {
  return value;
}
template <class T>
nlohmann::json GameWideDumpForm(const eng::Ref<T>& value) {
  return value ? "set" : "none";
}

// One value of a holder's registration; its start value is what it holds
// when the registration runs.
class GameWideField {
 public:
  template <class T>
  GameWideField(const char* field, T& value) {
    entry_.field = field;
    entry_.reset = [&value, start = value] { value = start; };
    entry_.dump = [&value] { return GameWideDumpForm(value); };
    entry_.value = &value;
    entry_.type = &typeid(T);
  }

 private:
  friend class GameWideOwner;
  GameWideEntry entry_;
};

// A holder's registration: adds each of its fields to the registry under the
// owner's name.
class GameWideOwner {
 public:
  GameWideOwner(const char* owner, std::initializer_list<GameWideField> fields);
};

// ---------------------------------------------------------------------------
// The holders

class TP_Controller;
class TP_Motor;
class States;

// Mode and level selection.
struct SelectionMissionGameWide {
  static inline int mission = 0;      // level index within the chosen row, 0-based
  static inline int missionMode = 0;  // 1: "ChallengeLight", anything else: "ChallengeHard"
  static inline const GameWideOwner registered{"SelectionMission",
                                               {{"mission", mission}, {"missionMode", missionMode}}};
};

// Cat selection.
struct SelectCatGameWide {
  static inline int catCheck = 0;  // index of the chosen cat
  static inline const GameWideOwner registered{"SelectCat", {{"catCheck", catCheck}}};
};

// Rats caught in this attempt, one counter per mission manager.
struct Mission1ManagerGameWide {
  static inline int deathCounter = 0;
  static inline const GameWideOwner registered{"Mission1Manager", {{"deathCounter", deathCounter}}};
};
struct Mission2ManagerGameWide {
  static inline int deathCounter = 0;
  static inline const GameWideOwner registered{"Mission2Manager", {{"deathCounter", deathCounter}}};
};
struct Mission3ManagerGameWide {
  static inline int deathCounter = 0;
  static inline const GameWideOwner registered{"Mission3Manager", {{"deathCounter", deathCounter}}};
};

// The forbidden-colour rule.
struct Mission3GameOverGameWide {
  static inline std::string tagCheck;  // last caught colour / current forbidden colour
  static inline int grayratCounter = 0;
  static inline int brownratCounter = 0;
  static inline int blackratCounter = 0;
  static inline int whiteratCounter = 0;
  static inline bool isgameovertagchecker = false;  // the rule has been broken
  static inline const GameWideOwner registered{"Mission3GameOver",
                                               {{"tagCheck", tagCheck},
                                                {"grayratCounter", grayratCounter},
                                                {"brownratCounter", brownratCounter},
                                                {"blackratCounter", blackratCounter},
                                                {"whiteratCounter", whiteratCounter},
                                                {"isgameovertagchecker", isgameovertagchecker}}};
};

// The fourth mission's goal (the girl) is reached.
struct Mission4CompleteGameWide {
  static inline bool isComplete = false;
  static inline const GameWideOwner registered{"Mission4Complete", {{"isComplete", isComplete}}};
};

// The cat's health; no lower bound.
struct GameManagerMyGameWide {
  static inline int PlayerHealth = 0;
  static inline const GameWideOwner registered{"GameManagerMy", {{"PlayerHealth", PlayerHealth}}};
};

// The immediate-mode HUD.
struct GamePlayGameWide {
  static inline int score = 0;
  static inline float playerHealth = 1000;
  static inline bool isPause = false;  // rats freeze while set
  static inline const GameWideOwner registered{
      "GamePlay", {{"score", score}, {"playerHealth", playerHealth}, {"isPause", isPause}}};
};

// Shared by all dogs.
struct MarineTroopHitDownToRunGameWide {
  static inline bool isEnemyHitDown = false;  // a dog's first-contact pause is running
  static inline bool isAttck = false;         // a dog is attacking the cat
  static inline const GameWideOwner registered{"MarineTroopHitDownToRun",
                                               {{"isEnemyHitDown", isEnemyHitDown}, {"isAttck", isAttck}}};
};

// The cat stands by a person who calls the dogs off.
struct TriggerCallManGameWide {
  static inline bool helpMe = false;
  static inline const GameWideOwner registered{"TriggerCallMan", {{"helpMe", helpMe}}};
};

// The one player controller and the cat's capsule controller.
struct TP_ControllerGameWide {
  static inline eng::Ref<TP_Controller> Instance;
  static inline eng::Ref<eng::Walker> CharacterController;
  static inline const GameWideOwner registered{"TP_Controller",
                                               {{"Instance", Instance}, {"CharacterController", CharacterController}}};
};

// The one player motor.
struct TP_MotorGameWide {
  static inline eng::Ref<TP_Motor> Instance;
  static inline const GameWideOwner registered{"TP_Motor", {{"Instance", Instance}}};
};

// The input settings object of the menu showcase.
struct StatesGameWide {
  static inline eng::Ref<States> instance;
  static inline const GameWideOwner registered{"States", {{"instance", instance}}};
};

// The surviving music object exists.
struct DonotDestroySoundGameWide {
  static inline bool created = false;
  static inline const GameWideOwner registered{"DonotDestroySound", {{"created", created}}};
};

// Do not show the low-memory dialog again in this run.
struct CheckMemoryDeviceGameWide {
  static inline bool NeverAsk = false;
  static inline const GameWideOwner registered{"CheckMemoryDevice", {{"NeverAsk", NeverAsk}}};
};

// A rewarded advertisement was asked for by the single "watch" button.
struct RewardedAddsSettingsGameWide {
  static inline bool isRewardedAdsOneButtonClickStatic = false;
  static inline const GameWideOwner registered{
      "RewardedAddsSettings", {{"isRewardedAdsOneButtonClickStatic", isRewardedAdsOneButtonClickStatic}}};
};

// Puts every game-wide value back to its value at app start (tests, and a
// fresh run of the headless runner).
void ResetGameWide();

// Every game-wide value, by owner: {"SelectionMission": {"mission": 0, ...}, ...}.
// References read "set" or "none". The headless dump writes this under
// "gameWide" (registered in game_wide.cpp).
nlohmann::json GameWideValues();

}  // namespace game
