/*
 * Turns text into numbers strictly: the whole text must be the number, and the result does not
 * depend on language settings. Each parser writes its output only on success, so callers keep
 * their old value when it returns false.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>

namespace eng {

namespace {

template <class T>
bool ParseReal(std::string_view text, T& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes a minus sign but no plus, so a leading plus is skipped here.
  if (b != e && *b == '+') ++b;
  if (b == e || (b != text.data() && (*b == '-' || *b == '+'))) return false;  // one sign at most
  // Only digits, '.', signs and exponents: from_chars would also take "inf",
  // "nan" and hexadecimal forms.
  for (const char* p = b; p != e; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' || *p == 'e' || *p == 'E')) return false;
  T v{};
  auto [p, ec] = std::from_chars(b, e, v);
  // Requiring p == e refuses trailing text: "1.5-" stops at the second sign and fails.
  if (ec != std::errc() || p != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

bool ParseNumber(std::string_view text, double& out) { return ParseReal(text, out); }
bool ParseNumber(std::string_view text, float& out) { return ParseReal(text, out); }

// Takes digits only, without sign or spaces. max_digits limits the length, leading zeros included,
// and a value too large for 64 bits still fails in from_chars.
bool ParseWhole(std::string_view text, uint64_t& out, size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  out = v;
  return true;
}

}  // namespace eng
