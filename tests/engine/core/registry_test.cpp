// The class registry: one class per name, refused (never replaced) when a
// second registration takes a name or a class that is already there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect.h"

namespace {

struct Cat : eng::Component {};
struct Dog : eng::Component {};

eng::ClassInfo Info(const char* name, std::type_index type) {
  eng::ClassInfo info;
  info.name = name;
  info.type = type;
  return info;
}

struct Registration {
  const char* name;
  std::type_index type;
};
struct RegistryCase {
  const char* label;
  std::vector<Registration> registrations;
  std::vector<std::string> error_parts;  // empty: no error
};
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.label; }

class RegistryTest : public testing::TestWithParam<RegistryCase> {};

TEST_P(RegistryTest, ASecondClaimOnANameOrAClassIsRefusedAndNamesBoth) {
  eng::Registry registry;
  for (const Registration& r : GetParam().registrations) registry.Add(Info(r.name, r.type));
  const std::string err = registry.startupError();
  if (GetParam().error_parts.empty()) {
    EXPECT_EQ(err, "");
  } else {
    for (const std::string& part : GetParam().error_parts)
      EXPECT_NE(err.find(part), std::string::npos) << "missing \"" << part << "\" in: " << err;
  }
  // Whatever was refused, the first registration of each name stands.
  const Registration& first = GetParam().registrations.front();
  ASSERT_NE(registry.Find(first.name), nullptr);
  EXPECT_EQ(registry.Find(first.name)->type, first.type);
  EXPECT_EQ(registry.Find(first.type), registry.Find(first.name));
}

const std::type_index kCat = typeid(Cat), kDog = typeid(Dog);
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTest,
    testing::Values(
        RegistryCase{"Distinct", {{"Cat", kCat}, {"Dog", kDog}}, {}},
        RegistryCase{"TwoClassesOneName", {{"Pet", kCat}, {"Pet", kDog}}, {"'Pet' is registered twice", "Cat", "Dog"}},
        RegistryCase{"OneClassTwice", {{"Cat", kCat}, {"Cat", kCat}}, {"'Cat' is registered twice"}},
        RegistryCase{"OneClassTwoNames",
                     {{"Cat", kCat}, {"Kitten", kCat}},
                     {"registered under two names", "'Cat'", "'Kitten'"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The program's own registry (every component linked into this test) is clean.
TEST(ProgramRegistryTest, NoNameIsTakenTwice) { EXPECT_EQ(eng::Registry::Get().startupError(), ""); }

}  // namespace
