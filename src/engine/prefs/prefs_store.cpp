// The preference store behind eng::PrefStore.
//
// All values live in a std::map; the file is only read at Open() and written
// at Save(). Save() writes just the keys changed since the last save (or wipes
// the table first after DeleteAll) inside one IMMEDIATE transaction, with a
// rollback journal and synchronous=FULL, so a kill at any moment leaves either
// the previous or the new saved state, never a mix. A kill mid-save leaves a
// hot journal that SQLite rolls back the next time the file is opened.
//
// File layout: table prefs(key TEXT PRIMARY KEY, type INTEGER, value), type
// 0 = string (TEXT), 1 = int (INTEGER), 2 = float (REAL holding the float
// widened to double, so it narrows back bit-exact; NULL for NaN, which SQLite
// cannot store as REAL).
//
// A file we cannot trust (not SQLite, failing integrity_check, other schema)
// is renamed to PATH.corrupt-N together with any
// -journal/-wal/-shm beside it, so nothing is lost and a stale journal can
// never be played into the fresh store. Files that are fine but unusable
// (folder not writable, locked, permission denied) are left where they are and
// the store runs in memory for the session. Garbage files are recognised by
// their header before SQLite opens them, because SQLite would otherwise treat
// a journal beside them as hot and rewrite or delete it.
//
// A healthy file with some rows of the wrong shape (written by another tool)
// keeps every row that reads: the original is first copied byte for byte to
// PATH.corrupt-N, then only the bad rows are deleted, and the report names them.

#include <SDL.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <thread>
#include <utility>

#include "engine/message_text.h"
#include "engine/prefs.h"

namespace eng {
namespace {

constexpr int kTypeString = 0;
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};
constexpr char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

enum class LoadStatus { Ok, Corrupt, Failed, Busy };

struct BadRow {
  sqlite3_int64 rowid = 0;
  std::string why;
};

struct LoadResult {
  LoadStatus status = LoadStatus::Failed;
  std::string reason;  // why Corrupt / Failed, or why the store is read-only
  Db db;               // set when Ok and writable
  bool read_only = false;
  std::map<std::string, PrefStore::Value> values;
  std::vector<BadRow> bad_rows;  // rows left out of `values`
};

LoadResult Corrupt(std::string reason) {
  LoadResult r;
  r.status = LoadStatus::Corrupt;
  r.reason = std::move(reason);
  return r;
}

LoadResult Failed(std::string reason) {
  LoadResult r;
  r.status = LoadStatus::Failed;
  r.reason = std::move(reason);
  return r;
}

// SQLite says the bytes themselves are bad (as opposed to locks, I/O, permissions).
bool IsCorruptCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Another connection holds the file (a backup or sync tool, a second program).
bool IsBusyCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Turns a failed SQLite call into Corrupt, Busy or Failed with SQLite's own wording.
LoadResult FromSqlite(sqlite3* db, int rc) {
  std::string msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (IsBusyCode(rc)) {
    LoadResult r = Failed(msg);
    r.status = LoadStatus::Busy;
    return r;
  }
  return IsCorruptCode(rc) ? Corrupt(msg) : Failed(msg);
}

Stmt Prepare(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* raw = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Stmt(raw);
}

std::string ParentDir(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Checks the first bytes of a non-empty file for SQLite's header.
// Returns "" if it looks like SQLite, otherwise why not.
std::string CheckHeader(const std::string& path, bool* unreadable) {
  *unreadable = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *unreadable = true;
    return std::strerror(errno);
  }
  char head[sizeof kSqliteMagic] = {};
  ssize_t got = 0;
  int read_errno = 0;
  while (got < static_cast<ssize_t>(sizeof head)) {
    ssize_t n = read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_errno = errno;
    if (n <= 0) break;
    got += n;
  }
  close(fd);
  if (read_errno != 0) {
    *unreadable = true;
    return std::strerror(read_errno);
  }
  if (got < static_cast<ssize_t>(sizeof head) || std::memcmp(head, kSqliteMagic, sizeof head) != 0) {
    return "file is not a database";
  }
  return "";
}

// Reads every row of the prefs table, checking each has the shape Save()
// writes. A row of another shape (written by some other tool) is left out and
// noted in `bad_rows`, so one bad row never costs the player the others.
LoadResult ReadRows(sqlite3* db) {
  int rc = SQLITE_OK;
  Stmt stmt = Prepare(db, "SELECT rowid, key, type, value FROM prefs ORDER BY key", &rc);
  if (rc != SQLITE_OK) return FromSqlite(db, rc);
  LoadResult result;
  result.status = LoadStatus::Ok;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = stmt.get();
    sqlite3_int64 rowid = sqlite3_column_int64(s, 0);
    auto bad = [&](std::string why) { result.bad_rows.push_back({rowid, std::move(why)}); };
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
      bad("row " + std::to_string(rowid) + ": the key is not text");
      continue;
    }
    const char* key_text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    std::string key(key_text, static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    std::string where = "key " + QuoteForMessage(key) + " ";
    if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      bad(where + "has no type code");
      continue;
    }
    sqlite3_int64 type = sqlite3_column_int64(s, 2);
    int value_type = sqlite3_column_type(s, 3);
    if (type == kTypeString) {
      if (value_type != SQLITE_TEXT) {
        bad(where + "is a string but its value is not text");
        continue;
      }
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
      result.values[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, 3)));
    } else if (type == kTypeInt) {
      sqlite3_int64 v = sqlite3_column_int64(s, 3);
      if (value_type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        bad(where + "is an int but its value is not a 32-bit integer");
        continue;
      }
      result.values[key] = static_cast<int>(v);
    } else if (type == kTypeFloat) {
      // INTEGER is accepted too: a value typed in by hand with the sqlite3 shell.
      if (value_type == SQLITE_NULL) {
        result.values[key] = std::numeric_limits<float>::quiet_NaN();
        continue;
      }
      if (value_type != SQLITE_FLOAT && value_type != SQLITE_INTEGER) {
        bad(where + "is a float but its value is not a number");
        continue;
      }
      double d = sqlite3_column_double(s, 3);
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
        bad(where + "is a float but its value is out of float range");
        continue;
      }
      result.values[key] = static_cast<float>(d);
    } else {
      bad(where + "has unknown type code " + std::to_string(type));
    }
  }
  if (rc != SQLITE_DONE) return FromSqlite(db, rc);
  return result;
}

