#pragma once

#include <string>

namespace mxb {

// Watches the floating-point exception flags across one task: the flags are cleared
// when the watch starts and read when the task has run. Overflow, invalid operations
// and division by zero count as faults; underflow and inexact results do not.
class FloatingPointWatch {
 public:
  FloatingPointWatch();
  // The faults raised since construction, as a bit set of FE_* values (0 for none).
  int Faults() const;

 private:
  FloatingPointWatch(const FloatingPointWatch&) = delete;
  FloatingPointWatch& operator=(const FloatingPointWatch&) = delete;
};

// "overflow", "an invalid operation", "division by zero", joined with "and";
// empty for no fault.
std::string DescribeFaults(int faults);

}  // namespace mxb
