#pragma once
// Numbers read from text: the command line, scripts, the saved keys' command
// line and mesh descriptions all read them here, the same way whatever the
// machine's language settings are (a '.' is always the decimal point).

#include <cstdint>
#include <string_view>

namespace eng {

// The whole of `text` as a finite number: an optional sign ('-' or '+'),
// digits with an optional '.', an optional exponent. No spaces, no "inf" or
// "nan", nothing after the number. False (and `out` untouched) otherwise.
bool ParseNumber(std::string_view text, double& out);
bool ParseNumber(std::string_view text, float& out);
// The whole of `text` as digits only (no sign), at most `max_digits` of them.
bool ParseWhole(std::string_view text, uint64_t& out, size_t max_digits = 20);

}  // namespace eng
