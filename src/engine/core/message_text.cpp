// Escaping text from files before it goes into an error message.
#include "engine/message_text.h"

#include <algorithm>
#include <cstdint>

namespace eng {

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable. The backslash itself is
// doubled, so an escape made here can't be confused with one already in the text.
std::string EscapeForMessage(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      // High four bits first: byte 0x1b gives '1' and 'b', so "\x1b".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string QuoteForMessage(const std::string& text) { return "'" + EscapeForMessage(text) + "'"; }

// Counts the insertions, deletions and replacements between two words, keeping a single row of the
// usual table. After round i, row[j] is the distance from the first i characters of a to the first
// j of b.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saves the old value before it is overwritten, because the next column needs it as its
      // diagonal.
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// On a tie the earlier option wins; with no options the result is empty.
std::string NearestName(const std::string& word, const std::vector<std::string>& options) {
  std::string best;
  size_t best_d = SIZE_MAX;
  for (auto& o : options) {
    size_t d = EditDistance(word, o);
    if (d < best_d) {
      best_d = d;
      best = o;
    }
  }
  return best;
}

std::string NearMissText(const std::string& word, const std::vector<std::string>& options) {
  const std::string* best = nullptr;
  // Starting at 3 means only options at most two edits away are suggested.
  size_t best_d = 3;
  for (auto& o : options) {
    size_t d = EditDistance(word, o);
    if (d < best_d) {
      best_d = d;
      best = &o;
    }
  }
  return best ? " (did you mean " + QuoteForMessage(*best) + "?)" : "";
}

}  // namespace eng
