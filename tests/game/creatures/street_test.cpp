// Street life on the shipped templates with real physics: the spawner's
// timing, dressing and looks, the destroyer, the poses, the limp people, the
// random girl and the cat's start places.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "creature_world.h"
#include "engine/animation.h"
#include "engine/joints.h"
#include "engine/model.h"
#include "game/creatures/look_maker.h"
#include "game/creatures/spawner.h"
#include "game/creatures/street_props.h"

namespace {

using namespace creatures_test;
using eng::Vec3;

class StreetTest : public CreatureWorld {
 protected:
  // Capture has to be on before a scene loads, so that tests can count the messages its components
  // log.
  StreetTest() { world.log.SetCapture(true); }
  // The live copies named `name` (copies keep their original's name).
  std::vector<eng::SceneObject*> Named(const std::string& name) {
    // Destroyed objects, templates and objects switched off do not count. An ordinary scene object
    // that serves as a spawner's original does, so with one original and two copies the result has
    // three entries.
    std::vector<eng::SceneObject*> out;
    for (auto* o : world.AllObjects())
      if (o->name == name && !o->IsDestroyed() && !o->isTemplate() && o->activeInTree()) out.push_back(o);
    return out;
  }
  // An object by name, switched off or not.
  eng::SceneObject* Any(const std::string& name) {
    // Unlike Named this also finds inactive objects. With several of the same name the first in
    // the world's list is returned, with none null.
    for (auto* o : world.AllObjects())
      if (o->name == name && !o->IsDestroyed() && !o->isTemplate()) return o;
    return nullptr;
  }
  // The person the spawner sent last.
  eng::SceneObject* Newest() {
    const auto walkers = world.FindAllOf<game::StrollAhead>();  // in creation order
    return walkers.empty() ? nullptr : walkers.back()->sceneObject();
  }
  // A world of its own, seeded before `objects` load: seeded draws start afresh.
  struct Fresh;
  // The list is grouped by template number and not by arrival, so it serves for counting. Newest
  // gives the latest person.
  std::vector<eng::SceneObject*> People() {
    std::vector<eng::SceneObject*> out;
    for (int i = 0; i < 8; ++i)
      for (auto* o : Named("StreetPerson" + std::to_string(i))) out.push_back(o);
    return out;
  }
};

// A fixture built by hand inside another test, so that one test can compare several seeds. Each
// object has its own world, while game-wide values remain shared between them.
struct StreetTest::Fresh : StreetTest {
  Fresh(uint64_t seed, const std::string& objects) {
    world.random.Seed(seed);
    Load(objects);
  }
  // GoogleTest's TestBody is pure virtual, so an empty one is needed before the struct can be
  // created directly. The using lines open protected members to the test bodies.
  void TestBody() override {}
  using CreatureWorld::Comp;
  using CreatureWorld::Frames;
  using CreatureWorld::Get;
  using CreatureWorld::world;
  using StreetTest::Any;
};

// A spawner far from the cat, facing +z.
const char* kSpawner = R"({"template": "Spawner", "name": "Spawner", "position": [0, 0, 40]})";

// ---------------------------------------------------------------------------
// SPAWNER

TEST_F(StreetTest, TheFirstPersonComesInTheSecondFrameThenOneEveryOneToThreeSeconds) {
  Load(kSpawner);
  auto* spawner = Comp<game::SPAWNER>("Spawner");
  ASSERT_NE(spawner, nullptr);
  Frames(1);
  EXPECT_TRUE(People().empty()) << "the first frame only starts the clock";
  Frames(1);
  ASSERT_EQ(People().size(), 1u);
  // Each wait is drawn from 1, 2 or 3 seconds and the next person comes once
  // the time since the last one is past it.
  std::set<float> waits;
  // nextIn is read right after an arrival, when it holds the wait for the person to come. The
  // limit of 400 frames is about 6.7 s, over twice the longest wait, so a spawner that stops fails
  // the test and does not hang it.
  for (int person = 2; person <= 20; ++person) {
    const float wait = spawner->nextIn();
    waits.insert(wait);
    EXPECT_TRUE(wait == 1 || wait == 2 || wait == 3) << wait;
    int frames = 0;
    while (People().size() < static_cast<size_t>(person) && frames < 400) {
      Frames(1);
      ++frames;
    }
    // Arrivals fall on whole frames after the wait is over. The allowance of 2.5 frames, about
    // 0.04 s, covers that and is far too small to confuse waits a second apart.
    EXPECT_NEAR(frames * kDt, wait, 2.5f * kDt) << "person " << person;
  }
  EXPECT_EQ(waits, (std::set<float>{1, 2, 3})) << "every wait comes up";
}

TEST_F(StreetTest, WomenWalkToTheFemaleClipAndMenToTheMaleClipDressedFromTheirLookMaker) {
  Load(kSpawner);
  auto* spawner = Comp<game::SPAWNER>("Spawner");
  const eng::Transform& at = Get("Spawner")->transform();
  std::set<int> picked;
  // The loop ends once all eight templates have come up, or after 40 people, which the last check
  // then reports.
  for (int n = 0; n < 40 && picked.size() < 8; ++n) {
    const size_t before = People().size();
    // Four seconds are longer than the longest wait of three. Stopping at the first arrival keeps
    // lastPicked and Newest on the same person.
    ASSERT_TRUE(RunUntil([&] { return People().size() > before; }, 4)) << "person " << n;
    const int i = spawner->lastPicked();
    picked.insert(i);
    eng::SceneObject* person = Newest();
    EXPECT_EQ(person->name, "StreetPerson" + std::to_string(i));
    auto* clips = person->Get<eng::ClipPlayer>();
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(clips->IsPlaying(i < 4 ? "TPF_walk" : "TPM_walk")) << person->name;
    // Templates 0 to 3 are women and 4 to 7 are men, each with its own maker class. The casts give
    // both branches the common base type that the conditional needs.
    game::LookMaker* maker = i < 4 ? static_cast<game::LookMaker*>(person->Get<game::FemaleLookMaker>())
                                   : static_cast<game::LookMaker*>(person->Get<game::MaleLookMaker>());
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->prepared());
    // Within a unit to either side of the spawner, and turned by at most the deviation.
    const Vec3 off = person->transform().position() - at.position();
    EXPECT_LE(std::fabs(glm::dot(off, at.right())), 1.0f + 1e-3f);
    EXPECT_LT(std::fabs(glm::dot(off, at.forward())), 0.2f) << "it has walked a few frames at most";
    const float cos_turn = glm::dot(person->transform().forward(), at.forward());
    // A cosine falls as the angle grows, so at least cos(10.5 degrees), about 0.983, means turned
    // no further than that. Half a degree is slack, and the factor turns degrees into radians.
    EXPECT_GE(cos_turn, std::cos(10.5f * 0.0174533f));
  }
  EXPECT_EQ(picked.size(), 8u) << "all eight templates come up";
}

