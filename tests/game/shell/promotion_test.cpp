// The cross-promotion tile (one picture, none, several) and the version label.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/render.h"
#include "engine/ui.h"
#include "game/shell/native_add_cross.h"
#include "game/shell/version_show_script.h"
#include "shell_world.h"

namespace {

using shell_test::ShellWorld;

class Promotion : public ShellWorld {
 protected:
  // The tile with `n` pictures, each with its link, placed as a scene places it.
  game::NativeAddCross* Tile(int n) {
    // The picture and link lists are filled before the batch ends, so the tile is complete by its
    // first frame. Tests that change AllURL or the texture do so after this returns but before
    // running a frame.
    world.BeginBatch();
    eng::SceneObject* o = world.CreateObject("CrossPromotion");
    image = o->Attach<eng::Image>();
    auto* tile = o->Attach<game::NativeAddCross>();
    tile->ImageObj = image;
    for (int i = 0; i < n; ++i) {
      // Every picture is a separate texture object of the same size; Shown tells them apart by
      // pointer, not by content. A second call in one test appends to this list, so its pictures
      // get higher indices, while its links count from 0 again.
      pictures.push_back(std::make_shared<eng::Texture>(1, 1));
      tile->AllSprites.push_back(pictures.back());
      tile->AllURL.push_back("https://example.org/game" + std::to_string(i));
    }
    world.EndBatch();
    return tile;
  }
  // The index of the picture the tile shows (-1 for none of them).
  int Shown() const {
    for (size_t i = 0; i < pictures.size(); ++i)
      if (image->texture == pictures[i]) return static_cast<int>(i);
    return -1;
  }
  // Belongs to the world's object and points at the tile made last; null until Tile has run.
  eng::Image* image = nullptr;
  std::vector<eng::TexturePtr> pictures;
};

// 21 seconds spans four changes of 5 seconds, and with a single picture each of them has to end on
// picture 0.
TEST_F(Promotion, WithOnePictureTheTileKeepsItAndATapOpensItsLink) {
  game::NativeAddCross* tile = Tile(1);
  Frames(1);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(tile->currentUrl(), "https://example.org/game0");
  Seconds(21);
  EXPECT_EQ(Shown(), 0);
  tile->OpenURL();
  EXPECT_EQ(world.log.Count("OpenAddress https://example.org/game0"), 1u);
}

// The texture put on the image beforehand is a marker: 11 seconds covers two change times, and the
// same pointer afterwards shows the tile never wrote to the image.
TEST_F(Promotion, WithoutPicturesNothingChangesAndATapOpensNothing) {
  game::NativeAddCross* tile = Tile(0);
  auto before = std::make_shared<eng::Texture>(1, 1);
  image->texture = before;
  Frames(1);
  Seconds(11);
  EXPECT_EQ(image->texture, before);
  EXPECT_EQ(tile->currentUrl(), "");
  tile->OpenURL();
  EXPECT_EQ(LinesWith("OpenAddress"), 0u);
}

TEST_F(Promotion, EveryFiveSecondsAPictureIsDrawnAndTheLinkFollowsIt) {
  game::NativeAddCross* tile = Tile(4);
  Frames(1);
  int first = Shown();
  ASSERT_GE(first, 0) << "a picture from the first frame on";
  tile->OpenURL();
  EXPECT_EQ(world.log.Count("OpenAddress https://example.org/game" + std::to_string(first)), 1u)
      << "a tap before any change opens the first picture's link";
  std::set<int> seen{first};
  int changes = 0;
  // Each step is 4.9 + 0.1 = 5 seconds, so a change has to fall in the last tenth. Frame time
  // carried over between steps would add up over the 40 steps and break the check at 4.9.
  for (int step = 0; step < 40; ++step) {
    int before = Shown();
    Seconds(4.9f);
    EXPECT_EQ(Shown(), before) << "no change inside the 5 seconds";
    Seconds(0.1f);
    // The comparison adds 1 for a change and 0 when the same picture is drawn again. With more
    // than 20 changes required, up to 19 of the 40 draws may repeat.
    changes += Shown() != before;
    seen.insert(Shown());
    EXPECT_EQ(tile->currentUrl(), "https://example.org/game" + std::to_string(Shown()));
  }
  EXPECT_EQ(seen.size(), 4u) << "every picture comes up";
  EXPECT_GT(changes, 20);
}

TEST_F(Promotion, APictureWithoutALinkOpensNothingAndIsReported) {
  game::NativeAddCross* tile = Tile(1);
  // Cleared before the first frame, so the tile shows picture 0 with no link behind it. The report
  // is expected once, before any tap.
  tile->AllURL.clear();
  Frames(1);
  EXPECT_EQ(tile->currentUrl(), "");
  EXPECT_EQ(world.log.Count("NativeAddCross on \"CrossPromotion\": picture 0 has no link in AllURL"), 1u);
  tile->OpenURL();
  EXPECT_EQ(LinesWith("OpenAddress"), 0u);
}

// A link comes from a content file: a newline in it must not forge a second
// log line, nor an escape byte reach the terminal through the log.
TEST_F(Promotion, ALinkWithControlBytesStaysOneLogLine) {
  struct Case {
    std::string link;
    std::string logged;
  } cases[] = {
      {"https://example.org/a\ncatgame: saved", "OpenAddress https://example.org/a\\ncatgame: saved"},
      {"https://example.org/\x1b[2Jb", "OpenAddress https://example.org/\\x1b[2Jb"},
      {"https://example.org/c\r\x7f", "OpenAddress https://example.org/c\\r\\x7f"},
  };
  for (const Case& c : cases) {
    // Each case adds another tile to the same world, so the earlier lines are dropped to make the
    // count of 1 belong to this link alone.
    world.log.ClearCaptured();
    game::NativeAddCross* tile = Tile(1);
    tile->AllURL = {c.link};
    Frames(1);
    tile->OpenURL();
    EXPECT_EQ(world.log.Count(c.logged), 1u) << c.logged;
    // Looks at every captured line, not just the link's own, since a raw newline or escape could
    // turn up elsewhere. The cast to unsigned matters where char is signed: bytes of 0x80 and up
    // would be negative and pass for control bytes.
    for (const std::string& line : world.log.captured())
      EXPECT_EQ(std::count_if(line.begin(), line.end(),
                              [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }),
                0)
          << line;
  }
}

// ---------------------------------------------------------------------------
// The version label

struct VersionCase {
  // Also the suffix of the generated test name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  const char* version;  // null: left as the build sets it
  std::string label;
};

class VersionLabel : public ShellWorld, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionLabel, ReadsVFollowedByTheVersion) {
  world.BeginBatch();
  eng::SceneObject* o = world.CreateObject("VersionText");
  auto* text = o->Attach<eng::Text>();
  auto* script = o->Attach<game::VersionShowScript>();
  // Set inside the batch, before the first frame writes the label; "1.2" must come out as "V1.2".
  // A null version leaves the script's own value, which must match BuildVersion.
  if (GetParam().version) script->version = GetParam().version;
  world.EndBatch();
  Frames(1);
  EXPECT_EQ(text->text, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionLabel,
                         testing::Values(VersionCase{"Designer", "1.2", "V1.2"},
                                         VersionCase{"Build", nullptr, std::string("V") + game::BuildVersion()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildVersion, IsTheProjectVersionOfTheBuildFile) {
  std::ifstream in(std::string(CATGAME_TEST_DATA) + "/../../CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  // The match keeps iterators into the searched string, so the text needs a named variable that
  // lives until m[1] is read. A build file that can't be opened gives an empty string and stops at
  // the assertion below.
  std::string s = text.str();
  ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(project\(catgame VERSION ([0-9.]+))")));
  EXPECT_EQ(m[1].str(), game::BuildVersion());
}

}  // namespace
