// The block pool behind scene objects and components: blocks of one size
// class are cut side by side in the order asked for, come back for reuse,
// never overlap, and sizes beyond the largest class go to the heap.
#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using eng::BlockPool;

std::uintptr_t At(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(BlockPool, BlocksOfAClassLieSideBySideInTheOrderAskedFor) {
  struct Case {
    std::size_t size;
    std::size_t stride;  // the class's block
  };
  for (const Case& c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{200, 208}, Case{1024, 1024}}) {
    BlockPool pool;
    void* a = pool.Take(c.size);
    void* b = pool.Take(c.size);
    void* d = pool.Take(c.size);
    EXPECT_EQ(At(b) - At(a), c.stride) << c.size;
    EXPECT_EQ(At(d) - At(b), c.stride) << c.size;
    EXPECT_EQ(At(a) % 16, 0u) << c.size;
  }
}

TEST(BlockPool, GivenBlocksAreReusedLastFirstAndClassesStayApart) {
  BlockPool pool;
  void* a = pool.Take(40);
  void* b = pool.Take(40);
  void* small = pool.Take(8);
  pool.Give(a, 40);
  pool.Give(b, 40);
  EXPECT_EQ(pool.Take(48), b) << "40 and 48 bytes share a class";
  EXPECT_EQ(pool.Take(33), a);
  EXPECT_NE(pool.Take(40), small) << "a block of another class is never handed out";
}

TEST(BlockPool, ManyLiveBlocksNeverOverlapAcrossSlabs) {
  BlockPool pool;
  const std::size_t size = 200;
  const std::size_t count = 3 * BlockPool::kSlabBytes / 208 + 7;  // a few slabs' worth
  std::vector<unsigned char*> blocks;
  for (std::size_t i = 0; i < count; ++i) {
    auto* p = static_cast<unsigned char*>(pool.Take(size));
    std::memset(p, static_cast<int>(i & 0xff), size);
    blocks.push_back(p);
  }
  EXPECT_GE(pool.slabCount(), 4u);
  std::set<std::uintptr_t> starts;
  for (std::size_t i = 0; i < count; ++i) {
    starts.insert(At(blocks[i]));
    for (std::size_t k = 0; k < size; k += 50)
      ASSERT_EQ(blocks[i][k], i & 0xff) << "block " << i << " was written over";
  }
  EXPECT_EQ(starts.size(), count);
  for (unsigned char* p : blocks) pool.Give(p, size);
  const std::size_t slabs = pool.slabCount();
  for (std::size_t i = 0; i < count; ++i) pool.Take(size);
  EXPECT_EQ(pool.slabCount(), slabs) << "given-back blocks are used before new slabs are cut";
}

TEST(BlockPool, LargerThanTheLargestClassComesFromTheHeap) {
  BlockPool pool;
  void* big = pool.Take(BlockPool::kLargest + 1);
  std::memset(big, 1, BlockPool::kLargest + 1);
  EXPECT_EQ(pool.slabCount(), 0u);
  pool.Give(big, BlockPool::kLargest + 1);
}

}  // namespace
