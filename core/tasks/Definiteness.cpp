#include "core/tasks/Definiteness.h"

#include <optional>

#include "core/NumberText.h"
#include "core/ResultsLog.h"
#include "core/TaskRun.h"
#include "core/tasks/Basic.h"
#include "numeric/Definiteness.h"

namespace mxb {

namespace {

constexpr std::size_t kPivotColumn = 30;

// The symmetry task runs first and leaves its result: the flag, "Yes" or "No", and
// the label beside "Symmetric:".
bool RecordSymmetry(Core& core, std::string_view caption) {
  TestSymmetry(core, caption);
  return core.wb.symmetric;
}

}  // namespace

std::vector<std::string> DefinitenessLines(const DefinitenessResult& r) {
  std::vector<std::string> lines;
  const std::int32_t n = r.leadingMinor.rows();
  lines.reserve(static_cast<std::size_t>(n) + 3);
  lines.push_back("SMALLEST (OVERALL) PIVOT (ABS. VALUE)=" + WideText(r.smallestOverall));
  lines.emplace_back("SMALLEST PIVOTS (ABS.VAL.):   DETERMINANTS:");
  for (std::int32_t q = 1; q <= n; ++q) {
    // The pivot text, at most 15 digits and an exponent, always fits its column.
    std::string line = WideText(r.smallestPivot(q, 1));
    line.resize(kPivotColumn, ' ');
    line += WideText(r.leadingMinor(q, 1));
    lines.push_back(std::move(line));
  }
  lines.emplace_back(RulerLine());
  return lines;
}

void TestDefiniteness(Core& core, std::string_view caption) {
  Workbench& wb = core.wb;
  wb.rowExchanges = 0;
  if (!RecordSymmetry(core, caption)) {
    ShowOkMessage(core.desktop, "Matrix A is not symmetric.", MessageIcon::Critical);
    return;
  }

  const Matrix& a = wb.A();
  const std::optional<DefinitenessResult> r =
      RunWatched(core, caption, [&] { return Definiteness(a); });
  if (!r) return;
  // The whole block is written before any line goes in, so the log never holds part
  // of one.
  const std::vector<std::string> lines = DefinitenessLines(*r);

  wb.workRows = a.rows();
  wb.workCols = a.rows();
  wb.rowExchanges = r->rowExchanges;
  core.desktop.Beep();
  wb.definiteness.exists = true;
  wb.definiteness.text = r->text;
  core.main[ctl::lblDefiniteness].text = wb.definiteness.text;

  // The Results window always lists in Courier New, so the columns line up.
  core.results.lines.reserve(core.results.lines.size() + lines.size());
  for (const std::string& line : lines) AppendLine(core, line);
  ShowResults(core);
  EnableShowResults(core);
}

void ResetDefiniteness(Core& core) {
  core.wb.definiteness = TextResult{};
  core.main[ctl::lblDefiniteness].text.clear();
}

}  // namespace mxb
