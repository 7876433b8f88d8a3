// One keystroke into A's editor with the sync of every window that follows it, and one
// Toggle Width, against the shape of A: 1000 by 1000, 1 by 4194304, 4194304 by 1.
// Goal: a keystroke costs the same whatever the shape (well under a millisecond), and
// Toggle Width of the widest grid takes a fraction of a second, not minutes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/Core.h"
#include "core/grids/GridWindow.h"
#include "core/Lifecycle.h"
#include "core/grids/Populate.h"
#include "ui/GridWindowForm.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

namespace {

using namespace mxb;

// The workbench as start-up leaves it, with A created in the given shape, its window
// shown and the editor open over (1, 1).
struct Workbench {
  QtDesktop desktop;
  Core core{desktop};
  Screen screen{core, desktop};
  GridWindowForm* a = nullptr;

  Workbench(std::int64_t rows, std::int64_t cols) {
    ComputeColumnWidths(core.wb, screen.gridWindows().ReadDefaultColumnWidth());
    screen.gridWindows().ReadGridMetrics();
    screen.mainWindow().show();
    core.main[ctl::txtRowsA].text = std::to_string(rows);
    core.main[ctl::txtColsA].text = std::to_string(cols);
    cmdCreateA_Click(core);
    screen.Sync();
    MSFlexGrid_Click(core, FrameId::A, 1, 1);
    screen.Sync();
    a = screen.gridWindows().form(FrameId::A);
  }

  // A key typed into the editor, as the window system delivers it.
  void Type(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(a->editor(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(a->editor(), &release);
  }
};

void Shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "cols"});
  b->Args({1000, 1000})->Args({1, 4194304})->Args({4194304, 1});
}

// A digit, then Backspace, so the entry stays short: two keystrokes per iteration.
void BM_KeystrokeAndSync(benchmark::State& state) {
  Workbench w(state.range(0), state.range(1));
  if (w.a == nullptr || !w.a->editor()->isVisible()) {
    state.SkipWithError("A's editor did not open");
    return;
  }
  for (auto _ : state) {
    w.Type(Qt::Key_7, QStringLiteral("7"));
    w.Type(Qt::Key_Backspace, QString(QChar(8)));
  }
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["per keystroke"] =
      benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeAndSync)->Apply(Shapes)->Unit(benchmark::kMicrosecond);

// Narrow to wide and back: every column width changes twice.
void BM_ToggleWidthTwice(benchmark::State& state) {
  Workbench w(state.range(0), state.range(1));
  for (auto _ : state) {
    w.a->toggleWidth()->click();
    w.a->toggleWidth()->click();
  }
}
BENCHMARK(BM_ToggleWidthTwice)->Apply(Shapes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
