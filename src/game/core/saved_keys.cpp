// Key builders and the switch rule. The listener volume is the audio
// service's; everything else is plain store access.
#include "game/core/saved_keys.h"

#include "engine/audio.h"
#include "engine/world.h"

namespace game::keys {

std::string LightLevel(int n) { return "Mission1" + std::to_string(n); }
std::string HardLevel(int n) { return "Mission2" + std::to_string(n); }
std::string LevelKey(int missionMode, int n) { return missionMode == 1 ? LightLevel(n) : HardLevel(n); }
std::string Achivement(int n) { return "Achivement" + std::to_string(n); }
std::string Cat(int n) { return "Cat" + std::to_string(n); }

bool IsSet(const eng::PrefStore& prefs, const std::string& key) { return prefs.GetString(key) == kTrue; }
bool IsSwitchOn(const eng::PrefStore& prefs, const std::string& key) { return prefs.GetString(key) != kSwitchOff; }

bool NormaliseSwitch(eng::PrefStore& prefs, const std::string& key, const std::function<void(float)>& set_volume,
                     std::string* save_error) {
  bool on = IsSwitchOn(prefs, key);
  prefs.SetString(key, on ? kSwitchOn : kSwitchOff);
  if (!prefs.Save() && save_error) *save_error = prefs.lastError();
  if (set_volume) set_volume(on ? 1.0f : 0.0f);
  return on;
}

bool NormaliseSwitch(eng::World& world, const std::string& key, Volume volume) {
  std::function<void(float)> set_volume;
  if (volume == Volume::Follow)
    set_volume = [&world](float v) { world.GetService<eng::AudioService>().SetMasterVolume(v); };
  // A world without a store (a bare test world) has nothing to normalise:
  // the switch reads as missing, which means on.
  if (!world.hasPrefs()) {
    if (set_volume) set_volume(1.0f);
    return true;
  }
  std::string save_error;
  bool on = NormaliseSwitch(world.prefs(), key, set_volume, &save_error);
  // The switch holds in memory and is saved again with the next save.
  if (!save_error.empty()) world.log.Line("saved keys: cannot save '" + key + "': " + save_error);
  return on;
}

}  // namespace game::keys
