#include "core/tasks/Eigen.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/grids/GridRebuild.h"
#include "core/NumberText.h"
#include "core/grids/Populate.h"
#include "core/ResultsLog.h"
#include "core/SlotFrames.h"
#include "core/TaskRun.h"
#include "numeric/FloatingPointFaults.h"
#include "numeric/Progress.h"

namespace mxb {

namespace {

// The lines with which a run ends when it finds nothing, whatever the reason.
constexpr const char* kNothingFound[] = {
    "NO EIGENVALUES FOUND.  THE REASON MAY BE ONE OF:",
    "",
    " - MATRIX HAS NO REAL EIGENVALUES",
    " - SPECIFIED ERROR TOO SMALL",
    " - SPECIFIED MAXIMUM # OF CYCLES TOO FEW",
    " - ALGORITHM BREAKDOWN: SOME MATRICES DON'T YIELD TO THE",
    "   PROCESS IN THEIR ORIGINAL FORM.  THIS GENERALLY MAY",
    "   BE REMEDIED BY INTRODUCING AN ARBITRARY SHIFT.",
};

constexpr std::string_view kTenBlanks = "          ";

void Refuse(Core& core, ControlId label, const std::string& why) {
  std::string text = "\"";
  text += core.main[label].text;
  text += "\" ";
  text += why;
  text += " Eigen(A) was not run.";
  ShowOkMessage(core.desktop, text, MessageIcon::Critical);
}

// The four fields as a run reads them, in the order txtError, txtMaxcy, txtErs,
// txtPert. Zero, negative and unreadable texts (which read as 0) go into the run as
// they are; only a value the run cannot hold is refused, naming its field.
std::optional<EigenParameters> ReadEigenParameters(Core& core) {
  auto read = [&](ControlId field, ControlId label) -> std::optional<double> {
    const std::string& text = core.main[field].text;
    std::optional<double> value = LeadingNumber(text);
    if (!value) Refuse(core, label, "holds a number too large to compute with: \"" + text + "\".");
    return value;
  };

  EigenParameters p;
  const std::optional<double> error = read(ctl::txtError, ctl::lblError);
  if (!error) return std::nullopt;
  p.errorBound = *error / 2.0;

  // Halves go to the even neighbour (the default rounding mode). A text beyond the
  // double range is as far outside the 32-bit range as one can be.
  const std::optional<double> cycles = LeadingNumber(core.main[ctl::txtMaxcy].text);
  const double limit = cycles ? std::nearbyint(*cycles) : std::numeric_limits<double>::infinity();
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(limit >= kLow && limit <= kHigh)) {
    Refuse(core, ctl::lblMaxcy,
           "must lie between " + IntegerText(std::numeric_limits<std::int32_t>::min()) + " and " +
               IntegerText(std::numeric_limits<std::int32_t>::max()) + "; \"" +
               core.main[ctl::txtMaxcy].text + "\" is outside that range.");
    return std::nullopt;
  }
  p.cycleLimit = static_cast<std::int32_t>(limit);

  const std::optional<double> criterion = read(ctl::txtErs, ctl::lblErs);
  if (!criterion) return std::nullopt;
  p.shiftCriterion = *criterion;

