/*
 * Runs the LU, QR and definiteness tasks through the real windows and compares what they show with
 * results small enough to work out by hand. A fresh rig is built for each test, matrix A is typed
 * in by keystrokes, a task button is clicked, and frames, labels and grid cells are then read back
 * from the widgets. The rig's desktop records messages and beeps, which is how a test sees that a
 * task refused its input. A has to be typed before a task button is pressed, since the tasks work
 * on it.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <initializer_list>
#include <memory>

#include "core/grids/Populate.h"
#include "core/ResultsLog.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"

using mxb::FrameId;

// The three factor and test tasks as a person runs them: type A into its grid, choose
// the pivoting, press the task button, and look at the frames, the grid windows and
// the Results window that come up.
class TestFactors : public QObject {
  Q_OBJECT

 private:
  // Built anew by init and dropped by cleanup, so the messages and beeps counted in a test are
  // those of that test alone.
  std::unique_ptr<mxb::test::ScreenRig> rig;

  template <class W = QWidget>
  W* Control(const char* name) { return rig->Control<W>(name); }
  void Click(const char* name) { rig->Click(name); }
  QWidget* GridWindow(FrameId f) { return rig->GridWindow(f); }

  void TypeInto(const char* box, const char* text) { rig->TypeInto(box, text); }

  // Creates A with the given size and types its entries row by row into its grid.
  void TypeA(const char* rows, const char* cols, std::initializer_list<const char*> entries) {
    // The size has to be in the boxes before Create is clicked, because the grid is made from it.
    TypeInto("txtRowsA", rows);
    TypeInto("txtColsA", cols);
    Click("cmdCreateA");
    QWidget* a = GridWindow(FrameId::A);
    QVERIFY(a != nullptr);
    QTRY_VERIFY(a->isVisible());
    auto* grid = a->findChild<QTableView*>(QStringLiteral("MSFlexGridA"));
    QVERIFY(grid != nullptr);
    grid->setFocus();
    bool first = true;
    for (const char* e : entries) {
      // Looked up again on each pass but checked only from the second entry on, because typing the
      // first entry on the grid is what brings the editor up.
      auto* editor = a->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
      if (first) {
        // Every first entry in these tests is a single character, so the grid receives all of it.
        QTest::keyClicks(grid, e);
        first = false;
      } else {
        QVERIFY(editor != nullptr);
        // Right moves to the next cell and from the end of a row to the start of the next, which
        // lets a flat list fill the matrix. In a 2 by 2 grid the third entry lands in (2,1). The
        // move also selects the cell's text, so typing replaces it.
        QTest::keyClick(editor, Qt::Key_Right);
        QTest::keyClicks(editor, e);
      }
    }
  }

  // The text of data cell (i, j) of slot f's window, 1-based as the grid counts; the
  // map of exchanges has no header cells and counts from 0.
  QString Cell(FrameId f, int i, int j) {
    // A missing window or grid yields a marker text instead of a crash, so the failed comparison
    // itself says what was absent.
    QWidget* w = GridWindow(f);
    if (w == nullptr) return QStringLiteral("<no window>");
    auto* view = w->findChild<QTableView*>();
    if (view == nullptr) return QStringLiteral("<no grid>");
    // The model leaves out the header row and column, so cell (1,3) of U is model index (0,2),
    // while (1,0) of the map stays (1,0).
    const int offset = f == FrameId::Exchanges ? 0 : 1;
    return view->model()->index(i - offset, j - offset).data().toString();
  }

  bool FrameShown(FrameId f) {
    // Frames are named by slot number. The byte array must stay a named variable, because the
    // pointer handed to Control points into it.
    const QByteArray name = QByteArray("fraFrame(") + QByteArray::number(mxb::Index(f)) + ")";
    return Control(name.constData())->isVisible();
  }
  QString Label(const char* name) { return Control<QLabel>(name)->text(); }

  // A picture for a person to look at, kept only when asked for.
  void Shot(QWidget* w, const char* name) {
    QVERIFY(w != nullptr);
    mxb::test::KeepScreenshot(*w, QString::fromLatin1(name));
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    // The widths are derived from the default column width measured on the real grid windows, and
    // are set before the rig starts.
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
  }

  void cleanup() {
    rig.reset();
  }

  void luWithPivotingShowsLUAndTheMap() {
    TypeA("3", "3", {"0", "2", "1", "1", "1", "0", "2", "0", "4"});
    QVERIFY(Control<QRadioButton>("OptPivot(0)")->isChecked());
    Click("cmdTask(8)");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());

    for (FrameId f : {FrameId::L, FrameId::U, FrameId::Permutation, FrameId::Exchanges}) {
      QVERIFY(FrameShown(f));
    }
    for (FrameId f : {FrameId::L, FrameId::U, FrameId::Exchanges}) {
      QVERIFY(GridWindow(f) != nullptr);
      QTRY_VERIFY(GridWindow(f)->isVisible());
    }
    // The task reveals the permutation's frame but not its window. Whether the window already
    // exists in hidden form is left open here.
    QVERIFY(GridWindow(FrameId::Permutation) == nullptr ||
            !GridWindow(FrameId::Permutation)->isVisible());
    QCOMPARE(Label("lblRowsUfactor"), QStringLiteral("3"));
    QCOMPARE(Label("lblColsLfactor"), QStringLiteral("3"));
    QCOMPARE(Label("lblRowsExchanges"), QStringLiteral("3"));

    // Column 1 takes row 3 (2 beats 0 and 1), column 2 then row 3 again (the old row 1).
    QCOMPARE(Cell(FrameId::U, 1, 1), QStringLiteral("2"));
    QCOMPARE(Cell(FrameId::U, 1, 3), QStringLiteral("4"));
    QCOMPARE(Cell(FrameId::L, 2, 1), QStringLiteral("0"));
    // Old row 2 begins with 1, so its multiplier is 1/2 = 0.5. Old row 1 begins with 0 and needs
    // none. Column 2 then holds 2 in old row 1 against 1 in old row 2, which puts old row 1
    // second.
    QCOMPARE(Cell(FrameId::L, 3, 1), QStringLiteral("0.5"));
    QCOMPARE(Cell(FrameId::L, 1, 2), QStringLiteral("0"));
    // The map names the row of A found at each position of the factors: 3, 1, 2.
    QCOMPARE(Cell(FrameId::Exchanges, 0, 0), QStringLiteral("3"));
    QCOMPARE(Cell(FrameId::Exchanges, 1, 0), QStringLiteral("1"));
    QCOMPARE(Cell(FrameId::Exchanges, 2, 0), QStringLiteral("2"));

    // The first square factors are saved for the system panel.
    QVERIFY(Control("cmdSaveLU")->isEnabled());

    Click("cmdShow(16)");
    QTRY_VERIFY(GridWindow(FrameId::Permutation) != nullptr &&
                GridWindow(FrameId::Permutation)->isVisible());
    // Row i of the permutation has its 1 in the column that the map names for i, so 3, 1, 2 gives
    // ones at (1,3), (2,1) and (3,2).
    QCOMPARE(Cell(FrameId::Permutation, 1, 3), QStringLiteral("1"));
    QCOMPARE(Cell(FrameId::Permutation, 2, 1), QStringLiteral("1"));
    QCOMPARE(Cell(FrameId::Permutation, 3, 2), QStringLiteral("1"));
    QCOMPARE(Cell(FrameId::Permutation, 1, 1), QStringLiteral("0"));

    Shot(GridWindow(FrameId::L), "frmLfactor");
    Shot(GridWindow(FrameId::U), "frmUfactor");
    Shot(GridWindow(FrameId::Permutation), "frmPermutation");
    Shot(GridWindow(FrameId::Exchanges), "frmExchanges");
    Shot(&rig->screen.mainWindow(), "frmMXB_lu");
  }

  void luWithoutPivotingRefusesAZeroPivot() {
    // The first pivot is the 0 in (1,1), and only a row exchange can bring the 1 below it into
    // place.
    TypeA("2", "2", {"0", "1", "1", "0"});
    Click("OptPivot(1)");
    QVERIFY(Control<QRadioButton>("OptPivot(1)")->isChecked());
    QVERIFY(!Control<QRadioButton>("OptPivot(0)")->isChecked());
    Click("cmdTask(8)");
    QCOMPARE(rig->desktop.lastText(), std::string("CAN'T FACTOR WITHOUT PIVOTING."));
    QVERIFY(!FrameShown(FrameId::L));
    QVERIFY(!FrameShown(FrameId::U));
    // A refused task must not even create the window, which is stricter than finding it hidden.
    QVERIFY(GridWindow(FrameId::L) == nullptr);
    QVERIFY(!Control("cmdSaveLU")->isEnabled());

    // With pivoting allowed again the same A factors.
    Click("OptPivot(0)");
    Click("cmdTask(8)");
    // The single message is still the earlier refusal; the second run added none.
    QCOMPARE(rig->desktop.messages.size(), std::size_t{1});
    QVERIFY(FrameShown(FrameId::L));
    QVERIFY(FrameShown(FrameId::Exchanges));
  }

  void qrShowsBothFactors() {
    TypeA("2", "2", {"3", "0", "4", "5"});
    Click("cmdTask(9)");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    QVERIFY(FrameShown(FrameId::Q));
    QVERIFY(FrameShown(FrameId::R));
    QTRY_VERIFY(GridWindow(FrameId::Q) != nullptr && GridWindow(FrameId::Q)->isVisible());
    QTRY_VERIFY(GridWindow(FrameId::R) != nullptr && GridWindow(FrameId::R)->isVisible());
    // Column 1 is (3,4) with length 5, giving (0.6, 0.8). Its product with column 2, (0,5), is 4,
    // which is R(1,2). What remains is (-2.4, 1.8) with length 3, giving (-0.8, 0.6). The signs
    // are part of what is checked.
    QCOMPARE(Cell(FrameId::Q, 1, 1), QStringLiteral("0.6"));
    QCOMPARE(Cell(FrameId::Q, 1, 2), QStringLiteral("-0.8"));
    QCOMPARE(Cell(FrameId::R, 1, 2), QStringLiteral("4"));
    QCOMPARE(Cell(FrameId::R, 2, 1), QStringLiteral("0"));
    QCOMPARE(Label("lblRowsRfactor"), QStringLiteral("2"));
    Shot(GridWindow(FrameId::Q), "frmQfactor");
  }

  void definitenessWritesItsBlockToTheResultsWindow() {
    TypeA("2", "2", {"1", "2", "2", "1"});
    QVERIFY(!Control("cmdShowResults")->isEnabled());
    Click("cmdTask(10)");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    // A completed run beeps once; the refused run in the next test must leave the count at 0.
    QCOMPARE(rig->desktop.beeps, 1);
    QCOMPARE(Label("lblDefiniteness"), QStringLiteral("Indefinite"));
    QCOMPARE(Label("lblSymmetry"), QStringLiteral("Yes"));
    QVERIFY(Control("cmdShowResults")->isEnabled());

    QWidget* results = rig->screen.resultsWindow().window();
    QVERIFY(results != nullptr);
    QTRY_VERIFY(results->isVisible());
    auto* list = results->findChild<QListView*>();
    QVERIFY(list != nullptr);
    QAbstractItemModel* lines = list->model();
    // One line for the overall pivot, one heading, one line for each of the two leading blocks,
    // and the ruler.
    QCOMPARE(lines->rowCount(), 5);
    QCOMPARE(lines->index(0, 0).data().toString(),
             QStringLiteral("SMALLEST (OVERALL) PIVOT (ABS. VALUE)=1"));
    QCOMPARE(lines->index(1, 0).data().toString(),
             QStringLiteral("SMALLEST PIVOTS (ABS.VAL.):   DETERMINANTS:"));
    // With rows exchanged, the full matrix has pivots 2 and 2 - 0.5 = 1.5, so the smallest is 1.5
    // and the determinant is -(2 * 1.5) = -3. The 1 by 1 block has pivot 1, the overall minimum on
    // the first line. The 27 spaces after three characters start the determinant at offset 30.
    QCOMPARE(lines->index(3, 0).data().toString(),
             QStringLiteral("1.5") + QString(27, QLatin1Char(' ')) + QStringLiteral("-3"));
    QCOMPARE(lines->index(4, 0).data().toString(),
             QString::fromStdString(std::string(mxb::RulerLine())));
    Shot(results, "frmResults");
    Shot(&rig->screen.mainWindow(), "frmMXB_definiteness");
  }

  void definitenessRefusesAnUnsymmetricMatrix() {
    // Entries (1,2) and (2,1) are 2 and 3. The symmetry answer is still shown, while definiteness
    // stays blank and no results are written.
    TypeA("2", "2", {"1", "2", "3", "4"});
    Click("cmdTask(10)");
    QCOMPARE(rig->desktop.lastText(), std::string("Matrix A is not symmetric."));
    QCOMPARE(rig->desktop.messages.back().icon, mxb::MessageIcon::Critical);
    QCOMPARE(Label("lblSymmetry"), QStringLiteral("No"));
    QCOMPARE(Label("lblDefiniteness"), QString());
    QVERIFY(!Control("cmdShowResults")->isEnabled());
    QCOMPARE(rig->desktop.beeps, 0);
  }
};

QTEST_MAIN(TestFactors)
#include "tst_factors.moc"
