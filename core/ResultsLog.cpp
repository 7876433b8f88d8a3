#include "core/ResultsLog.h"

#include "core/Core.h"

namespace mxb {

namespace {

constexpr int kRulerLength = 80;

std::string MakeRuler() {
  std::string ruler;
  ruler.reserve(kRulerLength * 3);
  for (int i = 0; i < kRulerLength; ++i) ruler += "\xE2\x80\x94";  // U+2014 EM DASH
  return ruler;
}

}  // namespace

std::string_view RulerLine() {
  static const std::string ruler = MakeRuler();
  return ruler;
}

void ShowResults(Core& core) {
  core.results.created = true;
  core.results.window.Show();
}

void AppendLine(Core& core, std::string_view text) { core.results.lines.emplace_back(text); }

void AppendRulerLine(Core& core) { AppendLine(core, RulerLine()); }

void ClearLog(Core& core) {
  core.results.lines.clear();
  ++core.results.clearCount;
}

void EnableShowResults(Core& core) { core.main[ctl::cmdShowResults].enabled = true; }

void cmdShowResults_Click(Core& core) {
  // Every show brings a minimised window back to its normal state (WindowState), so
  // the restore and the show are one step here.
  ShowResults(core);
}

void cmdClearResults_Click(Core& core) { ClearLog(core); }

bool frmResults_QueryUnload(Core& core, CloseOrigin origin) {
  core.results.window.Hide();
  return origin == CloseOrigin::User;
}

}  // namespace mxb
