/*
 * Checks the results on the workbench against the matrices they came from and keeps the reports
 * for the Checks window. A fixed list of subjects says how each kind of result is detected,
 * fingerprinted and checked. Refresh walks that list, keeps the entries whose fingerprint is
 * unchanged and computes the others in one long task, then replaces the entries, the note and the
 * revision together. The window's text and the clipboard copy are both built from that stored
 * view, without computing anything.
 */
#include "core/checks/ChecksView.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "checks/Measures.h"
#include "core/Core.h"
#include "numeric/Progress.h"

namespace mxb {

namespace {

// A 64-bit fingerprint of a matrix's shape and bits.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  // The shifts of h make the result depend on the order of the values, so swapped entries give a
  // different fingerprint. Unsigned arithmetic wraps, so overflow is harmless here.
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// The entries in runs of kRun, each run mixed on its own (four runs side by side, so
// that the mixing is not one long chain) and the runs' values mixed in order.
std::uint64_t Fingerprint(const Matrix& m, std::uint64_t h = 0) {
  // The shape goes in first, so that a 2 by 3 and a 3 by 2 matrix with the same entries in storage
  // differ.
  h = Mix(h, static_cast<std::uint64_t>(m.rows()));
  h = Mix(h, static_cast<std::uint64_t>(m.cols()));
  const std::size_t count = static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols());
  constexpr std::size_t kRun = 1024;
  const auto bitsAt = [&m](std::size_t k) {
    std::uint64_t bits = 0;
    // Copying the bits compares entries exactly: 0.0 and -0.0 count as different, while a NaN with
    // the same bits counts as unchanged, which a comparison of doubles would not give.
    std::memcpy(&bits, m.data() + k, sizeof bits);
    return bits;
  };
  std::size_t k = 0;
  // Each pass takes 4096 entries. With 5000 entries there is one pass, and the remaining 904 go
  // one by one through the loop further down.
  for (; k + 4 * kRun <= count; k += 4 * kRun) {
    // Different starting values keep four runs of equal entries, such as a zero matrix, from
    // giving four equal values.
    std::uint64_t r[4] = {1, 2, 3, 4};
    for (std::size_t e = 0; e < kRun; ++e) {
      for (std::size_t q = 0; q < 4; ++q) r[q] = Mix(r[q], bitsAt(k + q * kRun + e));
    }
    for (std::uint64_t v : r) h = Mix(h, v);
  }
  for (; k < count; ++k) h = Mix(h, bitsAt(k));
  return h;
}

// Chains one number onto h, which usually carries the fingerprint of the matrix it belongs to.
std::uint64_t Fingerprint(double v, std::uint64_t h) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return Mix(h, bits);
}

std::uint64_t Fingerprint(const std::string& s, std::uint64_t h) {
  // std::hash need only be stable within one run of the program; that is enough, since
  // fingerprints are not saved with a project.
  return Mix(h, std::hash<std::string>{}(s));
}

// One kind of result the checks know: whether it is on the workbench, its
// fingerprint, and how it is checked. The computation reads the workbench only.
struct Subject {
  // Compared by its characters with CheckEntry::key, so it must be unique among the subjects. Only
  // the pointer is held, so the text has to be null-terminated and outlive the list.
  const char* key;
  std::function<bool(const Workbench&)> present;
  std::function<std::uint64_t(const Workbench&)> fingerprint;
  // Called only after present has returned true, and from inside the long task, so it must not
  // touch the screen or change the workbench.
  std::function<checks::CheckReport(const Workbench&)> check;
};

const Matrix& SlotData(const Workbench& wb, FrameId f) { return wb.slot(f).data; }

// The presence flag alone is not enough: the checks that compare with A need entries to work on.
bool HasA(const Workbench& wb) { return wb.exists(FrameId::A) && !SlotData(wb, FrameId::A).empty(); }

checks::CheckReport WithNoise(checks::CheckReport r, const Workbench& wb,
                              std::initializer_list<FrameId> grids) {
  // The noise lines are added after the check's own lines, one grid at a time; the verdict of the
  // check stays as it is.
  for (FrameId f : grids) checks::AddNoiseLines(std::string(Info(f).windowCaption), SlotData(wb, f), r.lines);
  return r;
}

