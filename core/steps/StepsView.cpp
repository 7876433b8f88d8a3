/*
 * Drives the step-by-step view of a matrix computation. Choosing a task makes Record build a
 * floating-point machine track and an exact rational track, and the later functions read these
 * back as list lines, panes, text, LaTeX or a printout. The state lives in StepsView; Record
 * clears the previous run before it checks the operand, so a refused task leaves no old steps
 * behind. Handlers that change the view raise its revision. Either track may be absent and their
 * lengths may differ, which is why readers go through StepAt and StepCount.
 */
#include "core/steps/StepsView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <utility>

#include "core/NumberText.h"
#include "core/desktop/PrintOut.h"

namespace mxb {

namespace {

// The order matters: lstStepsTasks_Click uses the list index as a position in this table.
constexpr StepsTaskInfo kStepsTasks[] = {
    {StepsTask::Determinant, "Determinant(A)"},
    {StepsTask::Inverse, "Inverse(A), Gauss-Jordan"},
    {StepsTask::LUPivoting, "LU factors of A, with pivoting"},
    {StepsTask::LUNoPivoting, "LU factors of A, without pivoting"},
    {StepsTask::System, "Solve the system (one shot)"},
    {StepsTask::RowEchelon, "Reduced row echelon form of A"},
};

void Refuse(Core& core, std::string_view text) { ShowOkMessage(core.desktop, text, MessageIcon::Critical); }

// Each entry is the decimal its cell text spells, when that text is what the entry
// was read from; otherwise the exact value of the entry's double.
RationalMatrix ExactOperand(const Core& core, FrameId f) {
  // The text is used only if it reads back to the very double in the slot. A cell ".1" then counts
  // as 1/10, not as the slightly different binary value. A cell that shows 0.3333 for a stored 1/3
  // fails the test, and the stored double is taken exactly.
  const Matrix& d = core.wb.slot(f).data;
  const GridWindow* w = core.grids.Find(f);
  RationalMatrix m(d.rows(), d.cols());
  for (std::int32_t i = 1; i <= d.rows(); ++i) {
    for (std::int32_t j = 1; j <= d.cols(); ++j) {
      if (w != nullptr) {
        const std::string text = w->grid.CellText(i, j);
        const std::optional<double> read = LeadingNumber(text);
        if (read && *read == d(i, j)) {
          if (std::optional<Rational> q = DecimalValue(text)) {
            m(i, j) = std::move(*q);
            continue;
          }
        }
      }
      m(i, j) = ExactValue(d(i, j));
    }
  }
  return m;
}

FrameId OperandOf(StepsTask t) { return t == StepsTask::System ? FrameId::System : FrameId::A; }

double LargestOf(const Matrix& a) {
  double largest = 0.0;
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    // With this argument order std::max keeps the old value when the entry is a NaN, so NaNs are
    // passed over. An empty matrix gives 0.
    for (std::int32_t j = 1; j <= a.cols(); ++j) largest = std::max(largest, std::fabs(a(i, j)));
  }
  return largest;
}

std::string Short(double x) { return WideText(x); }

// How many decimal digits of P A the machine's L U gives back, measured exactly:
// the largest entry of P A - L U against the largest of A.
std::optional<double> ReproducedDigits(const Matrix& a, const MachineTrack& t) {
  // Expects L, U and the row map in this order, as the indexing below shows; with fewer results
  // there is nothing to measure.
  if (t.results.size() < 3) return std::nullopt;
  const Matrix& l = t.results[0].second;
  const Matrix& u = t.results[1].second;
  const Matrix& map = t.results[2].second;
  const double scale = LargestOf(a);
  // A zero matrix has no scale to divide the error by.
  if (scale == 0.0) return std::nullopt;
  // An overflow on the way leaves infinities or NaNs: nothing of A is given back.
  for (const Matrix* f : {&l, &u}) {
    // Must come before the exact sums: a rational number cannot represent an infinity or a NaN.
    for (std::int32_t i = 1; i <= f->rows(); ++i) {
      for (std::int32_t j = 1; j <= f->cols(); ++j) {
        if (!std::isfinite((*f)(i, j))) return 0.0;
      }
    }
  }
  Rational worst = 0;
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    // The map holds 1-based row numbers of A: if map(1, 1) is 3, row 1 of P A is row 3 of A.
    const auto row = static_cast<std::int32_t>(map(i, 1));
    for (std::int32_t j = 1; j <= a.cols(); ++j) {
      Rational s = 0;
      // Rational arithmetic adds no rounding of its own, so the difference found is entirely the
      // machine's.
      for (std::int32_t k = 1; k <= a.rows(); ++k) s += ExactValue(l(i, k)) * ExactValue(u(k, j));
      const Rational e = abs(ExactValue(a(row, j)) - s);
      if (e > worst) worst = e;
    }
  }
  // 17 is the cap and stands for an exact match; it also avoids the logarithm of zero.
  if (sgn(worst) == 0) return 17.0;
  const double relative = Rational(worst / ExactValue(scale)).get_d();
  // A relative error of 1e-15 gives 15. An error larger than A's largest entry would give a
  // negative number and is shown as 0.
  return std::clamp(-std::log10(relative), 0.0, 17.0);
}

