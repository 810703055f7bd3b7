// Text from files (names, keys, paths) shown in error messages.
//
// A name read from a file may hold anything, including terminal escapes; an
// error that echoes it must not let it move the cursor or recolour the
// terminal, nor hide the end of the line.
#pragma once

#include <string>
#include <vector>

namespace eng {

// `text` in single quotes, with control bytes (below 0x20, and 0x7f) written
// as \n, \t, \r or \xNN, and a backslash as \\, so the message stays one
// line of plain text. Bytes from 0x80 up (UTF-8) are kept.
std::string QuoteForMessage(const std::string& text);

// The same without the quotes.
std::string EscapeForMessage(const std::string& text);

// How many single-character edits turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b);
// The option nearest to `word` by edit distance (the first of equals); "" when
// there are no options.
std::string NearestName(const std::string& word, const std::vector<std::string>& options);
// " (did you mean 'x'?)" when one of `options` is within two edits of
// `word` (the nearest, the first of equals), else "".
std::string NearMissText(const std::string& word, const std::vector<std::string>& options);

}  // namespace eng