// For results with no independent check here, such as a sum or a transpose: the verdict rests
// solely on the number of entries that look like rounding noise.
checks::CheckReport NoiseOnly(const Workbench& wb, FrameId f) {
  checks::CheckReport r;
  r.subject = std::string(Info(f).windowCaption);
  checks::AddNoiseLines(r.subject, SlotData(wb, f), r.lines);
  const checks::NoiseScan scan = checks::RoundingNoise(SlotData(wb, f));
  r.verdict = scan.count == 0 ? std::string(checks::kAccurate)
                              : "entries at the level of rounding noise may stand for exact zeros";
  return r;
}

// The rows [1, rows] and columns [first, last] of m.
Matrix Columns(const Matrix& m, std::int32_t first, std::int32_t last) {
  Matrix part(m.rows(), last - first + 1);
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  for (std::int32_t i = 0; i < m.rows(); ++i) {
    // Entries are stored row by row and first counts from 1. Taking column 4 of a 3 by 4 matrix
    // copies the entries at offsets 3, 7 and 11.
    const double* from = m.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(m.cols()) +
                         static_cast<std::size_t>(first - 1);
    std::copy(from, from + width, part.data() + static_cast<std::size_t>(i) * width);
  }
  return part;
}

checks::CheckReport CheckSolution(const Workbench& wb) {
  const Matrix& s = SlotData(wb, FrameId::System);
  const Matrix& x = SlotData(wb, FrameId::Solution);
  // In this mode the system slot holds only the right-hand side, so the coefficient matrix has to
  // be rebuilt from the saved factors before the solution can be checked.
  if (wb.systemMode == 1) {
    // A = Pᵀ L U from the saved factors; the system slot holds b.
    const std::int32_t n = wb.savedL.rows();
    // The factors outlive a reset of A and the system may have been replaced since, so the sizes
    // are compared before anything is indexed.
    if (!wb.savedLU || wb.savedU.rows() != n || wb.savedU.cols() != n || wb.savedMap.rows() != n ||
        s.rows() != n || s.cols() != 1) {
      checks::CheckReport r;
      r.subject = "Solution by LU factors";
      r.verdict = "not checked: the saved factors do not match the system";
      return r;
    }
    Matrix lu(n, n);
    for (std::int32_t i = 1; i <= n; ++i) {
      for (std::int32_t j = 1; j <= n; ++j) {
        long double sum = 0.0L;
        // L is lower and U upper triangular, so terms beyond min(i, j) are zero. The diagonal of L
        // is taken as 1 without reading it. For i = 2, j = 3 the sum is L(2,1)·U(1,3) + U(2,3).
        for (std::int32_t k = 1; k <= std::min(i, j); ++k) {
          const double l = k == i ? 1.0 : wb.savedL(i, k);
          sum += static_cast<long double>(l) * wb.savedU(k, j);
        }
        lu(i, j) = static_cast<double>(sum);
      }
    }
    Matrix a(n, n);
    for (std::int32_t i = 1; i <= n; ++i) {
      const double row = wb.savedMap(i, 1);
      // The map is stored as doubles and is used as a row index below. Written as a negated test,
      // the condition also turns away a NaN, which would pass a plain test for being out of range.
      if (!(row >= 1.0 && row <= n)) {
        checks::CheckReport r;
        r.subject = "Solution by LU factors";
        r.verdict = "not checked: the saved map of exchanges is not a permutation";
        return r;
      }
      // Row i of L·U is the row of A that the map names: with a map of 2, 1 the first row of the
      // product becomes row 2 of A. This undoes the row exchanges.
      for (std::int32_t j = 1; j <= n; ++j) a(static_cast<std::int32_t>(row), j) = lu(i, j);
    }
    checks::CheckReport r = checks::CheckSquareSystem(a, s, x, "Solution by LU factors").report;
    r.lines.insert(r.lines.begin(), "A is taken as Pᵀ·L·U of the saved factors");
    return r;
  }
  // In the other modes the slot holds the coefficients with the right-hand side as last column, so
  // a 3 by 4 slot gives n = 3. An empty slot or a single column leaves no coefficients.
  const std::int32_t n = s.cols() - 1;
  if (n < 1) {
    checks::CheckReport r;
    r.subject = "System solution";
    r.verdict = "not checked: the system has no coefficients";
    return r;
  }
  const Matrix a = Columns(s, 1, n);
  const Matrix b = Columns(s, n + 1, n + 1);
  // Mode 2 is judged by the normal equations, as for a least-squares solution; the remaining modes
  // are judged as a square system.
  if (wb.systemMode == 2) return checks::CheckNormalEquations(a, b, x).report;
  return checks::CheckSquareSystem(a, b, x, "One-shot solution").report;
}

