/*
 * Solves the system held in the System slot in one of three ways: elimination on the augmented
 * matrix, substitution by the saved LU factors, or the normal equations. Each solver first checks
 * the shapes it depends on and stops with a message box if they do not fit. It then stores the
 * working size in the workbench and runs the numeric routine through RunWatched, where an empty
 * result ends the solver. Conclude takes over any result: it sets solveFailed, then either
 * publishes the solution or calls the solver's own failure report.
 */
#include "core/systems/Solvers.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/NumberText.h"
#include "core/Publish.h"
#include "core/TaskRun.h"
#include "numeric/Systems.h"

namespace mxb {

namespace {

constexpr std::string_view kSolve = "Solve";

// A reference to the slot's matrix, not a copy. Its last column holds the right-hand sides.
const Matrix& System(const Core& core) { return core.wb.slot(FrameId::System).data; }

// The mode buttons stay enabled while a system is present, so a system created in
// one mode can meet the solver of another; and the saved factors can be replaced
// under a system. Each solver states what it needs and says so when it is missing.
bool Refused(Core& core, const std::optional<std::string>& why) {
  if (!why) return false;
  ShowOkMessage(core.desktop, *why, MessageIcon::Critical);
  return true;
}

std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
  return IntegerText(n) + " " + std::string(n == 1 ? one : many);
}

// The right-hand column is not an unknown, so a 3 by 4 matrix reads "3 equations and 3 unknowns"
// and a 1 by 2 matrix "1 equation and 1 unknown".
std::string ShapeText(const Matrix& s) {
  return Counted(s.rows(), "equation", "equations") + " and " +
         Counted(s.cols() - 1, "unknown", "unknowns");
}

std::optional<std::string> OneShotRefusal(const Matrix& s) {
  if (s.cols() == s.rows() + 1) return std::nullopt;
  return "A one-shot solution needs as many equations as unknowns; this system has " +
         ShapeText(s) + ". Create the system again in this mode.";
}

std::optional<std::string> OverdeterminedRefusal(const Matrix& s) {
  // This test must come first: with one column the unknowns count as 0, which the next test would
  // let through.
  if (s.cols() < 2) {
    return std::string(
        "This system holds right-hand sides only, no coefficients: it can be solved by LU "
        "factors, or created again in this mode.");
  }
  // Equality passes: 3 by 4 has 3 unknowns for 3 equations and is accepted, while 3 by 5 has 4 and
  // is refused.
  if (s.cols() - 1 > s.rows()) return std::string("Can't have more unknowns than equations");
  return std::nullopt;
}

std::optional<std::string> FactorRefusal(const Workbench& wb, const Matrix& s) {
  if (!wb.savedLU) {
    return std::string(
        "There are no saved LU factors to solve by: factor a square matrix A into LU, or "
        "retrieve LU factors.");
  }
  const std::int32_t n = wb.savedL.rows();
  if (s.cols() != 1) {
    return "Solving by LU factors needs the right-hand sides alone, one column; this system "
           "has " +
           Counted(s.cols(), "column", "columns") + ". Create the system again in this mode.";
  }
  if (s.rows() != n) {
    return "The saved LU factors are of order " + IntegerText(n) + ", but this system has " +
           Counted(s.rows(), "right-hand side", "right-hand sides") +
           ". Create the system again in this mode.";
  }
  // The loop below runs only when these shapes agree, so it never reads the map outside its n rows
  // and one column.
  bool fits = wb.savedL.cols() == n && wb.savedU.rows() == n && wb.savedU.cols() == n &&
              wb.savedMap.rows() == n && wb.savedMap.cols() == 1;
  for (std::int32_t i = 1; fits && i <= n; ++i) {
    // The map stores row numbers as doubles. With n = 3, an entry of 2.6 counts as row 3, 0.4
    // becomes 0 and is refused, and a NaN fails both comparisons.
    const double r = std::nearbyint(wb.savedMap(i, 1));
    fits = r >= 1.0 && r <= static_cast<double>(n);
  }
  if (fits) return std::nullopt;
  return std::string(
      "The saved LU factors do not fit together (L, U and the map of exchanges differ in "
      "order, or the map names a row that does not exist); nothing can be solved by them.");
}

void AppendVerdict(Core& core, SystemVerdict v, std::string_view inconsistent,
                   std::initializer_list<std::string_view> dependent) {
  // Every verdict other than Inconsistent gets the dependent lines, so a Solved verdict must not
  // reach here; Conclude filters it out.
  if (v == SystemVerdict::Inconsistent) {
    AppendLine(core, inconsistent);
  } else {
    for (std::string_view line : dependent) AppendLine(core, line);
  }
}

// The end of every solver: the solution published, or the zero pivot reported. The
// solution's rows are its unknowns.
void Conclude(Core& core, SystemSolution r, bool rulerAfterSuccess,
              void (*reportFailure)(Core&, SystemVerdict)) {
  // Set on both outcomes, so a success also clears the mark of an earlier failure.
  core.wb.solveFailed = r.verdict == SystemVerdict::Solved ? 0 : 1;
  if (r.verdict != SystemVerdict::Solved) {
    reportFailure(core, r.verdict);
    return;
  }
  PublishMatrix(core, FrameId::Solution, std::move(r.x));
  if (rulerAfterSuccess) AppendRulerLine(core);
}

void ReportOneShotFailure(Core& core, SystemVerdict v) {
  EnableShowResults(core);
  ShowResults(core);
  AppendLine(core, "ERROR:");
  AppendVerdict(core, v, "THE SYSTEM IS INCONSISTENT.",
                {"AT LEAST ONE EQUATION IS LINEARLY DEPENDENT",
                 "SO THE SYSTEM HAS INFINITELY MANY SOLUTIONS."});
  AppendRulerLine(core);
}

void ReportFactorFailure(Core& core, SystemVerdict v) {
  AppendLine(core, "ERROR:");
  AppendVerdict(core, v, "THE SYSTEM IS INCONSISTENT.",
                {"AT LEAST ONE EQUATION IS LINEARLY DEPENDENT",
                 "SO THE SYSTEM HAS INFINITELY MANY SOLUTIONS."});
  ShowResults(core);
  EnableShowResults(core);
  AppendRulerLine(core);
}

// The verdict concerns the normal equations derived from the system, not the equations as typed.
void ReportNormalFailure(Core& core, SystemVerdict v) {
  AppendLine(core, "ERROR:");
  AppendVerdict(core, v, "YIELDS INCONSISTENT SYSTEM.", {"YIELDS LINEARLY DEPENDENT SYSTEM."});
  ShowResults(core);
  EnableShowResults(core);
  AppendRulerLine(core);
}

}  // namespace

