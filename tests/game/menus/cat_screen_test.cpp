// The cat selection screen: the carousel and its navigation buttons, the
// lock and play buttons from the stored unlocks, the unlock on a reward, the
// reward value, the play button's record and ad request; and the chosen
// cat's fur in a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/model.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_file.h"
#include "engine/ui.h"
#include "game/core/game_wide.h"
#include "game/menus/calls_on_open.h"
#include "game/menus/cat_select_check.h"
#include "game/menus/rewarded_adds_settings.h"
#include "game/menus/rewarded_cats_prefs.h"
#include "game/menus/select_cat.h"
#include "menus_world.h"

namespace {

using menus_test::MenuWorld;

// The members are public because TheNavigationButtonsHideAtTheEnds takes &CatScreen::Next; from a
// derived test class, C++ refuses a pointer to a protected base member named that way. The object
// pointers stay null until Open runs, so it must come before Next, Back or CoinsText.
class CatScreen : public MenuWorld {
 public:
  // The screen with `n` cat models (all shown, as a designer may leave them),
  // the four buttons, the reward settings and the value's text.
  // `on_open`: the buttons are set by a CallsOnOpen binding, as the shipped
  // scene does, instead of by the test.
  void Open(int n = 4, bool on_open = false) {
    Place([&] {
      AdKit();
      carousel = Object("Cats")->Attach<game::SelectCat>();
      for (int i = 0; i < n; ++i) {
        // The position in this list is the carousel's counter and the number in the store key: the
        // cat at index 2 is unlocked by "Cat2". The object's own name, "Cat 2" with a space, is no
        // key.
        cats.push_back(Object("Cat " + std::to_string(i)));
        carousel->AllCats.push_back(cats.back());
      }
      back = Object("Back");
      next = Object("Next");
      lock = Object("Lock");
      play = Object("Play");
      carousel->btnBack = back;
      carousel->btnnext = next;
      Object("Coins")->Attach<eng::Text>();
      reward = Object("Rewarded")->Attach<game::RewardedAddsSettings>();
      reward->DB_Key = "Coins";
      reward->textObjName = "Coins";
      buttons = Object("Buttons")->Attach<game::RewardedCatsPrefs>();
      buttons->btnLock = lock;
      buttons->btnPlay = play;
      buttons->CheckRewardedboll = reward;
      buttons->selectCatScript = carousel;
      if (on_open) {
        eng::Binding check;
        check.object = buttons->sceneObject();
        check.component = "RewardedCatsPrefs";
        check.operation = "CheckUnlockcats";
        Object("Opening")->Attach<game::CallsOnOpen>()->calls.push_back(check);
      }
    });
    Frames(1);
    // With on_open the test makes no call itself, so correct buttons can only come from the
    // binding.
    if (!on_open) buttons->CheckUnlockcats();
  }
  // As the screen's buttons are bound: move, then set the lock.
  void Next() {
    // The order matters: checked before the move, lock and play would be set for the cat being
    // left. Going from cat 0 to a locked cat 1 would leave play showing.
    carousel->next();
    buttons->CheckUnlockcats();
  }
  void Back() {
    carousel->Back();
    buttons->CheckUnlockcats();
  }
  std::vector<bool> CatsShown() const {
    std::vector<bool> on;
    for (auto* c : cats) on.push_back(c->activeOwn());
    return on;
  }
  std::string CoinsText() { return world.FindNamed("Coins")->Get<eng::Text>()->text; }

