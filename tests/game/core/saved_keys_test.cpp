// The saved-state format: key names built from numbers, the two flag
// spellings, and the switch-normalising rule (which must reach the device,
// not only memory).
#include "game/core/saved_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/world.h"

namespace {

using namespace game;

// One key-name check. Both strings are computed while the suite is being instantiated, so the test
// body only compares them and a failure shows the built name beside the expected one.
struct KeyCase {
  std::string built;
  std::string expected;
};
class KeyBuilderTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyBuilderTest, NumbersArePlainDecimal) { EXPECT_EQ(GetParam().built, GetParam().expected); }

// The number is appended to a series prefix without padding or separator: light level 12 is
// "Mission1" plus "12", giving "Mission112". LevelKey picks the series from its first argument: 1
// gives the light series, while both 2 and 0 give the hard one, so LevelKey(0, 3) is "Mission23".
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBuilderTest,
    testing::Values(KeyCase{keys::LightLevel(0), "Mission10"}, KeyCase{keys::LightLevel(1), "Mission11"},
                    KeyCase{keys::LightLevel(12), "Mission112"}, KeyCase{keys::HardLevel(0), "Mission20"},
                    KeyCase{keys::HardLevel(7), "Mission27"}, KeyCase{keys::LevelKey(1, 3), "Mission13"},
                    KeyCase{keys::LevelKey(2, 3), "Mission23"}, KeyCase{keys::LevelKey(0, 3), "Mission23"},
                    KeyCase{keys::Achivement(1), "Achivement1"}, KeyCase{keys::Achivement(10), "Achivement10"},
                    KeyCase{keys::Cat(0), "Cat0"}, KeyCase{keys::Cat(11), "Cat11"}));

// Two things the game remembers must never share a key: one would overwrite
// the other in every player's store.
TEST(SavedKeysTest, EveryKeyTheGameWritesIsDistinct) {
  std::map<std::string, std::string> owner_of;  // key -> what it stores
  // Records the owner of a key and reports a clash. emplace leaves an existing entry alone, so on
  // a duplicate `it->second` still names the first owner and the message can show both sides.
  // EXPECT rather than ASSERT lets one run list every clash.
  auto claim = [&](const std::string& key, const std::string& what) {
    auto [it, fresh] = owner_of.emplace(key, what);
    EXPECT_TRUE(fresh) << "'" << key << "' is both " << it->second << " and " << what;
  };
  claim(keys::kPrivacy, "the privacy consent");
  claim(keys::kMusicOn, "the music switch");
  claim(keys::kSoundOn, "the sound switch");
  claim(keys::kBestScore, "the best score");
  claim(keys::kCoins, "the coins");
  claim(keys::kMission1, "the first mission");
  claim(keys::kMission3, "the third mission");
  // Light levels 0 to 29 span "Mission10" to "Mission129" and hard levels "Mission20" to
  // "Mission229", so the digit after "Mission" is what keeps the two series apart. A new key in
  // the same style can easily collide: "Mission12" is already light level 2.
  for (int n = 0; n < 30; ++n) claim(keys::LightLevel(n), "light level " + std::to_string(n));
  for (int n = 0; n < 30; ++n) claim(keys::HardLevel(n), "hard level " + std::to_string(n));
  // Achievements are claimed from 1 and cats from 0, so the two loops have different bounds.
  for (int n = 1; n <= 10; ++n) claim(keys::Achivement(n), "achievement " + std::to_string(n));
  for (int n = 0; n < 12; ++n) claim(keys::Cat(n), "cat " + std::to_string(n));
}

