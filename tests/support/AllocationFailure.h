#pragma once

#include <cstddef>

namespace mxb::test {

// While one of these lives, every allocation of at least `bytes` bytes fails with
// std::bad_alloc, as it would on a machine without that much memory left. Smaller
// allocations go through, so the code under test still runs up to its large one.
//
// With `spared`, the first `spared` large allocations still succeed and only the
// later ones fail: memory runs out part way through a step, at the point the test
// picks.
class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes, std::size_t spared = 0);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

  // How many allocations were refused so far.
  static std::size_t Refused();
};

}  // namespace mxb::test