const std::vector<Subject>& Subjects() {
  // Built once, on the first call, and not changed afterwards, so Refresh can hold pointers to its
  // elements. The order of the pushes is the order of the entries in the window.
  static const std::vector<Subject> subjects = [] {
    std::vector<Subject> s;
    // The fingerprint chains A and the value, so a changed A gets a new check even when the
    // determinant happens to be the same number.
    s.push_back({"Determinant",
                 [](const Workbench& wb) { return wb.determinant.exists && HasA(wb); },
                 [](const Workbench& wb) { return Fingerprint(wb.determinant.value, Fingerprint(SlotData(wb, FrameId::A))); },
                 [](const Workbench& wb) {
                   return checks::CheckDeterminant(SlotData(wb, FrameId::A), wb.determinant.value).report;
                 }});
    s.push_back({"Definiteness",
                 [](const Workbench& wb) {
                   const Matrix& a = SlotData(wb, FrameId::A);
                   // Definiteness is checked for a square A only; otherwise the subject counts as
                   // absent and its entry is dropped.
                   return wb.definiteness.exists && HasA(wb) && a.rows() == a.cols();
                 },
                 [](const Workbench& wb) { return Fingerprint(wb.definiteness.text, Fingerprint(SlotData(wb, FrameId::A))); },
                 [](const Workbench& wb) {
                   return checks::CheckDefiniteness(SlotData(wb, FrameId::A), wb.definiteness.text).report;
                 }});
    s.push_back({"Inverse",
                 [](const Workbench& wb) { return wb.exists(FrameId::Inverse) && HasA(wb); },
                 [](const Workbench& wb) { return Fingerprint(SlotData(wb, FrameId::Inverse)); },
                 [](const Workbench& wb) {
                   return WithNoise(checks::CheckInverse(SlotData(wb, FrameId::A), SlotData(wb, FrameId::Inverse)).report,
                                    wb, {FrameId::Inverse});
                 }});
    s.push_back({"Adjoint",
                 [](const Workbench& wb) { return wb.exists(FrameId::Adjoint) && HasA(wb); },
                 [](const Workbench& wb) { return Fingerprint(SlotData(wb, FrameId::Adjoint)); },
                 [](const Workbench& wb) {
                   return WithNoise(checks::CheckAdjoint(SlotData(wb, FrameId::A), SlotData(wb, FrameId::Adjoint)).report,
                                    wb, {FrameId::Adjoint});
                 }});
    s.push_back({"LU",
                 [](const Workbench& wb) { return wb.exists(FrameId::L) && HasA(wb); },
                 [](const Workbench& wb) {
                   return Fingerprint(SlotData(wb, FrameId::Exchanges),
                                      Fingerprint(SlotData(wb, FrameId::U), Fingerprint(SlotData(wb, FrameId::L))));
                 },
                 [](const Workbench& wb) {
                   return WithNoise(checks::CheckLU(SlotData(wb, FrameId::A), SlotData(wb, FrameId::L),
                                                    SlotData(wb, FrameId::U), SlotData(wb, FrameId::Exchanges))
                                        .report,
                                    wb, {FrameId::L, FrameId::U});
                 }});
    s.push_back({"QR",
                 [](const Workbench& wb) { return wb.exists(FrameId::Q) && HasA(wb); },
                 [](const Workbench& wb) { return Fingerprint(SlotData(wb, FrameId::R), Fingerprint(SlotData(wb, FrameId::Q))); },
                 [](const Workbench& wb) {
                   return WithNoise(checks::CheckQR(SlotData(wb, FrameId::A), SlotData(wb, FrameId::Q),
                                                    SlotData(wb, FrameId::R))
                                        .report,
                                    wb, {FrameId::Q, FrameId::R});
                 }});
    s.push_back({"Eigen",
                 [](const Workbench& wb) { return wb.exists(FrameId::Eigenvalues) && HasA(wb); },
                 [](const Workbench& wb) {
                   return Fingerprint(wb.eigen.eigenvectors, Fingerprint(wb.eigen.eigenvalues));
                 },
                 [](const Workbench& wb) {
                   const Matrix& a = SlotData(wb, FrameId::A);
                   // A may have been replaced since the run, and a comparison with a matrix of
                   // another order would be meaningless. The report says so instead of leaving the
                   // entry out.
                   if (a.rows() != wb.eigen.order || a.cols() != wb.eigen.order) {
                     checks::CheckReport r;
                     r.subject = "Eigen(A)";
                     r.verdict = "not checked: A has changed its order since the eigen run";
                     return r;
                   }
                   // Eigenvalues can be there without vectors; an empty matrix then stands for
                   // them, and a line in the report mentions it.
                   const Matrix vectors = wb.exists(FrameId::Eigenvectors) ? wb.eigen.eigenvectors : Matrix();
                   checks::CheckReport r = checks::CheckEigen(a, wb.eigen.eigenvalues, vectors, wb.eigen.foundCount,
                                                              wb.eigenParameters.cycleLimit)
                                               .report;
                   if (vectors.empty()) r.lines.push_back("no eigenvectors on the workbench");
                   return r;
                 }});
    s.push_back({"Solution",
                 [](const Workbench& wb) { return wb.exists(FrameId::Solution) && wb.exists(FrameId::System); },
                 [](const Workbench& wb) {
                   // The mode is mixed in because it decides which check applies: the same numbers
                   // solved in another mode need a new report.
                   return Mix(Fingerprint(SlotData(wb, FrameId::Solution)), static_cast<std::uint64_t>(wb.systemMode));
                 },
                 &CheckSolution});
    for (FrameId f : {FrameId::Sum, FrameId::Difference, FrameId::Product, FrameId::Transpose, FrameId::Created}) {
      // The lambdas capture f by value since they outlive the loop.
      s.push_back({Info(f).window.data(),
                   [f](const Workbench& wb) { return wb.exists(f) && !SlotData(wb, f).empty(); },
                   [f](const Workbench& wb) { return Fingerprint(SlotData(wb, f)); },
                   [f](const Workbench& wb) { return NoiseOnly(wb, f); }});
    }
    return s;
  }();
  return subjects;
}

