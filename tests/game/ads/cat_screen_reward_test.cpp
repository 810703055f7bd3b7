// The shipped cat screen with the ad kit over the simulated networks: its lock
// button shows a rewarded ad; a watched one unlocks the shown cat for good and
// adds the reward to the coins, a skipped or failed one changes nothing.
#include <fstream>
#include <sstream>

#include "ads_fixture.h"
#include "game/menus/rewarded_adds_settings.h"

namespace adstest {
namespace {

using game::sdk::SimPlayer;

// The objects of the shipped cat screen, as a list for Launch.
std::string ShippedCatScreen() {
  std::ifstream in(fs::path(CATGAME_CONTENT_DIR) / "scenes" / "selection_cat.json");
  std::stringstream text;
  text << in.rdbuf();
  const eng::Json scene = eng::Json::parse(text.str());
  std::string out;
  for (const eng::Json& o : scene.at("objects")) out += (out.empty() ? "" : ",") + o.dump();
  return out;
}

struct RewardCase {
  const char* name;
  SimPlayer player;  // on every network
  bool unlocks;
};

class CatScreenReward : public AdsWorld, public testing::WithParamInterface<RewardCase> {
 protected:
  // The shipped screen's models, sounds, skins ... beside the fixture's scenes.
  void SetUp() override {
    AdsWorld::SetUp();
    for (const auto& entry : fs::directory_iterator(CATGAME_CONTENT_DIR)) {
      const fs::path to = root / entry.path().filename();
      if (entry.is_directory() && !fs::exists(to)) fs::create_directory_symlink(entry.path(), to);
    }
  }
  eng::Button* ButtonAt(const std::string& path) {
    eng::SceneObject* o = world.FindByPath(path);
    return o ? o->Get<eng::Button>() : nullptr;
  }
  std::string LogText() const {
    std::string out;
    for (const std::string& line : world.log.captured()) out += line + "\n";
    return out;
  }
  bool Shown(const std::string& path) {
    eng::SceneObject* o = world.FindByPath(path);
    return o && o->activeInTree();
  }
};

TEST_P(CatScreenReward, TheLockButtonsAdUnlocksTheShownCatOnlyWhenWatched) {
  const RewardCase& c = GetParam();
  for (auto* n : {&settings.admob, &settings.appLovin, &settings.tavalo}) n->player = c.player;
  Launch(kKit, 1, true, ShippedCatScreen());
  EnterRewardScene();
  eng::SceneObject* reward = world.FindByPath("Cat Select/RewardObject");
  ASSERT_NE(reward, nullptr) << "the reward object is placed from its template; log:\n" << LogText();
  ASSERT_NE(reward->Get<game::RewardedAddsSettings>(), nullptr);
  EXPECT_EQ(prefs->GetInt("Coins"), 100);

  // Cat 1 is locked on a fresh install: the lock button takes the play button's place.
  ASSERT_NE(ButtonAt("UiRoot/Next"), nullptr);
  ASSERT_TRUE(ButtonAt("UiRoot/Next")->Click());
  Frames(1);
  ASSERT_TRUE(Shown("UiRoot/Lock"));
  ASSERT_FALSE(Shown("UiRoot/Play"));

  ASSERT_TRUE(ButtonAt("UiRoot/Lock")->Click());
  Frames(1);
  if (c.player != SimPlayer::Fails) {
    ASSERT_TRUE(sim->core->fullScreen()) << "the press shows a rewarded ad";
  }
  Frames(80);  // the player watches, skips or sees it fail
  EXPECT_FALSE(sim->core->fullScreen());

  EXPECT_EQ(prefs->GetString("Cat1") == "true", c.unlocks);
  EXPECT_EQ(prefs->GetInt("Coins"), c.unlocks ? 150 : 100);
  EXPECT_EQ(StatusText("CoinsText"), c.unlocks ? "150" : "100");
  EXPECT_EQ(Shown("UiRoot/Play"), c.unlocks);
  EXPECT_EQ(Shown("UiRoot/Lock"), !c.unlocks);
  EXPECT_FALSE(prefs->HasKey("Cat2")) << "only the shown cat";
  EXPECT_NE(StatusText("StatusRewardOneClick"), "(no object)") << "the screen has a place for the outcome";
}

INSTANTIATE_TEST_SUITE_P(Cases, CatScreenReward,
                         testing::Values(RewardCase{"Watched", SimPlayer::Watches, true},
                                         RewardCase{"Skipped", SimPlayer::Skips, false},
                                         RewardCase{"Failed", SimPlayer::Fails, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adstest
