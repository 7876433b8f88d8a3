// The grid windows as a person meets them: clicks and keys on the real widgets.
#include <QAccessible>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "core/grids/Populate.h"
#include "support/EagerFill.h"
#include "support/FakeDesktop.h"
#include "support/Screenshots.h"
#include "support/Eigen.h"
#include "ui/GridWindowForm.h"
#include "ui/GridWindowSet.h"
#include "ui/WindowPlacement.h"

// The window system's way of closing a window (the close box, the window menu). Qt
// keeps it out of its public headers; it is declared here as the library exports it.
class QWindowSystemInterface {
 public:
  struct SynchronousDelivery {};
  template <typename Delivery>
  static bool handleCloseEvent(QWindow* window);
  // The window system moved or sized a window (the person dragged its frame).
  template <typename Delivery>
  static void handleGeometryChange(QWindow* window, const QRect& newRect);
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
    return std::string(core().grids.Get(f).grid.CellText(r, c));
  }

  int Pixels(QWidget* w, std::int32_t twips) { return qRound(twips * w->logicalDpiX() / 1440.0); }

  // The colour a picture of the window shows in cell (r, c), near its left edge where
  // no right-aligned number is drawn.
  QColor CellColour(GridWindowForm* form, const QImage& shot, std::int32_t r, std::int32_t c) {
    const QRect cell = CellRect(form, r, c);
    return shot.pixelColor(form->grid()->viewport()->mapTo(form, QPoint(cell.left() + 3, cell.center().y())));
  }
  QColor HeaderColour(GridWindowForm* form, const QImage& shot, int section) {
    QHeaderView* header = form->grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + 3, header->height() / 2);
    return shot.pixelColor(header->viewport()->mapTo(form, at));
  }
  // Whether anything darker than the cell's background is drawn inside it: its text.
  bool InkIn(GridWindowForm* form, const QImage& shot, const QRect& cell) {
    const QRect inside = cell.adjusted(1, 1, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QPoint p = form->grid()->viewport()->mapTo(form, QPoint(x, y));
        if (shot.pixelColor(p).lightness() < 96) return true;
      }
    }
    return false;
  }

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

  // Switched to wide, the window grows until its columns fit, and no further than
  // the screen.
  void aWindowSwitchedToWideGrowsToItsColumnsUpToTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
      FrameId f;
      std::int32_t cols;
    };
    for (const Case& k : {Case{FrameId::A, 2}, Case{FrameId::Product, 40}}) {
      GridWindowForm* form = ShowMatrix(k.f, 2, k.cols);
      QVERIFY(form != nullptr);
      const int before = form->width();
      const bool roomToGrow = form->frameGeometry().width() < screen.width();
      QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
      QCoreApplication::processEvents();  // the view lays out its new widths
      if (roomToGrow) QVERIFY(form->width() > before);
      QVERIFY(screen.contains(form->frameGeometry()));
      const bool fitsTheScreen = form->grid()->horizontalHeader()->length() < screen.width() / 2;
      if (fitsTheScreen) {
        QCOMPARE(form->grid()->horizontalScrollBar()->maximum(), 0);  // every column shows
      } else {
        QCOMPARE(form->frameGeometry().width(), screen.width());
      }
    }
  }

  // What the view paints is the text the eager fill wrote, in both displays and for a
  // typed cell, read through the model as the view reads it.
  void theViewShowsTheEagerTextsNarrowAndWide() {
    GridWindowForm* form = ShowMatrix(FrameId::A, 3, 4);
    QVERIFY(form != nullptr);
    Matrix& a = core().wb.slot(FrameId::A).data;
    a(1, 2) = 1.0 / 3.0;
    a(2, 3) = -2.5e-7;
    a(3, 4) = 12345678.9;
    FillGrid(core(), FrameId::A);
    set_->Sync();
    for (int turn = 0; turn < 3; ++turn) {
      if (turn == 2) {
        MSFlexGrid_Click(core(), FrameId::A, 2, 2);
        set_->Sync();
        TypeOver(form, "7.50");
        QTest::keyClick(form->editor(), Qt::Key_Escape);
      }
      test::EagerGrid eager = test::EagerGrid::Filled(core(), FrameId::A);
      if (turn == 2) eager.Set(2, 2, "7.50");
      const GridState& g = core().grids.Get(FrameId::A).grid;
      for (std::int32_t r = 1; r < g.rows(); ++r) {
        for (std::int32_t c = 1; c < g.cols(); ++c) {
          const std::string& expected = eager.texts()[static_cast<std::size_t>(r * g.cols() + c)];
          QCOMPARE(Shown(form, r, c), QString::fromStdString(expected));
        }
      }
      if (turn == 0) {
        QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
        QCoreApplication::processEvents();
      }
    }
  }

  void windowsOpenBesideTheirPartnerWhereTheScreenAllows_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("partner");
    QTest::addColumn<QPoint>("place");
    const QRect wide(0, 0, 1920, 1040);
    QTest::newRow("right of it") << wide << QRect(1000, 0, 400, 300) << QPoint(1408, 0);
    QTest::newRow("left of it") << wide << QRect(1500, 100, 400, 300) << QPoint(1092, 100);
    QTest::newRow("below it") << QRect(0, 0, 800, 600) << QRect(40, 40, 400, 200) << QPoint(40, 248);
    QTest::newRow("no room: the top-left of the screen") << QRect(0, 0, 500, 400) << QRect(40, 40, 400, 300)
                                                         << QPoint(0, 0);
  }
  void windowsOpenBesideTheirPartnerWhereTheScreenAllows() {
    QFETCH(QRect, screen);
    QFETCH(QRect, partner);
    QFETCH(QPoint, place);
    const QRect frame = PlaceNewWindow({.available = screen, .mainWindow = std::nullopt, .wanted = QSize(400, 300), .partner = partner});
    QCOMPARE(frame.topLeft(), place);
    QCOMPARE(frame.size(), QSize(400, 300));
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
    core().main[mxb::ctl::chkSymmetric].checked = true;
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

  // An accessibility client reads cells of a 1000 by 1000 grid one by one, each
  // read leaving a cell interface and a persistent index behind; the texts are the
  // grid's, and the window still goes at once when its slot is reset.
  void anAccessibilityClientWalksAThousandByThousandGrid() {
    GridWindowForm* form = ShowMatrix(FrameId::Product, 1000, 1000);
    QVERIFY(form != nullptr);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form->grid());
    QVERIFY(table != nullptr && table->tableInterface() != nullptr);
    QCOMPARE(table->tableInterface()->rowCount(), 1000);
    QCOMPARE(table->tableInterface()->columnCount(), 1000);
    // Every cell of the first rows, and a diagonal through the rest.
    std::vector<std::pair<int, int>> cells;
    for (int k = 0; k < 30000; ++k) cells.emplace_back(k / 1000, k % 1000);
    for (int k = 30; k < 1000; ++k) cells.emplace_back(k, 999 - k);
    for (const auto& [row, col] : cells) {
      QAccessibleInterface* cell = table->tableInterface()->cellAt(row, col);
      QVERIFY(cell != nullptr);
      const QString expected = QString::number(row * 1000 + col + 1);
      if (cell->text(QAccessible::Name) != expected) {
        QFAIL(qPrintable(QStringLiteral("cell %1,%2 reads %3").arg(row).arg(col).arg(cell->text(QAccessible::Name))));
      }
    }
    QPointer<GridWindowForm> old = form;
    core().grids.Destroy(FrameId::Product);
    set_->Sync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
  }

  // A window the person moved and sized opens there again after its slot is reset,
  // and Toggle Width no longer changes its size.
  void aWindowThePersonPlacedStaysWhereTheyPutIt() {
    GridWindowForm* a = ShowMatrix(FrameId::A, 3, 3);
    QVERIFY(a != nullptr);
    const QRect placed = a->geometry();
    const QRect chosen(placed.left() + 50, placed.top() + 60, placed.width() + 40, placed.height() + 30);
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(a->windowHandle(),
                                                                                              chosen);
    QTRY_COMPARE(a->geometry(), chosen);
    QTest::mouseClick(a->toggleWidth(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(a->geometry(), chosen);

    core().grids.Destroy(FrameId::A);
    set_->Sync();
    GridWindowForm* again = ShowMatrix(FrameId::A, 2, 2);
    QVERIFY(again != nullptr && again != a);
    QTRY_COMPARE(again->geometry(), chosen);

    // The program's own placing is not the person's: a window it placed still grows.
    GridWindowForm* sum = ShowMatrix(FrameId::Sum, 2, 2);
    QVERIFY(sum != nullptr);
    const int before = sum->width();
    QTest::mouseClick(sum->toggleWidth(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(sum->width() > before);
  }

  // One clicked cell keeps its own colours once the editor has left it; two cells or
  // more, and Select All even of one cell, show the selection colour.
  void onlyASelectionOfTwoCellsOrSelectAllShowsTheSelectionColour() {
    const QColor editable = ToQColor(kEditableCellBack);
    GridWindowForm* a = ShowMatrix(FrameId::A, 3, 3);
    QVERIFY(a != nullptr);
    const QColor selected = a->grid()->palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY(selected != editable);
    auto colourAt = [&](std::int32_t r, std::int32_t c) {
      // Toggle Width hides the editor; twice, the display is as before.
      return CellColour(a, a->grab().toImage(), r, c);
    };
    auto hideEditor = [&] {
      QTest::mouseClick(a->toggleWidth(), Qt::LeftButton);
      QTest::mouseClick(a->toggleWidth(), Qt::LeftButton);
      QVERIFY(!a->editor()->isVisible());
    };
    Click(a, 2, 2);
    hideEditor();
    QCOMPARE(colourAt(2, 2), editable);
    QTest::mouseClick(a->grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, CellRect(a, 3, 3).center());
    hideEditor();
    QCOMPARE(colourAt(2, 2), selected);
    QCOMPARE(colourAt(3, 3), selected);
    QCOMPARE(colourAt(1, 1), editable);
    Click(a, 1, 1);
    hideEditor();
    QCOMPARE(colourAt(3, 3), editable);
    QCOMPARE(colourAt(1, 1), editable);

    GridWindowForm* one = ShowMatrix(FrameId::B, 1, 1);
    QVERIFY(one != nullptr);
    one->grid()->setFocus();
    QTest::keyClick(one->grid(), Qt::Key_A, Qt::ControlModifier);
    // The current cell's focus frame tints it a little.
    const QColor shown = CellColour(one, one->grab().toImage(), 1, 1);
    QVERIFY2(std::abs(shown.red() - selected.red()) + std::abs(shown.green() - selected.green()) +
                     std::abs(shown.blue() - selected.blue()) <= 6,
             qPrintable(shown.name()));
  }

  // What the person sees: the cells, the headers and the editor or box in their
  // colours, the numbers in them.
  void theWindowsShowTheirCellsInTheirColours() {
    const QColor editable = ToQColor(kEditableCellBack), display = ToQColor(kDisplayCellBack),
                 editor = ToQColor(kEditorBack), box = ToQColor(kCellBoxBack),
                 fixed = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);

    GridWindowForm* a = ShowMatrix(FrameId::A, 4, 5);
    QVERIFY(a != nullptr);
    core().wb.A()(2, 2) = 1.0 / 3.0;
    core().wb.A()(3, 2) = 1.234567e8;
    FillGrid(core(), FrameId::A);
    set_->Sync();
    Click(a, 2, 1);
    TypeOver(a, "-7.5e");
    QImage shot = a->grab().toImage();
    QCOMPARE(CellColour(a, shot, 1, 1), editable);
    QCOMPARE(HeaderColour(a, shot, 1), fixed);
    QVERIFY(InkIn(a, shot, CellRect(a, 3, 2)));  // "1.234567E+08" is drawn
    const QRect e = a->editor()->geometry();
    QCOMPARE(shot.pixelColor(a->grid()->viewport()->mapTo(a, QPoint(e.right() - 3, e.center().y()))), editor);
    test::KeepScreenshot(*a, QStringLiteral("frmA"));

    EigenResult& ev = test::EmptyEigenResult(core().wb, 3, 3);
    for (std::int32_t k = 1; k <= 3; ++k) {
      ev.eigenvalues(k, 1) = 4.0 / k;
      ev.positions(k, 1) = 4 - k;
      for (std::int32_t i = 1; i <= 3; ++i) ev.eigenvectors(i, k) = (i == k ? 0.8 : -0.6) / i;
    }
    ev.statuses(2, 1) = 1;
    ShapeSlotGrid(core(), FrameId::Eigenvectors);
    FillGrid(core(), FrameId::Eigenvectors);
    GridWindowForm* v = Show(FrameId::Eigenvectors);
    QVERIFY(v != nullptr);
    Click(v, 3, 1);
    shot = v->grab().toImage();
    QCOMPARE(CellColour(v, shot, 1, 1), fixed);  // the row of positions
    QCOMPARE(CellColour(v, shot, 2, 3), display);
    QCOMPARE(CellColour(v, shot, 3, 1), box);
    test::KeepScreenshot(*v, QStringLiteral("frmEigenvectors"));

    core().wb.slot(FrameId::Solution).data = Matrix(3, 1);
    core().wb.slot(FrameId::Solution).data(2, 1) = -0.125;
    ShapeSlotGrid(core(), FrameId::Solution);
    FillGrid(core(), FrameId::Solution);
    GridWindowForm* s = Show(FrameId::Solution);
    QVERIFY(s != nullptr);
    shot = s->grab().toImage();
    QCOMPARE(CellColour(s, shot, 1, 1), display);
    QVERIFY(InkIn(s, shot, CellRect(s, 1, 1)));  // "-.125"
    test::KeepScreenshot(*s, QStringLiteral("frmSolution"));
  }

  // Scrolled to its far corner, in either width, the grid still draws its cells: the
  // last one is on the screen with its colour and its number.
  void aMillionCellsShowAndScroll() {
    GridWindowForm* form = ShowMatrix(FrameId::Product, 1000, 1000);
    QVERIFY(form != nullptr);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        QTest::mouseClick(form->toggleWidth(), Qt::LeftButton);
        QCoreApplication::processEvents();  // the view lays out its new widths
      }
      form->grid()->verticalScrollBar()->setValue(form->grid()->verticalScrollBar()->maximum());
      form->grid()->horizontalScrollBar()->setValue(form->grid()->horizontalScrollBar()->maximum());
      const QRect last = CellRect(form, 1000, 1000);
      QVERIFY(form->grid()->viewport()->rect().contains(last));
      const QImage shot = form->grab().toImage();
      QCOMPARE(CellColour(form, shot, 1000, 1000), ToQColor(kDisplayCellBack));
      QVERIFY(InkIn(form, shot, last));
      QCOMPARE(Shown(form, 1000, 1000), QStringLiteral("1000000"));
    }
    test::KeepScreenshot(*form, QStringLiteral("frmProduct"));
  }
};

}  // namespace mxb

QTEST_MAIN(mxb::GridWindowsTest)
#include "tst_gridwindows.moc"
