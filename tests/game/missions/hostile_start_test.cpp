// Mission1 started the way a hostile tester starts it: with a model whose
// count claims a billion values, and on a store another program holds while
// the game starts. The game program runs as a child, as a player runs it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/run_catgame.h"
#include "engine/prefs.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadAll;

class HostileStart : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("catgame_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& leaf) const { return (dir_ / leaf).string(); }
  fs::path dir_;
};

// The largest resident size any waited-for child of this test has reached, in KiB.
long ChildrenPeakKib() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return use.ru_maxrss;
}

// `glb` with the count of accessor `index` set to `count` (the JSON chunk
// rewritten and padded, the header's lengths set again).
std::string WithCount(const std::string& glb, int index, uint64_t count) {
  uint32_t json_len = 0;
  std::memcpy(&json_len, glb.data() + 12, 4);
  nlohmann::json j = nlohmann::json::parse(glb.substr(20, json_len));
  j["accessors"][index]["count"] = count;
  std::string text = j.dump();
  while (text.size() % 4) text += ' ';
  std::string out = glb.substr(0, 12);
  uint32_t len = static_cast<uint32_t>(text.size()), type = 0x4E4F534A;
  out.append(reinterpret_cast<const char*>(&len), 4).append(reinterpret_cast<const char*>(&type), 4);
  out += text + glb.substr(20 + json_len);
  uint32_t total = static_cast<uint32_t>(out.size());
  std::memcpy(out.data() + 8, &total, 4);
  return out;
}

// The reproducer: a copy of the content whose gray rat claims a billion
// values in accessor 1. The run ends with the file and the problem named,
// and grows no more than the same start with the content as shipped.
TEST_F(HostileStart, ABillionValuesInARatModelEndTheRunNamingTheFile) {
  fs::copy(CATGAME_CONTENT_DIR, Path("content"), fs::copy_options::recursive);
  const std::string rat = Path("content/models/rat_gray.glb");
  const std::string broken = WithCount(ReadAll(rat), 1, 1000000000);
  std::ofstream(rat, std::ios::binary | std::ios::trunc) << broken;
  auto args = [&](const std::string& content) {
    return std::vector<std::string>{"--headless", "--content", content,   "--scene",  "Mission1",
                                    "--frames",   "3",         "--prefs", ":memory:", "--quiet"};
  };
  auto shipped = test_support::RunCatgameBinary(args(CATGAME_CONTENT_DIR));
  ASSERT_EQ(shipped.exit_code, 0) << shipped.err;
  const long shipped_peak = ChildrenPeakKib();

  auto r = test_support::RunCatgameBinary(args(Path("content")));
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find(rat), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1000000000 values run past the end of their buffer"), std::string::npos) << r.err;
  EXPECT_LE(ChildrenPeakKib(), shipped_peak + 64L * 1024) << "the broken run grew past the shipped one";
}

// A store held whole by another process for 5 s while Mission1 starts and is
// won: the game waits for it (saying so), starts with what it holds, and
// saves the mission's keys beside what was there.
TEST_F(HostileStart, AStoreHeldAtStartIsWaitedForAndGetsWhatWasEarned) {
  const std::string prefs = Path("prefs.db");
  {
    eng::PrefStore earlier = eng::PrefStore::Open(prefs);
    earlier.SetInt("Coins", 40);
    earlier.SetString("EarlierSession", "kept");
    ASSERT_TRUE(earlier.Save());
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {  // the other program: holds the store whole for 5 s
    sqlite3* db = nullptr;
    bool held = sqlite3_open(prefs.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    char c = held ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    sleep(5);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y') << "the holder could not take the store";

  const std::string script = std::string(CATGAME_TEST_DATA) + "/missions/Mission1_win.txt";
  auto r = test_support::RunCatgameBinary({"--headless", "--content", CATGAME_CONTENT_DIR, "--scene", "Mission1",
                                           "--frames", "130", "--script", script, "--prefs", prefs, "--quiet"});
  int status = 0;
  waitpid(holder, &status, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find(prefs + " is busy"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("waiting up to 10 s"), std::string::npos) << r.err;
  std::string report;
  eng::PrefStore after = eng::PrefStore::Open(prefs, &report);
  EXPECT_EQ(report, "");
  for (const char* key : {"Achivement1", "Achivement2", "Achivement3", "Mission1"})
    EXPECT_TRUE(after.HasKey(key)) << key << " was earned and not saved\n" << r.err;
  EXPECT_EQ(after.GetString("EarlierSession"), "kept");
  EXPECT_GE(after.GetInt("Coins"), 40) << "the earlier progress was lowered";
}

}  // namespace