// Checks that the prefs table has the columns we write.
std::string CheckColumns(sqlite3* db, int* rc) {
  Stmt stmt = Prepare(db, "PRAGMA table_info(prefs)", rc);
  if (*rc != SQLITE_OK) return "";
  std::string names;
  bool key_is_pk = false;
  int count = 0;
  while ((*rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(stmt.get(), 1);
    std::string n = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    if (count == 0) key_is_pk = n == "key" && sqlite3_column_int(stmt.get(), 5) == 1;
    names += (count > 0 ? ", " : "") + n;
    ++count;
  }
  if (*rc != SQLITE_DONE) return "";
  *rc = SQLITE_OK;
  if (names != "key, type, value" || !key_is_pk) {
    return "its prefs table has columns (" + names + ") instead of (key, type, value) keyed by key";
  }
  return "";
}

// Opens `path` and loads it, or says why it is corrupt or cannot be used.
// `look_only` opens it read-only and never creates it: a missing file reads
// as an empty store.
LoadResult LoadFile(const std::string& path, bool look_only = false, int busy_ms = kBusyTimeoutMs) {
  struct stat st {};
  bool exists = true;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Failed(std::strerror(errno));
    exists = false;
  } else if (S_ISLNK(st.st_mode)) {
    return Failed("it is a symbolic link, not a regular file: the store is never written through one");
  } else if (!S_ISREG(st.st_mode)) {
    return Failed("it is not a regular file");
  }
  if (look_only && !exists) {
    LoadResult empty;
    empty.status = LoadStatus::Ok;
    empty.read_only = true;
    empty.reason = "there is no store yet";
    return empty;
  }
  if (exists && st.st_size > 0) {
    bool unreadable = false;
    std::string bad = CheckHeader(path, &unreadable);
    if (unreadable) return Failed(bad);
    if (!bad.empty()) return Corrupt(bad);
  }

  // SQLite needs to create a journal next to the file to write, so a
  // read-only folder means a read-only store even if the file itself is writable.
  std::string dir = ParentDir(path);
  bool read_only = look_only;
  std::string read_only_reason = look_only ? "opened to look only" : "";
  if (!look_only && access(dir.c_str(), W_OK | X_OK) != 0) {
    std::string why = "the folder " + dir + " is not writable (" + std::strerror(errno) + ")";
    if (!exists) return Failed(why);
    read_only = true;
    read_only_reason = why;
  }

  sqlite3* raw = nullptr;
  int flags = read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), busy_ms);
  if (!read_only && sqlite3_db_readonly(db.get(), "main") == 1) {
    read_only = true;
    read_only_reason = "the file is read-only";
  }

  // The first read is where SQLite notices a file that is not a database.
  bool has_prefs = false;
  std::string other_tables;
  {
    Stmt stmt = Prepare(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table'", &rc);
    if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
      if (name == "prefs") {
        has_prefs = true;
      } else {
        other_tables += (other_tables.empty() ? "" : ", ") + name;
      }
    }
    if (rc != SQLITE_DONE) return FromSqlite(db.get(), rc);
  }
  {
    Stmt stmt = Prepare(db.get(), "PRAGMA integrity_check", &rc);
    if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return FromSqlite(db.get(), rc);
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    if (verdict != "ok") return Corrupt("integrity check failed: " + verdict);
  }

  if (!has_prefs && !other_tables.empty()) {
    return Corrupt("it holds tables " + other_tables + " but no prefs table");
  }
  LoadResult result;
  if (has_prefs) {
    std::string bad = CheckColumns(db.get(), &rc);
    if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
    if (!bad.empty()) return Corrupt(bad);
    result = ReadRows(db.get());
    if (result.status != LoadStatus::Ok) return result;
  } else {
    result.status = LoadStatus::Ok;
  }

  if (read_only) {
    result.read_only = true;
    result.reason = read_only_reason;
    return result;  // the connection is dropped: nothing will be written through it
  }
  // A store written elsewhere might be in WAL mode; keep one file at rest.
  // Failing to switch (e.g. another process holds the file) is harmless:
  // WAL with synchronous=FULL is just as durable.
  sqlite3_exec(db.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
  rc = sqlite3_exec(db.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
  if (!has_prefs) {
    rc = sqlite3_exec(db.get(),
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return FromSqlite(db.get(), rc);
  }
  result.db = std::move(db);
  return result;
}

// rename() that never replaces `to`: hard link then unlink, or (on file
// systems without hard links) check then rename. Returns 0 or an errno.
int MoveNoReplace(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return 0;
    int e = errno;
    unlink(to.c_str());
    return e;
  }
  if (errno == EEXIST || errno == ENOENT) return errno;
  if (Exists(to)) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

struct MoveResult {
  bool moved = false;  // the store file itself was moved to `dest`
  std::string dest;
  std::string sidecars;  // ", and PATH-journal to DEST-journal" for each one moved
  std::string error;     // set if something could not be moved
};

// Moves `path` and its journal files to the first free PATH.corrupt-N.
MoveResult MoveAside(const std::string& path) {
  MoveResult m;
  for (int n = 1; n <= 100000 && !m.moved; ++n) {
    std::string dest = path + ".corrupt-" + std::to_string(n);
    bool taken = Exists(dest);
    for (const char* suffix : kSidecars) taken = taken || Exists(dest + suffix);
    if (taken) continue;
    int e = MoveNoReplace(path, dest);
    if (e == EEXIST) continue;
    if (e != 0) {
      m.error = std::strerror(e);
      return m;
    }
    m.moved = true;
    m.dest = dest;
  }
  if (!m.moved) {
    m.error = "no free " + path + ".corrupt-N name";
    return m;
  }
  for (const char* suffix : kSidecars) {
    std::string from = path + suffix;
    if (!Exists(from)) continue;
    int e = MoveNoReplace(from, m.dest + suffix);
    if (e != 0) {
      m.error = "could not move " + from + " aside (" + std::strerror(e) + ")";
      return m;
    }
    m.sidecars += " (and " + from + " to " + m.dest + suffix + ")";
  }
  return m;
}

// Copies `path` byte for byte to the first free PATH.corrupt-N (never
// replacing a file), synced before it counts. Returns the copy's path, or ""
// with the reason in `error`.
std::string CopyAside(const std::string& path, std::string* error) {
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = std::strerror(errno);
    return "";
  }
  std::string dest;
  int out = -1;
  for (int n = 1; n <= 100000 && out < 0; ++n) {
    dest = path + ".corrupt-" + std::to_string(n);
    bool taken = false;
    for (const char* suffix : kSidecars) taken = taken || Exists(dest + suffix);
    if (taken) continue;
    out = open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    *error = errno == EEXIST ? "no free " + path + ".corrupt-N name" : std::strerror(errno);
    close(in);
    return "";
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0)
        ok = false;
      else
        done += w;
    }
    if (!ok) break;
  }
  if (ok && fsync(out) != 0) ok = false;
  int e = errno;
  close(in);
  close(out);
  if (!ok) {
    *error = std::strerror(e);
    unlink(dest.c_str());
    return "";
  }
  return dest;
}

