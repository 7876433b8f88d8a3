/*
 * Runs Eigen(A) through the real windows and compares what they show with results known in
 * advance. Most tests type a small A, press the task button and read the eigen windows, the
 * Results list and the frames of the main window, all on the rig that init builds. The test of a
 * long run sets up its own desktop, core and screen, because it needs the real progress dialog.
 * There the button click does not return until the run is over, so timers set beforehand look at
 * the dialog or cancel it meanwhile.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/Lifecycle.h"
#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "core/tasks/Eigen.h"
#include "support/ScreenRig.h"

using mxb::FrameId;

// Eigen(A) as a person runs it: type a symmetric A into its grid, set the error
// bound, press Eigen(A), read the two eigen windows and the Results window, reset A.
// Set MATRIVO_KEEP_SCREENSHOTS to keep the screenshots of the three windows; the
// test prints where they are.
// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
 public:
  // Read before and after a stretch of time; the difference tells whether the widget was painted
  // in between.
  int count = 0;
  // Returns false so that the event still reaches the widget; returning true would swallow it and
  // stop the window from painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class TestEigen : public QObject {
  Q_OBJECT

 private:
  // Fresh for each test, so no matrix, message or beep count carries over.
  std::unique_ptr<mxb::test::ScreenRig> rig;

  // The default QWidget is enough for asking about visibility and enabled state; a caller that
  // reads text names the real class.
  template <class W = QWidget>
  W* Control(const char* name) {
    return rig->Control<W>(name);
  }
  void Click(const char* name) { rig->Click(name); }
  void TypeInto(const char* box, const char* text) { rig->TypeInto(box, text); }
  QWidget* GridWindow(FrameId f) { return rig->GridWindow(f); }
  // Null when the window is not open or holds no table of that object name, so callers check the
  // result before using it.
  QTableView* GridOf(FrameId f, const char* name) {
    QWidget* w = GridWindow(f);
    return w == nullptr ? nullptr : w->findChild<QTableView*>(QString::fromLatin1(name));
  }

  // Types the entries of an n by n A row by row into its grid.
  void TypeA(int n, const std::vector<const char*>& entries) {
    // Needs n times n entries, at least one. The byte array is a named variable because constData
    // points into it and must stay valid for both calls.
    const QByteArray count = QByteArray::number(n);
    TypeInto("txtRowsA", count.constData());
    TypeInto("txtColsA", count.constData());
    Click("cmdCreateA");
    QTableView* grid = GridOf(FrameId::A, "MSFlexGridA");
    QVERIFY(grid != nullptr);
    QTRY_VERIFY(GridWindow(FrameId::A)->isVisible());
    grid->setFocus();
    // The first entry is typed at the grid, which brings up the editor; the rest go to the editor
    // itself.
    QTest::keyClicks(grid, entries[0]);
    auto* editor = GridWindow(FrameId::A)->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QVERIFY(editor != nullptr);
    for (std::size_t k = 1; k < entries.size(); ++k) {
      // Right moves on to the next cell and, at the end of a row, to the start of the next one.
      // For n = 2 the entries land in (1,1), (1,2), (2,1) and (2,2).
      QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, entries[k]);
    }
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
  }

  void cleanup() { rig.reset(); }

  void eigenOfATypedSymmetricMatrix() {
    // The characteristic polynomial factors as (2 - x)((2 - x)^2 - 2), which gives the three
    // eigenvalues 2 and 2 plus or minus sqrt 2.
    TypeA(3, {"2", "-1", "0", "-1", "2", "-1", "0", "-1", "2"});
    // No key follows the last entry, so this shows that typing alone has stored it in A.
    QCOMPARE(rig->core.wb.A()(3, 3), 2.0);
    TypeInto("txtError", ".0001");
    QVERIFY(!Control("cmdShowResults")->isEnabled());

    // The Eigen(A) button. The run needs no answer from the user, so no message may have appeared.
    Click("cmdTask(14)");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());

    // The counts on the main window: three eigenvalues, vectors of three components.
    QCOMPARE(Control<QLabel>("lblRowsEigenvalues")->text(), QStringLiteral("3"));
    QCOMPARE(Control<QLabel>("lblRowsEigenvectors")->text(), QStringLiteral("3"));
    QCOMPARE(Control<QLabel>("lblColsEigenvectors")->text(), QStringLiteral("3"));
    QVERIFY(Control("fraFrame(13)")->isVisible());
    QVERIFY(Control("fraFrame(12)")->isVisible());
    QVERIFY(Control("cmdShowResults")->isEnabled());

    // The eigenvalue window lists 2 - sqrt 2, 2 and 2 + sqrt 2 in some order.
    QTableView* values = GridOf(FrameId::Eigenvalues, "MSFlexGridEigenvalues");
    QVERIFY(values != nullptr);
    QTRY_VERIFY(GridWindow(FrameId::Eigenvalues)->isVisible());
    QCOMPARE(values->model()->rowCount(), 3);
    std::vector<double> shown;
    for (int r = 0; r < 3; ++r) {
      QVERIFY(values->model()
                  ->headerData(r, Qt::Vertical)
                  .toString()
                  .startsWith(QStringLiteral("EVL(")));
      // The cell's displayed text is read back, so the check covers what a person sees and not
      // just the number in core.
      shown.push_back(values->model()->index(r, 0).data().toString().toDouble());
    }
    // The order in the window is not fixed, so both lists are compared ascending: about 0.5858, 2
    // and 3.4142. The tolerance equals the error bound typed above.
    std::sort(shown.begin(), shown.end());
    const double expected[] = {2 - std::sqrt(2.0), 2.0, 2 + std::sqrt(2.0)};
    for (int k = 0; k < 3; ++k)
      QVERIFY(std::fabs(shown[static_cast<std::size_t>(k)] - expected[k]) < 1e-4);

    // The eigenvector window: the eigenvalues head the columns, then unit vectors.
    QTableView* vectors = GridOf(FrameId::Eigenvectors, "MSFlexGridEigenvectors");
    QVERIFY(vectors != nullptr);
    QTRY_VERIFY(GridWindow(FrameId::Eigenvectors)->isVisible());
    QCOMPARE(vectors->model()->columnCount(), 3);
    // Row 0 is the heading row with the eigenvalues, which is why the components below are read
    // from rows 1 to 3.
    QCOMPARE(vectors->model()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("Eigenvectors"));
    for (int k = 0; k < 3; ++k) {
      double length = 0.0;
      for (int i = 1; i <= 3; ++i) {
        const double x = vectors->model()->index(i, k).data().toString().toDouble();
        // A unit vector has squares that sum to 1. The grid shows shortened texts, so the sum is
        // allowed to be off by a little less than 1e-5.
        length += x * x;
      }
      QVERIFY2(std::fabs(length - 1.0) < 1e-5, "narrow texts of a unit vector");
    }

    // The Results window holds the block, one line per item.
    QWidget* results = rig->screen.resultsWindow().window();
    QVERIFY(results != nullptr);
    QTRY_VERIFY(results->isVisible());
    auto* list = results->findChild<QListView*>(QStringLiteral("lstResults"));
    QVERIFY(list != nullptr);
    // The list must mirror core's lines one for one, with none missing or doubled.
    QCOMPARE(list->model()->rowCount(), static_cast<int>(rig->core.results.lines.size()));
    QCOMPARE(list->model()->index(0, 0).data().toString(),
             QStringLiteral("REAL EIGENVALUES FOUND:"));
    QVERIFY(list->model()->index(7, 0).data().toString().startsWith(
        QStringLiteral("          EVC(1,")));
    QCOMPARE(rig->desktop.beeps, 3);

    // Removed with its contents at the end of the test unless the environment variable turns that
    // off. The pictures are taken and saved in either case.
    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    if (qEnvironmentVariableIsSet("MATRIVO_KEEP_SCREENSHOTS")) {
      shots.setAutoRemove(false);
      qInfo("screenshots in %s", qPrintable(shots.path()));
    }
    QVERIFY(GridWindow(FrameId::Eigenvalues)
                ->grab()
                .save(shots.filePath(QStringLiteral("frmEigenvalues.png"))));
    QVERIFY(GridWindow(FrameId::Eigenvectors)
                ->grab()
                .save(shots.filePath(QStringLiteral("frmEigenvectors.png"))));
    QVERIFY(results->grab().save(shots.filePath(QStringLiteral("frmResults.png"))));
    QVERIFY(rig->screen.mainWindow().grab().save(shots.filePath(QStringLiteral("frmMXB.png"))));

    // Reset A takes every eigen result away; the fields keep what was typed.
    rig->desktop.answers.push_back(mxb::Answer::Yes);
    // Reset A asks for confirmation. The Yes is queued before the click because the question is
    // answered while the click is still being handled.
    Click("cmdResetA");
    // The windows are gone, not just hidden, so the table pointers taken from them above must not
    // be used from here on.
    QVERIFY(GridWindow(FrameId::Eigenvalues) == nullptr);
    QVERIFY(GridWindow(FrameId::Eigenvectors) == nullptr);
    QVERIFY(!Control("fraFrame(13)")->isVisible());
    QVERIFY(!Control("fraFrame(12)")->isVisible());
    QCOMPARE(Control<QLabel>("lblRowsEigenvalues")->text(), QString());
    QCOMPARE(Control<QLineEdit>("txtError")->text(), QStringLiteral(".0001"));
  }

  // A quarter turn has the characteristic polynomial x^2 + 1 with no real root. That is reported
  // in the Results window, not as a message, and no eigen window opens.
  void aRotationHasNoRealEigenvalue() {
    TypeA(2, {"0", "-1", "1", "0"});
    Click("cmdTask(14)");
    QVERIFY(rig->desktop.messages.empty());
    QVERIFY(GridWindow(FrameId::Eigenvalues) == nullptr);
    QVERIFY(!Control("fraFrame(13)")->isVisible());
    QWidget* results = rig->screen.resultsWindow().window();
    QVERIFY(results != nullptr);
    QTRY_VERIFY(results->isVisible());
    auto* list = results->findChild<QListView*>(QStringLiteral("lstResults"));
    QCOMPARE(list->model()->rowCount(), 9);
    QCOMPARE(list->model()->index(0, 0).data().toString(),
             QStringLiteral("NO EIGENVALUES FOUND.  THE REASON MAY BE ONE OF:"));
  }

  // On the real desktop a long run computes on a worker thread behind a progress
  // dialog: left alone it publishes, cancelled it changes nothing.
  void aLongRunShowsProgressAndCanBeCancelled() {
    // Declared in this order because core refers to desktop and screen to both; destruction runs
    // backwards, so each outlives its users.
    mxb::QtDesktop desktop;
    mxb::Core core(desktop);
    mxb::Screen screen(core, desktop);
    mxb::ComputeColumnWidths(core.wb, screen.gridWindows().ReadDefaultColumnWidth());
    screen.Sync();
    screen.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.mainWindow()));

    // Order 300 with a thousand cycles, typed as a person would: two seconds or more,
    // well past the half second before the dialog appears.
    const std::int32_t n = 300;
    // A fixed seed gives the same matrix on each run, so the time and the outcome do not vary with
    // the data.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    mxb::Matrix a(n, n);
    for (std::int32_t i = 1; i <= n; ++i) {
      // Only the upper triangle is drawn and each value is stored twice, for example in (2,5) and
      // (5,2). A real symmetric matrix has real eigenvalues only, so there is something to
      // publish.
      for (std::int32_t j = i; j <= n; ++j) a(j, i) = a(i, j) = value(random);
    }
    // The grid window of a 300 by 300 matrix is not needed here, so it is not opened.
    mxb::PublishMatrix(core, FrameId::A, a, {.showWindow = false});
    screen.Sync();
    auto* cycles = qobject_cast<QLineEdit*>(screen.mainWindow().control("txtMaxcy"));
    QVERIFY(cycles != nullptr);
    cycles->setFocus();
    cycles->selectAll();
    QTest::keyClicks(cycles, "1000");
    // Confirms that the typed limit has reached core, from where the run takes it; otherwise the
    // run might end too early for the timers.
    QCOMPARE(core.main[mxb::ctl::txtMaxcy].text, std::string("1000"));
    QPushButton* eigen = qobject_cast<QPushButton*>(screen.mainWindow().control("cmdTask(14)"));
    QVERIFY(eigen != nullptr);

    // A progress dialog can exist without being shown, so only a visible one counts.
    auto progressDialog = []() -> QProgressDialog* {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QProgressDialog*>(w); d != nullptr && d->isVisible()) return d;
      }
      return nullptr;
    };

    // The dialog is looked at twice: its bar has moved in between, and the main
    // window repainted when asked to.
    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    if (qEnvironmentVariableIsSet("MATRIVO_KEEP_SCREENSHOTS")) {
      shots.setAutoRemove(false);
      qInfo("screenshots in %s", qPrintable(shots.path()));
    }
    PaintCounter paints;
    screen.mainWindow().installEventFilter(&paints);
    QString label;
    // -1 stands for not seen. If a look finds no dialog, the value stays at -1 and the comparison
    // after the run fails.
    int firstValue = -1;
    int secondValue = -1;
    int paintsBefore = 0;
    bool repainted = false;
    // Set before the click because the click blocks until the run ends; the timer fires from the
    // event loop that keeps turning meanwhile. 700 ms lies past the half second at which the
    // dialog appears.
    QTimer::singleShot(700, [&] {
      QProgressDialog* d = progressDialog();
      if (d == nullptr) return;
      label = d->labelText();
      firstValue = d->value();
      paintsBefore = paints.count;
      // update only schedules a repaint. It is carried out only if the main thread goes on
      // handling events during the run.
      screen.mainWindow().update();
      d->grab().save(shots.filePath(QStringLiteral("frmProgress-1.png")));
      // The second look comes about 1.2 seconds after the start, so the run has to last longer
      // than that.
      QTimer::singleShot(500, [&] {
        if (QProgressDialog* later = progressDialog()) {
          secondValue = later->value();
          later->grab().save(shots.filePath(QStringLiteral("frmProgress-2.png")));
        }
        repainted = paints.count > paintsBefore;
      });
    });
    QTest::mouseClick(eigen, Qt::LeftButton);
    screen.mainWindow().removeEventFilter(&paints);
    QVERIFY2(label.startsWith(QStringLiteral("Eigen(A)")), qPrintable(label));
    QVERIFY2(secondValue > firstValue && firstValue >= 0,
             qPrintable(QStringLiteral("%1 then %2").arg(firstValue).arg(secondValue)));
    QVERIFY2(repainted, "the main window repaints while Eigen(A) runs");
    QVERIFY(core.wb.exists(FrameId::Eigenvalues));
    QCOMPARE(core.wb.eigen.order, n);
    // Remembered so that the cancelled run can be shown to add no line to the Results.
    const std::size_t lines = core.results.lines.size();

    bool cancelled = false;
    QTimer::singleShot(700, [&] {
      if (QProgressDialog* d = progressDialog()) {
        // Cancel is the push button a QProgressDialog has by default, so it is found without a
        // name.
        QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
        cancelled = true;
      }
    });
    mxb::ResetEigenResults(core);  // so that a run that was not cancelled would show
    QVERIFY(!core.wb.exists(FrameId::Eigenvalues));
    QTest::mouseClick(eigen, Qt::LeftButton);
    // Without this check, a dialog that never appeared could pass for a successful cancel.
    QVERIFY(cancelled);
    QVERIFY2(!core.wb.exists(FrameId::Eigenvalues), "a cancelled run publishes nothing");
    QCOMPARE(core.results.lines.size(), lines);
    // Still 0 as the reset left it: a cancelled run leaves no order behind either.
    QCOMPARE(core.wb.eigen.order, 0);
  }

  void aCycleLimitOutOfRangeIsRefused() {
    TypeA(1, {"5"});
    // 1e10 reads as a number but is more than a 32-bit integer can hold.
    TypeInto("txtMaxcy", "1e10");
    Click("cmdTask(14)");
    QVERIFY(rig->desktop.lastText().find("\"Maximum # of iterations:\"") != std::string::npos);
    // The refusal comes before any computing, so the Results window was never created.
    QVERIFY(rig->screen.resultsWindow().window() == nullptr);
    QVERIFY(!Control("fraFrame(13)")->isVisible());
  }
};

QTEST_MAIN(TestEigen)
#include "tst_eigen.moc"
