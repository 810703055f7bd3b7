// Reading content files: whole text files and JSON with errors that name
// the place.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Parses JSON text; on a syntax error returns "<label>:<line>:<column>: JSON
// syntax error: ...", and an error for a key written twice in one object.
[[nodiscard]] std::string ParseJsonText(const std::string& text, const std::string& label, nlohmann::json& out);
// (Whole files are read with a budget per kind of file: engine/file_budget.h.)

// The file a name from content points to: `root`/`folder`/`name`, in `out`.
// "" or why the name cannot be used: empty, an absolute path, or one that
// leaves the content folder through "..". Looks at nothing on disk.
[[nodiscard]] std::string ContentFilePath(const std::string& root, const std::string& folder, const std::string& name,
                                          std::string& out);
// "<path>: is a folder, not a file" when it is one, else "". Loaders ask
// before they open anything (a folder opens, then fails in odd ways).
[[nodiscard]] std::string RefuseFolder(const std::string& path);

}  // namespace eng
