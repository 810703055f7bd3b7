#pragma once
// Where the game's content (scenes, templates, clips, sounds, fonts, textures,
// models) is read from when the command line names no folder.

#include <string>

namespace eng {

struct ContentRootChoice {
  std::string path;
  // Where it was found: "next to the program", "in the installed data folder"
  // or "in the source tree (developer build)".
  std::string where;
  bool sourceTree = false;  // the developer fallback
};

// Looks, in order, for a folder holding scenes.json:
//   <program folder>/content
//   <program folder>/../share/catgame/content
//   the source tree's content/ (a developer build run from its build folder).
// The last is also the answer when none holds a manifest, so the error that
// follows names a real place.
ContentRootChoice FindContentRoot(const std::string& program_folder);
// FindContentRoot for the running program; looked up once and kept.
const ContentRootChoice& DefaultContentRoot();

}  // namespace eng
