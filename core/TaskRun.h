#pragma once

#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Core.h"
#include "numeric/FloatingPointFaults.h"

namespace mxb {

// "<name> could not be computed: the arithmetic met overflow. The previous result is
// kept." in a critical box; faults is a set of FE_* bits.
void ReportArithmeticFault(Core& core, std::string_view name, int faults);
// "<name> could not be completed: the matrix is too large for the memory available.
// The workbench is as it was." in a critical box.
void ReportOutOfMemory(Core& core, std::string_view name);

// Runs a task's arithmetic, and nothing else, under the floating-point watch, and
// returns its result. name is the caption the dispatcher handed the task ("Inverse(A)"),
// or the name of the step ("Solve"). When the arithmetic overflowed, divided by zero or met an
// invalid operation, or ran out of memory, the person is told which task failed and
// why, and the result is empty: the caller then publishes nothing. The result is
// empty too when the person cancelled a long task (Desktop::RunLongTask): the
// arithmetic may run on a worker thread, so it reads its inputs and nothing else.
//
// The watch spans the callable only. Formatting a number can raise a flag by itself
// (the narrow text of 1e300 overflows the float conversion), and so can anything
// behind the Desktop, so the callable reads no texts and shows nothing: settings are
// read before it and results published after it.
template <class F>
auto RunWatched(Core& core, std::string_view name, F&& arithmetic)
    -> std::optional<std::invoke_result_t<F&>> {
  std::optional<std::invoke_result_t<F&>> result;
  int faults = 0;
  bool finished = false;
  try {
    finished = core.desktop.RunLongTask(name, [&] {
      // The flags belong to the thread that computes, so the watch is taken there.
      FloatingPointWatch watch;
      result.emplace(arithmetic());
      faults = watch.Faults();
    });
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(core, name);
    return std::nullopt;
  }
  // A cancelled task leaves everything as it was, and the person knows why.
  if (!finished) return std::nullopt;
  if (faults != 0) {
    ReportArithmeticFault(core, name, faults);
    return std::nullopt;
  }
  return result;
}

// Runs a handler step that allocates (publishing a result, creating a matrix). When
// memory runs out the step has left the workbench as it was (every step allocates
// before it changes anything); the person is told, naming what could not be done,
// and false is returned.
template <class F>
bool WithinMemory(Core& core, std::string_view name, F&& step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(core, name);
    return false;
  }
}

}  // namespace mxb
