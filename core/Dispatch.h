#pragma once

#include <span>
#include <string_view>

#include "core/Core.h"

namespace mxb {

// A task's routine is handed the caption of its button ("Inverse(A)"), by which the
// fault-watched step (RunWatched) and its messages name the task.
using TaskRoutine = void (*)(Core&, std::string_view caption);

// Which matrices a task needs before it may run.
enum class Operands { None, A, AandB };

// What a task asks of the operands' shapes, once they exist.
enum class ShapeRule {
  Any,
  SameSize,       // A and B have the same rows and the same columns
  Multipliable,   // columns of A = rows of B
  Square,         // rows of A = columns of A
  NotWiderThanTall,  // columns of A not more than rows of A
};

struct TaskInfo {
  TaskId id;
  std::string_view caption;  // caption of cmdTask(id)
  std::string_view toolTip;
  Operands operands;
  ShapeRule shape;
  TaskRoutine routine;
};

// The seventeen task buttons in TaskId order.
std::span<const TaskInfo> Tasks();

// The caption of task t's button as the task table has it ("Inverse(A)"); empty for
// an index without a button.
std::string_view TaskCaption(TaskId t);

// Click of cmdTask(t): records the task, checks its operands in a fixed order and
// runs it, or reports the first failed check.
void cmdTask_Click(Core& core, TaskId t);

}  // namespace mxb
