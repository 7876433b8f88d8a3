// The matrix tasks as a person runs them: the real task buttons, the frames and
// their count labels, the grid windows with their numbers, the messages.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <memory>

#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "support/Matrices.h"
#include "support/ScreenRig.h"
#include "ui/GridModel.h"
#include "ui/GridWindowForm.h"

using mxb::FrameId;
using mxb::test::Rows;

// Matrices come in by two ways: TypeA goes through the count boxes, Create and the keyboard, while
// Give publishes straight into the core so that a test can begin at the task itself. Results are
// read back from labels and grid windows, and sometimes from the core as well.
class TestTasks : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  template <class W = QWidget>
  W* Control(const char* name) {
    return rig->Control<W>(name);
  }
  void Click(const char* name) { rig->Click(name); }
  QString Text(const char* label) { return Control<QLabel>(label)->text(); }

  void TypeInto(const char* box, const char* text) { rig->TypeInto(box, text); }

  // Types A's entries row by row into its grid, as a person does after Create.
  void TypeA(int rows, int cols, std::initializer_list<const char*> entries) {
    Control<QLineEdit>("txtRowsA")->clear();
    // The temporary QByteArray lives until the end of the full statement, so the pointer stays
    // valid during the call.
    TypeInto("txtRowsA", QByteArray::number(rows).constData());
    TypeInto("txtColsA", QByteArray::number(cols).constData());
    Click("cmdCreateA");
    QWidget* a = rig->GridWindow(FrameId::A);
    // Like the other checks in this helper, a failure returns from TypeA only and not from the
    // test.
    QVERIFY(a != nullptr);
    QTRY_VERIFY(a->isVisible());
    auto* grid = a->findChild<QTableView*>(QStringLiteral("MSFlexGridA"));
    QVERIFY(grid != nullptr);
    grid->setFocus();
    auto it = entries.begin();
    // The first entry is typed at the focused grid, which passes the keys on to its editor; the
    // later ones go to the editor directly. entries must therefore hold at least one text.
    QTest::keyClicks(grid, *it++);
    auto* editor = a->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QVERIFY(editor != nullptr);
    for (; it != entries.end(); ++it) {
      QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, *it);
    }
  }

  // Puts m into A or B as ==>A or ==>B would, for the tests about what follows.
  void Give(FrameId f, mxb::Matrix m) {
    mxb::PublishMatrix(rig->core, f, std::move(m));
    // The core was changed without a click, so the windows are brought in line with it here.
    rig->screen.Sync();
  }

  // The text a grid window shows in grid cell (r, c); the window must be shown.
  QString Shown(FrameId f, int r, int c) {
    auto* form = rig->screen.gridWindows().form(f);
    // A marker text instead of a null or empty answer, so that a failed comparison says at once
    // that the window was missing or hidden.
    if (form == nullptr || !form->isVisible()) return QStringLiteral("<no window>");
    const auto* model = static_cast<const mxb::GridModel*>(form->grid()->model());
    return model->data(model->IndexOf(r, c), Qt::DisplayRole).toString();
  }
  QString Title(FrameId f) {
    QWidget* w = rig->GridWindow(f);
    return w == nullptr ? QString() : w->windowTitle();
  }
  // f is the numeric value of a FrameId, which is also the number in the frame's control name.
  bool FrameShown(int f) {
    return Control(QByteArray("fraFrame(" + QByteArray::number(f) + ")").constData())->isVisible();
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
  }
  void cleanup() { rig.reset(); }

  void matrixResultsOfTypedMatrices() {
    TypeA(2, 2, {"1", "2", "3", "4"});
    QCOMPARE(rig->core.wb.A()(2, 2), 4.0);
    // B becomes a copy of A, so the two-matrix tasks below work on equal operands.
    Click("cmdIntoB(0)");

    struct Case {
      const char* button;
      FrameId frame;
      const char* title;
      const char* rows;
      const char* cols;
      const char* first;  // data cell (1, 1)
      const char* last;   // data cell (2, 2)
    };
    // With A = B = rows (1, 2) and (3, 4): the sum runs from 1+1 = 2 to 4+4 = 8, and the product
    // from 1*1+2*3 = 7 to 3*2+4*4 = 22. The determinant is 4-6 = -2, so the adjoint's corners 4
    // and 1 become -2 and -0.5 in the inverse.
    const Case cases[] = {
        {"cmdTask(0)", FrameId::Sum, "A + B", "lblRowsSum", "lblColsSum", "2", "8"},
        {"cmdTask(1)", FrameId::Difference, "A - B", "lblRowsDifference", "lblColsDifference", "0",
         "0"},
        {"cmdTask(2)", FrameId::Product, "A * B", "lblRowsProduct", "lblColsProduct", "7", "22"},
        {"cmdTask(5)", FrameId::Inverse, "Inverse of A", "lblRowsInverse", "lblColsInverse", "-2",
         "-0.5"},
        {"cmdTask(6)", FrameId::Adjoint, "Adjoint of A", "lblRowsAdjoint", "lblColsAdjoint", "4",
         "1"},
        {"cmdTask(15)", FrameId::Transpose, "Transpose of A", "lblRowsTranspose",
         "lblColsTranspose", "1", "4"},
    };
    for (const Case& c : cases) {
      const int f = static_cast<int>(c.frame);
      // The frame must be hidden before the click, otherwise the check after it would prove
      // nothing.
      QVERIFY2(!FrameShown(f), c.button);
      Click(c.button);
      QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
      QVERIFY2(FrameShown(f), c.button);
      QCOMPARE(Text(c.rows), QStringLiteral("2"));
      QCOMPARE(Text(c.cols), QStringLiteral("2"));
      QTRY_VERIFY(rig->GridWindow(c.frame) != nullptr && rig->GridWindow(c.frame)->isVisible());
      QCOMPARE(Title(c.frame), QString::fromUtf8(c.title));
      QCOMPARE(Shown(c.frame, 1, 1), QString::fromUtf8(c.first));
      QCOMPARE(Shown(c.frame, 2, 2), QString::fromUtf8(c.last));
    }

    Click("cmdTask(4)");
    // The trace is 1 + 4 = 5, and the label puts a space before it.
    QCOMPARE(Text("lblTraceOfA"), QStringLiteral(" 5"));
    Click("cmdTask(19)");
    // Entries (1, 2) and (2, 1) are 2 and 3, so A is not symmetric.
    QCOMPARE(Text("lblSymmetry"), QStringLiteral("No"));
  }

  void theScalarOperationsRefillTheGridOfA() {
    Give(FrameId::A, Rows({{1, 2}, {3, 4}}));
    QCOMPARE(Control<QLineEdit>("txtScalar")->text(), QStringLiteral("2"));
    Control<QLineEdit>("txtScalar")->clear();
    TypeInto("txtScalar", "1.5e2");
    Click("cmdTask(16)");
    // The scalar 1.5e2 is 150, and 2 * 150 = 300.
    QCOMPARE(Shown(FrameId::A, 1, 2), QStringLiteral("300"));
    TypeInto("txtShift", "-1");
    Click("cmdTask(17)");
    // The shift goes to the diagonal only: 1 * 150 - 1 = 149, while entry (2, 1) keeps 3 * 150 =
    // 450.
    QCOMPARE(Shown(FrameId::A, 1, 1), QStringLiteral("149"));
    QCOMPARE(Shown(FrameId::A, 2, 1), QStringLiteral("450"));
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
  }

  void aSingularMatrixIsReportedAndTheInverseStays() {
    Give(FrameId::A, Rows({{2, 0}, {0, 4}}));
    Click("cmdTask(5)");
    QTRY_VERIFY(rig->GridWindow(FrameId::Inverse) != nullptr);
    // The determinant is 1*4 - 2*2 = 0, so this A has no inverse.
    Give(FrameId::A, Rows({{1, 2}, {2, 4}}));
    Click("cmdTask(5)");
    QCOMPARE(rig->desktop.lastText(), std::string("MATRIX IS NOT INVERTIBLE."));
    QCOMPARE(rig->desktop.messages.back().icon, mxb::MessageIcon::None);
    QVERIFY(FrameShown(9));
    // Still 1/4 from the first matrix: the failed task touches neither the old inverse nor its
    // frame.
    QCOMPARE(Shown(FrameId::Inverse, 2, 2), QStringLiteral("0.25"));
  }

  void anOverflowNamesTheTask() {
    // 1e308 + 1e308 = 2e308 lies above the largest double, about 1.8e308, so the first sum
    // overflows.
    Give(FrameId::A, Rows({{1e308, 1}}));
    Give(FrameId::B, Rows({{1e308, 1}}));
    Click("cmdTask(0)");
    QCOMPARE(rig->desktop.lastText(),
             std::string("A + B could not be computed: the arithmetic met overflow. The previous "
                         "result is kept."));
    // There was no earlier sum to keep, so the frame stays hidden and no window appears.
    QVERIFY(!FrameShown(2));
    QVERIFY(rig->GridWindow(FrameId::Sum) == nullptr);
  }

  void aSpecialMatrixFromTheFramesSettings() {
    auto* cols = Control<QLineEdit>("txtColsCreated");
    QVERIFY(cols->isEnabled());
    QTest::mouseClick(Control("OptCreate(2)"), Qt::LeftButton);
    QVERIFY(Control<QRadioButton>("OptCreate(2)")->isChecked());
    // This kind of matrix is square: the column box is locked and repeats the row count, as the
    // typed 3 shows below.
    QVERIFY(!cols->isEnabled());
    Control<QLineEdit>("txtRowsCreated")->clear();
    TypeInto("txtRowsCreated", "3");
    QCOMPARE(cols->text(), QStringLiteral("3"));

    // The buttons of the created matrix wait for a result; after the task all five are enabled.
    QVERIFY(!Control("cmdIntoA(15)")->isEnabled());
    Click("cmdTask(18)");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    QTRY_VERIFY(rig->GridWindow(FrameId::Created) != nullptr &&
                rig->GridWindow(FrameId::Created)->isVisible());
    QCOMPARE(Title(FrameId::Created), QStringLiteral("Created matrix"));
    QCOMPARE(Shown(FrameId::Created, 3, 3), QStringLiteral("1"));
    QCOMPARE(Shown(FrameId::Created, 3, 1), QStringLiteral("0"));
    for (const char* b :
         {"cmdIntoA(15)", "cmdIntoB(15)", "cmdShow(15)", "cmdSave(15)", "cmdPrint(15)"}) {
      QVERIFY2(Control(b)->isEnabled(), b);
    }

    // Random, symmetric, whole numbers; the check box holds the column box.
    QTest::mouseClick(Control("OptCreate(3)"), Qt::LeftButton);
    QVERIFY(cols->isEnabled());
    QTest::mouseClick(Control("chkSymmetric"), Qt::LeftButton);
    QVERIFY(!cols->isEnabled());
    QTest::mouseClick(Control("chkIntegers"), Qt::LeftButton);
    Click("cmdTask(18)");
    const mxb::Matrix& m = rig->core.wb.slot(FrameId::Created).data;
    // The row count 3 typed for the earlier matrix still holds.
    QCOMPARE(m.rows(), 3);
    // Random entries have no fixed value to compare with, so a mirrored pair is checked, first in
    // the core and then as shown in the grid.
    QCOMPARE(m(1, 3), m(3, 1));
    QCOMPARE(Shown(FrameId::Created, 1, 3), Shown(FrameId::Created, 3, 1));

    // The created matrix goes into A.
    Click("cmdIntoA(15)");
    QCOMPARE(rig->core.wb.A(), m);
    QCOMPARE(Control<QLineEdit>("txtRowsA")->text(), QStringLiteral("3"));
  }

  void uselessCountsAreRefused() {
    Control<QLineEdit>("txtRowsCreated")->clear();
    // 0 lies just below the accepted range, which starts at 1. The task must refuse it before a
    // window is made.
    TypeInto("txtRowsCreated", "0");
    Click("cmdTask(18)");
    QCOMPARE(
        rig->desktop.lastText(),
        std::string("Please type the number of rows of the special matrix, from 1 to 16777216."));
    QVERIFY(rig->GridWindow(FrameId::Created) == nullptr);
  }
};

QTEST_MAIN(TestTasks)
#include "tst_tasks.moc"
