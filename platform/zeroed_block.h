// A block of memory that starts as zero bytes, held apart from its owner: the
// adapters' video memories. Taken fresh from the system (calloc hands large
// blocks over as untouched pages, already zero), such memory costs nothing
// until it is written, so a run that never draws on an adapter never pays for
// clearing it, and a machine is cheap to make. T is a plain array of bytes or
// words.
#pragma once
#include <cstdlib>
#include <new>
#include <type_traits>

namespace platform {

template <class T>
class ZeroedBlock {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  ZeroedBlock() : block_(allocate()) {}
  ZeroedBlock(const ZeroedBlock& other) : block_(allocate()) { *block_ = *other.block_; }
  ZeroedBlock& operator=(const ZeroedBlock& other) {
    *block_ = *other.block_;
    return *this;
  }
  ~ZeroedBlock() { std::free(block_); }

  T& operator*() { return *block_; }
  const T& operator*() const { return *block_; }
  T* operator->() { return block_; }
  const T* operator->() const { return block_; }

  // Every byte zero again: the block is handed back and a fresh one taken,
  // which for a large block is cheaper than writing it.
  void clear() {
    T* fresh = allocate();
    std::free(block_);
    block_ = fresh;
  }

 private:
  static T* allocate() {
    // calloc makes the zeroed object (a type of implicit lifetime) itself.
    void* p = std::calloc(1, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  T* block_;
};

}  // namespace platform
