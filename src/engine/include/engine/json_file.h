// Reading content files: whole text files and JSON with errors that name
// the place.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace eng {

// Parses JSON text; on a syntax error returns "<label>:<line>:<column>: JSON
// syntax error: ...", and an error for a key written twice in one object.
[[nodiscard]] std::string ParseJsonText(const std::string& text, const std::string& label, nlohmann::json& out);
// Reads a whole file; "" or "<path>: cannot read file (...)" / "<path>: is a folder, not a file".
[[nodiscard]] std::string ReadTextFile(const std::string& path, std::string& out);

}  // namespace eng