// A store saved by an earlier build, written here key by key as it sits on
// the device, reads back through the game's keys unchanged.
TEST(SavedKeysTest, AStoreFromAnEarlierBuildReadsTheSame) {
  // The keys below are spelled out as literals on purpose of the check: building them with the key
  // functions would let a changed format write and read its own new names and still pass.
  eng::PrefStore prefs = eng::PrefStore::InMemory();
  prefs.SetString("Mission1", "true");
  prefs.SetString("Mission11", "true");
  prefs.SetString("Mission23", "true");
  prefs.SetString("Achivement4", "true");
  prefs.SetString("Cat2", "true");
  prefs.SetString("Privacy", "true");
  // The switches use capitalised "True" and "False", while the progress flags above use lower-case
  // "true". The two spellings are not interchangeable.
  prefs.SetString("MusicOn", "False");
  prefs.SetString("SoundOn", "True");
  prefs.SetInt("bestScore", 42);
  prefs.SetInt("Coins", 7);

  EXPECT_TRUE(keys::IsSet(prefs, keys::kMission1));
  EXPECT_FALSE(keys::IsSet(prefs, keys::kMission3));
  EXPECT_TRUE(keys::IsSet(prefs, keys::LightLevel(1)));
  EXPECT_FALSE(keys::IsSet(prefs, keys::LightLevel(0))) << "the first mission unlocks no level";
  EXPECT_TRUE(keys::IsSet(prefs, keys::LevelKey(2, 3)));
  // "Mission23" is stored but "Mission13" is not, so this fails if LevelKey mixes up the two
  // series.
  EXPECT_FALSE(keys::IsSet(prefs, keys::LevelKey(1, 3)));
  EXPECT_TRUE(keys::IsSet(prefs, keys::Achivement(4)));
  EXPECT_TRUE(keys::IsSet(prefs, keys::Cat(2)));
  EXPECT_TRUE(keys::IsSet(prefs, keys::kPrivacy));
  EXPECT_FALSE(keys::IsSwitchOn(prefs, keys::kMusicOn));
  EXPECT_TRUE(keys::IsSwitchOn(prefs, keys::kSoundOn));
  EXPECT_EQ(prefs.GetInt(keys::kBestScore), 42);
  EXPECT_EQ(prefs.GetInt(keys::kCoins), 7);
}

TEST(SavedKeysTest, ProgressFlagsHoldOnlyForLowerCaseTrue) {
  eng::PrefStore prefs = eng::PrefStore::InMemory();
  EXPECT_FALSE(keys::IsSet(prefs, "Mission1")) << "a missing key is not set";
  prefs.SetString("Mission1", "True");
  EXPECT_FALSE(keys::IsSet(prefs, "Mission1"));
  prefs.SetString("Mission1", "true");
  EXPECT_TRUE(keys::IsSet(prefs, "Mission1"));
}

