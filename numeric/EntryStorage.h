#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace mxb {

// Where the entries of matrices live. A matrix of order 1000 holds 8 MB, and every
// task result is a new one: taken from the system a small page at a time, that is
// 2048 page faults, which on some virtual machines cost more than the product that
// fills it (19 ms against 5). So a few freed blocks from 256 KB on are kept for the
// next matrix of their size, and blocks from 2 MB on start on a huge page and ask
// for huge pages, which the system gives where it can. Smaller blocks come straight
// from operator new.
void* AllocateEntries(std::size_t bytes);
void FreeEntries(void* p, std::size_t bytes) noexcept;

// The most the kept blocks hold in all, and the largest block kept: a few results of
// order 1000 to 2000.
inline constexpr std::size_t kMostKeptEntryBytes = std::size_t{64} << 20;
inline constexpr std::size_t kLargestKeptEntryBlock = std::size_t{32} << 20;

// The blocks kept for reuse, and what they hold in all.
struct KeptEntries {
  std::size_t blocks = 0;
  std::size_t bytes = 0;
};
KeptEntries KeptEntryBlocks();
// Gives every kept block back to the system.
void ReleaseKeptEntries() noexcept;

template <class T>
struct EntryAllocator {
  using value_type = T;
  EntryAllocator() = default;
  template <class U>
  EntryAllocator(const EntryAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateEntries(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeEntries(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const EntryAllocator<U>&) const noexcept {
    return true;
  }
};

// A work array of doubles stored as matrices are.
using EntryVector = std::vector<double, EntryAllocator<double>>;

}  // namespace mxb