// Deletes the rows left out at load, in one transaction. Returns an SQLite code.
int DeleteRows(sqlite3* db, const std::vector<BadRow>& rows) {
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  Stmt stmt = Prepare(db, "DELETE FROM prefs WHERE rowid = ?1", &rc);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    sqlite3_reset(stmt.get());
    sqlite3_bind_int64(stmt.get(), 1, rows[i].rowid);
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  stmt.reset();
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

// "3 rows left out (key 'a' ...; key 'b' ...; ...)"
std::string DescribeBadRows(const std::vector<BadRow>& rows) {
  std::string list;
  for (size_t i = 0; i < rows.size() && i < 5; ++i) list += (i > 0 ? "; " : "") + rows[i].why;
  if (rows.size() > 5) list += "; and " + std::to_string(rows.size() - 5) + " more";
  return std::to_string(rows.size()) + (rows.size() == 1 ? " row" : " rows") +
         " of a shape this game does not write left out (" + list + ")";
}

bool SameValue(const PrefStore::Value& a, const PrefStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

}  // namespace

struct PrefStore::Impl {
  std::string path;
  Db db;  // null for memory-only stores; declared before the statements that use it
  Stmt upsert;
  Stmt remove;
  std::map<std::string, Value> values;
  std::set<std::string> changed;  // keys set or deleted since the last save
  bool cleared = false;           // DeleteAll since the last save: wipe the table first
  bool memory_by_design = false;  // InMemory(): Save succeeds and keeps nothing
  std::string cannot_save;        // why a memory-only store opened from a path cannot save
  std::string last_error;
  bool opened = false;  // the file's values were read
  bool busy = false;    // the file was busy at Open(): its values are not read yet

  // The file could not be read at Open() because another program held it.
  // Now it can: its values join the session's and the connection is kept.
  // A key only the file holds keeps the file's value; a number both hold
  // keeps the larger (the session counted from nothing: its value must not
  // lower progress saved before, nor a default written at start-up replace
  // a saved one); otherwise what the session wrote wins.
  void JoinFile(LoadResult loaded) {
    for (auto& [key, stored] : loaded.values) {
      auto it = values.find(key);
      if (it == values.end()) {
        if (!changed.count(key)) values.emplace(key, std::move(stored));
        continue;
      }
      const Value& mine = it->second;
      bool keep_stored = false;
      if (const int* a = std::get_if<int>(&mine))
        if (const int* b = std::get_if<int>(&stored)) keep_stored = *b > *a;
      if (const float* a = std::get_if<float>(&mine))
        if (const float* b = std::get_if<float>(&stored)) keep_stored = *b > *a;
      if (keep_stored) {
        it->second = std::move(stored);
        changed.erase(key);
      }
    }
    db = std::move(loaded.db);
    busy = false;
    opened = true;
    cannot_save.clear();
  }

  void Set(const std::string& key, Value v) {
    auto it = values.find(key);
    if (it != values.end() && SameValue(it->second, v)) return;
    values.insert_or_assign(key, std::move(v));
    changed.insert(key);
  }

  template <typename T>
  const T* FindNamed(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
  }

  // Writes the pending changes in the open transaction; returns an SQLite code.
  int WriteChanges() {
    int rc = SQLITE_OK;
    if (cleared) {
      rc = sqlite3_exec(db.get(), "DELETE FROM prefs", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
    if (!upsert) {
      upsert = Prepare(db.get(), "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", &rc);
      if (rc != SQLITE_OK) return rc;
    }
    if (!remove) {
      remove = Prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", &rc);
      if (rc != SQLITE_OK) return rc;
    }
    for (const std::string& key : changed) {
      auto it = values.find(key);
      sqlite3_stmt* s = it == values.end() ? remove.get() : upsert.get();
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (it != values.end()) {
        const Value& v = it->second;
        if (const std::string* str = std::get_if<std::string>(&v)) {
          sqlite3_bind_int(s, 2, kTypeString);
          sqlite3_bind_text(s, 3, str->data(), static_cast<int>(str->size()), SQLITE_STATIC);
        } else if (const int* i = std::get_if<int>(&v)) {
          sqlite3_bind_int(s, 2, kTypeInt);
          sqlite3_bind_int(s, 3, *i);
        } else {
          float f = std::get<float>(v);
          sqlite3_bind_int(s, 2, kTypeFloat);
          if (std::isnan(f)) {
            sqlite3_bind_null(s, 3);
          } else {
            sqlite3_bind_double(s, 3, static_cast<double>(f));
          }
        }
      }
      rc = sqlite3_step(s);
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
  }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;
PrefStore::~PrefStore() = default;

PrefStore PrefStore::InMemory() {
  auto impl = std::make_unique<Impl>();
  impl->memory_by_design = true;
  return PrefStore(std::move(impl));
}

PrefStore PrefStore::OpenToLook(const std::string& path, std::string* report) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  std::string message;
  LoadResult loaded = path.empty() ? Failed("no preference file path given") : LoadFile(path, true);
  if (loaded.status == LoadStatus::Corrupt) {
    message = "prefs: " + path + " is not a readable preference store (" + loaded.reason + "); left it untouched";
  } else if (loaded.status != LoadStatus::Ok) {
    message = "prefs: could not open " + path + " (" + loaded.reason + ")";
  } else {
    impl->values = std::move(loaded.values);
    impl->opened = true;
    if (!loaded.bad_rows.empty())
      message = "prefs: " + path + ": " + DescribeBadRows(loaded.bad_rows) + "; left the file untouched";
  }
  impl->cannot_save = "prefs: " + path + " was opened to look only";
  impl->last_error = impl->cannot_save;
  if (report != nullptr) *report = message;
  return PrefStore(std::move(impl));
}

PrefStore PrefStore::Open(const std::string& path, std::string* report, const StoreBusyWait& wait) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  const std::string memory_only = "; keeping preferences in memory only this session";
  std::string message;
  if (path.empty()) {
    message = "prefs: no preference file path given" + memory_only;
  } else {
    // A busy file is tried again, each try waiting a little longer, until
    // the wait is used up.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(wait.seconds * 1000));
    auto pause = std::chrono::milliseconds(50);
    LoadResult loaded = LoadFile(path, false, std::min<int>(kBusyTimeoutMs, static_cast<int>(wait.seconds * 1000)));
    for (bool told = false; loaded.status == LoadStatus::Busy && Clock::now() < until;) {
      if (!told && wait.say)
        wait.say("prefs: " + path + " is busy (" + loaded.reason + ": another program is using it); waiting up to " +
                 std::to_string(std::lround(wait.seconds)) + " s");
      told = true;
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - Clock::now()));
      pause = std::min(pause * 2, std::chrono::milliseconds(1000));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      loaded = LoadFile(path, false, static_cast<int>(std::clamp<int64_t>(left, 0, kBusyTimeoutMs)));
    }
    if (loaded.status == LoadStatus::Busy) {
      impl->busy = true;
      message = "prefs: " + path + " is busy (" + loaded.reason +
                ": another program is using it); playing on without the saved progress, and saving what this "
                "session earns as soon as it can be opened";
    } else if (loaded.status == LoadStatus::Corrupt) {
      std::string what = "prefs: " + path + " is not a readable preference store (" + loaded.reason + ")";
      MoveResult moved = MoveAside(path);
      if (!moved.moved) {
        message = what + " and could not be moved aside (" + moved.error + "); left it untouched" + memory_only;
      } else if (!moved.error.empty()) {
        // A journal left beside the fresh file would be played into it: do not start one.
        message = what + "; moved it to " + moved.dest + moved.sidecars + " but " + moved.error + memory_only;
      } else {
        LoadResult fresh = LoadFile(path);
        if (fresh.status == LoadStatus::Ok && fresh.db) {
          impl->db = std::move(fresh.db);
          impl->opened = true;
          message = what + "; moved it to " + moved.dest + moved.sidecars + " and started a fresh store";
        } else {
          message = what + "; moved it to " + moved.dest + moved.sidecars +
                    " but could not start a fresh store there (" + fresh.reason + ")" + memory_only;
        }
      }
    } else if (loaded.status == LoadStatus::Failed) {
      message = "prefs: could not open " + path + " (" + loaded.reason + ")" + memory_only;
    } else if (loaded.read_only) {
      impl->values = std::move(loaded.values);
      impl->opened = true;
      message = "prefs: cannot write to " + path + " (" + loaded.reason +
                "); using its saved values, changes are kept in memory only this session";
      if (!loaded.bad_rows.empty()) message += "; " + DescribeBadRows(loaded.bad_rows);
    } else {
      impl->values = std::move(loaded.values);
      impl->db = std::move(loaded.db);
      impl->opened = true;
      if (!loaded.bad_rows.empty()) {
        // Keep every row that reads; the original, bad rows and all, is kept as a copy.
        std::string what = "prefs: " + path + ": " + DescribeBadRows(loaded.bad_rows) + "; kept the other " +
                           std::to_string(impl->values.size()) + (impl->values.size() == 1 ? " key" : " keys");
        std::string error;
        std::string copy = CopyAside(path, &error);
        if (copy.empty()) {
          message = what + "; could not copy the file aside (" + error + "), so those rows stay in it untouched";
        } else if (int rc = DeleteRows(impl->db.get(), loaded.bad_rows); rc != SQLITE_OK) {
          message = what + "; copied the original to " + copy + " but could not remove those rows (" +
                    sqlite3_errmsg(impl->db.get()) + ")";
        } else {
          message = what + "; copied the original to " + copy;
        }
      }
    }
  }
  if (!impl->db) impl->cannot_save = message;
  impl->last_error = impl->cannot_save;
  if (report != nullptr) *report = message;
  return PrefStore(std::move(impl));
}

std::string PrefStore::GetString(const std::string& key) const {
  const std::string* v = impl_->FindNamed<std::string>(key);
  return v != nullptr ? *v : std::string();
}

int PrefStore::GetInt(const std::string& key) const {
  const int* v = impl_->FindNamed<int>(key);
  return v != nullptr ? *v : 0;
}

float PrefStore::GetFloat(const std::string& key) const {
  const float* v = impl_->FindNamed<float>(key);
  return v != nullptr ? *v : 0.0f;
}

void PrefStore::SetString(const std::string& key, const std::string& value) { impl_->Set(key, value); }
void PrefStore::SetInt(const std::string& key, int value) { impl_->Set(key, value); }
void PrefStore::SetFloat(const std::string& key, float value) { impl_->Set(key, value); }

bool PrefStore::HasKey(const std::string& key) const { return impl_->values.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
  if (impl_->values.erase(key) != 0) impl_->changed.insert(key);
}

// Empties the store; on an already empty store this is a no-op, so rows that
// another program saved after we opened the file are not wiped by it.
void PrefStore::DeleteAll() {
  if (impl_->values.empty()) return;
  impl_->values.clear();
  impl_->changed.clear();
  impl_->cleared = true;
}

bool PrefStore::Save() {
  Impl& s = *impl_;
  if (!dirty()) return true;
  if (s.memory_by_design) {
    s.changed.clear();
    s.cleared = false;
    return true;
  }
  if (s.busy) {
    LoadResult loaded = LoadFile(s.path);
    if (loaded.status != LoadStatus::Ok || !loaded.db) {
      s.last_error = "prefs: could not save to " + s.path + " (" +
                     (loaded.status == LoadStatus::Ok ? std::string("it cannot be written") : loaded.reason) + ")";
      return false;
    }
    s.JoinFile(std::move(loaded));
    if (!dirty()) {
      s.last_error.clear();
      return true;
    }
  }
  if (!s.db) {
    s.last_error = s.cannot_save;
    return false;
  }
  int rc = sqlite3_exec(s.db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = s.WriteChanges();
  if (rc == SQLITE_OK) rc = sqlite3_exec(s.db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    s.last_error = "prefs: could not save to " + s.path + " (" + sqlite3_errmsg(s.db.get()) + ")";
    if (sqlite3_get_autocommit(s.db.get()) == 0) {
      sqlite3_exec(s.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
  }
  s.changed.clear();
  s.cleared = false;
  s.last_error.clear();
  return true;
}

bool PrefStore::dirty() const { return impl_->cleared || !impl_->changed.empty(); }

std::optional<PrefStore::Type> PrefStore::TypeOf(const std::string& key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  switch (it->second.index()) {
    case 0:
      return Type::String;
    case 1:
      return Type::Int;
    default:
      return Type::Float;
  }
}

std::optional<PrefStore::Value> PrefStore::Get(const std::string& key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) keys.push_back(key);
  return keys;
}

const std::string& PrefStore::path() const { return impl_->path; }
bool PrefStore::opened() const { return impl_->opened || impl_->memory_by_design; }
const std::string& PrefStore::lastError() const { return impl_->last_error; }
bool PrefStore::waitingForFile() const { return impl_->busy; }

std::string DefaultPrefsPath() {
  char* base = SDL_GetPrefPath("catgame", "catgame");
  if (base == nullptr) return "";
  std::string path = std::string(base) + "prefs.db";
  SDL_free(base);
  return path;
}

}  // namespace eng
