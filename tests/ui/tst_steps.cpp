// The Steps window as a person uses it: opened from the main window and from the
// Exact window, a task clicked, a step chosen, both tracks read side by side, the
// copy buttons and the box for every k-th step.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/grids/GridWindow.h"
#include "core/Publish.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"
#include "ui/ExactWindow.h"
#include "ui/StepsWindow.h"

using mxb::FrameId;

// The window is looked up afresh on each call, and Window() is null until something has opened it.
// Part, ClickRow, ClickTask, Cell and Bold therefore need an open Steps window.
class TestSteps : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  // Publishes a matrix of the given size first, then writes the texts over it row by row as typed
  // input. texts must hold at least rows times cols entries, because the iterator is not compared
  // with the end.
  void TypeA(int rows, int cols, std::initializer_list<const char*> texts) {
    mxb::PublishMatrix(rig->core, FrameId::A, mxb::Matrix(rows, cols));
    auto it = texts.begin();
    for (int i = 1; i <= rows; ++i) {
      for (int j = 1; j <= cols; ++j) mxb::WriteTypedCell(rig->core, FrameId::A, i, j, *it++);
    }
    rig->screen.Sync();
  }

  mxb::StepsWindow* Window() { return mxb::StepsWindow::Of(&rig->screen.mainWindow()); }
  template <class W>
  W* Part(const char* name) {
    // A missing child ends the program through qFatal, so callers may use the result without a
    // null test.
    W* w = Window()->findChild<W*>(QLatin1String(name));
    if (w == nullptr) qFatal("no %s", name);
    return w;
  }
  void ClickRow(const char* listName, int row) {
    auto* list = Part<QListWidget>(listName);
    // A failing QVERIFY returns from this helper only: the test counts as failed, but its caller
    // still runs on.
    QVERIFY(row < list->count());
    // visualItemRect is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  void ClickTask(const QString& caption) {
    auto* list = Part<QListWidget>("lstStepsTasks");
    const auto items = list->findItems(caption, Qt::MatchExactly);
    QVERIFY(items.size() == 1);
    ClickRow("lstStepsTasks", list->row(items.front()));
  }
  // Row and column count from 0. A cell without an item reads as an empty string here, while Bold
  // needs the item to exist.
  QString Cell(const char* grid, int row, int col) {
    QTableWidgetItem* item = Part<QTableWidget>(grid)->item(row, col);
    return item == nullptr ? QString() : item->text();
  }
  bool Bold(const char* grid, int row, int col) { return Part<QTableWidget>(grid)->item(row, col)->font().bold(); }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    QVERIFY(rig->Start());
  }
  void cleanup() { rig.reset(); }

  void ButtonOpensTheWindowAndAStepShowsBothTracks() {
    // The pivot 1E-20 gives the multiplier 1 / 1E-20 = 1E+20, so the last entry becomes 1 - 1E+20.
    // Exactly that is -99999999999999999999, but a double rounds it to -1E+20 and loses the 1: the
    // two tracks must differ in this cell.
    TypeA(2, 2, {"1E-20", "1", "1", "1"});
    QVERIFY(Window() == nullptr);
    rig->Click("cmdSteps");
    QVERIFY(Window() != nullptr);
    QTRY_VERIFY(Window()->isVisible());
    QCOMPARE(Part<QListWidget>("lstStepsTasks")->count(), 6);

    ClickTask(QStringLiteral("LU factors of A, without pivoting"));
    auto* steps = Part<QListWidget>("lstSteps");
    QCOMPARE(steps->count(), 7);  // start, pivot, elimination, the last pivot, L, U, map
    // The start takes row 0, so step 2 stands in row 2.
    QCOMPARE(steps->item(2)->text(),
             QString::fromUtf8("2. R2 − 1e+20·R1 → R2   (exact: R2 − 100000000000000000000·R1 → R2)"));
    ClickRow("lstSteps", 2);
    QCOMPARE(Cell("grdStepsMachine", 1, 1), QStringLiteral("-1E+20"));
    QCOMPARE(Cell("grdStepsExact", 1, 1), QStringLiteral("-99999999999999999999"));
    QVERIFY(Bold("grdStepsMachine", 0, 0));  // the pivot
    QVERIFY(!Bold("grdStepsMachine", 1, 1));
    // The largest entry grows from 1 to 1E+20, which is the growth factor expected here.
    QVERIFY(Part<QLabel>("lblStepsSummary")->text().contains(QStringLiteral("growth factor 1E+20")));
    QVERIFY(Part<QLabel>("lblStepsSummary")->text().contains(QStringLiteral("about 0 correct digits")));
    mxb::test::KeepScreenshot(*Window(), QStringLiteral("steps-window"));
    mxb::test::KeepScreenshot(rig->screen.mainWindow(), QStringLiteral("main-window-steps"));

    QTest::mouseClick(Part<QPushButton>("cmdCopyStepsLatex"), Qt::LeftButton);
    QVERIFY(rig->desktop.clipboard.find("\\xrightarrow{R_{2} - (1\\times 10^{20})R_{1} \\to R_{2}}") !=
            std::string::npos);
    auto* every = Part<QLineEdit>("txtStepsEvery");
    // With the old text selected, the typed 2 replaces it. The view must have taken the number
    // right after the key, without Enter.
    every->selectAll();
    QTest::keyClicks(every, QStringLiteral("2"));
    QCOMPARE(Window()->view().every, std::size_t{2});
    QTest::mouseClick(Part<QPushButton>("cmdCopyStepsText"), Qt::LeftButton);
    // rfind with position 0 can match only at the start, so this asks whether the copied text
    // begins with the heading.
    QVERIFY(rig->desktop.clipboard.rfind("LU factors without pivoting of a 2 by 2 matrix, machine track\n", 0) == 0);
  }

  void LargerMatricesWaitForTheFirstStepsButton() {
    // Order 13 is the first one past the limit of 12 that the message names.
    mxb::Matrix a(13, 13);
    for (int i = 1; i <= 13; ++i) a(i, i) = 2.0;
    mxb::PublishMatrix(rig->core, FrameId::A, a);
    rig->screen.Sync();
    rig->Click("cmdSteps");
    ClickTask(QStringLiteral("Determinant(A)"));
    QVERIFY(Part<QLabel>("lblStepsMessage")->text().contains(QStringLiteral("up to order 12")));
    // Choosing the task alone lists nothing and leaves copying disabled; both change only after
    // cmdFirstSteps is clicked.
    QCOMPARE(Part<QListWidget>("lstSteps")->count(), 0);
    QVERIFY(!Part<QPushButton>("cmdCopyStepsText")->isEnabled());
    QTest::mouseClick(Part<QPushButton>("cmdFirstSteps"), Qt::LeftButton);
    QCOMPARE(Part<QListWidget>("lstSteps")->count(), 40);
    QVERIFY(Part<QPushButton>("cmdCopyStepsText")->isEnabled());
  }

  void ExactWindowOpensItToo() {
    TypeA(1, 1, {"2"});
    rig->Click("cmdExact");
    auto* exact = mxb::ExactWindow::Of(&rig->screen.mainWindow());
    QVERIFY(exact != nullptr);
    // The Exact window must not bring the Steps window along by itself, so that the check after
    // the click proves the button opened it.
    QVERIFY(Window() == nullptr);
    QTest::mouseClick(exact->findChild<QPushButton*>(QStringLiteral("cmdExactSteps")), Qt::LeftButton);
    QVERIFY(Window() != nullptr);
    QTRY_VERIFY(Window()->isVisible());
  }
};

QTEST_MAIN(TestSteps)
#include "tst_steps.moc"