// Returns null when the view has no entry for the key. The pointer leads into view.entries and is
// good only until Refresh replaces them.
const CheckEntry* Find(const ChecksView& view, const std::string& key) {
  for (const CheckEntry& e : view.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

void Refresh(Core& core, bool includeSkipped) {
  ChecksView& view = core.checks;
  const Workbench& wb = core.wb;
  // The new list is built apart from the view, because Find still reads the old entries. If the
  // long task throws something other than bad_alloc, the view stays as it was.
  std::vector<CheckEntry> next;
  std::vector<std::size_t> pending;  // indices into next, with the subject beside
  std::vector<const Subject*> pendingSubjects;
  for (const Subject& s : Subjects()) {
    if (!s.present(wb)) continue;
    const std::uint64_t fp = s.fingerprint(wb);
    const CheckEntry* old = Find(view, s.key);
    // A skipped entry with an unchanged fingerprint is kept as skipped after a task, so a
    // cancelled check does not start again by itself; opening the window passes includeSkipped and
    // retries it.
    if (old != nullptr && old->fingerprint == fp && !(includeSkipped && old->skipped)) {
      next.push_back(*old);
      continue;
    }
    CheckEntry fresh;
    fresh.key = s.key;
    fresh.fingerprint = fp;
    next.push_back(fresh);
    // An index is kept rather than a pointer, since next may move its elements as it grows.
    pending.push_back(next.size() - 1);
    pendingSubjects.push_back(&s);
  }
  std::string note;
  if (!pending.empty()) {
    // An optional left empty marks a check that was not reached, because of a cancel or lack of
    // memory.
    std::vector<std::optional<checks::CheckReport>> reports(pending.size());
    bool finished = false;
    bool outOfMemory = false;
    try {
      finished = core.desktop.RunLongTask("Checks", [&] {
        // The reference library keeps to one thread on the worker: its own threads
        // spin, and on a shared machine they slowed the checks twentyfold.
        checks::UseLibraryThreads(1);
        const double total = static_cast<double>(pending.size());
        for (std::size_t k = 0; k < pending.size(); ++k) {
          // Each check gets an equal share of the progress bar: with four pending, the second runs
          // from 0.25 to 0.5.
          ProgressPhase phase(static_cast<double>(k) / total, static_cast<double>(k + 1) / total);
          reports[k] = pendingSubjects[k]->check(wb);
          // Comes after the report is stored, so a cancel noticed here still keeps the check just
          // done.
          ReportProgress(1, 1);
        }
      });
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    // Reports finished before a cancel or a failed allocation are used; the others become skipped
    // entries that state the reason.
    for (std::size_t k = 0; k < pending.size(); ++k) {
      CheckEntry& e = next[pending[k]];
      if (reports[k]) {
        e.report = std::move(*reports[k]);
      } else {
        e.skipped = true;
        e.report.subject = e.key;
        e.report.verdict = outOfMemory ? "not checked: the memory ran out" : "not checked: the checks were cancelled";
      }
    }
    // Tested first, because finished is false after a failed allocation too and the note would
    // otherwise speak of a cancel.
    if (outOfMemory) {
      note = "Some checks were skipped: the memory available ran out. The results are as they were.";
    } else if (!finished) {
      note = "Some checks were skipped: they were cancelled. \"Checks\" computes them again.";
    }
  }
  view.entries = std::move(next);
  view.note = std::move(note);
  // Raised on every refresh, even when all entries were kept.
  ++view.revision;
}

}  // namespace

// Passes false, so checks skipped earlier wait for the Checks button unless their result has
// changed.
void FollowLastTask(Core& core) { Refresh(core, false); }

void cmdChecks_Click(Core& core) {
  // Refreshing comes before showing, so the window opens on current entries. It opens after a
  // cancel as well, with the note explaining the gaps.
  Refresh(core, true);
  core.checks.window.Show();
}

void CloseChecksWindow(Core& core) { core.checks.window.Hide(); }

// Reads nothing but the view and computes no checks. The note appears only when there is one, and
// a blank line precedes each entry.
std::vector<std::string> ChecksLines(const ChecksView& view) {
  std::vector<std::string> lines;
  lines.push_back("Checks beside the results: computed after each task and solve; the results are never changed.");
  lines.push_back("Reference library: " + checks::ReferenceLibrary() + " (one thread of its own); residuals summed in long double.");
  if (!view.note.empty()) lines.push_back(view.note);
  if (view.entries.empty()) {
    lines.push_back("");
    lines.push_back("No results on the workbench to check.");
  }
  for (const CheckEntry& e : view.entries) {
    lines.push_back("");
    lines.push_back(e.report.subject);
    for (const std::string& line : e.report.lines) lines.push_back("  " + line);
    lines.push_back("  Verdict: " + e.report.verdict);
  }
  return lines;
}

void cmdCopyChecks_Click(Core& core) {
  std::string text;
  // Copies the stored text without a refresh, ending each line, the last included, with a newline.
  for (const std::string& line : ChecksLines(core.checks)) {
    text += line;
    text += '\n';
  }
  core.desktop.SetClipboardText(text);
}

}  // namespace mxb
