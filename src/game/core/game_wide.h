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
// that must not depend on the component (this folder, tests). Components that
// do not exist yet can be added later without moving their values.
//
// Values are read and written directly; there are no accessors.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/ref.h"

namespace eng {
class Walker;
}

namespace game {

class TP_Controller;
class TP_Motor;
class States;

// Mode and level selection.
struct SelectionMissionGameWide {
  static inline int mission = 0;      // level index within the chosen row, 0-based
  static inline int missionMode = 0;  // 1: "ChallengeLight", anything else: "ChallengeHard"
};

// Cat selection.
struct SelectCatGameWide {
  static inline int catCheck = 0;  // index of the chosen cat
};

// Rats caught in this attempt, one counter per mission manager.
struct Mission1ManagerGameWide {
  static inline int deathCounter = 0;
};
struct Mission2ManagerGameWide {
  static inline int deathCounter = 0;
};
struct Mission3ManagerGameWide {
  static inline int deathCounter = 0;
};

// The forbidden-colour rule.
struct Mission3GameOverGameWide {
  static inline std::string tagCheck;  // last caught colour / current forbidden colour
  static inline int grayratCounter = 0;
  static inline int brownratCounter = 0;
  static inline int blackratCounter = 0;
  static inline int whiteratCounter = 0;
  static inline bool isgameovertagchecker = false;  // the rule has been broken
};

// The fourth mission's goal (the girl) is reached.
struct Mission4CompleteGameWide {
  static inline bool isComplete = false;
};

// The cat's health; no lower bound.
struct GameManagerMyGameWide {
  static inline int PlayerHealth = 0;
};

// The immediate-mode HUD.
struct GamePlayGameWide {
  static inline int score = 0;
  static inline float playerHealth = 1000;
  static inline bool isPause = false;  // rats freeze while set
};

// Shared by all dogs.
struct MarineTroopHitDownToRunGameWide {
  static inline bool isEnemyHitDown = false;  // a dog's first-contact pause is running
  static inline bool isAttck = false;         // a dog is attacking the cat
};

// The cat stands by a person who calls the dogs off.
struct TriggerCallManGameWide {
  static inline bool helpMe = false;
};

// The one player controller and the cat's capsule controller.
struct TP_ControllerGameWide {
  static inline eng::Ref<TP_Controller> Instance;
  static inline eng::Ref<eng::Walker> CharacterController;
};

// The one player motor.
struct TP_MotorGameWide {
  static inline eng::Ref<TP_Motor> Instance;
};

// The input settings object of the menu showcase.
struct StatesGameWide {
  static inline eng::Ref<States> instance;
};

// The surviving music object exists.
struct DonotDestroySoundGameWide {
  static inline bool created = false;
};

// Do not show the low-memory dialog again in this run.
struct CheckMemoryDeviceGameWide {
  static inline bool NeverAsk = false;
};

// A rewarded advertisement was asked for by the single "watch" button.
struct RewardedAddsSettingsGameWide {
  static inline bool isRewardedAdsOneButtonClickStatic = false;
};

// Puts every game-wide value back to its value at app start (tests, and a
// fresh run of the headless runner).
void ResetGameWide();

// Every game-wide value, by owner: {"SelectionMission": {"mission": 0, ...}, ...}.
// References read "set" or "none". The headless dump writes this under
// "gameWide" (registered in game_wide.cpp).
nlohmann::json GameWideValues();

}  // namespace game
