// The Checks window as a person uses it: a task's button, then "Checks" beside "Show
// Results", the text it shows, its copy and print buttons; the menu item opens it too.
#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "core/Publish.h"
#include "support/Matrices.h"
#include "support/ScreenRig.h"
#include "ui/StepsWindow.h"
#include "support/Screenshots.h"

using mxb::FrameId;
using mxb::test::Rows;

// Qt Test runs init before each test slot and cleanup after it, so every test gets a new rig and
// no result, clipboard text or printed page carries over.
class TestChecks : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  QWidget* ChecksForm() { return rig->screen.checksWindow().window(); }
  // Gives an empty string while the window or its text box does not exist, so a polling
  // QTRY_VERIFY can call it at any moment.
  QString ChecksText() {
    QWidget* form = ChecksForm();
    if (form == nullptr) return {};
    auto* text = form->findChild<QPlainTextEdit*>(QStringLiteral("txtChecks"));
    return text == nullptr ? QString() : text->toPlainText();
  }
  // The matrix goes straight into the core rather than through a widget, so Sync has to follow
  // before the test clicks anything.
  void GiveA(mxb::Matrix m) {
    mxb::PublishMatrix(rig->core, FrameId::A, std::move(m));
    rig->screen.Sync();
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    // When this check fails, Qt Test skips the test slot, so no test goes on with a window that
    // never appeared.
    QVERIFY(rig->Start());
  }
  void cleanup() { rig.reset(); }

  void theButtonSitsBesideShowResultsAndIsReadyAtStart() {
    auto* checks = rig->Control<QPushButton>("cmdChecks");
    auto* results = rig->Control<QPushButton>("cmdShowResults");
    QCOMPARE(checks->text(), QStringLiteral("Checks"));
    QVERIFY(checks->isEnabled());
    // Positions are relative to the parent widget, so the y and overlap checks below mean
    // something only once both buttons share one.
    QCOMPARE(checks->parentWidget(), results->parentWidget());
    QCOMPARE(checks->y(), results->y());
    QVERIFY(!checks->geometry().intersects(results->geometry()));
    mxb::test::KeepScreenshot(rig->screen.mainWindow(), QStringLiteral("main-window"));
  }

  void theChecksFollowATaskAndShowTheirVerdicts() {
    // The column sums of A peak at 1 + 1/2 + 1/3 = 1.833, and those of its inverse, in absolute
    // values, at 36 + 192 + 180 = 408. Their product is 748, shown as 7.5E+02; its base-10
    // logarithm is about 2.87, and the text counts 2 lost digits.
    GiveA(Rows({{1.0, 1.0 / 2, 1.0 / 3}, {1.0 / 2, 1.0 / 3, 1.0 / 4}, {1.0 / 3, 1.0 / 4, 1.0 / 5}}));
    rig->Click("cmdTask(5)");  // Inverse(A)
    QTRY_VERIFY(rig->core.wb.exists(FrameId::Inverse));
    rig->Click("cmdChecks");
    QTRY_VERIFY(ChecksForm() != nullptr && ChecksForm()->isVisible());
    const QString text = ChecksText();
    QVERIFY2(text.contains(QStringLiteral("Inverse(A)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("κ₁(A) = 7.5E+02: about 2 of 16 digits may be lost")));
    QVERIFY(text.contains(QStringLiteral("Verdict: 2 digits lost to conditioning")));
    QVERIFY(text.contains(QStringLiteral("Reference library: LAPACK")));
    mxb::test::KeepScreenshot(*ChecksForm(), QStringLiteral("checks-inverse"));

    // The next task follows while the window is open; the inverse keeps its checks.
    rig->Click("cmdTask(3)");  // Det(A)
    QTRY_VERIFY(ChecksText().contains(QStringLiteral("Det(A)")));
    QVERIFY(ChecksText().contains(QStringLiteral("Inverse(A)")));
  }

  void copyAndPrintTakeTheWholeText() {
    // The second row is twice the first, so the determinant is 1*4 - 2*2 = 0 and the singular
    // verdict below is due.
    GiveA(Rows({{1, 2}, {2, 4}}));
    rig->Click("cmdTask(3)");
    rig->Click("cmdChecks");
    QTRY_VERIFY(ChecksForm() != nullptr && ChecksForm()->isVisible());
    auto* copy = ChecksForm()->findChild<QPushButton*>(QStringLiteral("cmdCopyChecks"));
    QVERIFY(copy != nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    // The rig leaves realClipboard null, so the copied text lands in the fake's own string and the
    // system clipboard stays out of it.
    QCOMPARE(QString::fromStdString(rig->desktop.clipboard), ChecksText());
    QVERIFY(ChecksText().contains(QStringLiteral("not trustworthy: A is singular to working precision")));

    auto* print = ChecksForm()->findChild<QPushButton*>(QStringLiteral("cmdPrintChecks"));
    QVERIFY(print != nullptr);
    QCOMPARE(print->text(), QStringLiteral("Print checks"));
    // The fake reports no default printer until told otherwise, so this has to come before the
    // click.
    rig->desktop.printer.present = true;
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(rig->desktop.printer.printed.size(), std::size_t{1});
    QString printed;
    // Each printed line gets a newline back, the last one too, so the comparison also requires the
    // window's text to end with one.
    for (const std::string& line : rig->desktop.printer.printed.front().lines) {
      printed += QString::fromStdString(line) + QLatin1Char('\n');
    }
    QCOMPARE(printed, ChecksText());
  }

  // The growth factor links to the steps of the elimination, for the LU the pivoting
  // option names.
  void theLinkOpensTheStepsOfTheLUFactors() {
    // Without a row exchange the multiplier would be 1 / 1e-20 = 1e20, and 1 - 1e20 rounds to
    // -1e20, losing the 1 in the corner. Exchanging the rows makes it 1e-20, which is why pivoting
    // matters for this matrix.
    GiveA(mxb::test::Rows({{1e-20, 1}, {1, 1}}));
    rig->Click("cmdTask(8)");  // LU factors of A
    QTRY_VERIFY(rig->core.wb.exists(FrameId::L));
    rig->Click("cmdChecks");
    QTRY_VERIFY(ChecksForm() != nullptr && ChecksForm()->isVisible());
    auto* link = ChecksForm()->findChild<QPushButton*>(QStringLiteral("cmdChecksSteps"));
    QVERIFY(link != nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    mxb::StepsWindow* steps = mxb::StepsWindow::Of(&rig->screen.mainWindow());
    QVERIFY(steps != nullptr);
    QTRY_VERIFY(steps->isVisible());
    // Both windows open inside the screen's free area, as every window does.
    const QRect room = rig->screen.mainWindow().screen()->availableGeometry();
    QVERIFY(room.contains(ChecksForm()->geometry()));
    QVERIFY(room.contains(steps->geometry()));
    QVERIFY(steps->view().task == mxb::StepsTask::LUPivoting);
  }

  void theMenuItemOpensTheWindowAndTheCloseBoxHidesIt() {
    QMenuBar* bar = rig->screen.mainWindow().menuBar();
    QAction* item = rig->screen.mainWindow().menuItem("mnuChecks");
    QVERIFY(item != nullptr);
    QCOMPARE(item->text(), QStringLiteral("Checks"));
    // A QAction is no widget and cannot be clicked itself, so the click goes to the menu bar at
    // the centre of the item's rectangle, which is in the bar's own coordinates.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
    QTRY_VERIFY(ChecksForm() != nullptr && ChecksForm()->isVisible());
    // No matrix was given and no task run on this new rig, so the window has to open with its
    // empty message.
    QVERIFY(ChecksText().contains(QStringLiteral("No results on the workbench to check.")));
    ChecksForm()->close();
    QTRY_VERIFY(!ChecksForm()->isVisible());
    // Closing must reach the core's own visible flag as well as the widget, or the two would
    // disagree about the window.
    QVERIFY(!rig->core.checks.window.visible);
  }
};

// Supplies main for this test program; the moc file is included below because the Q_OBJECT class
// is defined in a source file, not a header.
QTEST_MAIN(TestChecks)
#include "tst_checks.moc"
