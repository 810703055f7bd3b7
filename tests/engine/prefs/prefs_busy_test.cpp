// A store that another program holds when the game starts (a backup or sync
// tool, a second program reading it): the game waits for it a while, then
// plays on and saves what it earned as soon as the file can be opened,
// without lowering what was saved there before.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "engine/prefs.h"
#include "prefs_test_util.h"

namespace {

using eng::PrefStore;
using prefs_test::ScratchDir;

// Another connection holding the whole file (nobody else may even read it).
class Holder {
 public:
  explicit Holder(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The exclusive lock is taken at the first write.
    EXPECT_EQ(sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS held(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~Holder() { Release(); }
  void Release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// What an earlier session saved: progress, a default raised since, a string.
void SaveEarlier(const std::string& path) {
  PrefStore earlier = PrefStore::Open(path);
  earlier.SetInt("Coins", 40);
  earlier.SetInt("RewardValue", 350);
  earlier.SetFloat("Volume", 0.25f);
  earlier.SetString("Cat", "tabby");
  earlier.SetInt("Mission1", 0);
  ASSERT_TRUE(earlier.Save());
}

TEST(PrefBusy, AStoreHeldForAMomentIsWaitedForAndRead) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  SaveEarlier(path);
  auto holder = std::make_unique<Holder>(path);
  // Longer than one try's own wait, so the game tries more than once.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    holder->Release();
  });
  std::vector<std::string> said;
  std::string report;
  PrefStore store = PrefStore::Open(path, &report, {5, [&](const std::string& line) { said.push_back(line); }});
  release.join();
  EXPECT_EQ(report, "");
  EXPECT_FALSE(store.waitingForFile());
  EXPECT_EQ(store.GetInt("Coins"), 40) << "the saved values are there from the start";
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(path + " is busy"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("waiting up to 5 s"), std::string::npos) << said[0];
}

TEST(PrefBusy, AStoreStillBusyAfterTheWaitGetsWhatWasEarnedOnceItOpens) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  SaveEarlier(path);
  Holder holder(path);
  std::string report;
  auto started = std::chrono::steady_clock::now();
  PrefStore store = PrefStore::Open(path, &report, {1, nullptr});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "the wait is bounded";
  EXPECT_TRUE(store.waitingForFile());
  EXPECT_NE(report.find(path + " is busy"), std::string::npos) << report;
  EXPECT_NE(report.find("as soon as it can be opened"), std::string::npos) << report;

  // The session, blind to what was saved: start-up defaults, then progress.
  store.SetInt("RewardValue", 100);
  store.SetFloat("Volume", 1.0f);
  store.SetInt("Coins", 5);
  store.SetInt("Mission1", 1);
  store.SetString("Cat", "ginger");
  store.SetInt("Achievement2", 1);
  EXPECT_FALSE(store.Save()) << "still held";
  EXPECT_NE(store.lastError().find(path), std::string::npos) << store.lastError();
  EXPECT_TRUE(store.waitingForFile());

  holder.Release();
  ASSERT_TRUE(store.Save()) << store.lastError();
  EXPECT_FALSE(store.waitingForFile());
  EXPECT_EQ(store.GetInt("RewardValue"), 350) << "the session sees the saved values from now on";
  PrefStore after = PrefStore::Open(path);
  EXPECT_EQ(after.GetInt("Mission1"), 1) << "earned";
  EXPECT_EQ(after.GetInt("Achievement2"), 1) << "earned";
  EXPECT_EQ(after.GetInt("Coins"), 40) << "a number both hold keeps the larger";
  EXPECT_EQ(after.GetInt("RewardValue"), 350) << "a start-up default never replaces a saved value";
  EXPECT_EQ(after.GetFloat("Volume"), 1.0f) << "a larger float is the session's";
  EXPECT_EQ(after.GetString("Cat"), "ginger") << "a string the session wrote wins";
  EXPECT_FALSE(after.HasKey("held"));
}

TEST(PrefBusy, KeysTheSessionNeverWroteKeepTheFilesValues) {
  ScratchDir dir;
  std::string path = dir.File("prefs.db");
  SaveEarlier(path);
  auto holder = std::make_unique<Holder>(path);
  PrefStore store = PrefStore::Open(path, nullptr, {0, nullptr});
  ASSERT_TRUE(store.waitingForFile());
  holder.reset();
  EXPECT_FALSE(store.dirty());
  store.SetInt("Fresh", 7);
  ASSERT_TRUE(store.Save()) << store.lastError();
  PrefStore after = PrefStore::Open(path);
  EXPECT_EQ(after.GetInt("Coins"), 40);
  EXPECT_EQ(after.GetString("Cat"), "tabby");
  EXPECT_EQ(after.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(after.GetInt("Fresh"), 7);
}

}  // namespace
