// The game-wide values' start values live in their declarations
// (game_wide.h); ResetGameWide repeats them, so a test or a fresh headless run
// begins from the state of a newly started app.
#include "game/core/game_wide.h"

#include <nlohmann/json.hpp>

#include "engine/app.h"

namespace game {

void ResetGameWide() {
  SelectionMissionGameWide::mission = 0;
  SelectionMissionGameWide::missionMode = 0;
  SelectCatGameWide::catCheck = 0;
  Mission1ManagerGameWide::deathCounter = 0;
  Mission2ManagerGameWide::deathCounter = 0;
  Mission3ManagerGameWide::deathCounter = 0;
  Mission3GameOverGameWide::tagCheck.clear();
  Mission3GameOverGameWide::grayratCounter = 0;
  Mission3GameOverGameWide::brownratCounter = 0;
  Mission3GameOverGameWide::blackratCounter = 0;
  Mission3GameOverGameWide::whiteratCounter = 0;
  Mission3GameOverGameWide::isgameovertagchecker = false;
  Mission4CompleteGameWide::isComplete = false;
  GameManagerMyGameWide::PlayerHealth = 0;
  GamePlayGameWide::score = 0;
  GamePlayGameWide::playerHealth = 1000;
  GamePlayGameWide::isPause = false;
  MarineTroopHitDownToRunGameWide::isEnemyHitDown = false;
  MarineTroopHitDownToRunGameWide::isAttck = false;
  TriggerCallManGameWide::helpMe = false;
  TP_ControllerGameWide::Instance.Reset();
  TP_ControllerGameWide::CharacterController.Reset();
  TP_MotorGameWide::Instance.Reset();
  StatesGameWide::instance.Reset();
  DonotDestroySoundGameWide::created = false;
  CheckMemoryDeviceGameWide::NeverAsk = false;
  RewardedAddsSettingsGameWide::isRewardedAdsOneButtonClickStatic = false;
}

namespace {
// References only say whether they are set: the classes they point at live
// in other folders.
template <class T>
const char* Set(const eng::Ref<T>& r) {
  return r ? "set" : "none";
}
}  // namespace

nlohmann::json GameWideValues() {
  using J = nlohmann::json;
  J out = J::object();
  out["SelectionMission"] = {{"mission", SelectionMissionGameWide::mission},
                             {"missionMode", SelectionMissionGameWide::missionMode}};
  out["SelectCat"] = {{"catCheck", SelectCatGameWide::catCheck}};
  out["Mission1Manager"] = {{"deathCounter", Mission1ManagerGameWide::deathCounter}};
  out["Mission2Manager"] = {{"deathCounter", Mission2ManagerGameWide::deathCounter}};
  out["Mission3Manager"] = {{"deathCounter", Mission3ManagerGameWide::deathCounter}};
  out["Mission3GameOver"] = {{"tagCheck", Mission3GameOverGameWide::tagCheck},
                             {"grayratCounter", Mission3GameOverGameWide::grayratCounter},
                             {"brownratCounter", Mission3GameOverGameWide::brownratCounter},
                             {"blackratCounter", Mission3GameOverGameWide::blackratCounter},
                             {"whiteratCounter", Mission3GameOverGameWide::whiteratCounter},
                             {"isgameovertagchecker", Mission3GameOverGameWide::isgameovertagchecker}};
  out["Mission4Complete"] = {{"isComplete", Mission4CompleteGameWide::isComplete}};
  out["GameManagerMy"] = {{"PlayerHealth", GameManagerMyGameWide::PlayerHealth}};
  out["GamePlay"] = {{"score", GamePlayGameWide::score},
                     {"playerHealth", GamePlayGameWide::playerHealth},
                     {"isPause", GamePlayGameWide::isPause}};
  out["MarineTroopHitDownToRun"] = {{"isEnemyHitDown", MarineTroopHitDownToRunGameWide::isEnemyHitDown},
                                    {"isAttck", MarineTroopHitDownToRunGameWide::isAttck}};
  out["TriggerCallMan"] = {{"helpMe", TriggerCallManGameWide::helpMe}};
  out["TP_Controller"] = {{"Instance", Set(TP_ControllerGameWide::Instance)},
                          {"CharacterController", Set(TP_ControllerGameWide::CharacterController)}};
  out["TP_Motor"] = {{"Instance", Set(TP_MotorGameWide::Instance)}};
  out["States"] = {{"instance", Set(StatesGameWide::instance)}};
  out["DonotDestroySound"] = {{"created", DonotDestroySoundGameWide::created}};
  out["CheckMemoryDevice"] = {{"NeverAsk", CheckMemoryDeviceGameWide::NeverAsk}};
  out["RewardedAddsSettings"] = {
      {"isRewardedAdsOneButtonClickStatic", RewardedAddsSettingsGameWide::isRewardedAdsOneButtonClickStatic}};
  return out;
}

// Every headless dump carries the game-wide values.
static const bool kDumpRegistered = [] {
  eng::RegisterGameWideDump(GameWideValues);
  return true;
}();

}  // namespace game
