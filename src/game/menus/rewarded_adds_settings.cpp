// The value starts at 100, written once when the key is missing; an existing
// value (0 included) is never touched here. It is shown as a whole number
// whether the store holds it as an integer or as a float.
#include "game/menus/rewarded_adds_settings.h"

#include <cmath>

#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace game {

static const bool kRegistered = eng::RegisterComponent<RewardedAddsSettings>("RewardedAddsSettings", [](auto& c) {
  c.Field("DB_Key", &RewardedAddsSettings::DB_Key);
  c.Field("textObjName", &RewardedAddsSettings::textObjName);
  c.Field("IsRewardedValueInt", &RewardedAddsSettings::IsRewardedValueInt);
  c.Field("RewardedValueInt", &RewardedAddsSettings::RewardedValueInt);
  c.Field("RewardedValueFloat", &RewardedAddsSettings::RewardedValueFloat);
  c.Field("isRewardedAdsOneButtonClick", &RewardedAddsSettings::isRewardedAdsOneButtonClick);
  c.Field("isRewarded", &RewardedAddsSettings::isRewarded);
  c.Op("UpdateCoins", &RewardedAddsSettings::UpdateCoins);
  c.Op("OpenMenuScene", &RewardedAddsSettings::OpenMenuScene);
});

constexpr int kFirstRewardValue = 100;

// ---------------------------------------------------------------------------
// Before the first frame

void RewardedAddsSettings::OnFirstFrame() {
  isRewardedAdsOneButtonClickStatic = isRewardedAdsOneButtonClick;
  if (DB_Key.empty()) {
    world().log.Line("RewardedAddsSettings on " + sceneObject()->Path() +
                     ": no DB_Key set; the reward value is not kept");
    return;
  }
  if (world().hasPrefs() && !world().prefs().HasKey(DB_Key)) {
    if (IsRewardedValueInt)
      world().prefs().SetInt(DB_Key, kFirstRewardValue);
    else
      world().prefs().SetFloat(DB_Key, static_cast<float>(kFirstRewardValue));
    world().prefs().Save();
  }
  UpdateCoins();
}

// ---------------------------------------------------------------------------
// Operations

int RewardedAddsSettings::RewardValue() const {
  if (DB_Key.empty() || !world().hasPrefs()) return 0;
  eng::PrefStore& prefs = world().prefs();
  // A float value is shown by its whole part (an integer read of it would give 0).
  if (prefs.TypeOf(DB_Key) == eng::PrefStore::Type::Float) {
    const float v = prefs.GetFloat(DB_Key);
    return std::isfinite(v) ? static_cast<int>(std::trunc(std::fmax(std::fmin(v, 2e9f), -2e9f))) : 0;
  }
  return prefs.GetInt(DB_Key);
}

void RewardedAddsSettings::UpdateCoins() {
  eng::SceneObject* holder = textObjName.empty() ? nullptr : world().FindNamed(textObjName);
  if (!holder) return;
  if (auto* text = holder->Get<eng::Text>()) text->text = std::to_string(RewardValue());
}

void RewardedAddsSettings::OpenMenuScene(int levelIndex) { world().SwitchScene(levelIndex); }

}  // namespace game