std::string DigitsText(double d) {
  if (d >= 17.0) return "every digit";
  // Rounds down, so 15.9 is reported as 15 and the text does not promise more than was measured.
  return "about " + IntegerText(static_cast<std::int64_t>(std::floor(d))) + " correct digits";
}

void Summarize(StepsView& v, const Matrix& a) {
  v.summary.clear();
  if (v.machine) {
    const double start = LargestOf(a);
    const double largest = LargestEntry(*v.machine);
    std::string growth = "Largest entry of the machine track: " + Short(largest);
    // Growth is the track's largest entry divided by A's: 6 against 2 gives 3. It is left out for
    // a zero matrix, where the division has no meaning.
    if (start > 0.0) growth += " (growth factor " + Short(largest / start) + ")";
    if (v.exact) growth += "; of the exact track: " + Short(LargestEntry(*v.exact));
    v.summary.push_back(growth + ".");
    if (v.task == StepsTask::LUPivoting || v.task == StepsTask::LUNoPivoting) {
      if (const std::optional<double> d = ReproducedDigits(a, *v.machine)) {
        v.summary.push_back("The machine's L·U gives back P·A to " + DigitsText(*d) + ".");
      }
    }
    // The comparison runs a complete second track without a limit. A truncated run is excluded,
    // since it belongs to a matrix whose full steps were held back for their size.
    if (v.task == StepsTask::LUNoPivoting && !v.machine->truncated) {
      const MachineTrack other = MachineSteps(StepsTask::LUPivoting, a);
      std::string line = "With pivoting instead: growth factor ";
      line += start > 0.0 ? Short(LargestEntry(other) / start) : "0";
      if (const std::optional<double> d = ReproducedDigits(a, other)) line += ", L·U gives back P·A to " + DigitsText(*d);
      v.summary.push_back(line + ".");
    }
    if (v.exact) {
      const std::size_t n = std::min(v.machine->steps.size(), v.exact->steps.size());
      // Only steps present on both tracks can be compared.
      for (std::size_t s = 0; s < n; ++s) {
        // A negative result marks a step where the two tracks no longer match. Only the first one
        // is reported, because the steps after it build on different matrices.
        if (FewestCorrectDigits(*v.machine, *v.exact, s) < 0.0) {
          v.summary.push_back("From step " + std::to_string(s) +
                              " on the exact track takes other steps: rounding changed a comparison.");
          break;
        }
      }
    }
    v.summary.push_back("The machine track replays the 64-bit routine's loops in their order; its last matrices "
                        "are the routine's result, bit for bit.");
  } else {
    v.summary.push_back("No 64-bit routine computes this: the exact track only.");
  }
}

