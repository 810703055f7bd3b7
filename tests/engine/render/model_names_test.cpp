// Model names from content: a name that leaves the content folder, or a
// file that is a folder, is an error naming the file, never a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/model.h"
#include "render_fixture.h"

namespace {

TEST(ModelNames, BadNamesAndFoldersAreErrorsNamingTheFile) {
  render_test::ScratchDir root("modelnames");
  std::filesystem::create_directories(root.path() / "models" / "shed.glb");
  std::string shed = (root.path() / "models" / "shed.glb").string();
  struct Case {
    std::string name, error;
  } cases[] = {
      {"shed", shed + ": is a folder, not a file"},
      {"shed.glb", shed + ": is a folder, not a file"},
      {"../../outside", "model '../../outside' leaves the content folder"},
      {"/etc/outside", "model '/etc/outside' is not a name under the content folder (an absolute path)"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(eng::ModelAsset::LoadNamed(root.path().string(), c.name, &err), nullptr) << c.name;
    EXPECT_EQ(err, c.error) << c.name;
  }
}

}  // namespace
