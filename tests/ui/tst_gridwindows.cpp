// The grid windows as a person meets them: clicks and keys on the real widgets.
#include <QHeaderView>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "core/Populate.h"
#include "support/FakeDesktop.h"
#include "support/Eigen.h"
#include "ui/GridWindowForm.h"
#include "ui/GridWindowSet.h"

// The window system's way of closing a window (the close box, the window menu). Qt
// keeps it out of its public headers; it is declared here as the library exports it.
class QWindowSystemInterface {
 public:
  struct SynchronousDelivery {};
  template <typename Delivery>
  static bool handleCloseEvent(QWindow* window);
};

namespace mxb {
namespace {

void CloseByTheUser(QWidget* w) {
  QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w->windowHandle());
}

}  // namespace

class GridWindowsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::FakeDesktop> desktop_;
  std::unique_ptr<Core> core_;
  std::unique_ptr<GridWindowSet> set_;

  Core& core() { return *core_; }

  // Slot f holds a rows by cols matrix of 1, 2, 3, ... and its window is shown.
  GridWindowForm* ShowMatrix(FrameId f, std::int32_t rows, std::int32_t cols) {
    Matrix m(rows, cols);
    for (std::int32_t i = 1; i <= rows; ++i) {
      for (std::int32_t j = 1; j <= cols; ++j) m(i, j) = (i - 1) * cols + j;
    }
    core().wb.slot(f).data = m;
    ShapeSlotGrid(core(), f);
    FillGrid(core(), f);
    return Show(f);
  }

  GridWindowForm* Show(FrameId f) {
    core().grids.Show(f);
    set_->Sync();
    GridWindowForm* form = set_->form(f);
    if (form != nullptr && !QTest::qWaitForWindowActive(form)) return nullptr;
    return form;
  }

  QRect CellRect(GridWindowForm* form, std::int32_t r, std::int32_t c) {
    const auto* model = static_cast<const GridModel*>(form->grid()->model());
    return form->grid()->visualRect(model->IndexOf(r, c));
  }

  void Click(GridWindowForm* form, std::int32_t r, std::int32_t c) {
    QTest::mouseClick(form->grid()->viewport(), Qt::LeftButton, {}, CellRect(form, r, c).center());
  }

  // Replaces the editor's text as a person does: select it all, then type.
  void TypeOver(GridWindowForm* form, const char* text) {
    QTest::keyClick(form->editor(), Qt::Key_Home);
    QTest::keyClick(form->editor(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(form->editor(), text);
  }

  QString Shown(GridWindowForm* form, std::int32_t r, std::int32_t c) {
    const auto* model = static_cast<const GridModel*>(form->grid()->model());
    return model->data(model->IndexOf(r, c), Qt::DisplayRole).toString();
  }

  std::string Cell(FrameId f, std::int32_t r, std::int32_t c) {
    return std::string(core().grids.Get(f).grid.Text(r, c));
  }

  int Pixels(QWidget* w, std::int32_t twips) { return qRound(twips * w->logicalDpiX() / 1440.0); }

 private slots:
  void init() {
    desktop_ = std::make_unique<test::FakeDesktop>();
    core_ = std::make_unique<Core>(*desktop_);
    set_ = std::make_unique<GridWindowSet>(*core_, [this] { set_->Sync(); });
    ComputeColumnWidths(core().wb, set_->ReadDefaultColumnWidth());
  }

  void cleanup() {
    set_.reset();
    core_.reset();
    desktop_.reset();
  }

  void windowsAreCreatedHiddenWithTheirNamesAndDestroyedWithCore() {
    QVERIFY(core().wb.NarrowColumnWidth > 0);
    QCOMPARE(core().wb.WideColumnWidth, 2 * set_->ReadDefaultColumnWidth());
    QWidget* a = set_->window(FrameId::A);
    QVERIFY(a != nullptr);
    QVERIFY(!a->isVisible());

    for (int i = 0; i < kFrameCount; ++i) {
      const FrameId f = FrameAt(i);
      core().grids.Get(f);
      set_->Sync();
      QWidget* w = set_->window(f);
      QVERIFY(w != nullptr);
      QCOMPARE(w->objectName(), QString::fromUtf8(Info(f).window.data(), Info(f).window.size()));
      QCOMPARE(w->windowTitle(), QString::fromUtf8(Info(f).windowCaption.data(), Info(f).windowCaption.size()));
      QVERIFY(w->findChild<QTableView*>(QString::fromUtf8(Info(f).grid.data(), Info(f).grid.size())) != nullptr);
      auto* toggle = w->findChild<QPushButton*>(QStringLiteral("cmdToggleWidth"));
      QCOMPARE(toggle != nullptr, f != FrameId::Exchanges);
      if (toggle != nullptr) QCOMPARE(toggle->text(), QStringLiteral("Toggle Width"));
      QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtDataEntry")) != nullptr, KindOf(f) != GridKind::NoBox);
    }
    QCOMPARE(set_->window(FrameId::Sum)->windowTitle(), QStringLiteral("A + B"));

    // A reset destroys the window; the next use makes a new one with an empty grid.
    GridWindowForm* sum = ShowMatrix(FrameId::Sum, 2, 2);
    QVERIFY(sum != nullptr);
    QPointer<QWidget> old = sum;
    core().grids.Destroy(FrameId::Sum);
    set_->Sync();
    QVERIFY(set_->window(FrameId::Sum) == nullptr);
    QVERIFY(!old.isNull() && !old->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    core().grids.Get(FrameId::Sum);
    set_->Sync();
    QVERIFY(set_->window(FrameId::Sum) != nullptr);
    QCOMPARE(Shown(set_->form(FrameId::Sum), 1, 1), QString());
  }

  void aTypedDigitWritesTheCellAndTheEntryAtOnce() {
    GridWindowForm* form = ShowMatrix(FrameId::A, 3, 3);
    QVERIFY(form != nullptr);
    // The editor lies over (1, 1); Toggle Width hides it, the grid's arrows move on.
    Click(form, 1, 1);
    QVERIFY(form->editor()->isVisible());
    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    QVERIFY(!form->editor()->isVisible());
    form->grid()->setFocus();
    QTest::keyClick(form->grid(), Qt::Key_Down);
    QTest::keyClick(form->grid(), Qt::Key_Right);
    QVERIFY(!form->editor()->isVisible());

    QTest::keyClick(form->grid(), '5');

    QCOMPARE(Cell(FrameId::A, 2, 2), std::string("5"));
    QCOMPARE(core().wb.A()(2, 2), 5.0);
    QCOMPARE(Cell(FrameId::A, 1, 1), std::string("1"));
    QCOMPARE(Shown(form, 2, 2), QStringLiteral("5"));
    QVERIFY(form->editor()->isVisible());
    QCOMPARE(form->editor()->geometry(), CellRect(form, 2, 2));
    QCOMPARE(form->editor()->text(), QStringLiteral("5"));
    QCOMPARE(form->editor()->toolTip(), QStringLiteral("A(2,2)=5"));
    QVERIFY(form->editor()->hasFocus());
    QVERIFY(!form->editor()->hasSelectedText());
    QCOMPARE(form->editor()->cursorPosition(), 1);
  }

  // A keystroke changes one data cell: the column widths and the header texts stay as
  // they are, so the widgets do not walk the columns of a wide grid again. Toggle Width
  // does change every width, and they follow.
  void aKeystrokeLeavesColumnWidthsAndHeadersAlone() {
    constexpr std::int32_t kCols = 5000;
    GridWindowForm* form = ShowMatrix(FrameId::A, 1, kCols);
    QVERIFY(form != nullptr);
    Click(form, 1, 1);
    QVERIFY(form->editor()->isVisible());
    QHeaderView* header = form->grid()->horizontalHeader();
    QSignalSpy resized(header, &QHeaderView::sectionResized);
    QSignalSpy headerTexts(form->grid()->model(), &QAbstractItemModel::headerDataChanged);

    QTest::keyClick(form->editor(), '7');
    QTest::keyClick(form->editor(), Qt::Key_Right);
    QTest::keyClick(form->editor(), '8');

    QCOMPARE(core().wb.A()(1, 1), 17.0);
    QCOMPARE(core().wb.A()(1, 2), 8.0);  // the arrow opened the editor with its text selected
    QCOMPARE(Shown(form, 1, 2), QStringLiteral("8"));
    QCOMPARE(resized.count(), 0);
    QCOMPARE(headerTexts.count(), 0);

    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    const int wide = Pixels(form, core().wb.WideColumnWidth);
    QCOMPARE(header->sectionSize(0), wide);
    QCOMPARE(header->sectionSize(kCols - 1), wide);
    QCOMPARE(header->length(), kCols * wide);
  }

  void aMinusSignThenTwo() {
    GridWindowForm* form = ShowMatrix(FrameId::B, 2, 2);
    QVERIFY(form != nullptr);
    Click(form, 1, 1);  // the first focus of B's editor is used up here
    Click(form, 2, 1);
    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    form->grid()->setFocus();

    QTest::keyClick(form->grid(), '-');
    QCOMPARE(Cell(FrameId::B, 2, 1), std::string("-"));
    QCOMPARE(core().wb.B()(2, 1), 0.0);
    QTest::keyClick(form->editor(), '2');
    QCOMPARE(Cell(FrameId::B, 2, 1), std::string("-2"));
    QCOMPARE(core().wb.B()(2, 1), -2.0);
    // Letters, Backspace and Enter never reach the cell.
    QTest::keyClicks(form->editor(), "x,");
    QTest::keyClick(form->editor(), Qt::Key_Backspace);
    QTest::keyClick(form->editor(), Qt::Key_Return);
    QCOMPARE(form->editor()->text(), QStringLiteral("-2"));
    QCOMPARE(Shown(form, 2, 1), QStringLiteral("-2"));
  }

  void theArrowKeysWrapAround() {
    GridWindowForm* form = ShowMatrix(FrameId::A, 2, 3);
    QVERIFY(form != nullptr);
    struct Move {
      std::int32_t r, c;
      Qt::Key key;
      std::int32_t toR, toC;
    };
    const Move moves[] = {
        {2, 3, Qt::Key_Right, 1, 1},
        {1, 1, Qt::Key_Left, 2, 3},
        {2, 2, Qt::Key_Down, 1, 2},
        {1, 2, Qt::Key_Up, 2, 2},
    };
    for (const Move& m : moves) {
      Click(form, m.r, m.c);
      QTest::keyClick(form->editor(), m.key);
      const GridState& g = core().grids.Get(FrameId::A).grid;
      QCOMPARE(g.currentRow, m.toR);
      QCOMPARE(g.currentCol, m.toC);
      QVERIFY(form->editor()->isVisible());
      QCOMPARE(form->editor()->geometry(), CellRect(form, m.toR, m.toC));
      QCOMPARE(form->editor()->text(), QString::number((m.toR - 1) * 3 + m.toC));
      QVERIFY(form->editor()->hasFocus());
      QCOMPARE(form->editor()->selectedText(), form->editor()->text());
    }
  }

  void closingAndShowingAgainKeepsATypedText() {
    GridWindowForm* form = ShowMatrix(FrameId::A, 3, 3);
    QVERIFY(form != nullptr);
    Click(form, 2, 2);
    TypeOver(form, "1e3");
    QCOMPARE(core().wb.A()(2, 2), 1000.0);

    CloseByTheUser(form);
    QVERIFY(!form->isVisible());
    QVERIFY(!core().grids.Get(FrameId::A).window.visible);
    QCOMPARE(set_->form(FrameId::A), form);

    QCOMPARE(Show(FrameId::A), form);
    QVERIFY(form->isVisible());
    QCOMPARE(Shown(form, 2, 2), QStringLiteral("1e3"));
    QCOMPARE(core().wb.A()(2, 2), 1000.0);
    QVERIFY(!form->editor()->isVisible());
  }

  void toggleWidthTwiceTurns1e3Into1000() {
    GridWindowForm* form = ShowMatrix(FrameId::A, 2, 2);
    QVERIFY(form != nullptr);
    Click(form, 1, 2);
    TypeOver(form, "1e3");
    QHeaderView* header = form->grid()->horizontalHeader();
    const int headerWidth = form->grid()->verticalHeader()->width();

    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    QCOMPARE(Shown(form, 1, 2), QStringLiteral("1000"));
    QCOMPARE(header->sectionSize(0), Pixels(form, core().wb.WideColumnWidth));
    QCOMPARE(header->sectionSize(1), Pixels(form, core().wb.WideColumnWidth));
    QCOMPARE(form->grid()->verticalHeader()->width(), headerWidth);

    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    QCOMPARE(Shown(form, 1, 2), QStringLiteral("1000"));
    QCOMPARE(header->sectionSize(1), Pixels(form, core().wb.NarrowColumnWidth));
    QVERIFY(!form->editor()->isVisible());
  }

  void theEditorSelectsItsTextFromTheSecondFocusOn() {
    GridWindowForm* form = ShowMatrix(FrameId::System, 2, 3);
    QVERIFY(form != nullptr);
    Click(form, 1, 2);
    QVERIFY(form->editor()->hasFocus());
    QCOMPARE(form->editor()->text(), QStringLiteral("2"));
    QVERIFY(!form->editor()->hasSelectedText());
    Click(form, 2, 1);
    QVERIFY(form->editor()->hasFocus());
    QCOMPARE(form->editor()->selectedText(), QStringLiteral("4"));
    QCOMPARE(form->editor()->toolTip(), QStringLiteral("System(2,1)=4"));
  }

  void theCreatedMatrixIsMirroredWhileSymmetricIsChecked() {
    core().main["chkSymmetric"].checked = true;
    GridWindowForm* form = ShowMatrix(FrameId::Created, 3, 3);
    QVERIFY(form != nullptr);
    Click(form, 1, 2);
    TypeOver(form, "3");
    QCOMPARE(Shown(form, 1, 2), QStringLiteral("3"));
    QCOMPARE(Shown(form, 2, 1), QStringLiteral("3"));
    QCOMPARE(core().wb.slot(FrameId::Created).data(1, 2), 3.0);
    QCOMPARE(core().wb.slot(FrameId::Created).data(2, 1), 3.0);
  }

  void theEigenvectorBoxShowsTheComponentsRow() {
    EigenResult& e = test::EmptyEigenResult(core().wb, 3, 2);
    e.eigenvalues(1, 1) = 2.5;
    e.eigenvalues(2, 1) = -1;
    e.positions(1, 1) = 3;
    e.positions(2, 1) = 1;
    e.eigenvectors(2, 2) = 0.25;
    ShapeSlotGrid(core(), FrameId::Eigenvectors);
    FillGrid(core(), FrameId::Eigenvectors);
    GridWindowForm* form = Show(FrameId::Eigenvectors);
    QVERIFY(form != nullptr);

    Click(form, 3, 2);
    QLineEdit* box = form->editor();
    QVERIFY(box->isVisible());
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->text(), QStringLiteral("0.25"));
    QCOMPARE(box->toolTip(), QStringLiteral("(2,2)=0.25"));
    QCOMPARE(box->geometry(), CellRect(form, 3, 2));
    QVERIFY(!box->hasFocus());
    QTest::keyClick(form->grid(), '7');
    QCOMPARE(box->text(), QStringLiteral("0.25"));
    QCOMPARE(Shown(form, 3, 2), QStringLiteral("0.25"));
    // The headers: eigenvalues in row 0, the position labels in the second fixed row.
    const QAbstractItemModel* model = form->grid()->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("2.5"));
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("Eigenvectors"));
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("3"));
    QCOMPARE(form->grid()->corner()->text(), QStringLiteral("Eigenvalues ="));
  }

  void lookAtTheWindows() {
    GridWindowForm* a = ShowMatrix(FrameId::A, 4, 5);
    QVERIFY(a != nullptr);
    core().wb.A()(2, 3) = 1.0 / 3.0;
    core().wb.A()(3, 4) = 1.234567e8;
    FillGrid(core(), FrameId::A);
    set_->Sync();
    Click(a, 2, 4);
    TypeOver(a, "-7.5e");
    QVERIFY(a->grab().save(QStringLiteral("/tmp/frmA.png")));

    EigenResult& e = test::EmptyEigenResult(core().wb, 3, 3);
    for (std::int32_t k = 1; k <= 3; ++k) {
      e.eigenvalues(k, 1) = 4.0 / k;
      e.positions(k, 1) = 4 - k;
      for (std::int32_t i = 1; i <= 3; ++i) e.eigenvectors(i, k) = (i == k ? 0.8 : -0.6) / i;
    }
    e.statuses(2, 1) = 1;
    ShapeSlotGrid(core(), FrameId::Eigenvectors);
    FillGrid(core(), FrameId::Eigenvectors);
    GridWindowForm* v = Show(FrameId::Eigenvectors);
    QVERIFY(v != nullptr);
    Click(v, 3, 1);
    QVERIFY(v->grab().save(QStringLiteral("/tmp/frmEigenvectors.png")));

    core().wb.slot(FrameId::Solution).data = Matrix(3, 1);
    core().wb.slot(FrameId::Solution).data(2, 1) = -0.125;
    ShapeSlotGrid(core(), FrameId::Solution);
    FillGrid(core(), FrameId::Solution);
    GridWindowForm* s = Show(FrameId::Solution);
    QVERIFY(s != nullptr);
    QVERIFY(s->grab().save(QStringLiteral("/tmp/frmSolution.png")));
  }

  void aMillionCellsShowAndScroll() {
    GridWindowForm* form = ShowMatrix(FrameId::Product, 1000, 1000);
    QVERIFY(form != nullptr);
    form->grid()->verticalScrollBar()->setValue(form->grid()->verticalScrollBar()->maximum());
    form->grid()->horizontalScrollBar()->setValue(form->grid()->horizontalScrollBar()->maximum());
    QVERIFY(form->grab().save(QStringLiteral("/tmp/frmProduct.png")));
    QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
    form->grab();
    QCOMPARE(Shown(form, 1000, 1000), QStringLiteral("1000000"));
  }
};

}  // namespace mxb

QTEST_MAIN(mxb::GridWindowsTest)
#include "tst_gridwindows.moc"