void Record(Core& core, StepsView& v, std::size_t limit) {
  const FrameId f = OperandOf(v.task);
  const Matrix& a = core.wb.slot(f).data;
  // The old run is dropped before any check, and the selection returns to 0 because the old index
  // may lie beyond the new steps. The revision rises here too, so a refusal also counts as a
  // change.
  v.machine.reset();
  v.exact.reset();
  v.summary.clear();
  v.message.clear();
  v.offerFirstSteps = false;
  v.selectedStep = 0;
  ++v.revision;
  const char* name = f == FrameId::System ? "The system" : "A";
  if (a.empty() || !core.wb.exists(f)) {
    v.message = std::string(name) + " does not exist yet: enter it on the workbench first.";
    Refuse(core, v.message);
    return;
  }
  const std::string shape = StepsShapeProblem(v.task, a.rows(), a.cols());
  if (!shape.empty()) {
    v.message = shape;
    Refuse(core, shape);
    return;
  }
  v.source = std::string(name) + " of the workbench: " + IntegerText(a.rows()) + " by " + IntegerText(a.cols()) +
             "; the exact track reads the decimals its cells spell.";
  // A limit of 0 asks for the whole run. Too many rows only lead to a message and the offer of the
  // first steps, without a message box. A call with a nonzero limit skips this test, so
  // cmdFirstSteps_Click gets through.
  if (limit == 0 && a.rows() > kStepsLargestOrder) {
    v.message = "Steps are shown whole for matrices up to order " + IntegerText(kStepsLargestOrder) + ": " + name +
                " has " + IntegerText(a.rows()) + " rows, and its steps would run to hundreds of matrices " +
                "of more than a hundred entries each, and its fractions grow long. \"First steps\" shows the first " +
                IntegerText(static_cast<std::int64_t>(kFirstSteps)) + ".";
    v.offerFirstSteps = true;
    return;
  }
  try {
    // The reduced row echelon form has no machine routine, so v.machine stays empty and only the
    // exact track is made.
    if (v.task != StepsTask::RowEchelon) v.machine = MachineSteps(v.task, a, limit);
    v.exact = ExactSteps(v.task, ExactOperand(core, f), limit);
  } catch (const std::bad_alloc&) {
    // The machine track may already be complete when the exact one runs out of memory. Both are
    // dropped, so the view does not show half a comparison as a finished one.
    v.machine.reset();
    v.exact.reset();
    v.message = "There is not enough memory for the steps.";
    Refuse(core, v.message);
    return;
  }
  Summarize(v, a);
}

template <class M>
const Step* StepAt(const std::optional<Track<M>>& t, int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index. The returned
  // pointer refers into the track and is invalid once Record replaces it.
  if (!t || index < 0 || static_cast<std::size_t>(index) >= t->steps.size()) return nullptr;
  return &t->steps[static_cast<std::size_t>(index)];
}

std::string Heading(const char* kind, const Step* s) {
  std::string h = kind;
  if (s == nullptr) return h + ": no such step";
  h += ": ";
  if (s->kind == StepKind::Result) return h + s->resultName + " (" + s->note + ")";
  if (!s->operation.empty()) h += s->operation + "\n";
  return h + s->note;
}

template <class M, class F>
StepPane PaneOf(const std::optional<Track<M>>& t, int index, const char* kind, F text) {
  StepPane p;
  const Step* s = StepAt(t, index);
  p.heading = Heading(kind, s);
  if (s == nullptr) return p;
  // Relies on after and steps running in parallel: entry k of after is the matrix as step k left
  // it.
  const M& m = t->after[static_cast<std::size_t>(index)];
  p.rows = m.rows();
  p.cols = m.cols();
  for (std::int32_t i = 1; i <= m.rows(); ++i) {
    // Cells are stored row by row. In a 2 by 3 matrix, entry (2, 1) is cells[3].
    for (std::int32_t j = 1; j <= m.cols(); ++j) p.cells.push_back(text(m(i, j)));
  }
  p.pivotRow = s->pivotRow;
  p.pivotCol = s->pivotCol;
  return p;
}

}  // namespace

std::span<const StepsTaskInfo> StepsTasks() { return kStepsTasks; }

void cmdSteps_Click(Core&, StepsView& view) {
  view.window.Show();
  ++view.revision;
}

void lstStepsTasks_Click(Core& core, StepsView& view, int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kStepsTasks))) return;
  view.task = kStepsTasks[index].task;
  Record(core, view, 0);
}

void cmdFirstSteps_Click(Core& core, StepsView& view) {
  // Record withdraws the offer, so a second click does nothing until a task is chosen for a large
  // matrix again.
  if (!view.offerFirstSteps) return;
  Record(core, view, kFirstSteps);
  // Without a track Record has left its own explanation in message, which must not be overwritten.
  if (view.machine || view.exact) {
    view.message = "The first " + IntegerText(static_cast<std::int64_t>(kFirstSteps)) + " steps only.";
  }
}