// A store in a file of its own, opened again to see what was saved.
class StoreFile {
 public:
  // Derives a directory from the running test, so it must be constructed while a test is current;
  // outside one, current_test_info() is null. Names of parameterised tests contain slashes, which
  // would act as path separators, hence the replacement by '_'. The process id keeps parallel test
  // processes apart, and remove_all clears anything left under the same name.
  StoreFile() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    dir_ = std::filesystem::temp_directory_path() / ("catgame_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // The error_code overload reports failure through `ec` instead of throwing, since an exception
  // leaving a destructor would end the whole test run.
  ~StoreFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // The constructor makes the directory but not this file, so the first Open in a test starts from
  // a store that does not exist yet.
  std::string path() const { return (dir_ / "prefs.db").string(); }

 private:
  std::filesystem::path dir_;
};

struct SwitchCase {
  std::optional<std::string> stored;  // nullopt: key missing (fresh install)
  std::string written;
  float volume;
};
class NormaliseSwitchTest : public testing::TestWithParam<SwitchCase> {
 protected:
  StoreFile file;
};

TEST_P(NormaliseSwitchTest, OnlyFalseStaysOffAndTheResultIsSaved) {
  const SwitchCase& c = GetParam();
  // Starts empty so that a callback that never ran can be told from one that passed 0.
  std::optional<float> volume;
  {
    eng::PrefStore prefs = eng::PrefStore::Open(file.path());
    if (c.stored) {
      prefs.SetString("MusicOn", *c.stored);
      // The starting value is saved first, so the rule has to replace what is already in the file.
      // The cases where `written` differs from `stored`, such as "false" becoming "True", are
      // therefore the ones that show the rule saving.
      ASSERT_TRUE(prefs.Save());
    }
    bool on = keys::NormaliseSwitch(prefs, "MusicOn", [&](float v) { volume = v; });
    EXPECT_EQ(on, c.written == "True");
    // The store is dropped without saving: only what the rule saved is kept.
  }
  eng::PrefStore reopened = eng::PrefStore::Open(file.path());
  EXPECT_EQ(reopened.GetString("MusicOn"), c.written);
  ASSERT_TRUE(volume.has_value());
  EXPECT_EQ(*volume, c.volume);
}

// The match is exact: lower-case "false" is not "False", so it counts as on, is rewritten as
// "True" and yields volume 1. The empty string and "0" go the same way, as does a missing key.
INSTANTIATE_TEST_SUITE_P(Values, NormaliseSwitchTest,
                         testing::Values(SwitchCase{std::nullopt, "True", 1}, SwitchCase{"True", "True", 1},
                                         SwitchCase{"False", "False", 0},
                                         // other spellings count as on and are rewritten
                                         SwitchCase{"true", "True", 1}, SwitchCase{"false", "True", 1},
                                         SwitchCase{"", "True", 1}, SwitchCase{"0", "True", 1}));

class WorldSwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    world.SetPrefs(std::make_shared<eng::PrefStore>(eng::PrefStore::InMemory()));
    audio().SetDeviceMode(eng::AudioDeviceMode::None);
    // 0.5 is neither of the volumes the rule sets, 0 for off and 1 for on, so a later reading
    // shows whether the rule touched it.
    audio().SetMasterVolume(0.5f);
  }
  eng::AudioService& audio() { return world.GetService<eng::AudioService>(); }
  eng::World world;
};

TEST_F(WorldSwitchTest, FollowSetsTheListenerVolumeFromTheSwitch) {
  world.prefs().SetString("MusicOn", "False");
  EXPECT_FALSE(keys::NormaliseSwitch(world, "MusicOn", keys::Volume::Follow));
  EXPECT_EQ(audio().masterVolume(), 0);
  // An unknown spelling after "False" makes the volume move from 0 back to 1, so both directions
  // are seen in the same world.
  world.prefs().SetString("MusicOn", "yes");
  EXPECT_TRUE(keys::NormaliseSwitch(world, "MusicOn", keys::Volume::Follow));
  EXPECT_EQ(audio().masterVolume(), 1);
  EXPECT_EQ(world.prefs().GetString("MusicOn"), "True");
  EXPECT_FALSE(world.prefs().dirty()) << "the rule saves";
}

// The menus normalise "SoundOn" after "MusicOn" without touching the volume.
TEST_F(WorldSwitchTest, KeepLeavesTheListenerVolumeAlone) {
  // "False" is the telling value here: under Follow it would pull the volume down to 0, so an
  // unchanged 0.5 shows that Keep was respected.
  world.prefs().SetString("SoundOn", "False");
  EXPECT_FALSE(keys::NormaliseSwitch(world, "SoundOn", keys::Volume::Keep));
  EXPECT_EQ(world.prefs().GetString("SoundOn"), "False");
  EXPECT_EQ(audio().masterVolume(), 0.5f);
}

// A plain TEST with its own world, because the fixture's SetUp would install a store. The switch
// then has nothing to read, yet Follow still sets the volume to 1.
TEST(WorldSwitchWithoutStoreTest, AWorldWithoutAStoreCountsTheSwitchAsOn) {
  eng::World world;
  world.GetService<eng::AudioService>().SetDeviceMode(eng::AudioDeviceMode::None);
  EXPECT_TRUE(keys::NormaliseSwitch(world, "SoundOn", keys::Volume::Follow));
  EXPECT_EQ(world.GetService<eng::AudioService>().masterVolume(), 1);
}

}  // namespace