  game::SelectCat* carousel = nullptr;
  game::RewardedCatsPrefs* buttons = nullptr;
  game::RewardedAddsSettings* reward = nullptr;
  std::vector<eng::SceneObject*> cats;
  eng::SceneObject *back = nullptr, *next = nullptr, *lock = nullptr, *play = nullptr;
};

// Nothing is stored for any cat here, so cat 0 is playable without a key, while cat 1, equally
// without one, is locked.
TEST_F(CatScreen, AFreshInstallShowsCatZeroPlayableAndCatOneLocked) {
  Open();
  EXPECT_EQ(carousel->counter, 0);
  EXPECT_TRUE(cats[0]->activeOwn());
  EXPECT_TRUE(play->activeOwn());
  EXPECT_FALSE(lock->activeOwn());
  EXPECT_EQ(prefs->GetString("MusicOn"), "True");

  Next();
  EXPECT_EQ(CatsShown(), (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(play->activeOwn());
  EXPECT_TRUE(lock->activeOwn());
  EXPECT_TRUE(back->activeOwn());
  EXPECT_TRUE(next->activeOwn());
}

TEST_F(CatScreen, TheOpeningBindingSetsTheButtonsForTheFirstCat) {
  prefs->SetString("Cat0", "false");
  Open(4, /*on_open=*/true);
  EXPECT_TRUE(play->activeOwn());
  EXPECT_FALSE(lock->activeOwn());
  // The lock is switched on by hand against the rule for cat 0. A binding that ran again would
  // switch it off within the two frames that follow.
  lock->SetActiveOwn(true);
  Frames(2);
  EXPECT_TRUE(lock->activeOwn()) << "called once, at the opening only";
}

TEST_F(CatScreen, TheNavigationButtonsHideAtTheEnds) {
  Open();
  struct Step {
    void (CatScreen::*move)();
    int counter;
    bool back, next;
  };
  // One walk to the end and back, each row starting where the last one stopped: 0, 1, 2, 3, 2, 1,
  // 0. With four cats, next goes off at counter 3 and back at counter 0. The counter and flags in
  // a row are those expected after its move.
  const Step steps[] = {{&CatScreen::Next, 1, true, true},  {&CatScreen::Next, 2, true, true},
                        {&CatScreen::Next, 3, true, false}, {&CatScreen::Back, 2, true, true},
                        {&CatScreen::Back, 1, true, true},  {&CatScreen::Back, 0, false, true}};
  for (const Step& s : steps) {
    (this->*s.move)();
    EXPECT_EQ(carousel->counter, s.counter);
    EXPECT_EQ(back->activeOwn(), s.back) << "at cat " << s.counter;
    EXPECT_EQ(next->activeOwn(), s.next) << "at cat " << s.counter;
    for (size_t i = 0; i < cats.size(); ++i) EXPECT_EQ(cats[i]->activeOwn(), static_cast<int>(i) == s.counter);
  }
}

TEST_F(CatScreen, AStoredUnlockMakesACatPlayableAndOnlyLowerCaseTrueCounts) {
  prefs->SetString("Cat2", "true");
  // The music setting is stored as "True" with a capital, but that spelling does not unlock a cat.
  prefs->SetString("Cat3", "True");
  Open();
  Next();
  Next();
  EXPECT_TRUE(play->activeOwn()) << "cat 2";
  EXPECT_FALSE(lock->activeOwn());
  Next();
  EXPECT_FALSE(play->activeOwn()) << "cat 3";
  EXPECT_TRUE(lock->activeOwn());
  // Stored while cat 3 is on show; three steps back lead to counter 0, where the check runs again
  // with this value in the store.
  prefs->SetString("Cat0", "false");
  Back();
  Back();
  Back();
  EXPECT_TRUE(play->activeOwn()) << "cat 0 is always playable";
}

TEST_F(CatScreen, ARewardUnlocksTheCatShownInThatFrameAndIsConsumed) {
  Open();
  Next();
  Next();
  ASSERT_TRUE(lock->activeOwn());
  // Setting the flag stands for a finished rewarded ad. The frame that sees it acts on the
  // counter, here 2 after two moves, so "Cat2" is the key written.
  reward->isRewarded = true;
  Frames(1);
  EXPECT_EQ(prefs->GetString("Cat2"), "true");
  EXPECT_FALSE(prefs->dirty()) << "saved";
  EXPECT_TRUE(play->activeOwn());
  EXPECT_FALSE(lock->activeOwn());
  EXPECT_FALSE(reward->isRewarded);
  EXPECT_FALSE(prefs->HasKey("Cat1"));
  EXPECT_FALSE(prefs->HasKey("Cat3"));
  // Moving to cat 3 and back to 2 runs the check afresh, so play must come from the stored unlock
  // and not from buttons left over from the reward.
  Next();
  Back();
  EXPECT_TRUE(play->activeOwn()) << "unlocked for good";
}

TEST_F(CatScreen, WithTwoCatsTheSecondKeepsTheButtonsAsTheyWere) {
  Open(2);
  // Cat 1 has no stored unlock, so with four cats play would go off after the move. Starting with
  // both buttons on makes a change by the check visible.
  lock->SetActiveOwn(true);
  play->SetActiveOwn(true);
  Next();
  EXPECT_TRUE(lock->activeOwn());
  EXPECT_TRUE(play->activeOwn());
  EXPECT_FALSE(next->activeOwn()) << "the second cat is the last";
}

TEST_F(CatScreen, PlayRecordsTheShownCatAndAsksForAnInterstitial) {
  Open();
  Next();
  Next();
  carousel->PlayBtn();
  EXPECT_EQ(game::SelectCatGameWide::catCheck, 2);
  EXPECT_EQ(Interstitials(), 1u);
  world.device().SetReachable(false);
  Back();
  carousel->PlayBtn();
  EXPECT_EQ(game::SelectCatGameWide::catCheck, 1) << "recorded even without an ad";
  EXPECT_EQ(Offline(), 1u);
  carousel->menu();
  Frames(1);
  EXPECT_EQ(LastLoaded(), "MainMenu");
}

// ---------------------------------------------------------------------------
// The reward value

TEST_F(CatScreen, TheRewardValueStartsAtOneHundredWhenMissing) {
  Open();
  EXPECT_EQ(prefs->GetInt("Coins"), 100);
  // A clean store right after the default appears means it was saved as well as set.
  EXPECT_FALSE(prefs->dirty());
  EXPECT_EQ(CoinsText(), "100");
}

TEST_F(CatScreen, AnExistingRewardValueIsKeptEvenAtZero) {
  // The default depends on the key being absent, not on the value; otherwise a used-up reward
  // would jump back to 100.
  prefs->SetInt("Coins", 0);
  Open();
  EXPECT_EQ(prefs->GetInt("Coins"), 0);
  EXPECT_EQ(CoinsText(), "0");
}

TEST_F(CatScreen, AFloatRewardValueIsShownAsAWholeNumber) {
  // The text drops the fraction, 42.75 to "42" where rounding would give 43, and the stored value
  // keeps it.
  prefs->SetFloat("Coins", 42.75f);
  Open();
  EXPECT_FLOAT_EQ(prefs->GetFloat("Coins"), 42.75f);
  EXPECT_EQ(CoinsText(), "42");
}

TEST_F(MenuWorld, AFloatRewardValueIsCreatedAsAFloat) {
  Place([&] {
    auto* r = Object("Rewarded")->Attach<game::RewardedAddsSettings>();
    r->DB_Key = "Gems";
    r->IsRewardedValueInt = false;
    r->isRewardedAdsOneButtonClick = true;
  });
  Frames(1);
  EXPECT_EQ(prefs->TypeOf("Gems"), eng::PrefStore::Type::Float);
  EXPECT_FLOAT_EQ(prefs->GetFloat("Gems"), 100);
  EXPECT_TRUE(game::RewardedAddsSettingsGameWide::isRewardedAdsOneButtonClickStatic);
}

// ---------------------------------------------------------------------------
// The chosen cat in a level

struct FurCase {
  const char* name;
  int catCheck;
  int expected;  // index of the material the skin ends with; -1: its own
};

// MenuWorld already is a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CatFur : public MenuWorld, public testing::WithParamInterface<FurCase> {};

TEST_P(CatFur, TheChosenCatsMaterialDressesTheSkin) {
  const FurCase& c = GetParam();
  game::SelectCatGameWide::catCheck = c.catCheck;
  // The materials here are all default-built and alike, so the checks compare shared pointers:
  // only identity tells which fur the skin wears.
  auto own = std::make_shared<eng::Material>();
  std::vector<std::shared_ptr<eng::Material>> furs;
  for (int i = 0; i < 3; ++i) furs.push_back(std::make_shared<eng::Material>());
  eng::MeshView *body = nullptr, *tail = nullptr;
  Place([&] {
    body = Object("Body")->Attach<eng::MeshView>();
    tail = Object("Tail")->Attach<eng::MeshView>();
    body->baseMaterial = own;
    tail->baseMaterial = own;
    auto* check = Object("Check")->Attach<game::CatSelectCheck>();
    check->AllMaterials = furs;
    check->skin = body;
    check->skinParts.push_back(tail);
  });
  Frames(1);
  const auto expected = c.expected < 0 ? own : furs[c.expected];
  EXPECT_EQ(body->baseMaterial, expected) << c.name;
  EXPECT_EQ(tail->baseMaterial, expected) << c.name;
}

// Three furs make 0 to 2 the valid picks. 3 is the first past the end and -1 lies below the start;
// both leave the skin in its own material. The names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, CatFur,
                         testing::Values(FurCase{"First", 0, 0}, FurCase{"Last", 2, 2}, FurCase{"PastTheEnd", 3, -1},
                                         FurCase{"Negative", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The shipped carousel: every cat on show in its own look, all animating

TEST(CatShowcase, EveryCatOnShowWearsItsLookAndAnimates) {
  // The chosen cat and the other game-wide values outlive a world, so they are reset before this
  // test and again at its end for the tests that follow.
  game::ResetGameWide();
  eng::World world;
  world.log.SetCapture(true);
  world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
  ASSERT_EQ(eng::InstallSceneFiles(world, eng::DefaultSceneFileSettings()), "");
  const eng::SceneEntry* scene = world.FindScene("SelectionCat");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(world.SwitchSceneNow(*scene), "");
  const char* names[] = {"Ginger", "Smoke", "Snow", "Midnight"};
  eng::SceneObject* carousel = world.FindByPath("Cats");
  ASSERT_NE(carousel, nullptr);
  const char* looks[] = {"cat_ginger", "cat_tabby", "cat_siamese", "cat_black"};
  for (const char* name : names) {
    ASSERT_NE(carousel->FindChild(name), nullptr) << name;
    carousel->FindChild(name)->SetActiveOwn(true);  // all on show at once, as a designer may leave them
  }
  for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60);
  for (size_t i = 0; i < 4; ++i) {
    eng::SceneObject* cat = carousel->FindChild(names[i]);
    auto* model = cat->Get<eng::Model>();
    auto* look = cat->Get<game::CatLook>();
    ASSERT_TRUE(model && model->model && look) << names[i];
    const eng::ModelAsset* worn = look->wornLook() ? look->wornLook().get() : model->model.get();
    EXPECT_EQ(worn->name, looks[i]) << names[i];
    std::vector<const eng::Mesh*> meshes;
    for (const auto& prims : worn->meshes)
      for (const auto& p : prims) meshes.push_back(p.mesh.get());
    // Compared by address: each mesh on show must belong to the worn asset, so a part still
    // holding a mesh from another look fails with its path.
    for (eng::MeshView* v : cat->GetAllBelow<eng::MeshView>())
      EXPECT_NE(std::find(meshes.begin(), meshes.end(), v->mesh.get()), meshes.end()) << v->sceneObject()->Path();
  }
  for (const std::string& line : world.log.captured()) {
    EXPECT_EQ(line.find("ClipPlayer on"), std::string::npos) << line;
    EXPECT_EQ(line.find("CatLook"), std::string::npos) << line;
  }
  game::ResetGameWide();
}

}  // namespace
