// Files the game writes for the player or a tester: the dump, a script's
// dump lines, screenshots, the log.
//
// An output only ever replaces a regular file. A target that exists and is
// anything else (a symbolic link, a device, a FIFO, a folder) is refused
// before the run, so `--dump /dev/null` or a link into another folder can
// never replace or write through what is not ours; a file is replaced by
// writing a new file beside it and renaming it over the old one, so a kill
// or a full disk leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// "" when `path` may be written: nothing is there yet, or a regular file is.
// Else why not: "'<path>' is a symbolic link (only a regular file is
// replaced)", "... is a FIFO ...", "... is a folder ...".
[[nodiscard]] std::string CheckOutputTarget(const std::string& path);

// Writes `bytes` to `path` through `path` + ".writing" (created new, never
// followed if something is in its place) and renames it over `path`. ""
// or why not: the target check above, "cannot write <tmp> (...)", "writing
// failed (disk full?)", "cannot replace the file (...)". Nothing half
// written is left behind.
[[nodiscard]] std::string ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace eng
