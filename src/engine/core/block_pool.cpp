// The block pool (block_pool.h) and the engine's users of it: scene objects,
// components and the life tokens their refs watch.
#include "core/block_pool.h"

#include <atomic>
#include <memory>
#include <new>

#include "engine/component.h"
#include "engine/object.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CATGAME_BLOCKS_FROM_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CATGAME_BLOCKS_FROM_THE_HEAP 1
#endif
#endif

namespace eng {

// ---------------------------------------------------------------------------
// BlockPool

namespace {

constexpr std::align_val_t kSlabAlignment{64};

std::size_t ClassOf(std::size_t size) { return (size + BlockPool::kStep - 1) / BlockPool::kStep - 1; }

}  // namespace

BlockPool::~BlockPool() {
  for (char* slab : slabs_) ::operator delete(slab, kSlabAlignment);
}

void* BlockPool::Take(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  const std::size_t block = (c + 1) * kStep;
  SizeClass& sc = classes_[c];
  if (FreeBlock* b = sc.free) {
    sc.free = b->next;
    return b;
  }
  if (sc.fresh == nullptr || sc.fresh + block > sc.fresh_end) {
    slabs_.reserve(slabs_.size() + 1);  // may throw before the slab is made, never after
    sc.fresh = static_cast<char*>(::operator new(kSlabBytes, kSlabAlignment));
    sc.fresh_end = sc.fresh + kSlabBytes;
    slabs_.push_back(sc.fresh);
  }
  void* out = sc.fresh;
  sc.fresh += block;
  return out;
}

void BlockPool::Give(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  SizeClass& sc = classes_[ClassOf(size)];
  auto* b = static_cast<FreeBlock*>(block);
  b->next = sc.free;
  sc.free = b;
}

// ---------------------------------------------------------------------------
// The engine's pool

namespace {

#ifndef CATGAME_BLOCKS_FROM_THE_HEAP
struct SharedPool {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  BlockPool pool;
};

// Made once and never destroyed: blocks may come back from objects that
// outlive every static (a world held by a static in a test program).
SharedPool& TheSharedPool() {
  static SharedPool* shared = new SharedPool;
  return *shared;
}

struct Hold {
  explicit Hold(SharedPool& s) : shared(s) {
    while (shared.busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Hold() { shared.busy.clear(std::memory_order_release); }
  SharedPool& shared;
};
#endif

// Hands a shared pointer's control block (with the token in it) to the pool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(TakeBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { GiveBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

}  // namespace

void* TakeBlock(std::size_t size) {
#ifdef CATGAME_BLOCKS_FROM_THE_HEAP
  return ::operator new(size);
#else
  SharedPool& shared = TheSharedPool();
  Hold hold(shared);
  return shared.pool.Take(size);
#endif
}

void GiveBlock(void* block, std::size_t size) {
#ifdef CATGAME_BLOCKS_FROM_THE_HEAP
  (void)size;
  ::operator delete(block);
#else
  SharedPool& shared = TheSharedPool();
  Hold hold(shared);
  shared.pool.Give(block, size);
#endif
}

std::shared_ptr<LifeToken> MakeLifeToken() { return std::allocate_shared<LifeToken>(PoolAllocator<LifeToken>{}); }

void* Component::operator new(std::size_t size) { return TakeBlock(size); }
void Component::operator delete(void* block, std::size_t size) { GiveBlock(block, size); }
void* SceneObject::operator new(std::size_t size) { return TakeBlock(size); }
void SceneObject::operator delete(void* block, std::size_t size) { GiveBlock(block, size); }

}  // namespace eng
