// The simulated networks themselves: their settings file (the shipped one
// reads; a broken one is refused naming the place) and same seed, same
// outcomes.
#include "ads_fixture.h"

namespace adstest {
namespace {

using game::sdk::ParseSimSettings;

TEST(SimSettingsTest, TheShippedFileReads) {
  SimSettings s;
  // An empty string means success; otherwise the returned text is the error.
  EXPECT_EQ(game::sdk::ReadSimSettings(std::string(CATGAME_CONTENT_DIR) + "/ads/networks.json", s), "");
  EXPECT_EQ(s.seed, 7u);
  EXPECT_FLOAT_EQ(s.appLovin.fillRate, 0.8f);
  EXPECT_EQ(s.tavalo.errorMessage, "No fill for this placement");
}

// Only the keys given are changed, so a file can name a single network and a few of its values.
TEST(SimSettingsTest, ValuesAreRead) {
  SimSettings s;
  ASSERT_EQ(ParseSimSettings(R"({"seed": 3, "Tavalo": {"initSucceeds": false, "player": "skips", "fillRate": 0.25,
                                  "errorCode": 5, "initMessage": "blocked"}})",
                             "n.json", s),
            "");
  EXPECT_EQ(s.seed, 3u);
  EXPECT_FALSE(s.tavalo.initSucceeds);
  EXPECT_EQ(s.tavalo.player, game::sdk::SimPlayer::Skips);
  EXPECT_FLOAT_EQ(s.tavalo.fillRate, 0.25f);
  EXPECT_EQ(s.tavalo.errorCode, 5);
  EXPECT_EQ(s.tavalo.initMessage, "blocked");
  EXPECT_TRUE(s.admob.initSucceeds) << "networks not named keep their defaults";
}

struct BadCase {
  const char* name;
  const char* text;
  const char* error;  // a part of the error
};

class SimSettingsErrors : public testing::TestWithParam<BadCase> {};

TEST_P(SimSettingsErrors, AreRefusedNamingTheFileAndTheKeyAndChangeNothing) {
  SimSettings s = game::sdk::DefaultSimSettings();
  // A value unlike those in the cases. Syntax and TwiceTheSameKey give a valid seed of 1 before
  // the error, so 99 shows that values read early are not kept either.
  s.seed = 99;
  const std::string e = ParseSimSettings(GetParam().text, "net.json", s);
  EXPECT_NE(e.find("net.json"), std::string::npos) << e;
  EXPECT_NE(e.find(GetParam().error), std::string::npos) << e;
  EXPECT_EQ(s.seed, 99u) << "nothing is taken from a broken file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimSettingsErrors,
    testing::Values(BadCase{"Syntax", "{\"seed\": 1,\n \"Admob\": }", "net.json:2:"},
                    BadCase{"UnknownNetwork", R"({"Unity": {}})", "Unity: unknown key"},
                    BadCase{"UnknownKey", R"({"Admob": {"fillrate": 1}})", "Admob.fillrate: unknown key"},
                    BadCase{"FillAboveOne", R"({"AppLovin": {"fillRate": 1.5}})",
                            "AppLovin.fillRate: 1.5 is outside 0..1"},
                    BadCase{"NegativeLatency", R"({"Tavalo": {"loadSeconds": -1}})", "Tavalo.loadSeconds"},
                    BadCase{"BadPlayer", R"({"Tavalo": {"player": "sleeps"}})", "Tavalo.player: expected"},
                    BadCase{"SeedNotANumber", R"({"seed": "x"})", "seed: expected"},
                    BadCase{"TwiceTheSameKey", R"({"seed": 1, "seed": 2})", "seed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which interstitial loads filled, in order, for one seed.
class SimSeed : public AdsWorld {
 protected:
  // Gives one character per load, 1 for filled and 0 for not, so two runs can be compared as
  // strings of 40.
  std::string Outcomes(uint64_t seed) {
    settings.seed = seed;
    settings.appLovin.fillRate = 0.5f;
    // No kit is placed, so the loads below are the only ones and the draws don't mix with those of
    // other ads.
    Launch("", 1);
    sim->appLovin->SetSdkKey("key");
    sim->appLovin->Initialise();
    Frames(2);
    std::string out;
    for (int i = 0; i < 40; ++i) {
      sim->appLovin->LoadInterstitial("unit");
      Frames(1);
      out += sim->appLovin->IsInterstitialReady("unit") ? '1' : '0';
    }
    return out;
  }
};

TEST_F(SimSeed, TheSameSeedGivesTheSameFillsAndAnotherSeedOthers) {
  const std::string first = Outcomes(11);
  // Each run needs a fresh world. The pairs called by hand fit between the framework's own SetUp
  // and TearDown, so the calls stay balanced.
  TearDown();
  SetUp();
  EXPECT_EQ(Outcomes(11), first);
  TearDown();
  SetUp();
  EXPECT_NE(Outcomes(12), first);
  // Both outcomes must occur; a string of one repeated character would match itself under every
  // seed and prove nothing.
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_NE(first.find('1'), std::string::npos);
}

TEST_F(AdsWorld, NetworkBEventsReachOnlyLiveSubscribersAndNetworkCOnlyLiveListeners) {
  Launch("", 1);
  sim->appLovin->SetSdkKey("key");
  sim->appLovin->Initialise();
  Frames(1);
  ASSERT_TRUE(sim->appLovin->initialised());
  int heard = 0;
  {
    // The subscription lasts as long as `sub`. Leaving the block ends it, so the second load below
    // fills without being heard.
    auto sub = sim->appLovin->interstitial.loaded.Subscribe([&](const std::string&, const auto&) { ++heard; });
    sim->appLovin->LoadInterstitial("u");
    Frames(1);
  }
  sim->appLovin->LoadInterstitial("u");
  Frames(1);
  EXPECT_EQ(heard, 1) << "a dropped subscription hears nothing more";

  // Counts success and failure alike, so a total of zero means that neither call arrived.
  struct Listener : game::adsdk::TavaloInitListener {
    int* n;
    explicit Listener(int* c) : n(c) {}
    void OnTavaloInitComplete() override { ++*n; }
    void OnTavaloInitFailed(game::adsdk::TavaloInitError, const std::string&) override { ++*n; }
  };
  int calls = 0;
  auto listener = std::make_shared<Listener>(&calls);
  sim->tavalo->Initialise("g", false, listener);
  // Drops the test's only owning pointer before the answer comes. Had the network kept the
  // listener alive, the count would be 1; the start itself still completes.
  listener.reset();
  Frames(1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(sim->tavalo->initialised());
}

}  // namespace
}  // namespace adstest
