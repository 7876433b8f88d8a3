#include "support/AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};
std::atomic<std::size_t> refused{0};
std::atomic<std::size_t> spare{0};  // large allocations still granted

void* Allocate(std::size_t size) {
  if (size >= limit.load(std::memory_order_relaxed)) {
    std::size_t left = spare.load(std::memory_order_relaxed);
    while (left > 0 && !spare.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    if (left == 0) {
      refused.fetch_add(1, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The program's allocations all pass through here, so a test can make the large ones
// fail. Only the plain forms are replaced; the aligned ones keep the library's.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace mxb::test {

FailLargeAllocations::FailLargeAllocations(std::size_t bytes, std::size_t spared) {
  spare.store(spared);
  limit.store(bytes);
}
FailLargeAllocations::~FailLargeAllocations() {
  limit.store(std::numeric_limits<std::size_t>::max());
  spare.store(0);
}
std::size_t FailLargeAllocations::Refused() { return refused.load(); }

}  // namespace mxb::test
