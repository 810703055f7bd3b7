// The physics world's pair books: pairs added, found and taken out in any
// order (taking one out moves others in the index and in the list) agree with
// a plain ordered map of the same pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "physics/internal.h"

namespace {

using eng::physics_detail::MakeKey;
using eng::physics_detail::PairBook;
using eng::physics_detail::PairKey;
using eng::physics_detail::PairState;

// The seen-step field carries each pair's own number, to tell entries apart.
void ExpectSame(PairBook& book, const std::map<PairKey, uint64_t>& want, int round) {
  ASSERT_EQ(book.size(), want.size()) << "round " << round;
  for (const auto& [key, mark] : want) {
    PairBook::Entry* e = book.Find(key);
    ASSERT_NE(e, nullptr) << "round " << round << ": pair " << key.a << "-" << key.b << " lost";
    EXPECT_EQ(e->seen, mark) << "round " << round;
    EXPECT_TRUE(book.Has(key));
  }
  for (const PairBook::Entry& e : book.entries()) EXPECT_EQ(want.count(e.key), 1u) << "round " << round;
}

TEST(PairBook, AddsFindsAndRemovesLikeAMap) {
  PairBook book;
  std::map<PairKey, uint64_t> want;
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // Ids from a small range, so keys collide in the index and runs form.
  for (int round = 0; round < 20000; ++round) {
    const uint64_t x = 1 + next(60), y = 1 + next(60);
    if (x == y) continue;
    const PairKey key = MakeKey(x, y);
    if (next(3) != 0 && !want.count(key)) {
      book.Add(key, PairState{}, static_cast<uint64_t>(round));
      want[key] = static_cast<uint64_t>(round);
    } else {
      EXPECT_EQ(book.Remove(key), want.erase(key) == 1) << "round " << round;
    }
    EXPECT_FALSE(book.Has(MakeKey(1000, 1001))) << "round " << round;
    if (round % 100 == 0) ExpectSame(book, want, round);
  }
  ExpectSame(book, want, -1);
  book.RemoveIf([](const PairState&) { return true; });
  EXPECT_EQ(book.size(), 0u);
  EXPECT_EQ(book.Find(want.begin()->first), nullptr);
}

}  // namespace
