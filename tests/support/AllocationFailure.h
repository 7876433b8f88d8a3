#pragma once

#include <cstddef>

namespace mxb::test {

// While one of these lives, every allocation of at least `bytes` bytes fails with
// std::bad_alloc, as it would on a machine without that much memory left. Smaller
// allocations go through, so the code under test still runs up to its large one.
class FailLargeAllocations {
 public:
  explicit FailLargeAllocations(std::size_t bytes);
  ~FailLargeAllocations();
  FailLargeAllocations(const FailLargeAllocations&) = delete;
  FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

  // How many allocations were refused so far.
  static std::size_t Refused();
};

}  // namespace mxb::test
