// The Exact window as a person uses it: opened from the main window, its task list
// clicked, the exact grid read beside the 64-bit one, the copy buttons.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <memory>

#include "core/Dispatch.h"
#include "core/grids/GridWindow.h"
#include "core/Publish.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"
#include "ui/ExactWindow.h"

using mxb::FrameId;

// Each test starts without A and without an Exact window. The rig keeps its own clipboard text
// here, so copies are checked in rig->desktop.clipboard and not on the real clipboard.
class TestExact : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  // A as typed into its grid, through core, and the screen brought in line.
  void TypeA(int rows, int cols, std::initializer_list<const char*> texts) {
    // The matrix has to exist before its cells can be written. Cells go in as text so that .1
    // stays the decimal 1/10 and not the nearest double. The list must hold rows times cols texts,
    // row by row, since the iterator is not checked.
    mxb::PublishMatrix(rig->core, FrameId::A, mxb::Matrix(rows, cols));
    auto it = texts.begin();
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) mxb::WriteTypedCell(rig->core, FrameId::A, i, j, *it++);
    }
    rig->screen.Sync();
  }

  // Null until the window has been opened for the first time.
  mxb::ExactWindow* Window() { return mxb::ExactWindow::Of(&rig->screen.mainWindow()); }
  template <class W>
  W* Part(const char* name) {
    // Window() must not be null here. A wrong part name ends the whole test program, so callers
    // need not check the result.
    W* w = Window()->findChild<W*>(QLatin1String(name));
    if (w == nullptr) qFatal("no %s", name);
    return w;
  }
  void ClickTask(const QString& caption) {
    auto* list = Part<QListWidget>("lstExactTasks");
    // Needs exactly one item with this caption; a failure returns from this helper, not from the
    // test.
    const auto items = list->findItems(caption, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    const QRect r = list->visualItemRect(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Row and column count from 0, whereas core and MarkOf count from 1.
  QString Cell(const char* grid, int row, int col, int role = Qt::DisplayRole) {
    QAbstractItemModel* m = Part<QTableView>(grid)->model();
    return m->data(m->index(row, col), role).toString();
  }
  QString Text(const char* label) { return Part<QLabel>(label)->text(); }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    QVERIFY(rig->Start());
  }
  void cleanup() { rig.reset(); }

  void ButtonOpensTheWindowAndTheTaskListFillsTheGrid() {
    TypeA(2, 2, {".1", ".2", ".3", ".4"});
    rig->Click("cmdTask(5)");  // the 64-bit inverse, for the side by side
    QVERIFY(Window() == nullptr);
    mxb::test::KeepScreenshot(rig->screen.mainWindow(), QStringLiteral("main-window"));
    rig->Click("cmdExact");
    QVERIFY(Window() != nullptr);
    QTRY_VERIFY(Window()->isVisible());
    QVERIFY(rig->screen.mainWindow().screen()->availableGeometry().contains(Window()->geometry()));
    QCOMPARE(Part<QListWidget>("lstExactTasks")->count(), 11);

    // The determinant is .04 - .06 = -1/50, so the inverse is -50 times (.4, -.2; -.3, .1), that
    // is -20, 10, 15 and -5. Whole numbers come out only if the cells were read as decimals.
    ClickTask(QStringLiteral("Inverse(A)"));
    QCOMPARE(Cell("grdExact", 0, 0), QStringLiteral("-20"));
    QCOMPARE(Cell("grdExact", 0, 1), QStringLiteral("10"));
    QCOMPARE(Cell("grdExact", 1, 0), QStringLiteral("15"));
    QCOMPARE(Cell("grdExact", 1, 1), QStringLiteral("-5"));
    QVERIFY(Text("lblCounterpart").startsWith(QStringLiteral("64-bit: Inverse(A) on the workbench")));
    // Every 64-bit entry that is not the nearest double says how far off it is.
    const mxb::ExactBlock& block = Window()->view().blocks.at(0);
    int marked = 0;
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        // The mark in core decides, and the cell text and the tooltip must both agree with it, for
        // marked and unmarked entries alike.
        const bool mark = mxb::MarkOf(block, i + 1, j + 1).has_value();
        marked += mark ? 1 : 0;
        QCOMPARE(Cell("grdDouble", i, j).endsWith(QStringLiteral(" ulp)")), mark);
        QCOMPARE(Cell("grdDouble", i, j, Qt::ToolTipRole).isEmpty(), !mark);
      }
    }
    // Guards the loop above, which would also pass if no entry were ever marked.
    QVERIFY(marked > 0);
    QVERIFY(Text("lblLargestNumber").startsWith(QStringLiteral("Largest number: 2 digits")));
    QVERIFY(Text("lblExactSource").startsWith(QStringLiteral("A: the decimals its cells spell")));
    QVERIFY(Part<QLabel>("lblExactOutdated")->isHidden());
    mxb::test::KeepScreenshot(*Window(), QStringLiteral("exact-inverse"));

    QTest::mouseClick(Part<QPushButton>("cmdCopyExactLatex"), Qt::LeftButton);
    QCOMPARE(rig->desktop.clipboard,
             std::string("\\begin{bmatrix}\n-20 & 10 \\\\\n15 & -5\n\\end{bmatrix}\n"));

    // A new entry of A makes the result outdated, and the window says so at once.
    mxb::WriteTypedCell(rig->core, FrameId::A, 1, 1, "1");
    // The cell was written straight into core without a Sync, so a press of a task button follows
    // to bring the windows up to date.
    rig->Click("cmdTask(3)");
    QVERIFY(Part<QLabel>("lblExactOutdated")->isVisible());
  }

  void PartsAndTheExactBoxFromTheMenu() {
    // The first pivot is 0, so the rows must change places: 2 3/2 over 0 1 is then already upper
    // triangular and is U itself.
    TypeA(2, 2, {"0", "1", "2", "1.5"});
    QAction* menu = rig->screen.mainWindow().menuItem("mnuExact");
    QVERIFY(menu != nullptr);
    menu->trigger();
    QTRY_VERIFY(Window() != nullptr && Window()->isVisible());
    ClickTask(QStringLiteral("LU factors of A"));
    auto* parts = Part<QComboBox>("cboExactPart");
    QCOMPARE(parts->count(), 3);
    QCOMPARE(parts->itemText(1), QStringLiteral("U"));
    // The part chosen in the box is the one the grid shows.
    parts->setFocus();
    // One step down from the first part reaches U, item 1. The text copied below must be that of
    // the chosen part as well.
    QTest::keyClick(parts, Qt::Key_Down);
    QCOMPARE(Cell("grdExact", 0, 1), QStringLiteral("3/2"));
    QTest::mouseClick(Part<QPushButton>("cmdCopyExactText"), Qt::LeftButton);
    QCOMPARE(rig->desktop.clipboard, std::string("2\t3/2\n0\t1\n"));

    auto* box = Part<QPlainTextEdit>("txtExactA");
    box->setFocus();
    // One line per row, with spaces between the entries. The determinant is 1/2 * 1/4 - 1/3 * 1/3
    // = 1/8 - 1/9 = 1/72, and the box takes precedence over the A on the workbench.
    QTest::keyClicks(box, "1/2 1/3");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "1/3 1/4");
    ClickTask(QStringLiteral("Determinant(A)"));
    QCOMPARE(Text("lblExactLines"), QStringLiteral("det(A) = 1/72"));
    QCOMPARE(Text("lblExactSource"), QStringLiteral("A: typed into the exact box, as fractions."));
    QCOMPARE(Text("lblCounterpart"), QStringLiteral("64-bit: no result of this task on the workbench"));
    mxb::test::KeepScreenshot(*Window(), QStringLiteral("exact-box"));

    // Closed and opened again, it shows the same result.
    Window()->close();
    QTRY_VERIFY(!Window()->isVisible());
    rig->Click("cmdExact");
    QTRY_VERIFY(Window()->isVisible());
    // A determinant fills a grid of one cell, which must have survived closing and opening again.
    QCOMPARE(Cell("grdExact", 0, 0), QStringLiteral("1/72"));
  }

  void ARefusalIsAMessageAndNothingChanges() {
    rig->Click("cmdExact");
    QTRY_VERIFY(Window() != nullptr && Window()->isVisible());
    ClickTask(QStringLiteral("Determinant(A)"));
    // One message and no more. The grid stays empty, so there is nothing to copy and the button is
    // disabled.
    QCOMPARE(rig->desktop.messages.size(), std::size_t{1});
    QCOMPARE(rig->desktop.messages.back().text, std::string("Please create matrix A"));
    QCOMPARE(Part<QTableView>("grdExact")->model()->rowCount(), 0);
    QVERIFY(!Part<QPushButton>("cmdCopyExactText")->isEnabled());
  }
};

QTEST_MAIN(TestExact)
#include "tst_exact.moc"
