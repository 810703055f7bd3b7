// The world's tag look-ups (FindTagged, FindAllTagged): what they find as
// objects are tagged, switched off and on, moved under a switched-off parent,
// copied, made templates and destroyed, and the order they give it in (the
// order the objects were made, whatever order they were tagged in).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/object_access.h"
#include "engine/world.h"

namespace {

// Turns results into names, so that a failed comparison prints something readable and checks the
// order as well as the contents.
std::vector<std::string> Names(const std::vector<eng::SceneObject*>& objects) {
  std::vector<std::string> out;
  out.reserve(objects.size());
  for (const eng::SceneObject* o : objects) out.push_back(o->name);
  return out;
}

struct TagListTest : ::testing::Test {
  eng::World world;
  // The tag is assigned after creation, so every object made here enters the look-ups through a
  // tag change.
  eng::SceneObject* Make(const std::string& name, const std::string& tag, eng::SceneObject* parent = nullptr) {
    eng::SceneObject* o = world.CreateObject(name, parent);
    o->tag = tag;
    return o;
  }
};

TEST_F(TagListTest, FollowEveryChangeInTheOrderObjectsWereMade) {
  eng::SceneObject* a = Make("a", "Rat");
  eng::SceneObject* b = Make("b", "Rat");
  eng::SceneObject* c = Make("c", "Rat");
  eng::SceneObject* shelf = Make("shelf", "Untagged");
  eng::SceneObject* proto = nullptr;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> rats;  // FindAllTagged("Rat"), in order
  };
  // The steps build on one another: each starts from the world the previous one left, so they
  // can't be reordered or removed singly. For example, c disappears when put on the shelf only
  // because the step before switched the shelf off, and returns when the shelf is switched on
  // again.
  const std::vector<Step> steps = {
      {"three made", [] {}, {"a", "b", "c"}},
      {"b tagged Dog", [&] { b->tag = "Dog"; }, {"a", "c"}},
      {"b tagged Rat again: back in its place, not last", [&] { b->tag = "Rat"; }, {"a", "b", "c"}},
      {"the same tag again changes nothing", [&] { b->tag = std::string("Rat"); }, {"a", "b", "c"}},
      {"a switched off", [&] { a->SetActiveOwn(false); }, {"b", "c"}},
      {"the shelf switched off", [&] { shelf->SetActiveOwn(false); }, {"b", "c"}},
      {"c put on the switched-off shelf", [&] { c->SetParent(shelf); }, {"b"}},
      {"a switched on", [&] { a->SetActiveOwn(true); }, {"a", "b"}},
      {"the shelf switched on: c with it", [&] { shelf->SetActiveOwn(true); }, {"a", "b", "c"}},
      {"a made under c, the newest", [&] { Make("d", "Rat", c); }, {"a", "b", "c", "d"}},
      {"a copy of b", [&] { world.Copy(b)->name = "b2"; }, {"a", "b", "c", "d", "b2"}},
      {"a template tagged Rat is never found",
       [&] {
         // Marked as a template first and tagged afterwards, so the tag change itself must leave
         // templates out.
         proto = Make("proto", "Untagged");
         eng::SceneObjectAccess::MarkTemplate(*proto);
         proto->tag = "Rat";
       },
       {"a", "b", "c", "d", "b2"}},
      {"a copy of the template is", [&] { world.Copy(proto)->name = "p2"; }, {"a", "b", "c", "d", "b2", "p2"}},
      {"b destroyed", [&] { world.DestroyAtOnce(b); }, {"a", "c", "d", "b2", "p2"}},
      {"c destroyed with its child", [&] { world.DestroyAtOnce(c); }, {"a", "b2", "p2"}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Names(world.FindAllTagged("Rat")), step.rats) << step.what;
    // FindTagged must agree with the front of the full list, and give null when that list is
    // empty.
    eng::SceneObject* first = world.FindTagged("Rat");
    EXPECT_EQ(first ? first->name : "", step.rats.empty() ? "" : step.rats.front()) << step.what;
  }
  // b carried this tag for one step, so nothing may be left behind under it.
  EXPECT_EQ(Names(world.FindAllTagged("Dog")), std::vector<std::string>{});
  EXPECT_EQ(world.FindTagged("Nobody"), nullptr);
}

TEST_F(TagListTest, DestroyAtTheEndOfTheFrameIsFoundUntilThen) {
  eng::SceneObject* a = Make("a", "Rat");
  Make("b", "Rat");
  // Destroy only takes effect at the end of the frame, unlike DestroyAtOnce used elsewhere in
  // these tests, so the object is still found before Frame runs.
  world.Destroy(a);
  EXPECT_EQ(Names(world.FindAllTagged("Rat")), (std::vector<std::string>{"a", "b"}));
  world.Frame(0.1f);
  EXPECT_EQ(Names(world.FindAllTagged("Rat")), std::vector<std::string>{"b"});
}

// Many objects coming and going, switched and retagged at random, against
// the rule read straight off every object of the world.
TEST_F(TagListTest, ManyChangesAgreeWithAScanOfTheWorld) {
  const std::vector<std::string> tags = {"Gray", "Brown", "Untagged"};
  // Held as Refs because destroying an object takes its children along, and those may be in this
  // list too; their Refs then turn null instead of dangling.
  std::vector<eng::Ref<eng::SceneObject>> live;
  // A fixed seed makes every run perform the same changes, so a failure at a given round can be
  // repeated. The unsigned arithmetic wraps by definition, and `next` drops the low 8 bits, which
  // are the least random ones in this kind of generator.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // The reference answer, worked out from each object's present state with nothing remembered
  // between calls. It keeps the order of AllObjects, so the comparison below covers order too.
  auto scan = [this](const std::string& tag) {
    std::vector<eng::SceneObject*> out;
    for (eng::SceneObject* o : world.AllObjects())
      if (o->tag == tag && o->activeInTree() && !o->IsDestroyed() && !o->isTemplate()) out.push_back(o);
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    // Out of ten: 0 to 2 make an object, 3 and 4 retag one, 5 to 7 flip its own switch, 8 and 9
    // destroy it. With nothing alive, an object is made whatever was drawn.
    const uint32_t what = next(10);
    if (live.empty() || what < 3) {
      eng::SceneObject* parent =
          !live.empty() && next(4) == 0 ? live[next(static_cast<uint32_t>(live.size()))].Get() : nullptr;
      live.push_back(Make("o" + std::to_string(round), tags[next(3)], parent));
    } else {
      eng::SceneObject* o = live[next(static_cast<uint32_t>(live.size()))].Get();
      if (what < 5) {
        o->tag = tags[next(3)];
      } else if (what < 8) {
        o->SetActiveOwn(!o->activeOwn());
      } else {
        world.DestroyAtOnce(o);  // with its children
        // Must follow each destruction, since the next round calls through whichever entry it
        // picks without checking for null.
        std::erase_if(live, [](const eng::Ref<eng::SceneObject>& x) { return !x; });
      }
    }
    // Compares on every 50th round and on each one after 2950. Changes pile up between the early
    // checks, and the last 49 rounds are checked one at a time.
    if (round % 50 != 0 && round <= 2950) continue;
    for (const std::string& tag : tags) ASSERT_EQ(world.FindAllTagged(tag), scan(tag)) << "round " << round;
  }
}

}  // namespace
