/*
 * Drives the system panel through its three modes, one-shot, overdetermined and by saved factors,
 * and compares what the windows show and what the core holds. TypeSystem sends keys through the
 * cell editor into the core's System slot; a solve then fills the solution window and, depending
 * on mode and outcome, the results log, which SolutionShown and ResultsShown read back. The rig is
 * the only shared state and is rebuilt for each test. Within a test the order matters, since later
 * solves build on the system, solution and log that earlier ones left.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "core/grids/Populate.h"
#include "core/ResultsLog.h"
#include "support/Matrices.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"

using mxb::FrameId;

// A person's way through the system panel on the real windows: choose a mode, type
// the counts, create, type the system into frmSystem's grid, solve, and read the
// solution in frmSolution and the reports in the Results window.
//
// With MATRIVO_SCREENSHOTS set, the windows are kept as pictures (support/Screenshots.h).
class TestSystems : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  template <class W = QWidget>
  W* Control(const char* name) {
    return rig->Control<W>(name);
  }
  void Click(const char* name) { rig->Click(name); }
  QString Text(const char* box) { return Control<QLineEdit>(box)->text(); }
  void TypeInto(const char* box, const char* text) { rig->TypeInto(box, text); }
  QWidget* Window(FrameId f) { return rig->GridWindow(f); }
  // Null when the window does not exist or holds no table of that name. Tests that use the result
  // directly first wait for the window to be visible.
  QTableView* Grid(FrameId f, const char* name) {
    QWidget* w = Window(f);
    return w == nullptr ? nullptr : w->findChild<QTableView*>(QLatin1String(name));
  }

  // Types the entries row by row into frmSystem: the right arrow moves on and wraps.
  void TypeSystem(std::initializer_list<const char*> entries) {
    QTableView* grid = Grid(FrameId::System, "MSFlexGridSystem");
    // A failure here leaves only this helper, so the test goes on with nothing typed.
    QVERIFY(grid != nullptr);
    // A click on the first cell opens the editor there.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    auto* editor = Window(FrameId::System)->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QVERIFY(editor != nullptr);
    // Keys are sent straight to the editor, so typing waits until it is open on the first cell and
    // has the focus.
    QTRY_VERIFY(editor->isVisible() && editor->hasFocus());
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      // The arrow precedes each entry but the first. After the last entry no key follows, so the
      // editor stays on that cell.
      if (it != entries.begin()) QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, *it);
    }
  }

  // The solution as frmSolution shows it: each row's label and value.
  QStringList SolutionShown() {
    QTableView* grid = Grid(FrameId::Solution, "MSFlexGridSolution");
    // Grid gives null when there is no window, so the visibility test behind the || never meets a
    // null pointer. A hidden window gives an empty list too.
    if (grid == nullptr || !Window(FrameId::Solution)->isVisible()) return {};
    QStringList rows;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      // The row header carries the label up to the equals sign, so header and value join to a line
      // such as "  x(1) = 2".
      rows << m->headerData(r, Qt::Vertical).toString() + m->index(r, 0).data().toString();
    }
    return rows;
  }

  QStringList ResultsShown() {
    QWidget* w = rig->screen.resultsWindow().window();
    // No window gives an empty list. An existing window is read whether it is visible or not.
    if (w == nullptr) return {};
    auto* list = w->findChild<QListView*>(QStringLiteral("lstResults"));
    QStringList lines;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      lines << list->model()->index(r, 0).data().toString();
    }
    return lines;
  }

  // A picture for a person to look at, kept only when asked for.
  void Shoot(QWidget* w, const char* name) {
    if (w != nullptr) mxb::test::KeepScreenshot(*w, QString::fromLatin1(name));
  }

  void ExpectNoMessage() {
    // Covers all messages since the rig began or the list was last cleared, not just those of the
    // last click; a failure prints the newest one.
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    // The widths are based on the default column width that the grid windows report, and are set
    // before Start, so before a test creates a window.
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
  }

  void cleanup() { rig.reset(); }

  void oneShotSolutionAndItsFailure() {
    QVERIFY(Control<QRadioButton>("OptSystem(0)")->isChecked());
    QVERIFY(!Control("txtUnknowns")->isEnabled());
    QVERIFY(!Control("cmdSolve")->isEnabled());
    TypeInto("txtEquations", "3");
    // In one-shot mode the unknowns box is locked and follows the equations box: 3 gives 3, then 2
    // gives 2.
    QCOMPARE(Text("txtUnknowns"), QStringLiteral("3"));
    TypeInto("txtEquations", "2");
    QCOMPARE(Text("txtUnknowns"), QStringLiteral("2"));

    Click("cmdCreateSystem");
    ExpectNoMessage();
    QTRY_VERIFY(Window(FrameId::System) != nullptr && Window(FrameId::System)->isVisible());
    // Once the system exists its size is fixed, so Create and the equations box are disabled while
    // Solve becomes available.
    QVERIFY(!Control("cmdCreateSystem")->isEnabled());
    QVERIFY(!Control("txtEquations")->isEnabled());
    QVERIFY(Control("cmdSolve")->isEnabled());
    QTableView* grid = Grid(FrameId::System, "MSFlexGridSystem");
    // Columns count from 0: with two unknowns in columns 0 and 1, the right-hand side is column 2.
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" =  R.H.S."));

    // x1 + x2 = 3 and x1 - x2 = 1.
    TypeSystem({"1", "1", "3", "1", "-1", "1"});
    // The last 1 has reached the core although no key left its cell, so an entry counts as soon as
    // it is typed.
    QCOMPARE(rig->core.wb.slot(FrameId::System).data, mxb::test::Rows({{1, 1, 3}, {1, -1, 1}}));
    Shoot(Window(FrameId::System), "frmSystem");

    Click("cmdSolve");
    ExpectNoMessage();
    QTRY_VERIFY(Window(FrameId::Solution) != nullptr && Window(FrameId::Solution)->isVisible());
    // Adding the equations gives 2 x1 = 4, so x1 = 2 and x2 = 3 - 2 = 1.
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 2", "  x(2) = 1"}));
    QVERIFY(Control("fraFrame(14)")->isVisible());
    QCOMPARE(Control<QLabel>("lblRowsSolution")->text(), QStringLiteral("2"));
    QVERIFY2(rig->screen.resultsWindow().window() == nullptr, "a solved system writes no log");
    QVERIFY(!Control("cmdShowResults")->isEnabled());
    Shoot(Window(FrameId::Solution), "frmSolution");
    Shoot(&rig->screen.mainWindow(), "main_solved");

    // Make the second equation 2 x1 + 2 x2 = 5 over x1 + x2 = 2: inconsistent.
    TypeSystem({"1", "1", "2", "2", "2", "5"});
    Click("cmdSolve");
    QTRY_VERIFY(rig->screen.resultsWindow().window() != nullptr &&
                rig->screen.resultsWindow().window()->isVisible());
    QCOMPARE(ResultsShown(), QStringList({"ERROR:", "THE SYSTEM IS INCONSISTENT.",
                                          QString::fromStdString(std::string(mxb::RulerLine()))}));
    QVERIFY(Control("cmdShowResults")->isEnabled());
    // The failed solve leaves the solution of the earlier system on show.
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 2", "  x(2) = 1"}));
    Shoot(rig->screen.resultsWindow().window(), "frmResults");
  }

  void overdeterminedSystemAndAModeThatDoesNotFit() {
    QTest::mouseClick(Control("OptSystem(2)"), Qt::LeftButton);
    QVERIFY(Control("txtUnknowns")->isEnabled());
    TypeInto("txtEquations", "2");
    TypeInto("txtUnknowns", "3");
    Click("cmdCreateSystem");
    QCOMPARE(rig->desktop.lastText(), std::string("Can't have more unknowns than equations"));
    // The refusal comes before anything is built: 2 equations for 3 unknowns open no window, and
    // the counts can still be corrected.
    QVERIFY(Window(FrameId::System) == nullptr);

    // x1 = 1, x2 = 2 and x1 + x2 = 4.
    TypeInto("txtEquations", "3");
    TypeInto("txtUnknowns", "2");
    Click("cmdCreateSystem");
    QTRY_VERIFY(Window(FrameId::System) != nullptr && Window(FrameId::System)->isVisible());
    TypeSystem({"1", "0", "1", "0", "1", "2", "1", "1", "4"});
    Click("cmdSolve");
    QTRY_VERIFY(Window(FrameId::Solution) != nullptr && Window(FrameId::Solution)->isVisible());
    // No exact solution exists, since 1 + 2 is not 4, so this is the least squares one. The normal
    // equations 2 x1 + x2 = 5 and x1 + 2 x2 = 6 give x1 = 4/3 and x2 = 7/3.
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 1.333333", "  x(2) = 2.333333"}));
    QCOMPARE(Control<QLabel>("lblRowsSolution")->text(), QStringLiteral("2"));
    // The ruler goes into the log, which stays out of sight.
    QCOMPARE(rig->core.results.lines, std::vector<std::string>({std::string(mxb::RulerLine())}));
    QVERIFY(rig->screen.resultsWindow().window() == nullptr);
    QVERIFY(!Control("cmdShowResults")->isEnabled());

    // The same system cannot be solved in one shot: it is refused and nothing changes.
    rig->desktop.messages.clear();
    QTest::mouseClick(Control("OptSystem(0)"), Qt::LeftButton);
    Click("cmdSolve");
    QCOMPARE(rig->desktop.lastText(),
             std::string("A one-shot solution needs as many equations as unknowns; this system "
                         "has 3 equations and 2 unknowns. Create the system again in this mode."));
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 1.333333", "  x(2) = 2.333333"}));

    // Reset: no system, no solution, the start state of the panel.
    Click("cmdResetSystem");
    QVERIFY(Window(FrameId::System) == nullptr);
    QVERIFY(Window(FrameId::Solution) == nullptr);
    QVERIFY(!Control("fraFrame(14)")->isVisible());
    // The equations box held 3 before, so the 2 shows a return to the start value and not a kept
    // entry.
    QCOMPARE(Text("txtEquations"), QStringLiteral("2"));
    QCOMPARE(Text("txtUnknowns"), QStringLiteral("2"));
    QVERIFY(Control<QRadioButton>("OptSystem(0)")->isChecked());
    QVERIFY(!Control("txtUnknowns")->isEnabled());
    QVERIFY(Control("cmdCreateSystem")->isEnabled());
  }

  void solutionBySavedFactors() {
    QTest::mouseClick(Control("OptSystem(1)"), Qt::LeftButton);
    QVERIFY2(!Control("cmdCreateSystem")->isEnabled(), "no saved factors yet");
    QVERIFY(Control("cmdRetrieveLU")->isEnabled());
    QVERIFY(!Control("txtEquations")->isEnabled());

    // A = rows (2, 1) and (4, 3), factored with pivoting: its factors are saved.
    Click("cmdCreateA");
    QTRY_VERIFY(Window(FrameId::A) != nullptr && Window(FrameId::A)->isVisible());
    QTableView* a = Grid(FrameId::A, "MSFlexGridA");
    QTest::mouseClick(a->viewport(), Qt::LeftButton, {},
                      a->visualRect(a->model()->index(0, 0)).center());
    auto* editor = Window(FrameId::A)->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QTRY_VERIFY(editor->isVisible() && editor->hasFocus());
    const char* entries[] = {"2", "1", "4", "3"};
    for (const char* e : entries) {
      // This compares addresses, not text, and so skips the arrow for the first literal only. The
      // entries must stay distinct, because equal literals may share one address.
      if (e != entries[0]) QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, e);
    }
    Click("cmdTask(8)");
    ExpectNoMessage();
    QVERIFY(rig->core.wb.savedLU);
    QVERIFY(Control("cmdCreateSystem")->isEnabled());
    // The counts come from the saved factors, which are of order 2; nobody typed them.
    QCOMPARE(Text("txtEquations"), QStringLiteral("2"));
    QCOMPARE(Text("txtUnknowns"), QStringLiteral("2"));

    Click("cmdCreateSystem");
    QTRY_VERIFY(Window(FrameId::System) != nullptr && Window(FrameId::System)->isVisible());
    // The factors stand in for the coefficients, so the grid has just the right-hand side column.
    QCOMPARE(Grid(FrameId::System, "MSFlexGridSystem")->model()->columnCount(), 1);
    TypeSystem({"3", "7"});
    Click("cmdSolve");
    ExpectNoMessage();
    QTRY_VERIFY(Window(FrameId::Solution) != nullptr && Window(FrameId::Solution)->isVisible());
    // Check: 2*1 + 1*1 = 3 and 4*1 + 3*1 = 7.
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 1", "  x(2) = 1"}));
    // A success by factors adds only the ruler, out of sight.
    QCOMPARE(rig->core.results.lines, std::vector<std::string>({std::string(mxb::RulerLine())}));
    QVERIFY(!rig->core.results.window.visible);

    // Another right-hand side by the same factors.
    TypeSystem({"1", "0"});
    Click("cmdSolve");
    // Check: 2*1.5 - 2 = 1 and 4*1.5 - 3*2 = 0. The solution window is already open, so there is
    // nothing to wait for.
    QCOMPARE(SolutionShown(), QStringList({"  x(1) = 1.5", "  x(2) = -2"}));
    // One ruler for each of the two successful solves.
    QCOMPARE(rig->core.results.lines.size(), std::size_t{2});
    Shoot(&rig->screen.mainWindow(), "main_by_lu");
  }
};

QTEST_MAIN(TestSystems)
#include "tst_systems.moc"
