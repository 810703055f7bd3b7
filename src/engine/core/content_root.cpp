/*
 * Picks the content folder by looking for scenes.json, first beside the program and then in the
 * installed share folder. If neither has it, the compiled-in path is returned without a test.
 * DefaultContentRoot makes this choice on its first call and keeps it for the run.
 */
#include "engine/content_root.h"

#include <filesystem>
#include <system_error>

#ifndef CATGAME_CONTENT_DIR
#define CATGAME_CONTENT_DIR "content"
#endif

namespace eng {

namespace fs = std::filesystem;

namespace {

bool HoldsContent(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "scenes.json", ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty result makes FindContentRoot skip both folder tests.
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
}

}  // namespace

ContentRootChoice FindContentRoot(const std::string& program_folder) {
  if (!program_folder.empty()) {
    fs::path here(program_folder);
    if (HoldsContent(here / "content")) return {(here / "content").string(), "next to the program"};
    // For a program in /usr/bin this is /usr/share/catgame/content.
    fs::path installed = here.parent_path() / "share" / "catgame" / "content";
    if (HoldsContent(installed)) return {installed.lexically_normal().string(), "in the installed data folder"};
  }
  return {CATGAME_CONTENT_DIR, "in the source tree (developer build)", true};
}

const ContentRootChoice& DefaultContentRoot() {
  static const ContentRootChoice choice = FindContentRoot(ProgramFolder());
  return choice;
}

}  // namespace eng