  const std::optional<double> shift = read(ctl::txtPert, ctl::lblPert);
  if (!shift) return std::nullopt;
  p.additionalShift = *shift;
  return p;
}

std::string EigenvalueLine(const EigenResult& e, std::int32_t k) {
  return "EVL(" + WideText(e.positions(k, 1)) + ")=" + WideText(e.eigenvalues(k, 1));
}

// The Results-log block of the run that left e, ruler line included.
std::vector<std::string> LogBlock(const EigenResult& e, std::int32_t cycleLimit) {
  std::vector<std::string> lines;
  if (e.foundCount == 0) {
    for (const char* line : kNothingFound) lines.emplace_back(line);
    lines.emplace_back(RulerLine());
    return lines;
  }

  lines.emplace_back("REAL EIGENVALUES FOUND:");
  for (std::int32_t k = 1; k <= e.foundCount; ++k) lines.push_back(EigenvalueLine(e, k));
  lines.emplace_back("");

  lines.emplace_back("UNIT EIGENVECTORS:");
  for (std::int32_t k = 1; k <= e.foundCount; ++k) {
    const double status = e.statuses(k, 1);
    if (status == static_cast<double>(VectorStatus::Singular)) {
      lines.emplace_back("");
      lines.push_back(EigenvalueLine(e, k) + "  YIELDS SINGULAR MATRIX.");
      continue;
    }
    lines.push_back(EigenvalueLine(e, k));
    if (status == static_cast<double>(VectorStatus::Converged)) {
      const std::string position = WideText(e.positions(k, 1));
      for (std::int32_t i = 1; i <= e.order; ++i) {
        std::string line(kTenBlanks);
        line += "EVC(" + IntegerText(i) + "," + position + ")=" + WideText(e.eigenvectors(i, k));
        lines.push_back(std::move(line));
      }
    } else {
      lines.push_back("***NO CONVERGENCE IN" + IntegerText(cycleLimit) + " & CYCLES***");
    }
  }
  lines.emplace_back(RulerLine());
  return lines;
}

// Every sound the run makes: one beep per eigenvalue whose shifted matrix could be
// factored.
int BeepsOf(const EigenvectorSearch& vectors) {
  int beeps = 0;
  for (std::int32_t k = 1; k <= vectors.statuses.rows(); ++k) {
    if (vectors.statuses(k, 1) != static_cast<double>(VectorStatus::Singular)) ++beeps;
  }
  return beeps;
}

// Why a run ended with eigenvalues still unsettled, in words a student follows; empty
// when the search ran to its end. Only the limit ends the cycles with two rows or
// more of the active matrix left.
std::string CycleLimitNote(std::int32_t order, std::int32_t found, std::int32_t cycles, std::int32_t limit) {
  if (order - found < 2 || cycles < limit) return {};
  return "stopped by the cycle limit of " + std::to_string(limit) + " after " + std::to_string(found) + " of " +
         std::to_string(order) + " eigenvalues: raise Maximum # of iterations";
}

// Publishes a computed run: everything that allocates is prepared first (the new
// result, both grids, the log block and room for it), so running out of memory leaves
// the workbench as it was; then the result, the frames, the windows and the log
// change together.
void Publish(Core& core, const EigenParameters& parameters, EigenvalueSearch values,
             std::optional<EigenvectorSearch> vectors) {
  Workbench& wb = core.wb;
  const int beeps = vectors ? BeepsOf(*vectors) : 0;

  // A run that finds nothing replaces the eigenvalue lists only; the vector fields
  // of an earlier run stay with their frames.
  EigenResult next;
  next.order = values.order;
  next.foundCount = values.foundCount;
  next.eigenvalues = std::move(values.eigenvalues);
  next.positions = std::move(values.positions);
  if (vectors) {
    next.eigenvectors = std::move(vectors->vectors);
    next.statuses = std::move(vectors->statuses);
    next.convergedCount = vectors->convergedCount;
  } else {
    next.eigenvectors = wb.eigen.eigenvectors;
    next.statuses = wb.eigen.statuses;
    next.convergedCount = wb.eigen.convergedCount;
  }
  const bool showValues = next.foundCount >= 1;
  const bool showVectors = vectors && next.convergedCount >= 1;

  // A grid that is not laid out anew keeps the texts of the numbers it shows.
  if (!showValues) {
    if (GridWindow* w = core.grids.Find(FrameId::Eigenvalues)) w->grid.KeepNumbersOf(wb.eigen.eigenvalues);
  }
  if (!showVectors) {
    if (GridWindow* w = core.grids.Find(FrameId::Eigenvectors)) {
      w->grid.KeepNumbersOf(wb.eigen.eigenvalues);
      w->grid.KeepNumbersOf(wb.eigen.eigenvectors);
    }
  }
  EigenResult previous = std::exchange(wb.eigen, std::move(next));
  std::vector<std::string> block;
  {
    std::optional<GridRebuild> valueGrid;
    std::optional<GridRebuild> vectorGrid;
    try {
      if (showValues) valueGrid.emplace(core, FrameId::Eigenvalues, GridRebuild::Content::Filled);
      if (showVectors) vectorGrid.emplace(core, FrameId::Eigenvectors, GridRebuild::Content::Filled);
      block = LogBlock(wb.eigen, parameters.cycleLimit);
      core.results.lines.reserve(core.results.lines.size() + block.size());
    } catch (...) {
      // The grids go back first, in the reverse order of their rebuilding.
      vectorGrid.reset();
      valueGrid.reset();
      wb.eigen = std::move(previous);
      throw;
    }
    if (valueGrid) valueGrid->Keep();
    if (vectorGrid) vectorGrid->Keep();
  }

  EnableShowResults(core);
  ShowResults(core);
  core.results.note = CycleLimitNote(values.order, wb.eigen.foundCount, values.cycles, parameters.cycleLimit);
  wb.eigenParameters = parameters;
  wb.workRows = wb.eigen.order;
  wb.workCols = wb.eigen.order;

  if (showValues) {
    core.grids.Get(FrameId::Eigenvalues).HideEditor();
    core.main[Info(FrameId::Eigenvalues).rowsDisplay].text = IntegerText(wb.eigen.foundCount);
    SetUpEigenvalueFrame(core);
    core.grids.Show(FrameId::Eigenvalues);
  }
  if (showVectors) {
    core.grids.Get(FrameId::Eigenvectors).HideEditor();
    // The column display counts the converged vectors, while the grid has a
    // column for every eigenvalue found.
    core.main[Info(FrameId::Eigenvectors).rowsDisplay].text = IntegerText(wb.eigen.order);
    core.main[Info(FrameId::Eigenvectors).colsDisplay].text = IntegerText(wb.eigen.convergedCount);
    SetUpEigenvectorFrame(core);
    core.grids.Show(FrameId::Eigenvectors);
  }
  // Moved in, not copied: the room is reserved, so the block cannot end half-written.
  for (std::string& line : block) core.results.lines.push_back(std::move(line));
  for (int b = 0; b < beeps; ++b) core.desktop.Beep();
}

// A faulted run: one log line naming the fault, the ruler, and the message box that
// names the task. Nothing else changes.
void ReportFault(Core& core, std::string_view caption, int faults) {
  EnableShowResults(core);
  ShowResults(core);
  std::string line = "EIGEN(A) STOPPED: THE ARITHMETIC MET ";
  for (char ch : DescribeFaults(faults)) {
    line += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  line += ". THE PREVIOUS RESULTS ARE KEPT.";
  AppendLine(core, line);
  AppendRulerLine(core);
  ReportArithmeticFault(core, caption, faults);
}

}  // namespace

EigenvectorSearch FindEigenvectors(const Matrix& a, const EigenvalueSearch& values,
                                   const EigenParameters& parameters,
                                   std::span<const std::uint32_t> seeds) {
  return InverseIteration(a, values, parameters.errorBound, parameters.cycleLimit,
                          parameters.additionalShift, seeds);
}

void ComputeEigen(Core& core, std::string_view caption) {
  const std::optional<EigenParameters> parameters = ReadEigenParameters(core);
  if (!parameters) return;

  // Every start vector is seeded afresh from the clock. The run may find as many
  // eigenvalues as A has rows, so that many seeds are read now.
  const Matrix& a = core.wb.A();
  std::vector<std::uint32_t> seeds;
  seeds.reserve(static_cast<std::size_t>(a.rows()));
  for (std::int32_t k = 1; k <= a.rows(); ++k) seeds.push_back(core.desktop.ClockSeed());

  // Both phases are one long computation under one floating-point watch, taken on
  // the thread that computes; it reads A, the parameters and the seeds, nothing else.
  struct Computed {
    EigenvalueSearch values;
    std::optional<EigenvectorSearch> vectors;
  };
  std::optional<Computed> computed;
  int faults = 0;
  const bool finished = core.desktop.RunLongTask(caption, [&] {
    FloatingPointWatch watch;
    Computed run;
    {
      const ProgressPhase phase(0.0, 0.8);
      run.values = FindEigenvalues(a, parameters->errorBound, parameters->cycleLimit,
                                   parameters->shiftCriterion);
    }
    if (run.values.foundCount >= 1) {
      const ProgressPhase phase(0.8, 1.0);
      run.vectors = FindEigenvectors(a, run.values, *parameters, seeds);
    }
    computed.emplace(std::move(run));
    faults = watch.Faults();
  });
  // A cancelled run leaves everything as it was; the person knows why.
  if (!finished) return;
  if (faults != 0) {
    ReportFault(core, caption, faults);
    return;
  }
  Publish(core, *parameters, std::move(computed->values), std::move(computed->vectors));
}

void SetUpEigenvalueFrame(Core& core) {
  core.grids.Get(FrameId::Eigenvalues);  // created hidden when it does not exist yet
  ShapeEigenvalueGrid(core);
  ShowFrame(core, FrameId::Eigenvalues, true);
  core.wb.setExists(FrameId::Eigenvalues, true);
}

void SetUpEigenvectorFrame(Core& core) {
  core.grids.Get(FrameId::Eigenvectors);
  ShapeEigenvectorGrid(core);
  ShowFrame(core, FrameId::Eigenvectors, true);
  core.wb.setExists(FrameId::Eigenvectors, true);
}

void ResetEigenResults(Core& core) {
  Workbench& wb = core.wb;
  // Counts, storage and the parameters of the last run; the four fields keep what
  // the person typed, and the next run reads them again.
  wb.eigen = EigenResult{};
  wb.workRows = 0;
  wb.workCols = 0;
  wb.eigenParameters = EigenParameters{};

  ClearSlot(core, FrameId::Eigenvalues, false);
  ClearSlot(core, FrameId::Eigenvectors);
}

}  // namespace mxb
