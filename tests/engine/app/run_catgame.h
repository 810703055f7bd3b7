// Runs the catgame program (CATGAME_BINARY) the way a shell would and
// collects its exit code, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace test_support {

struct ProcessResult {
  // Stays -1 when the program could not be started, which no real exit gives.
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a failed start yields empty output.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A full disk without a device: while it lives, no file of this process may
// grow past `bytes` (a write beyond fails with EFBIG instead of raising
// SIGXFSZ). Outputs are never pointed at a system path such as /dev/full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*previous_)(int) = nullptr;
};

// Runs `program` with `args`; `cwd` "" for the current folder; `unset` names
// environment variables taken away (DISPLAY, ...), `add` adds "NAME=value" ones.
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd = "", const std::vector<std::string>& unset = {},
                                const std::vector<std::string>& add = {}) {
  // The process id keeps test programs running side by side apart, the counter the runs within
  // one: process 4242 writes its second run to catgame_run_4242_2.out and .err.
  static int counter = 0;
  std::string base = (std::filesystem::temp_directory_path() /
                      ("catgame_run_" + std::to_string(::getpid()) + "_" + std::to_string(++counter)))
                         .string();
  std::string out_path = base + ".out", err_path = base + ".err";
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argv_s, so it must be complete before they are taken and must outlive
  // the spawn. The same goes for env_s and envp.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool drop = false;
    // The "=" makes the whole name match: unsetting DISPLAY leaves DISPLAY_MODE=1 alone.
    for (auto& u : unset)
      if (kv.rfind(u + "=", 0) == 0) drop = true;
    if (!drop) env_s.push_back(kv);
  }
  // Added after the filter, so a variable named in both unset and add ends up with the added
  // value.
  env_s.insert(env_s.end(), add.begin(), add.end());
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Output goes to files, not pipes: the child can write any amount while waitpid blocks, with no
  // pipe to fill up.
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = 0;
  ProcessResult r;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is reported as a shell does, so SIGKILL (9) gives 137.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadAll(out_path);
  r.err = ReadAll(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return r;
}

inline ProcessResult RunCatgameBinary(const std::vector<std::string>& args, const std::string& cwd = "",
                                      const std::vector<std::string>& unset = {}) {
  return RunProgram(CATGAME_BINARY, args, cwd, unset);
}

}  // namespace test_support
