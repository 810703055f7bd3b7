// The preference store: string, int and float values by key, in SQLite.
//
// Writes are visible at once and kept in memory; Save() commits them to the
// file in one transaction, so a kill at any moment leaves the last saved
// values. A missing key reads as "" / 0 / 0. An unreadable or corrupt file is
// moved aside (never overwritten or deleted) and a fresh store is started; a
// file with a few rows of the wrong shape keeps the others (a copy of the
// original is put aside first).
//
// Reading a key through the getter of another type gives that getter's
// default: GetInt of a float key is 0, GetString of an int key is "". Use
// TypeOf() to find what a key holds. Setting a key to another type replaces
// it. Floats read back bit-exact, except that a NaN comes back as a quiet NaN.
//
// One store is used from one thread at a time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// How long PrefStore::Open() waits for a file another program holds, and who
// is told when the wait begins.
struct StoreBusyWait {
  double seconds = 10;
  std::function<void(const std::string&)> say;
};

class PrefStore {
 public:
  enum class Type { String, Int, Float };
  using Value = std::variant<std::string, int, float>;

  // Opens (or creates) the store at `path`. A corrupt file is moved to
  // `path + ".corrupt-N"` (with its journal, if any); `report` (if set)
  // receives one message naming both paths, and is cleared when nothing went
  // wrong. If the file cannot be used at all (folder not writable, file
  // locked, ...) the store still works, in memory only: `report` says why,
  // and Save() fails with the same reason in lastError(). Never throws.
  //
  // A file another program holds (a backup or sync tool) is tried again with
  // growing pauses for `wait.seconds`, and `wait.say` is told once when the
  // wait begins. A file still busy after that gives a store that plays on
  // without the saved values (waitingForFile() true, `report` says so); each
  // Save() tries the file again, and once it opens, its values join the
  // session's: a key the session never wrote keeps the file's value, a
  // number both hold keeps the larger, and what the session earned is saved.
  static PrefStore Open(const std::string& path, std::string* report = nullptr, const StoreBusyWait& wait = {});
  // Opens the store at `path` to look only: read-only, never created, never
  // moved aside or mended. A missing file is an empty store; a file that is
  // not a store, or cannot be read, gives opened() false and `report` says
  // why. Save() of such a store fails and writes nothing.
  static PrefStore OpenToLook(const std::string& path, std::string* report = nullptr);
  // A store in memory only (Save keeps nothing and succeeds).
  static PrefStore InMemory();

  PrefStore(PrefStore&&) noexcept;
  PrefStore& operator=(PrefStore&&) noexcept;
  ~PrefStore();  // does not save: a clean exit calls Save() itself

  std::string GetString(const std::string& key) const;
  int GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Commits every change since the last save. Returns false (with the reason
  // in lastError()) if the file could not be written; memory keeps the values
  // and a later Save() tries again.
  bool Save();
  // True while there are changes that Save() has not committed.
  bool dirty() const;

  std::optional<Type> TypeOf(const std::string& key) const;
  std::optional<Value> Get(const std::string& key) const;
  std::vector<std::string> Keys() const;  // sorted
  const std::string& path() const;        // "" for InMemory()
  // False when Open() could not read the file at all (the store then starts
  // empty, in memory); true for InMemory() and for every file that was read.
  bool opened() const;
  // The most recent failure (open or save); cleared by a successful Save().
  const std::string& lastError() const;
  // True while the file was busy at Open() and has not been read since.
  bool waitingForFile() const;

  struct Impl;

 private:
  explicit PrefStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The per-user default file (SDL_GetPrefPath("catgame", "catgame") + "prefs.db"),
// or "" if SDL cannot find or create the folder.
std::string DefaultPrefsPath();

}  // namespace eng