void txtStepsEvery_Change(StepsView& view, std::string text) {
  // The typed text is kept even when it is no valid number, so that a half-finished entry stays as
  // the user left it.
  view.everyText = std::move(text);
  std::size_t k = 0;
  const char* first = view.everyText.data();
  const char* last = first + view.everyText.size();
  const auto r = std::from_chars(first, last, k);
  // The whole text must be a number of at least 1. "5" sets 5; "", "0", "-3", "5x" or a number too
  // large for the type leave the previous value in force.
  if (r.ec == std::errc() && r.ptr == last && k >= 1) view.every = k;
  ++view.revision;
}

void lstSteps_Click(StepsView& view, int index) {
  // The bound is the longer track, so a step may exist on one side only; the other pane then reads
  // "no such step".
  if (index < 0 || static_cast<std::size_t>(index) >= StepCount(view)) return;
  view.selectedStep = index;
  ++view.revision;
}

std::size_t StepCount(const StepsView& view) {
  std::size_t n = 0;
  if (view.machine) n = view.machine->steps.size();
  if (view.exact) n = std::max(n, view.exact->steps.size());
  return n;
}

std::vector<std::string> StepLines(const StepsView& view) {
  std::vector<std::string> lines;
  const std::size_t n = StepCount(view);
  for (std::size_t s = 0; s < n; ++s) {
    const Step* m = StepAt(view.machine, static_cast<int>(s));
    const Step* e = StepAt(view.exact, static_cast<int>(s));
    // One of the two is set for each s below StepCount, so shown is not null. The machine step has
    // precedence.
    const Step* shown = m != nullptr ? m : e;
    std::string line = std::to_string(s) + ". ";
    if (shown->kind == StepKind::Start) {
      line += "Start";
    } else if (shown->kind == StepKind::Result) {
      line += shown->resultName;
    } else {
      line += shown->operation.empty() ? shown->note : shown->operation;
    }
    // The exact operation is added only where it differs, for instance when the tracks chose
    // different rows.
    if (m != nullptr && e != nullptr && e->operation != m->operation && !e->operation.empty()) {
      line += "   (exact: " + e->operation + ")";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

StepPane MachinePane(const StepsView& view) {
  return PaneOf(view.machine, view.selectedStep, "Machine", [](double x) { return WideText(x); });
}

StepPane ExactPane(const StepsView& view) {
  return PaneOf(view.exact, view.selectedStep, "Exact", [](const Rational& q) { return FractionText(q); });
}

std::string StepsText(const StepsView& view) {
  std::string out;
  if (view.machine) out += TrackText(*view.machine, view.every);
  if (view.exact) {
    if (!out.empty()) out += "\n";
    out += TrackText(*view.exact, view.every);
  }
  if (!view.summary.empty()) out += "\n";
  for (const std::string& line : view.summary) out += line + "\n";
  return out;
}

// Lines starting with % are LaTeX comments, so the track titles do not appear in the typeset
// result. The summary is not included.
std::string StepsLatex(const StepsView& view) {
  std::string out;
  if (view.machine) out += "% machine track\n" + TrackLatex(*view.machine, view.every);
  if (view.exact) out += "% exact track\n" + TrackLatex(*view.exact, view.every);
  return out;
}

void cmdCopyStepsText_Click(Core& core, StepsView& view) {
  // Without a track the clipboard keeps what it holds.
  if (view.machine || view.exact) core.desktop.SetClipboardText(StepsText(view));
}

void cmdCopyStepsLatex_Click(Core& core, StepsView& view) {
  if (view.machine || view.exact) core.desktop.SetClipboardText(StepsLatex(view));
}

void cmdPrintSteps_Click(Core& core, StepsView& view) {
  if (!view.machine && !view.exact) return;
  PrintDocument document;
  const std::string text = StepsText(view);
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    // Each tab becomes two spaces.
    for (std::size_t t = line.find('\t'); t != std::string::npos; t = line.find('\t', t)) line.replace(t, 1, "  ");
    document.lines.Add(line);
    // Skips the line break. Empty lines in between are kept, while a final line break adds no
    // extra one: "a\n\nb\n" gives "a", an empty line and "b".
    begin = end + 1;
  }
  PrintOrOfferPdf(core.desktop, std::move(document), "The steps", "them");
}

}  // namespace mxb
