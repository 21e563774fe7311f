// SPDX-License-Identifier: MIT
// A block of memory that starts as zero bytes, held apart from its owner: the
// video memories. Taken fresh from the system as untouched pages, already
// zero, such memory costs nothing until it is written, so a run that never
// draws on an adapter never pays for clearing it, and a machine is cheap to
// make. T is a plain array of bytes or words.
#pragma once
#include <cstdlib>
#include <new>
#include <type_traits>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define Z100_ZEROED_PAGES 1
#else
#define Z100_ZEROED_PAGES 0
#endif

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
  ~ZeroedBlock() { release(block_); }

  T& operator*() { return *block_; }
  const T& operator*() const { return *block_; }
  T* operator->() { return block_; }
  const T* operator->() const { return block_; }

  // Every byte zero again: the block is handed back and a fresh one taken,
  // which for a large block is cheaper than writing it.
  void clear() {
    T* fresh = allocate();
    release(block_);
    block_ = fresh;
  }

 private:
  // Pages straight from the system: the allocator's own would write zeros
  // over a block it keeps below its threshold for mappings (16 and 64 KiB
  // here), touching every page of it.
  static T* allocate() {
#if Z100_ZEROED_PAGES
    void* p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) refused();
#else
    void* p = std::calloc(1, sizeof(T));
    if (!p) refused();
#endif
    // Fresh zero bytes make the object (a type of implicit lifetime) itself.
    return static_cast<T*>(p);
  }
  // Memory refused, as operator new meets it: the new-handler first (which
  // may end the run), else bad_alloc.
  [[noreturn]] static void refused() {
    if (const std::new_handler handler = std::get_new_handler()) handler();
    throw std::bad_alloc();
  }
  static void release(T* block) {
#if Z100_ZEROED_PAGES
    munmap(block, sizeof(T));
#else
    std::free(block);
#endif
  }
  T* block_;
};

}  // namespace platform
