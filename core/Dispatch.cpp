#include "core/Dispatch.h"

#include <array>

#include "core/tasks/Determinant.h"

namespace mxb {

namespace {

// Routines of the tasks that are not available yet stay nullptr; their buttons
// still pass the checks and then do nothing.
constexpr std::array<TaskInfo, 17> kTasks{{
    {0, "A + B", "Add", nullptr},
    {1, "A - B", "Subtract", nullptr},
    {2, "A * B", "Multiply", nullptr},
    {3, "Determinant(A)", "Determinant of A", &ComputeDeterminant},
    {4, "Trace(A)", "Trace of A", nullptr},
    {5, "Inverse(A)", "Inverse of A", nullptr},
    {6, "Adjoint(A)", "Adjoint of A", nullptr},
    {7, "Adjoint(A) (by inverse)", "Adjoint of A by Inverse", nullptr},
    {8, "LU factors of A", "LU factors of A", nullptr},
    {9, "QR factors of A", "QR factors of A", nullptr},
    {10, "Definiteness of A", "Test definiteness of A", nullptr},
    {14, "Eigen(A)", "Eigenvalues and eigenvectors of A", nullptr},
    {15, "Transpose(A)", "Transpose of A", nullptr},
    {16, "Multiply A by scalar", "Multiply A by a scalar", nullptr},
    {17, "Shift A by scalar", "Shift A by a scalar", nullptr},
    {18, "Create special matrix", "Create a special matrix", nullptr},
    {19, "Symmetry of A", "Test symmetry of A", nullptr},
}};

bool In(TaskId t, std::initializer_list<TaskId> set) {
  for (TaskId s : set) {
    if (s == t) return true;
  }
  return false;
}

bool NeedsA(TaskId t) { return (t >= 0 && t <= 10) || (t >= 14 && t <= 17) || t == 19; }

// The first failed operand check for task t, or nullptr when the task may run.
const char* FailedCheck(const Workbench& wb, TaskId t, MessageIcon& icon) {
  const bool a = wb.exists(FrameId::A);
  const bool b = wb.exists(FrameId::B);
  const ResultSlot& sa = wb.slot(FrameId::A);
  const ResultSlot& sb = wb.slot(FrameId::B);
  icon = MessageIcon::Critical;
  if (In(t, {0, 1, 2}) && !a && !b) return "Please create matrices A and B";
  if (In(t, {0, 1, 2}) && !b) return "Please create matrix B";
  if (NeedsA(t) && !a) return "Please create matrix A";
  if (In(t, {0, 1}) && (sa.rows() != sb.rows() || sa.cols() != sb.cols())) {
    return "Incorrect Dimensionality. Matrices cannot be added or subtracted.";
  }
  if (t == 2 && sa.cols() != sb.rows()) {
    return "Incorrect Dimensionality. Matrices cannot be multiplied.";
  }
  if (In(t, {3, 4, 5, 6, 7, 10, 14, 19}) && sa.rows() != sa.cols()) {
    return "Matrix A is not square.";
  }
  if (t == 9 && sa.cols() > sa.rows()) {
    icon = MessageIcon::None;
    return "Number of columns exceeds number of rows.";
  }
  return nullptr;
}

}  // namespace

std::span<const TaskInfo> Tasks() { return kTasks; }

void cmdTask_Click(Core& core, TaskId t) {
  core.wb.lastTask = t;
  core.main["mnuPrint"].enabled = true;
  // No entry is left half-typed in an editor while a task runs.
  core.grids.Get(FrameId::A).HideEditor();
  core.grids.Get(FrameId::B).HideEditor();

  MessageIcon icon = MessageIcon::None;
  if (const char* message = FailedCheck(core.wb, t, icon)) {
    ShowOkMessage(core.desktop, message, icon);
    return;
  }
  for (const TaskInfo& task : kTasks) {
    if (task.id == t && task.routine != nullptr) task.routine(core);
  }
  core.desktop.RaiseMainWindow();
}

}  // namespace mxb
