// A block of memory that starts as zero bytes, held apart from its owner: the
// video memories of the Z-100 and of the adapters. Taken from the system as
// untouched pages, already zero, such memory costs nothing until it is
// written, so a run that never draws on an adapter never pays for clearing
// it, and a machine is cheap to make. Zeroing a range hands its whole pages
// back to the system in one call rather than writing them: they cost nothing
// again until written, so a screen cleared to black is cheap however often it
// is cleared. T is a plain array of bytes or words.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  ~ZeroedBlock() { munmap(block_, kMappedSize); }

  T& operator*() { return *block_; }
  const T& operator*() const { return *block_; }
  T* operator->() { return block_; }
  const T* operator->() const { return block_; }

  // Every byte zero again.
  void clear() { zero(block_, sizeof(T)); }

  // The bytes [at, at + size) of this block zero again: the whole pages among
  // them handed back, the rest written.
  void zero(void* at, std::size_t size) {
    auto* const first = static_cast<std::byte*>(at);
    auto* const end = first + size;
    auto* const pages = round_up(first);
    auto* const pages_end = round_down(end);
    if (!kPagesHandBack || pages >= pages_end ||
        madvise(pages, std::size_t(pages_end - pages), MADV_DONTNEED) != 0) {
      std::memset(first, 0, size);
      return;
    }
    std::memset(first, 0, std::size_t(pages - first));
    std::memset(pages_end, 0, std::size_t(end - pages_end));
  }

 private:
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Pages of a private anonymous mapping handed back read as zero again.
  static constexpr bool kPagesHandBack = true;
#else
  // Elsewhere (the page's build) handing back may do nothing: bytes written.
  static constexpr bool kPagesHandBack = false;
#endif
  static constexpr std::size_t kPage = 4096;  // the unit madvise works in, on every x86 Linux
  static constexpr std::size_t kMappedSize = (sizeof(T) + kPage - 1) / kPage * kPage;
  static std::byte* round_up(std::byte* p) {
    return reinterpret_cast<std::byte*>((reinterpret_cast<std::uintptr_t>(p) + kPage - 1) / kPage * kPage);
  }
  static std::byte* round_down(std::byte* p) {
    return reinterpret_cast<std::byte*>(reinterpret_cast<std::uintptr_t>(p) / kPage * kPage);
  }
  static T* allocate() {
    // A private anonymous mapping reads as zero: the zeroed object (a type of
    // implicit lifetime) is there as it is.
    void* p = mmap(nullptr, kMappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  T* block_;
};

}  // namespace platform