TEST_F(StreetTest, TwoPeopleInARowLookDifferentAndTheSameSeedGivesTheSameStreet) {
  auto street = [](uint64_t seed) {
    Fresh s(seed, kSpawner);
    std::vector<std::pair<std::string, game::Look>> looks;
    // 1200 frames are 20 s. Six people need at most five waits of 3 s after the first, so the
    // limit is reached only if somebody fails to come.
    for (int i = 0; i < 1200 && looks.size() < 6; ++i) {
      s.Frames(1);
      const auto makers = s.world.FindAllOf<game::LookMaker>();  // in creation order
      // The number of looks recorded so far is also the index of the next new maker. This holds as
      // long as makers come in creation order and nobody leaves before the sixth has arrived.
      while (looks.size() < makers.size()) {
        const auto* m = makers[looks.size()];
        looks.emplace_back(m->sceneObject()->name, m->look());
      }
    }
    return looks;
  };
  const auto a = street(7), b = street(7), c = street(8);
  ASSERT_EQ(a.size(), 6u);
  // Only neighbours are compared: a look may come back later in the street, but not on the very
  // next person.
  for (size_t i = 1; i < a.size(); ++i) EXPECT_FALSE(a[i].second == a[i - 1].second) << "people " << i - 1 << ", " << i;
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first);
    EXPECT_TRUE(a[i].second == b[i].second) << "person " << i;
  }
  EXPECT_FALSE(a == c) << "another seed, another street";
}