void SolveOneShot(Core& core) {
  const Matrix& s = System(core);
  if (Refused(core, OneShotRefusal(s))) return;
  core.wb.workRows = s.rows();
  core.wb.workCols = s.cols();
  std::optional<SystemSolution> r = RunWatched(core, kSolve, [&] { return SolveAugmented(s); });
  if (!r) return;
  // No ruler line here: a one-shot success adds nothing to the log.
  Conclude(core, std::move(*r), false, &ReportOneShotFailure);
}

void SolveByLUFactors(Core& core) {
  const Workbench& wb = core.wb;
  const Matrix& s = System(core);
  if (Refused(core, FactorRefusal(wb, s))) return;
  core.wb.workRows = s.rows();
  // Only the single column of right-hand sides is worked on; the coefficients are already in the
  // factors.
  core.wb.workCols = 1;
  std::optional<SystemSolution> r = RunWatched(
      core, kSolve, [&] { return SolveByFactors(s, wb.savedL, wb.savedU, wb.savedMap); });
  if (!r) return;
  Conclude(core, std::move(*r), true, &ReportFactorFailure);
}

void SolveOverdetermined(Core& core) {
  const Matrix& s = System(core);
  if (Refused(core, OverdeterminedRefusal(s))) return;
  // The normal equations are built from all m rows and then reduced on n rows.
  core.wb.workRows = s.cols() - 1;
  // For 5 equations in 2 unknowns the system is 5 by 3, and the working size becomes 2 by 3.
  core.wb.workCols = s.cols();
  std::optional<SystemSolution> r =
      RunWatched(core, kSolve, [&] { return SolveNormalEquations(s); });
  if (!r) return;
  Conclude(core, std::move(*r), true, &ReportNormalFailure);
}

}  // namespace mxb
