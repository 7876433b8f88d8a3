#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <memory>

#include "core/grids/Populate.h"
#include "support/ScreenRig.h"
#include "ui/GridWindowForm.h"
#include "ui/MainWindow.h"

using mxb::FrameId;

// Undo and redo as a person reaches them: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in a grid
// window (also while its editor has the focus) and the Edit menu's items.
class TestUndo : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  mxb::GridWindowForm* Form(FrameId f) { return qobject_cast<mxb::GridWindowForm*>(rig->GridWindow(f)); }
  QTableView* View(FrameId f) { return Form(f)->grid(); }
  QAction* Item(const char* name) { return rig->screen.mainWindow().menuItem(name); }
  QString Cell(int r, int c) { return QString::fromStdString(rig->core.grids.Get(FrameId::A).grid.CellText(r, c)); }

  // Keys as a person types them: each goes to whatever has the focus (the first
  // opens the cell's editor, which takes the rest).
  void Type(const char* keys) {
    for (const char* k = keys; *k != 0; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
  }

  void ClickCell(int modelRow, int modelCol) {
    QTableView* v = View(FrameId::A);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(modelRow, modelCol)).center());
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
    rig->TypeInto("txtRowsA", "2");
    rig->TypeInto("txtColsA", "2");
    rig->Click("cmdCreateA");
    QWidget* w = rig->GridWindow(FrameId::A);
    QVERIFY(w != nullptr);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
  }
  void cleanup() { rig.reset(); }

  void keysUndoAndRedoTypingInTheGrid() {
    ClickCell(0, 0);
    Type("42");
    QCOMPARE(Cell(1, 1), QStringLiteral("42"));
    QCOMPARE(Item("mnuUndo")->text(), QStringLiteral("Undo Typing"));
    QVERIFY(Item("mnuUndo")->isEnabled());

    // The editor has the focus now: Ctrl+Z is the workbench's, not the editor's.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(focus) != nullptr);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(Cell(1, 1), QString());
    QCOMPARE(rig->core.wb.A()(1, 1), 0.0);
    QCOMPARE(Item("mnuRedo")->text(), QStringLiteral("Redo Typing"));

    QTest::keyClick(View(FrameId::A), Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(Cell(1, 1), QStringLiteral("42"));
    QTest::keyClick(View(FrameId::A), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(Cell(1, 1), QString());
    QTest::keyClick(View(FrameId::A), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(Cell(1, 1), QStringLiteral("42"));
    QCOMPARE(rig->core.wb.A()(1, 1), 42.0);
  }

  void theEditMenuUndoesAClear() {
    ClickCell(1, 1);
    Type("7");
    rig->Click("cmdClearA");
    QCOMPARE(Item("mnuUndo")->text(), QStringLiteral("Undo Clear A"));
    Item("mnuUndo")->trigger();
    QCOMPARE(Cell(2, 2), QStringLiteral("7"));
    QCOMPARE(Item("mnuUndo")->text(), QStringLiteral("Undo Typing"));
  }
};

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
