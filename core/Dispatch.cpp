/*
 * Runs the task buttons from one constant table that ties each id to its captions, operand needs,
 * shape rule and routine. A click records the task and closes the A and B editors, then looks up
 * its row, checks the operands and hands the routine its caption inside WithinMemory. The first
 * failed check ends the click with one message, before the routine starts. Tasks and TaskCaption
 * expose the same rows to other code.
 */
#include "core/Dispatch.h"

#include <array>

#include "core/TaskRun.h"
#include "core/tasks/Adjoint.h"
#include "core/tasks/Basic.h"
#include "core/tasks/Definiteness.h"
#include "core/tasks/Determinant.h"
#include "core/tasks/Eigen.h"
#include "core/tasks/Inverse.h"
#include "core/tasks/LUFactors.h"
#include "core/tasks/QRFactors.h"
#include "core/tasks/CreatedMatrix.h"

namespace mxb {

namespace {

using enum Operands;
using enum ShapeRule;

// Ids skip 11 to 13, so a row's position is not always its id: Eigen has id 14 but stands at
// position 11. Look rows up by id, not by index.
constexpr std::array<TaskInfo, 17> kTasks{{
    {Task::Sum, "A + B", "Add", AandB, SameSize, &ComputeSum},
    {Task::Difference, "A - B", "Subtract", AandB, SameSize, &ComputeDifference},
    {Task::Product, "A * B", "Multiply", AandB, Multipliable, &ComputeProduct},
    {Task::Determinant, "Determinant(A)", "Determinant of A", A, Square, &ComputeDeterminant},
    {Task::Trace, "Trace(A)", "Trace of A", A, Square, &ComputeTrace},
    {Task::Inverse, "Inverse(A)", "Inverse of A", A, Square, &ComputeInverse},
    {Task::Adjoint, "Adjoint(A)", "Adjoint of A", A, Square, &ComputeAdjointByCofactors},
    {Task::AdjointByInverse, "Adjoint(A) (by inverse)", "Adjoint of A by Inverse", A, Square,
     &ComputeAdjointByInverse},
    {Task::LUFactors, "LU factors of A", "LU factors of A", A, Any, &ComputeLUFactors},
    {Task::QRFactors, "QR factors of A", "QR factors of A", A, NotWiderThanTall,
     &ComputeQRFactors},
    {Task::Definiteness, "Definiteness of A", "Test definiteness of A", A, Square,
     &TestDefiniteness},
    {Task::Eigen, "Eigen(A)", "Eigenvalues and eigenvectors of A", A, Square, &ComputeEigen},
    {Task::Transpose, "Transpose(A)", "Transpose of A", A, Any, &ComputeTranspose},
    {Task::MultiplyByScalar, "Multiply A by scalar", "Multiply A by a scalar", A, Any,
     &MultiplyAByScalar},
    {Task::ShiftByScalar, "Shift A by scalar", "Shift A by a scalar", A, Any, &ShiftAByScalar},
    {Task::SpecialMatrix, "Create special matrix", "Create a special matrix", None, Any,
     &CreateSpecialMatrix},
    {Task::Symmetry, "Symmetry of A", "Test symmetry of A", A, Square, &TestSymmetry},
}};

// A linear search; the pointer stays valid because the table is static. An id without a row, such
// as 12, gives null, which both callers test.
const TaskInfo* Find(TaskId t) {
  for (const TaskInfo& task : kTasks) {
    if (task.id == t) return &task;
  }
  return nullptr;
}

struct FailedCheck {
  const char* message;
  MessageIcon icon;
};

// The first failed operand check of a task, in the order the checks are made: the
// operands' existence (both, then B, then A), then the task's shape rule. A task has
// one shape rule, so the rules never compete.
std::optional<FailedCheck> Check(const Workbench& wb, const TaskInfo& task) {
  const bool a = wb.exists(FrameId::A);
  const bool b = wb.exists(FrameId::B);
  // Taken before existence is known, but their counts are read only by the shape rules, which come
  // after the existence checks.
  const ResultSlot& sa = wb.slot(FrameId::A);
  const ResultSlot& sb = wb.slot(FrameId::B);
  constexpr MessageIcon stop = MessageIcon::Critical;

  if (task.operands == AandB && !a && !b) return FailedCheck{"Please create matrices A and B", stop};
  if (task.operands == AandB && !b) return FailedCheck{"Please create matrix B", stop};
  // For a two-operand task this is reached only with B present; a task that needs no operand skips
  // it.
  if (task.operands != None && !a) return FailedCheck{"Please create matrix A", stop};
  switch (task.shape) {
    case Any: break;
    case SameSize:
      if (sa.rows() != sb.rows() || sa.cols() != sb.cols()) {
        return FailedCheck{"Incorrect Dimensionality. Matrices cannot be added or subtracted.", stop};
      }
      break;
    case Multipliable:
      // A of 2 by 3 and B of 3 by 4 pass, since 3 = 3; the same pair would fail SameSize.
      if (sa.cols() != sb.rows()) {
        return FailedCheck{"Incorrect Dimensionality. Matrices cannot be multiplied.", stop};
      }
      break;
    case Square:
      if (sa.rows() != sa.cols()) return FailedCheck{"Matrix A is not square.", stop};
      break;
    case NotWiderThanTall:
      // A 3 by 5 matrix is refused here, while 5 by 3 and square ones pass. Unlike the other
      // refusals, this one carries no icon.
      if (sa.cols() > sa.rows()) {
        return FailedCheck{"Number of columns exceeds number of rows.", MessageIcon::None};
      }
      break;
  }
  return std::nullopt;
}

}  // namespace

std::span<const TaskInfo> Tasks() { return kTasks; }

std::string_view TaskCaption(TaskId t) {
  const TaskInfo* task = Find(t);
  return task != nullptr ? task->caption : std::string_view();
}

void cmdTask_Click(Core& core, TaskId t) {
  // Recorded before the checks, so a refused task still becomes the last one and still enables
  // printing.
  core.wb.lastTask = t;
  core.main[ctl::mnuPrint].enabled = true;
  // No entry is left half-typed in an editor while a task runs.
  core.grids.Get(FrameId::A).HideEditor();
  core.grids.Get(FrameId::B).HideEditor();

  const TaskInfo* task = Find(t);
  // An id without a row runs nothing, yet the main window is still raised below.
  if (task != nullptr) {
    if (const std::optional<FailedCheck> failed = Check(core.wb, *task)) {
      ShowOkMessage(core.desktop, failed->message, failed->icon);
      return;
    }
    // Every step of a task allocates before it changes anything, so a task that runs
    // out of memory has left the workbench as it was.
    if (!WithinMemory(core, task->caption, [&] { task->routine(core, task->caption); })) return;
  }
  core.desktop.RaiseMainWindow();
}

}  // namespace mxb
