// What the dump writes beside the designer fields: a component's readings
// (its own registered private state, a base class's first), the clip
// player's playing clips and the state machine's state.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/app.h"

namespace {

// A counter whose state is private: the registration, a static member,
// reaches it.
class Tally : public eng::Component {
 public:
  int start = 0;
  void OnFrame() override {
    ++count_;
    // The word stays empty until the third frame, so a dump taken earlier shows a different
    // reading from one taken after it.
    if (count_ == 3) last_word_ = "three";
  }

 private:
  static const bool kRegistered;
  int count_ = 0;
  std::string last_word_;
};
const bool Tally::kRegistered = eng::RegisterComponent<Tally>("DumpTestTally", [](auto& c) {
  c.Field("start", &Tally::start);
  c.Reading("count", &Tally::count_);
  // This reading is computed by a function instead of taken from a member: an empty word is dumped
  // as null, not as an empty string.
  c.Reading("lastWord", [](const Tally& t) { return t.last_word_.empty() ? eng::Json() : eng::Json(t.last_word_); });
});

// A class built on the counter keeps its readings and adds its own.
class LoudTally : public Tally {
 public:
  bool loud = true;
};
const bool kLoudTally = eng::RegisterComponent<LoudTally>("DumpTestLoudTally", [](auto& c) {
  // The word template is needed because the type of c is only known when the lambda is
  // instantiated. This call brings in count and lastWord, which LoudTally could not name itself,
  // as they are private to Tally.
  c.template Base<Tally>();
  c.Reading("loud", &LoudTally::loud);
});

struct Quiet : eng::Component {
  int volume = 0;
};
const bool kQuiet = eng::RegisterComponent<Quiet>("DumpTestQuiet", [](auto& c) { c.Field("volume", &Quiet::volume); });

// A copy: a key the dump lacks then reads as null and fails a check.
eng::Json Component(const eng::Json& dump, const std::string& path, const std::string& type) {
  for (auto& o : dump["objects"])
    if (o["path"] == path)
      for (auto& c : o["components"])
        if (c["type"] == type) return c;
  // ADD_FAILURE records the failure but does not leave the function, so an empty object goes back
  // and the caller's lookups read null and fail in turn.
  ADD_FAILURE() << "no " << type << " on " << path << " in\n" << dump.dump(2);
  return eng::Json::object();
}

// A clip of one second that moves the object along x.
std::shared_ptr<eng::Clip> Slide(const std::string& name, eng::ClipWrap wrap) {
  auto clip = std::make_shared<eng::Clip>();
  clip->name = name;
  clip->wrapMode = wrap;
  // Two keys, x = 0 at second 0 and x = 1 at second 1. The length is computed from them, so the
  // curve has to be in place before ComputeLength.
  clip->curves.push_back({"", {{0, {0, 0, 0}}, {1, {1, 0, 0}}}, {}, {}});
  clip->ComputeLength();
  return clip;
}

TEST(Dump, ReadingsSitBesideTheFieldsBaseClassFirst) {
  eng::World world;
  world.CreateObject("Counter")->Attach<Tally>();
  world.CreateObject("Loud")->Attach<LoudTally>();
  world.CreateObject("Radio")->Attach<Quiet>();
  // Three frames bring count to 3, the very value at which OnFrame sets the word, so both readings
  // have something to show.
  for (int i = 0; i < 3; ++i) world.Frame(1 / 60.0f);
  eng::Json dump = eng::DumpWorld(world);

  eng::Json counter = Component(dump, "Counter", "DumpTestTally");
  EXPECT_EQ(counter["fields"], eng::Json::parse(R"({"start": 0})")) << "a reading leaked into the fields";
  EXPECT_EQ(counter["readings"], eng::Json::parse(R"({"count": 3, "lastWord": "three"})"));
  EXPECT_EQ(Component(dump, "Loud", "DumpTestLoudTally")["readings"],
            eng::Json::parse(R"({"count": 3, "lastWord": "three", "loud": true})"));
  EXPECT_FALSE(Component(dump, "Radio", "DumpTestQuiet").contains("readings"))
      << "a class without readings is dumped as before";
}

TEST(Dump, ClipPlayerShowsWhatPlaysAndClipMachineItsState) {
  eng::World world;
  eng::ClipLibrary& library = world.GetService<eng::ClipService>().library();
  // The player and the machine refer to clips by name, so both clips go into the world's library
  // before any frame runs.
  library.Add(Slide("trot", eng::ClipWrap::Loop));
  library.Add(Slide("sit", eng::ClipWrap::Once));

  auto* player = world.CreateObject("Door")->Attach<eng::ClipPlayer>();
  // With autoPlay off the first frame starts nothing, which is what lets the idle dump expect an
  // empty list.
  player->autoPlay = false;
  player->clips = {"trot", "sit"};
  auto* machine = world.CreateObject("Dog")->Attach<eng::ClipMachine>();
  machine->states = {{"Run", "trot", 2, true}, {"Rest", "sit", 1, false}};

  world.Frame(0.1f);
  eng::Json idle = eng::DumpWorld(world);
  EXPECT_EQ(Component(idle, "Door", "ClipPlayer")["readings"]["playing"], eng::Json::array());
  EXPECT_EQ(Component(idle, "Dog", "ClipMachine")["readings"]["state"], "Run") << "the first state is the entry";

  ASSERT_TRUE(player->Play("trot"));
  // The speed belongs to the playing track, so it is set after Play and before the next frame; all
  // the steps that follow then count double.
  player->Track("trot")->speed = 2;
  world.Frame(0.1f);
  world.Frame(0.1f);
  // The blend starts after two of the four steps. Two steps of 0.1 cannot finish a fade of one
  // second, so trot is still playing beside sit when the dump is taken.
  ASSERT_TRUE(player->BlendTo("sit", 1.0f));
  machine->Play("Rest");
  world.Frame(0.1f);
  world.Frame(0.1f);
  eng::Json dump = eng::DumpWorld(world);

  eng::Json playing = Component(dump, "Door", "ClipPlayer")["readings"]["playing"];
  // An ASSERT, since the checks below index both entries and mean nothing if one is absent.
  ASSERT_EQ(playing.size(), 2u) << playing.dump();
  EXPECT_EQ(playing[0]["clip"], "trot");
  EXPECT_EQ(playing[0]["wrapMode"], "Loop");
  EXPECT_EQ(playing[0]["speed"], 2.0);
  // The first step after Play leaves the time at 0, the other three add 0.1 * 2 each: 0.6. That is
  // short of the clip's one second, so the loop has not wrapped.
  EXPECT_NEAR(playing[0]["time"].get<double>(), 0.6, 1e-5) << "four steps at twice the speed, the first at its start";
  EXPECT_EQ(playing[1]["clip"], "sit");
  EXPECT_EQ(playing[1]["wrapMode"], "Once");
  EXPECT_EQ(playing[1]["layer"], 0);
  double out = playing[0]["weight"].get<double>(), in = playing[1]["weight"].get<double>();
  // The exact weight is left open; what must hold is that both clips count for something and that
  // the two weights add up to 1.
  EXPECT_GT(in, 0);
  EXPECT_LT(in, 1) << "the fade is half way";
  EXPECT_NEAR(out + in, 1, 1e-5);

  eng::Json dog = Component(dump, "Dog", "ClipMachine")["readings"];
  EXPECT_EQ(dog["state"], "Rest");
  // Two frames ran since Play("Rest"), but the first one only enters the state at time 0, so the
  // reading is 0.1 and not 0.2.
  EXPECT_NEAR(dog["stateTime"].get<double>(), 0.1, 1e-5) << "one step into the new state";
}

}  // namespace