TEST_F(StreetTest, ACopyWithoutAClipPlayerComesUndressedAndStill) {
  std::string refs;
  // The spawner needs eight entries, so the same object is named eight times. It carries both
  // makers, and whichever half of the list is picked, the copy has one that could have dressed it.
  for (int i = 0; i < 8; ++i) refs += std::string(i ? ", " : "") + "\"Bare\"";
  Load(
      R"({"name": "Bare", "position": [0, 0, -40], "components": [{"type": "FemaleLookMaker"}, {"type": "MaleLookMaker"}]},
    {"name": "Spawner", "position": [0, 0, 40], "components": [{"type": "SPAWNER", "fields": {"deviation": 10, "characters": [)" +
      refs + "]}}]}");
  // The original is counted too, so three means two copies have been sent.
  ASSERT_TRUE(RunUntil([&] { return Named("Bare").size() >= 3; }, 8));
  for (auto* o : Named("Bare")) {
    EXPECT_FALSE(o->Get<game::FemaleLookMaker>()->prepared()) << "not dressed";
    EXPECT_FALSE(o->Get<game::MaleLookMaker>()->prepared()) << "not dressed";
  }
  EXPECT_EQ(Named("Bare")[0]->transform().position().z, -40) << "the original stays where it was";
}

TEST_F(StreetTest, FewerThanEightTemplatesSendNobodyAndSaySoOnce) {
  Load(R"({"name": "Bare", "position": [0, 0, -40]},
    {"name": "Spawner", "position": [0, 0, 40], "components": [{"type": "SPAWNER", "fields": {"characters": ["Bare", "Bare", "Bare"]}}]})");
  // Five seconds are longer than the longest wait, so a spawner that worked would have sent
  // somebody by now. The single "Bare" found below is the original.
  Frames(300);
  EXPECT_EQ(Named("Bare").size(), 1u);
  // The count of one also shows that the message is not repeated in later frames.
  EXPECT_EQ(
      world.log.Count("SPAWNER on 'Spawner': needs 8 people templates (0-3 women, 4-7 men), has 3; nobody is sent"),
      1u);
}

// ---------------------------------------------------------------------------
// DESTROYER

struct DestroyCase {
  const char* name;
  std::string object;  // JSON of an object named "Thing" that reaches the volume (the cat when empty)
};
class DestroyTest : public StreetTest, public testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyTest, WhateverEntersTheVolumeIsRemoved) {
  const DestroyCase& c = GetParam();
  // The separating comma is added only when there is a second object, since a trailing one would
  // leave an empty list item.
  Load(R"({"template": "Destroyer", "name": "Destroyer", "position": [0, 0, 10]})" +
           (c.object.empty() ? std::string() : ",\n" + c.object),
       {0, 0, 0});
  // The frames let the scene settle while the box is still in the air and the person still short
  // of the volume, so the object is there to be looked up.
  Frames(5);
  eng::SceneObject* thing = c.object.empty() ? cat : Get("Thing");
  ASSERT_NE(thing, nullptr);
  // The Ref reads as null once its object is destroyed, whereas the plain pointer would be left
  // dangling.
  const eng::Ref<eng::SceneObject> ref(thing);
  // The cat has to be moved by hand. The box falls in and the person walks in without help.
  if (c.object.empty()) MoveCat({0, 0, 10});
  ASSERT_TRUE(RunUntil([&] { return !ref.Get(); }, 10)) << c.name << " is still there";
  ASSERT_NE(Get("Destroyer"), nullptr) << "the volume stays";
}

INSTANTIATE_TEST_SUITE_P(
    Things, DestroyTest,
    testing::Values(DestroyCase{"TheCat", ""},
                    DestroyCase{"AFallingBox", R"({"name": "Thing", "position": [0, 4, 10], "components": [
            {"type": "Body", "fields": {"mass": 1}}, {"type": "BoxShape", "fields": {"size": [0.3, 0.3, 0.3]}}]})"},
                    DestroyCase{"AStreetPerson",
                                R"({"template": "StreetPerson5", "name": "Thing", "position": [0, 0, 6],
            "fields": {"ClipPlayer": {"clip": "TPM_walk", "autoPlay": true}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// poses

struct PoseCase {
  const char* name;
  int pose;
  const char* plays;  // null: a random one of pose01..pose16; "": nothing
};
class PoseTest : public StreetTest, public testing::WithParamInterface<PoseCase> {};

TEST_P(PoseTest, ThePersonHoldsItsPose) {
  const PoseCase& c = GetParam();
  std::set<std::string> seen;
  // A fixed pose needs one run. A random one is tried with 12 seeds, so that the draw can be seen
  // to vary.
  for (uint64_t seed = 1; seed <= (c.plays ? 1u : 12u); ++seed) {
    Fresh f(seed,
            R"({"template": "PosingPerson", "name": "Person", "position": [3, 0, 3], "fields": {"poses": {"pose": )" +
                std::to_string(c.pose) + "}}}");
    f.Frames(2);
    auto* machine = f.Comp<eng::ClipMachine>("Person");
    ASSERT_NE(machine, nullptr);
    const std::string state = machine->currentState();
    // Null has to be ruled out before the first character is read. The branches are a named pose,
    // an invalid number that leaves the entry state, and a random draw.
    if (c.plays && *c.plays) {
      EXPECT_EQ(state, c.plays);
    } else if (c.plays) {
      EXPECT_EQ(f.world.log.Count("poses on 'Person': pose " + std::to_string(c.pose) +
                                  " names no pose (1 to 17); the person keeps standing"),
                1u);
      EXPECT_EQ(state, "pose01") << "the machine's entry state";
    } else {
      // The length is settled first, because the digits are then cut out by position: "pose07"
      // gives "07" and so 7. Pose 17 can be asked for by number but is never among the drawn ones.
      ASSERT_EQ(state.size(), 6u) << state;
      const int n = std::stoi(state.substr(4));
      EXPECT_TRUE(state.rfind("pose", 0) == 0 && n >= 1 && n <= 16) << state;
      // The drawn number is written back over the field, so 99 in the scene reads as the actual
      // pose afterwards.
      EXPECT_EQ(f.Comp<game::poses>("Person")->pose, n);
      seen.insert(state);
    }
  }
  if (!c.plays) {
    EXPECT_GE(seen.size(), 4u) << "the pose is drawn, not fixed";
  }
}

// The numbers sit at the edges of the ranges: 17 is the last fixed pose, 18 the first that draws
// one, and 0 the first that names none.
INSTANTIATE_TEST_SUITE_P(Numbers, PoseTest,
                         testing::Values(PoseCase{"First", 1, "pose01"}, PoseCase{"Sixteen", 16, "pose16"},
                                         PoseCase{"Seventeen", 17, "pose17"}, PoseCase{"Eighteen", 18, nullptr},
                                         PoseCase{"Far", 99, nullptr}, PoseCase{"Zero", 0, ""},
                                         PoseCase{"Negative", -3, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// RagDoll

TEST_F(StreetTest, ALimpPersonFollowsThePoseThenFallsHeldByItsJoints) {
  Load(R"({"template": "LimpPerson", "name": "Person", "position": [3, 0, 3], "fields": {"poses": {"pose": 5}}})");
  Frames(1);
  auto* doll = Comp<game::RagDoll>("Person");
  ASSERT_NE(doll, nullptr);
  // The delay is drawn anew for each person, so the frame counts below are worked out from it and
  // not fixed.
  const float delay = doll->delay();
  EXPECT_GE(delay, 1);
  EXPECT_LE(delay, 4);
  const auto joints = Get("Person")->GetAllBelow<eng::BodyJoint>();
  ASSERT_EQ(joints.size(), 6u);
  // Where each joint's pivot sits on its partner, as posed.
  Frames(static_cast<int>((delay - 0.3f) / kDt));
  EXPECT_FALSE(doll->limp());
  EXPECT_TRUE(Comp<eng::ClipMachine>("Person")->enabled());
  const float head_posed = Get("Person/Head")->transform().position().y;
  EXPECT_GT(head_posed, 1.3f) << "the animation holds the person up";
  std::vector<Vec3> on_partner;
  for (auto* j : joints) {
    EXPECT_FALSE(j->holding()) << "kinematic limbs are not held yet";
    ASSERT_NE(j->partner.Get(), nullptr);
    // The pivot is kept in the partner's own space, where it stays put however the partner later
    // moves or turns.
    on_partner.push_back(j->partner.Get()->sceneObject()->transform().PointToLocal(j->worldPivot()));
  }
  // Three seconds use up what is left of the delay and leave about 2.7 s for the fall.
  Frames(static_cast<int>(3.0f / kDt));
  EXPECT_TRUE(doll->limp());
  EXPECT_FALSE(Comp<eng::ClipMachine>("Person")->enabled());
  EXPECT_LT(Get("Person/Head")->transform().position().y, 0.8f) << "the person fell";
  for (size_t i = 0; i < joints.size(); ++i) {
    EXPECT_TRUE(joints[i]->holding()) << joints[i]->sceneObject()->name;
    // The stored spot is carried back into the world with the partner's present pose. Its distance
    // from the joint's actual pivot is the gap that has opened between the two limbs.
    const Vec3 seen_from_partner = joints[i]->partner.Get()->sceneObject()->transform().PointToWorld(on_partner[i]);
    EXPECT_LT(eng::Length(seen_from_partner - joints[i]->worldPivot()), 0.1f)
        << joints[i]->sceneObject()->name << " came apart";
  }
  // Switched on again, the state machine is switched off at the next frame.
  Comp<eng::ClipMachine>("Person")->SetEnabled(true);
  Frames(1);
  EXPECT_FALSE(Comp<eng::ClipMachine>("Person")->enabled());
}

// The limp person is drawn by its model, whose bones are the bodies: each
// joint of the skin is the body of the same name, and every vertex of the
// skin lies inside its body's shape standing, posed and lying on the ground,
// where the whole person is drawn low.
TEST_F(StreetTest, ALimpPersonIsDrawnInsideItsBodies) {
  Load(R"({"template": "LimpPerson", "name": "Person", "position": [3, 0, 3], "rotation": [0, 30, 0],
           "fields": {"poses": {"pose": 11}}})");
  eng::SceneObject* person = Get("Person");
  ASSERT_NE(person, nullptr);
  auto* skin = person->GetBelow<eng::SkinView>();
  ASSERT_NE(skin, nullptr) << "LimpPerson has no skin";
  ASSERT_TRUE(skin->model && skin->mesh);
  // The skin index is checked before it is used to reach into the model's list. The equal counts
  // below then allow bones and joints to be read with the same index.
  ASSERT_LT(skin->skin, static_cast<int>(skin->model->skins.size()));
  const auto& joints = skin->model->skins[skin->skin].joints;
  ASSERT_EQ(skin->bones.size(), joints.size());
  for (size_t i = 0; i < joints.size(); ++i) {
    eng::SceneObject* bone = skin->bones[i].Get();
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->name, skin->model->nodes[joints[i]].name) << "joint " << i;
    EXPECT_EQ(bone->parent(), person) << bone->name;
    EXPECT_NE(bone->Get<eng::Body>(), nullptr) << bone->name << " is no body";
  }
  constexpr float kMargin = 0.05f;  // a shoe's toe, the hair's back
  auto drawn_inside = [&](const char* when) {
    const std::vector<Vec3> at = skin->SkinnedVertices();
    ASSERT_EQ(at.size(), skin->mesh->vertices.size()) << when;
    int outside = 0;
    std::string first;
    for (size_t v = 0; v < at.size(); ++v) {
      const glm::vec4& w = skin->mesh->weights[v];
      // The vertex is judged by the bone that moves it most: weights 0.1, 0.7, 0.2, 0 give k = 1.
      // The lesser weights are ignored.
      const int k = static_cast<int>(std::max_element(&w.x, &w.x + 4) - &w.x);
      eng::SceneObject* bone = skin->bones[skin->mesh->joints[v][k]].Get();
      // In the bone's own space the shape does not move, so the same test serves standing, posed
      // and lying.
      const Vec3 p = bone->transform().PointToLocal(at[v]);
      bool in = false;
      if (auto* box = bone->Get<eng::BoxShape>()) {
        // Per axis this is how far the point lies beyond the box's half size, negative when
        // inside. With a width of 0.4, a point 0.23 from the centre gives 0.03 and passes the
        // margin of 0.05.
        const Vec3 d = glm::abs(p - box->center) - box->size * 0.5f;
        in = std::max({d.x, d.y, d.z}) <= kMargin;
      } else if (auto* ball = bone->Get<eng::BallShape>()) {
        in = eng::Length(p - ball->center) <= ball->radius + kMargin;
      }
      // All misses are counted but just the first is described. A bone with neither a box nor a
      // ball leaves its vertices outside.
      if (!in && outside++ == 0)
        first =
            bone->name + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
    EXPECT_EQ(outside, 0) << when << ": " << outside << " vertices outside their bodies, first " << first;
  };
  drawn_inside("standing");
  Frames(2);
  drawn_inside("posed");
  const float delay = Comp<game::RagDoll>("Person")->delay();
  // The two frames already run come on top, so the person has had about three seconds to fall and
  // come to rest.
  Frames(static_cast<int>((delay + 3.0f) / kDt));
  ASSERT_TRUE(Comp<game::RagDoll>("Person")->limp());
  drawn_inside("lying");
  float low = 1e9f, high = -1e9f;
  std::string highest;
  const std::vector<Vec3> lying = skin->SkinnedVertices();
  for (size_t v = 0; v < lying.size(); ++v) {
    low = std::min(low, lying[v].y);
    if (lying[v].y > high) {
      high = lying[v].y;
      // The vertex's first listed joint is taken here, not the heaviest as above. The name only
      // helps to read a failure message.
      highest = skin->bones[skin->mesh->joints[v][0]]->name;
    }
  }
  EXPECT_GT(low, -0.1f) << "the person sank into the ground";
  // Lower than anyone sitting up; a leg may rest raised at its joint's limit.
  EXPECT_LT(high, 1.0f) << "the person is not lying down: " << highest << " is up at " << high;
}

// ---------------------------------------------------------------------------
// RandomGirlHandler and CatLocations

TEST_F(StreetTest, OneOfTheThreeGirlsIsShown) {
  std::set<int> picked;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Fresh f(seed, R"({"template": "Girl", "name": "G1", "position": [-5, 0, 8], "active": false},
      {"template": "Girl", "name": "G2", "position": [0, 0, 8], "active": false},
      {"template": "Girl", "name": "G3", "position": [5, 0, 8], "active": false},
      {"name": "Girls", "components": [{"type": "RandomGirlHandler", "fields": {"girl1": "G1", "girl2": "G2", "girl3": "G3"}}]})");
    f.Frames(1);
    // The pick counts from 0, so 0 stands for G1. All three girls are placed switched off, so the
    // one found active was switched on by the handler.
    const int val = f.Comp<game::RandomGirlHandler>("Girls")->picked();
    picked.insert(val);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(f.Any("G" + std::to_string(i + 1))->activeOwn(), i == val) << "seed " << seed << ", girl " << i + 1;
  }
  EXPECT_EQ(picked.size(), 3u);
}

struct PlacesCase {
  const char* name;
  std::vector<Vec3> places;
};
class PlacesTest : public StreetTest, public testing::WithParamInterface<PlacesCase> {};

TEST_P(PlacesTest, TheCatStartsAtOneOfItsPlaces) {
  const PlacesCase& c = GetParam();
  std::string objects, refs;
  for (size_t i = 0; i < c.places.size(); ++i) {
    const Vec3 p = c.places[i];
    // Objects and references are built with the same number, so place 0 is the child S0 and is
    // referred to as "Starts/S0".
    objects += std::string(i ? ", " : "") + R"({"name": "S)" + std::to_string(i) + R"(", "position": [)" +
               eng::FloatExact(p.x) + ", " + eng::FloatExact(p.y) + ", " + eng::FloatExact(p.z) + "]}";
    refs += std::string(i ? ", " : "") + R"("Starts/S)" + std::to_string(i) + "\"";
  }
  std::set<size_t> used;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Fresh f(seed, R"({"name": "Starts", "children": [)" + objects + R"(]},
      {"name": "Walker", "position": [50, 0, 50], "components": [{"type": "CatLocations", "fields": {"catLocations": [)" +
                      refs + "]}}]}");
    f.Frames(1);
    // The walker is placed at (50, 0, 50), which is none of the places, so one that was not moved
    // is noticed.
    const Vec3 at = f.Get("Walker")->transform().position();
    // The number of places is no valid index and stands for "not found" until a match replaces it.
    size_t which = c.places.size();
    for (size_t i = 0; i < c.places.size(); ++i)
      if (Near(at, c.places[i])) which = i;
    ASSERT_LT(which, c.places.size()) << "seed " << seed << ": not at a start place";
    used.insert(which);
  }
  // Twelve seeds have to reach all the places, so a choice that kept to one of three would fail
  // here.
  EXPECT_EQ(used.size(), c.places.size());
}

INSTANTIATE_TEST_SUITE_P(Places, PlacesTest,
                         testing::Values(PlacesCase{"One", {{4, 0, -2}}},
                                         PlacesCase{"Three", {{4, 0, -2}, {-6, 1, 3}, {0, 0, 9}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
