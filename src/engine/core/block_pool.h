// Small blocks for scene objects, components and their life tokens, carved
// in the order they are asked for from large slabs, one free list per size
// class (16-byte steps up to BlockPool::kLargest; larger blocks come from the
// heap). A scene's objects and components then lie side by side in the order
// they were made, so walking and freeing them at an unload reads memory front
// to back instead of jumping across the heap.
//
// The engine's pool (TakeBlock, GiveBlock) keeps its slabs for the whole run
// and is safe from any thread (a short lock per call). Under AddressSanitizer
// and ThreadSanitizer it hands out ordinary heap blocks instead, so their
// checks still see each object's own memory.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class BlockPool {
 public:
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kStep = 16;
  static constexpr std::size_t kSlabBytes = 64 * 1024;

  BlockPool() = default;
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of at least `size` bytes, aligned to 16.
  void* Take(std::size_t size);
  // Gives back a block taken with the same `size`.
  void Give(void* block, std::size_t size);
  // Slabs cut so far.
  std::size_t slabCount() const { return slabs_.size(); }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;
    char* fresh = nullptr;  // the uncut rest of this class's newest slab
    char* fresh_end = nullptr;
  };
  SizeClass classes_[kLargest / kStep];
  std::vector<char*> slabs_;
};

// The engine's pool, for SceneObject, Component and LifeToken.
void* TakeBlock(std::size_t size);
void GiveBlock(void* block, std::size_t size);

}  // namespace eng
