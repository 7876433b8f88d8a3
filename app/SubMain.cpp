#include "app/SubMain.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "app/QuitOnSignal.h"
#include "app/SeparatorRestore.h"
#include "core/Association.h"
#include "core/Core.h"
#include "core/DecimalPoint.h"
#include "core/grids/Populate.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

namespace mxb {

namespace {

// The main window's load: A's grid window exists (hidden) before the column widths
// are taken from it, and the command-line project opens with those widths in force.
void frmMXB_Load(Core& core, Screen& screen, std::string_view commandLine) {
  // Reading the default width of column 0 creates A's grid window, hidden.
  ComputeColumnWidths(core.wb, screen.gridWindows().ReadDefaultColumnWidth());
  screen.gridWindows().ReadGridMetrics();

  // The same way as a file dropped onto the main window.
  screen.mainWindow().OpenFiles({std::string(commandLine)});
}

// Closing the main window ends the run: the separator goes back first, then every
// other window goes, and the event loop ends (the windows themselves are destroyed
// when the screen goes).
void frmMXB_Unload(SeparatorRestore& restore, const QWidget* mainWindow) {
  restore.RestoreNow();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != mainWindow) w->hide();
  }
  QCoreApplication::quit();
}

}  // namespace

std::string CommandLineText(int argc, char* argv[]) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

std::string StartupProjectPath(std::string_view commandLine) {
  return MainWindow::ProjectPathOf(commandLine);
}

int RunWorkbench(QtDesktop& desktop, std::string_view commandLine) {
  // Core holds the main window's state before any widget exists, so the guard can
  // end the program before the main window is loaded.
  Core core(desktop);
  DecimalPoint decimalPoint(desktop);
  if (!decimalPoint.CheckDecimalSeparator()) return 0;
  SeparatorRestore restore(decimalPoint);
  // From here on SIGINT, SIGTERM and SIGHUP end the event loop, and the run ends
  // below like any other: the separator goes back, the windows go.
  QuitOnSignal quitOnSignal;

  // Every window shows the program's icon, the file beside the executable.
  QApplication::setWindowIcon(QIcon(
      QString::fromStdString(JoinPath(desktop.ProgramFolder(), kIconFileName))));

  Screen screen(core, desktop);
  MainWindow& mainWindow = screen.mainWindow();
  QObject::connect(&mainWindow, &MainWindow::closing, &mainWindow,
                   [&restore, &mainWindow] { frmMXB_Unload(restore, &mainWindow); });
  frmMXB_Load(core, screen, commandLine);

  core.mainWindow.Show();
  screen.Sync();
  mainWindow.show();
  const int exitCode = QApplication::exec();
  restore.RestoreNow();
  return exitCode;
}

int Main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // QApplication has taken its own options out of argv by now.
  const std::string commandLine = CommandLineText(argc, argv);
  QtDesktop desktop;
  return RunWorkbench(desktop, commandLine);
}

}  // namespace mxb
