// Every resource comes from the content folder the program is given: a copy
// of the shipped content in a temporary folder is read for scenes, templates,
// clips, sounds, textures and models, and a file missing there is an error
// naming it under that folder (even though the source tree still has it).
#include "engine/content_root.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/content_folder.h"
#include "engine/world.h"
#include "run_catgame.h"

namespace {

namespace fs = std::filesystem;
using test_support::RunCatgameBinary;

struct MissingResource {
  const char* kind;
  const char* scene;
  const char* file;  // under the content folder
};
void PrintTo(const MissingResource& c, std::ostream* os) { *os << c.kind; }

class ContentRootTest : public testing::TestWithParam<MissingResource> {
 protected:
  ContentRootTest() {
    fs::copy(CATGAME_CONTENT_DIR, copy.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  test_support::ProcessResult Run(const std::string& scene) {
    return RunCatgameBinary(
        {"--headless", "--content", copy.root(), "--scene", scene, "--frames", "2", "--prefs", ":memory:"});
  }
  test_support::ContentFolder copy;
};

TEST_P(ContentRootTest, TheCopyIsReadAndAFileMissingThereIsNamed) {
  const MissingResource& c = GetParam();
  auto whole = Run(c.scene);
  ASSERT_EQ(whole.exit_code, 0) << whole.err;

  fs::remove(fs::path(copy.root()) / c.file);
  ASSERT_TRUE(fs::exists(fs::path(CATGAME_CONTENT_DIR) / c.file));
  auto r = Run(c.scene);
  // A scene, template, sound, texture or model stops the load; a clip is
  // reported in the log and its player plays nothing.
  std::string named = (fs::path(copy.root()) / c.file).string();
  EXPECT_NE((r.err + r.out).find(named), std::string::npos)
      << c.file << " was not needed, or was read from somewhere else; expected " << named << " in:\n"
      << r.err << r.out;
  if (std::string(c.kind) != "clip") {
    EXPECT_EQ(r.exit_code, 1) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ContentRootTest,
                         testing::Values(MissingResource{"scene", "test_ground", "scenes/test_ground.json"},
                                         MissingResource{"template", "Mission1", "templates/Dog.json"},
                                         MissingResource{"clip", "test_level", "clips/pose01.json"},
                                         MissingResource{"sound", "test_level", "sounds/city_ambience.wav"},
                                         MissingResource{"texture", "AboutAchivements",
                                                         "textures/achievements/mission1.png"},
                                         MissingResource{"model", "Mission1", "models/cat_ginger.glb"}),
                         [](const testing::TestParamInfo<MissingResource>& i) { return std::string(i.param.kind); });

// Without --content the program looks beside itself, then in the installed
// data folder, then in the source tree.
TEST(FindContentRoot, NextToTheProgramThenInstalledThenSourceTree) {
  test_support::ContentFolder tree;
  fs::path bin = fs::path(tree.root()) / "bin";
  fs::create_directories(bin);

  auto none = eng::FindContentRoot(bin.string());
  EXPECT_EQ(none.path, CATGAME_CONTENT_DIR);
  EXPECT_TRUE(none.sourceTree);

  tree.Write("share/catgame/content/scenes.json", "[]");
  auto installed = eng::FindContentRoot(bin.string());
  EXPECT_EQ(installed.path, (fs::path(tree.root()) / "share/catgame/content").string());
  EXPECT_FALSE(installed.sourceTree);

  tree.Write("bin/content/scenes.json", "[]");
  auto beside = eng::FindContentRoot(bin.string());
  EXPECT_EQ(beside.path, (bin / "content").string());
  EXPECT_FALSE(beside.sourceTree);

  tree.Write("bin/other/readme.txt", "");  // a folder without a manifest is not content
  EXPECT_EQ(eng::FindContentRoot((bin / "other").string()).path, CATGAME_CONTENT_DIR);
}

// The world's root is what the clip library, the sound store and the scene
// files read, and the program's default is what a fresh world starts with.
TEST(FindContentRoot, AFreshWorldStartsWithTheDefault) {
  eng::World world;
  EXPECT_EQ(world.contentRoot(), eng::DefaultContentRoot().path);
}

}  // namespace
