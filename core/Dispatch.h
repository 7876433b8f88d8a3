#pragma once

#include <span>
#include <string_view>

#include "core/Core.h"

namespace mxb {

using TaskRoutine = void (*)(Core&);

struct TaskInfo {
  TaskId id;
  std::string_view caption;  // caption of cmdTask(id)
  std::string_view toolTip;
  TaskRoutine routine;       // nullptr while the task is not available
};

// The seventeen task buttons in TaskId order.
std::span<const TaskInfo> Tasks();

// Click of cmdTask(t): records the task, checks its operands in a fixed order and
// runs it, or reports the first failed check.
void cmdTask_Click(Core& core, TaskId t);

}  // namespace mxb
