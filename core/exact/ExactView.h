#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Core.h"
#include "exact/RationalMatrix.h"
#include "numeric/Matrix.h"

namespace mxb {

// The Exact window: a second answer beside the 64-bit tasks, in rationals. It reads
// the workbench and never writes it: no slot, label, flag or Results-log line of the
// 64-bit tasks changes when exact work runs. Its results live here only and are not
// saved with a project; after the operands change (opening a project among them) the
// view says so and the person runs the task again.

enum class ExactTaskId {
  Determinant,
  Inverse,
  Adjoint,
  Product,
  Sum,
  Difference,
  Transpose,
  LUFactors,
  RowEchelon,
  Characteristic,
  System,
};

struct ExactTaskInfo {
  ExactTaskId id;
  std::string_view caption;  // as the task list shows it
};

// The task list of the Exact window, in its order.
std::span<const ExactTaskInfo> ExactTasks();

// One matrix of an exact result, with the 64-bit result of the same task beside it
// when the workbench holds one of the same shape.
struct ExactBlock {
  std::string name;  // "Inverse", "L", "Null space basis"
  RationalMatrix value;
  bool hasCounterpart = false;
  std::string counterpartName;  // "Inverse on the workbench"
  Matrix counterpart;
  // Entries whose double is not the nearest double of the exact value.
  std::int64_t markedCount = 0;
};

struct ExactView {
  WindowState window;

  // The exact view's own box for A: rows on lines, fractions such as 1/3 allowed.
  // Empty: A of the workbench.
  std::string inputA;

  // The last run: its task, what it found in words, its matrices, the block shown.
  std::optional<ExactTaskId> task;
  std::vector<std::string> lines;
  std::vector<ExactBlock> blocks;
  int selectedBlock = 0;
  // Where the operands' exact values came from.
  std::string source;
  // "Largest number: 12 digits".
  std::string largestNumber;

  // The most bytes of numbers one run may hold; work expected to need more is refused
  // before it starts. The window sets it from the machine's memory.
  double memoryLimitBytes = 2e9;

  // Moved by every change the window shows.
  std::uint64_t revision = 0;

  // What the operands were at the run: for A, B and the system a digest of their
  // entries and cell texts (with the grid's revision it was taken at, so that it is
  // taken again only after a change), and the box's text.
  struct OperandStamp {
    std::uint64_t revision = 0;
    std::uint64_t digest = 0;
  };
  std::array<OperandStamp, 3> operands{};
  mutable std::array<OperandStamp, 3> latest{};  // the last digest taken of the present grids
  std::string inputAUsed;
};

// The menu item and the button of the main window: shows the Exact window.
void cmdExact_Click(Core& core, ExactView& view);
// A click on the task list: runs the task on the worker thread with the progress
// dialog (Cancel leaves the view as it was), or says with a message box why not.
void lstExactTasks_Click(Core& core, ExactView& view, int index);
// The result part the grid shows.
void cboExactPart_Click(ExactView& view, int index);
// The exact box's text changed.
void txtExactA_Change(ExactView& view, std::string text);
// The shown part as text (tab-separated fractions) or as a LaTeX bmatrix, onto the
// clipboard.
void cmdCopyExactText_Click(Core& core, ExactView& view);
void cmdCopyExactLatex_Click(Core& core, ExactView& view);

// True when an operand has changed since the shown result was computed.
bool ExactResultOutdated(const Core& core, const ExactView& view);

// The cell texts of the two grids: the fraction; the double with its shortest digits
// and, when marked, how far it is off ("0.30000000000000004  (1.3 ulp)"; "(not 0)"
// where the exact value is 0).
std::string ExactCellText(const ExactBlock& block, std::int32_t i, std::int32_t j);
std::string CounterpartCellText(const ExactBlock& block, std::int32_t i, std::int32_t j);
// The distance in units of the last place when the double is not the nearest one.
std::optional<double> MarkOf(const ExactBlock& block, std::int32_t i, std::int32_t j);

// The text of the polynomial c[0] + c[1] x + ... in falling powers: "x^2 - 1/2 x + 3".
std::string PolynomialText(const std::vector<Rational>& c);

}  // namespace mxb
