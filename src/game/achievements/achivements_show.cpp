// The achievements screen and its typewriters. Achievement n is earned when
// the store holds "true" under "Achivement<n>". Sharing takes the first
// panel, in order 1 to 10, that is active in the hierarchy; the picture link
// goes to the share page as ONE query value (percent-encoded whole, its own
// "&" parameters included), so the share page receives exactly that link.
// The share host and the ten picture links come from content/links.json;
// when that file is missing or broken the reason is logged and nothing opens.
#include "game/achievements/achivements_show.h"

#include <array>

#include "engine/reflect.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/achievements/links.h"
#include "game/core/saved_keys.h"
#include "game/core/scenes.h"

namespace game {

namespace {

using PanelField = eng::Ref<eng::SceneObject> AchivementsShow::*;
using TypeField = eng::Ref<typeWrite> AchivementsShow::*;

constexpr std::array<PanelField, AchivementsShow::kAchievements> kPanels = {
    &AchivementsShow::Achive1, &AchivementsShow::Achive2, &AchivementsShow::Achive3, &AchivementsShow::Achive4,
    &AchivementsShow::Achive5, &AchivementsShow::Achive6, &AchivementsShow::Achive7, &AchivementsShow::Achive8,
    &AchivementsShow::Achive9, &AchivementsShow::Achive10};
constexpr std::array<TypeField, AchivementsShow::kAchievements> kTypewriters = {
    &AchivementsShow::type1, &AchivementsShow::type2, &AchivementsShow::type3, &AchivementsShow::type4,
    &AchivementsShow::type5, &AchivementsShow::type6, &AchivementsShow::type7, &AchivementsShow::type8,
    &AchivementsShow::type9, &AchivementsShow::type10};

}  // namespace

static const bool kTypeRegistered =
    eng::RegisterComponent<typeWrite>("typeWrite", [](auto& c) { c.Field("txt", &typeWrite::txt); });

static const bool kShowRegistered = eng::RegisterComponent<AchivementsShow>("AchivementsShow", [](auto& c) {
  static const char* const panel_names[] = {"Achive1", "Achive2", "Achive3", "Achive4", "Achive5",
                                            "Achive6", "Achive7", "Achive8", "Achive9", "Achive10"};
  static const char* const type_names[] = {"type1", "type2", "type3", "type4", "type5",
                                           "type6", "type7", "type8", "type9", "type10"};
  for (size_t i = 0; i < kPanels.size(); ++i) c.Field(panel_names[i], kPanels[i]);
  for (size_t i = 0; i < kTypewriters.size(); ++i) c.Field(type_names[i], kTypewriters[i]);
  c.Field("text", &AchivementsShow::text);
  c.Op("Achivement1", &AchivementsShow::Achivement1);
  c.Op("Achivement2", &AchivementsShow::Achivement2);
  c.Op("Achivement3", &AchivementsShow::Achivement3);
  c.Op("Achivement4", &AchivementsShow::Achivement4);
  c.Op("Achivement5", &AchivementsShow::Achivement5);
  c.Op("Achivement6", &AchivementsShow::Achivement6);
  c.Op("Achivement7", &AchivementsShow::Achivement7);
  c.Op("Achivement8", &AchivementsShow::Achivement8);
  c.Op("Achivement9", &AchivementsShow::Achivement9);
  c.Op("Achivement10", &AchivementsShow::Achivement10);
  c.Op("ShareAchivement", &AchivementsShow::ShareAchivement);
  c.Op("menu", &AchivementsShow::menu);
});

// ---------------------------------------------------------------------------
// typeWrite: created

void typeWrite::OnCreate() {
  eng::Text* widget = txt.Get();
  if (!widget) return;
  story = widget->text;
  widget->text.clear();
  StartRoutine(PlayText());
}

eng::Routine typeWrite::PlayText() {
  for (char letter : story) {
    if (eng::Text* widget = txt.Get()) widget->text += letter;
    co_await eng::WaitSeconds{kLetterSeconds};
  }
}

// ---------------------------------------------------------------------------
// AchivementsShow: before the first frame

void AchivementsShow::OnFirstFrame() { ShowLabel(1); }

// ---------------------------------------------------------------------------
// Operations

void AchivementsShow::Select(int n) {
  for (int k = 1; k <= kAchievements; ++k)
    if (eng::SceneObject* panel = Panel(k)) panel->SetActiveOwn(k == n);
  for (int k = 1; k <= kAchievements; ++k)
    if (typeWrite* t = Typewriter(k)) t->SetEnabled(k == n);
  ShowLabel(n);
}

void AchivementsShow::ShowLabel(int n) {
  if (eng::Text* label = text.Get())
    label->text = world().hasPrefs() && keys::IsSet(world().prefs(), keys::Achivement(n)) ? "Share" : "Locked";
}

void AchivementsShow::ShareAchivement() {
  int n = 0;
  for (int k = 1; k <= kAchievements && n == 0; ++k)
    if (eng::SceneObject* panel = Panel(k); panel && panel->activeInTree()) n = k;
  if (n == 0) return;
  if (!world().hasPrefs() || !keys::IsSet(world().prefs(), keys::Achivement(n))) return;

  LinkSettings links;
  if (std::string e = ReadLinkSettings(LinkSettingsPath(world()), links); !e.empty()) {
    world().log.Line("Share: " + e);
    return;
  }
  OpenWebAddress(world(), ShareAddress(links.shareHost, links.achievementPictures[static_cast<size_t>(n - 1)]));
}

void AchivementsShow::menu() { world().SwitchScene(scenes::kMainMenu); }

eng::SceneObject* AchivementsShow::Panel(int n) const { return (this->*kPanels[static_cast<size_t>(n - 1)]).Get(); }
typeWrite* AchivementsShow::Typewriter(int n) const { return (this->*kTypewriters[static_cast<size_t>(n - 1)]).Get(); }

}  // namespace game
