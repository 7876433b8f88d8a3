/*
 * Drives the real windows through a ScreenRig with simulated clicks and keys, and checks both what
 * the widgets show and what the core holds. Every test starts on a new rig from init() and drops
 * it in cleanup(), so no matrix, window or queued answer carries over to the next. The small
 * helpers only forward to the rig, which looks controls up by name. Within a test the steps build
 * on each other, so their order matters.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <memory>

#include "core/grids/Populate.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"

using mxb::FrameId;

// A person's way through the workbench, on the real windows: size A, create it,
// type its entries into the grid, take the determinant, pass A on to B, reset.
class TestWorkbench : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  // The default type serves checks that any widget can answer, such as isEnabled(); name the class
  // only where its own members are needed, as for text().
  template <class W = QWidget>
  W* Control(const char* name) { return rig->Control<W>(name); }
  void Click(const char* name) { rig->Click(name); }
  void TypeInto(const char* box, const char* text) { rig->TypeInto(box, text); }
  QWidget* GridWindow(FrameId f) { return rig->GridWindow(f); }

 private Q_SLOTS:
  // A failed QVERIFY here makes Qt Test skip the test function, so the tests can rely on a started
  // rig.
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
  }

  void cleanup() { rig.reset(); }

  // Each QVERIFY leaves the function on failure, so the pointers checked for null are not used
  // afterwards if the lookup failed.
  void typeAMatrixAndTakeItsDeterminant() {
    TypeInto("txtRowsA", "3");
    TypeInto("txtColsA", "3");
    Click("cmdCreateA");
    QWidget* a = GridWindow(FrameId::A);
    QVERIFY(a != nullptr);
    QTRY_VERIFY(a->isVisible());
    QCOMPARE(Control<QLineEdit>("txtRowsA")->text(), QStringLiteral("3"));
    // The size box is locked once A exists; the reset at the end must unlock it again.
    QVERIFY(!Control("txtRowsA")->isEnabled());

    // Entries row by row; the right arrow wraps to the next row.
    auto* grid = a->findChild<QTableView*>(QStringLiteral("MSFlexGridA"));
    QVERIFY(grid != nullptr);
    grid->setFocus();
    // The determinant of these rows is 2*(2*2 - 1) + 1*(-1*2 - 0) = 6 - 2 = 4, which the label
    // must show further down.
    const char* entries[] = {"2", "-1", "0", "-1", "2", "-1", "0", "-1", "2"};
    // The first key goes to the grid and opens the editor; later keys go to the editor itself.
    // This works because the first entry is a single character.
    QTest::keyClicks(grid, entries[0]);
    auto* editor = a->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QVERIFY(editor != nullptr);
    // Entry k lands in row k/3 + 1, column k%3 + 1: k = 5 is (2, 3) and k = 8 is (3, 3). No key
    // follows the last entry, so it must reach the core while its cell is still being edited.
    for (int k = 1; k < 9; ++k) {
      QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, entries[k]);
    }
    QCOMPARE(rig->core.wb.A()(2, 3), -1.0);
    QCOMPARE(rig->core.wb.A()(3, 3), 2.0);
    mxb::test::KeepScreenshot(*a, QStringLiteral("workbench_frmA"));

    Click("cmdTask(3)");
    // No message at all may have come up; if one did, its text becomes the failure's description.
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    QCOMPARE(Control<QLabel>("lblDeterminantOfA")->text(), QStringLiteral(" 4"));
    QVERIFY2(!editor->isVisible(), "a task hides the editor");
    mxb::test::KeepScreenshot(rig->screen.mainWindow(), QStringLiteral("workbench_main"));

    // A into B; then both exist and can be exchanged.
    QVERIFY(!Control("cmdExchangeAandB")->isEnabled());
    Click("cmdIntoB(0)");
    QVERIFY(Control("cmdExchangeAandB")->isEnabled());
    QCOMPARE(Control<QLineEdit>("txtColsB")->text(), QStringLiteral("3"));

    // Reset A, confirmed: the determinant goes, A's window goes, B stays.
    rig->desktop.answers.push_back(mxb::Answer::Yes);
    // The answer is queued before the click because the reset asks its question, and finishes,
    // before Click returns.
    Click("cmdResetA");
    QCOMPARE(rig->desktop.messages.back().caption, std::string("Warning!"));
    QCOMPARE(Control<QLabel>("lblDeterminantOfA")->text(), QString());
    // The pointers a, grid and editor belong to the window that has just gone, so nothing below
    // may use them.
    QVERIFY(GridWindow(FrameId::A) == nullptr);
    QVERIFY(GridWindow(FrameId::B) != nullptr);
    // The box goes back to 2, not to the 3 typed above.
    QCOMPARE(Control<QLineEdit>("txtRowsA")->text(), QStringLiteral("2"));
    QVERIFY(Control("txtRowsA")->isEnabled());
    QVERIFY(Control("cmdCreateA")->isEnabled());
  }

  // B's window never opens over A's: both can be typed into without moving either.
  void theWindowsOfAAndBOpenWithoutCoveringEachOther() {
    TypeInto("txtRowsA", "3");
    TypeInto("txtColsA", "3");
    Click("cmdCreateA");
    // The person comes back to the main window, which A's window has just left.
    rig->screen.mainWindow().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig->screen.mainWindow()));
    TypeInto("txtRowsB", "3");
    TypeInto("txtColsB", "3");
    Click("cmdCreateB");
    QWidget* a = GridWindow(FrameId::A);
    QWidget* b = GridWindow(FrameId::B);
    QVERIFY(a != nullptr && b != nullptr);
    // Windows appear asynchronously, so both are waited for before their frames are compared.
    QTRY_VERIFY(a->isVisible() && b->isVisible());
    // Frame geometry takes in title bars and borders, so decorations may not overlap either.
    QVERIFY2(!a->frameGeometry().intersects(b->frameGeometry()),
             qPrintable(QStringLiteral("A at %1,%2 %3x%4, B at %5,%6")
                            .arg(a->x()).arg(a->y()).arg(a->width()).arg(a->height()).arg(b->x()).arg(b->y()) +
                        QStringLiteral(" on %1x%2, main %3x%4")
                            .arg(a->screen()->availableGeometry().width())
                            .arg(a->screen()->availableGeometry().height())
                            .arg(rig->screen.mainWindow().frameGeometry().width())
                            .arg(rig->screen.mainWindow().frameGeometry().height())));
    // Both windows are held to the screen A is on.
    const QRect screen = a->screen()->availableGeometry();
    QVERIFY(screen.contains(a->frameGeometry()));
    QVERIFY(screen.contains(b->frameGeometry()));
  }

  // The message names just what is missing: both matrices at first, then only A once B has been
  // created at its preset size.
  void aTaskWithoutItsOperandsSaysWhatIsMissing() {
    Click("cmdTask(0)");
    QCOMPARE(rig->desktop.lastText(), std::string("Please create matrices A and B"));
    Click("cmdCreateB");
    Click("cmdTask(2)");
    QCOMPARE(rig->desktop.lastText(), std::string("Please create matrix A"));
  }
};

QTEST_MAIN(TestWorkbench)
#include "tst_workbench.moc"
