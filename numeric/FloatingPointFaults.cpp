/*
 * Clears the calling thread's floating-point flags, later tests three of them, and words the
 * result.
 */
#include "numeric/FloatingPointFaults.h"

#include <cfenv>
#include <vector>

namespace mxb {

FloatingPointWatch::FloatingPointWatch() { std::feclearexcept(FE_ALL_EXCEPT); }

// Flags are per thread, so call this on the thread that constructed the watch.
int FloatingPointWatch::Faults() const {
  return std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
}

std::string DescribeFaults(int faults) {
  std::vector<const char*> names;
  if (faults & FE_OVERFLOW) names.push_back("overflow");
  if (faults & FE_INVALID) names.push_back("an invalid operation");
  if (faults & FE_DIVBYZERO) names.push_back("division by zero");
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // All three give "overflow, an invalid operation and division by zero".
    if (i > 0) text += (i + 1 == names.size()) ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace mxb
