// What the game remembers between runs: the preference store's keys, their
// spellings and the switch-normalising rule, in one place. These keys are the
// saved-state format; a later version must read them unchanged.
//
// Flags are strings. Progress and achievements use "true" (tested for
// equality with "true"); the music and sound switches use "True"/"False"
// (tested for equality with "False", so anything else counts as on).
#pragma once

#include <functional>
#include <string>

#include "engine/prefs.h"

namespace eng {
class World;
}

namespace game::keys {

// ---- spellings ----
inline constexpr const char* kTrue = "true";      // progress, achievements, cats, privacy
inline constexpr const char* kSwitchOn = "True";  // music and sound switches
inline constexpr const char* kSwitchOff = "False";

// ---- fixed keys ----
inline constexpr const char* kPrivacy = "Privacy";      // string "true": consent given
inline constexpr const char* kMusicOn = "MusicOn";      // string "True" / "False"
inline constexpr const char* kSoundOn = "SoundOn";      // string "True" / "False"
inline constexpr const char* kBestScore = "bestScore";  // int
inline constexpr const char* kCoins = "Coins";          // int: coins paid by props
inline constexpr const char* kMission1 = "Mission1";    // string "true": first mission completed
inline constexpr const char* kMission3 = "Mission3";    // string "true": third mission completed

// ---- keys built from a number (plain decimal, no leading zeros) ----
// Level n of the first row ("ChallengeLight") is unlocked: Mission10, Mission11, ...
// Not to be confused with kMission1 (the first mission), which unlocks no level.
std::string LightLevel(int n);
// Level n of the second row ("ChallengeHard"): Mission20, Mission21, ...
std::string HardLevel(int n);
// The unlock key of level n in the row of `missionMode` (1: first row, else second).
std::string LevelKey(int missionMode, int n);
// Achievement n, 1..10: Achivement1 ... Achivement10.
std::string Achivement(int n);
// Cat n, counted from 0: Cat0, Cat1, ...
std::string Cat(int n);

// ---- reading flags ----
// A progress flag holds: the key's string equals "true".
bool IsSet(const eng::PrefStore& prefs, const std::string& key);
// A switch is on unless its string is exactly "False" (missing means on).
bool IsSwitchOn(const eng::PrefStore& prefs, const std::string& key);

// ---- normalising a switch ----
// Reads `key`; writes "False" if it holds "False" and "True" otherwise;
// saves; then, if `set_volume` is given, calls it with 0 (off) or 1 (on).
// Returns whether the switch is on. A failed save leaves the value in memory
// and its reason in `save_error` (if given).
bool NormaliseSwitch(eng::PrefStore& prefs, const std::string& key, const std::function<void(float)>& set_volume = {},
                     std::string* save_error = nullptr);

enum class Volume { Keep, Follow };
// The same on the world's store; with Volume::Follow the runtime's global
// listener volume follows the switch. The menus normalise "MusicOn" with
// Follow and then "SoundOn" with Keep; the player-health component
// normalises "SoundOn" with Follow. A failed save is logged
// ("saved keys: cannot save 'MusicOn': <why>").
bool NormaliseSwitch(eng::World& world, const std::string& key, Volume volume);

}  // namespace game::keys
