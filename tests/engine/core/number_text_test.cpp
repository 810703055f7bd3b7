// One reader for every number the game takes as text, the same on every
// machine: checked in the C locale and, when the machine has one, in locales
// whose decimal point is a comma.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/math.h"

namespace {

struct NumberCase {
  const char* text;
  bool ok;
  // Read only when ok is true; the refused rows carry a 0 that is not compared.
  double value;
};

const NumberCase kCases[] = {
    {"0", true, 0},         {"1.5", true, 1.5}, {"-2.25", true, -2.25}, {"+3", true, 3},    {"1e3", true, 1000},
    {"2.5E-1", true, 0.25}, {".5", true, 0.5},  {"", false, 0},         {"+", false, 0},    {"-", false, 0},
    {"1,5", false, 0},      {"1.5x", false, 0}, {" 1", false, 0},       {"1 ", false, 0},   {"++1", false, 0},
    {"+-1", false, 0},      {"inf", false, 0},  {"nan", false, 0},      {"0x10", false, 0}, {"1e999", false, 0},
};

void CheckAll() {
  for (const NumberCase& c : kCases) {
    // No row has the value -99, so a write by a refused parse would show.
    double d = -99;
    EXPECT_EQ(eng::ParseNumber(c.text, d), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(d, c.ok ? c.value : -99) << "'" << c.text << "': a refused text leaves the number alone";
    float f = -99;
    // This text is checked as a double only. The limit of a float has its own check after the
    // loop: 1e39 fits a double but is beyond the largest float, about 3.4e38.
    if (std::string(c.text) == "1e999") continue;
    EXPECT_EQ(eng::ParseNumber(c.text, f), c.ok) << "'" << c.text << "' as float";
    if (c.ok) {
      EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << "'" << c.text << "'";
    }
  }
  float big = 0;
  EXPECT_FALSE(eng::ParseNumber("1e39", big)) << "beyond a float";
  // 0.35 has no exact float, yet the text is the short form and not the long decimal expansion of
  // the stored value. The exponent is written with a small e, unlike FloatText's.
  EXPECT_EQ(eng::FloatExact(0.35f), "0.35");
  EXPECT_EQ(eng::FloatExact(-1.5f), "-1.5");
  EXPECT_EQ(eng::FloatExact(1e20f), "1e+20");
}

TEST(NumberText, ReadsTheWholeTextAsAFiniteNumber) { CheckAll(); }

TEST(NumberText, WholeNumbersAreDigitsOnlyWithinTheirLength) {
  struct {
    const char* text;
    // The limit counts digits: "1234" is refused at 3 though its value is small. The last row has
    // exactly 20 digits, so it passes the length and fails on its value.
    size_t max_digits;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"0", 20, true, 0},    {"42", 20, true, 42},  {"007", 20, true, 7},
      {"", 20, false, 0},    {"-1", 20, false, 0},  {"+1", 20, false, 0},
      {"1.0", 20, false, 0}, {"1234", 3, false, 0}, {"99999999999999999999", 20, false, 0} /* beyond 64 bits */};
  for (auto& c : cases) {
    // No row yields 5, so a changed v after a refusal would show.
    uint64_t v = 5;
    EXPECT_EQ(eng::ParseWhole(c.text, v, c.max_digits), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(v, c.ok ? c.value : 5) << "'" << c.text << "'";
  }
}

TEST(NumberText, TheSameUnderALocaleWithADecimalComma) {
  const char* tried[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"};
  bool any = false;
  for (const char* name : tried) {
    // A null result means the locale is not installed, and the current one stays in force.
    if (!std::setlocale(LC_ALL, name)) continue;
    any = true;
    SCOPED_TRACE(name);
    CheckAll();
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow, and
  // before the skip, which returns from the test.
  std::setlocale(LC_ALL, "C");
  if (!any)
    GTEST_SKIP() << "no locale with a decimal comma on this machine; tests/number_locale_check.py guards the sources";
}

}  // namespace
