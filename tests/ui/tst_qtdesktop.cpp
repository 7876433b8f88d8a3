#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <new>
#include <random>
#include <thread>

#include "core/Core.h"
#include "core/Dispatch.h"
#include "core/grids/Populate.h"
#include "numeric/Basic.h"
#include "numeric/Progress.h"
#include "numeric/Threads.h"
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "ui/QtDesktop.h"

// A window that counts its paints.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// The real desktop's services that tasks lean on.
class TestQtDesktop : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void projectDialogsOfferProjectFilesFirstAndTheOthersEveryFile() {
    QCOMPARE(mxb::FileDialogFilters(mxb::FileDialogFor::Project),
             QStringLiteral("Project files (*.mxb);;All files (*)"));
    QCOMPARE(mxb::FileDialogFilters(mxb::FileDialogFor::AnyFile),
             QStringLiteral("All files (*);;Project files (*.mxb)"));
  }

  // A task that lets pending events through (the special matrix does, so its window
  // is drawn) must not run a click the person made meanwhile: that handler would run
  // in the middle of the task's. The click waits for the task to end.
  void pendingEventsDeliverNoClickInTheMiddleOfATask() {
    QPushButton button("Next task");
    button.resize(120, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });

    mxb::QtDesktop desktop;

    // A press and release waiting in the window system's queue, as a click made
    // while the program is busy waits there.
    QWindow* window = button.windowHandle();
    const QPointF centre = QPointF(button.rect().center());
    const QPointF global = QPointF(button.mapToGlobal(button.rect().center()));
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Queue>(window, centre, global, Qt::LeftButton,
                                                    Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queue>(window, centre, global, Qt::NoButton,
                                                    Qt::LeftButton, QEvent::MouseButtonRelease);
    desktop.ProcessPendingEvents();
    QCOMPARE(clicks, 0);

    // The task has ended: the event loop takes the waiting input.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(clicks, 1);
  }

  // A task that runs for seconds: after half a second its dialog shows the caption and
  // a moving bar, the other windows still repaint, and Cancel ends the work within a
  // fraction of a second.
  void aLongTaskShowsProgressAndCanBeCancelled() {
    PaintCounter other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    mxb::QtDesktop desktop;
    std::atomic<int> steps{0};
    QProgressDialog* seen = nullptr;
    int valueSeen = -1;
    int paintsBefore = 0;
    bool repainted = false;
    QElapsedTimer sinceCancel;
    QTimer::singleShot(900, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QProgressDialog*>(w); d != nullptr && d->isVisible()) seen = d;
      }
      if (seen == nullptr) return;
      valueSeen = seen->value();
      paintsBefore = other.paints;
      other.update();
      QTimer::singleShot(300, [&] {
        repainted = other.paints > paintsBefore;
        sinceCancel.start();
        QTest::mouseClick(seen->findChild<QPushButton*>(), Qt::LeftButton);
      });
    });
    const bool finished = desktop.RunLongTask("Eigen(A)", [&] {
      for (int k = 1; k <= 1000; ++k) {
        QThread::msleep(10);
        ++steps;
        mxb::ReportProgress(k, 1000);
      }
    });
    QVERIFY(!finished);
    QVERIFY2(repainted, "the other windows repaint while the task runs");
    QCOMPARE(valueSeen > 0, true);
    QVERIFY(sinceCancel.isValid());
    QVERIFY2(sinceCancel.elapsed() < 500, "the work stopped soon after Cancel");
    QVERIFY(steps < 1000);
  }

  // Short work shows nothing; what the work throws comes out on this side.
  void shortTasksShowNoDialogAndPassOnTheirErrors() {
    mxb::QtDesktop desktop;
    bool dialog = false;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) dialog = dialog || qobject_cast<QProgressDialog*>(w);
    });
    QVERIFY(desktop.RunLongTask("Trace(A)", [] { QThread::msleep(20); }));
    QVERIFY(!dialog);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             desktop.RunLongTask("Inverse(A)", [] { throw std::bad_alloc(); }));
  }

  // When the system refuses every new thread (its limits on processes or address
  // space reached), a task still runs, here, to its end: a click on A * B publishes
  // the product with the bits it always has, and the program lives on.
  void aTaskRunsHereWhenNoThreadCanBeStarted() {
    mxb::QtDesktop desktop;
    mxb::ReleaseIdleThreads();
    mxb::FailThreadStartsAfter(0);
    std::thread::id ranOn;
    int reports = 0;
    const bool finished = desktop.RunLongTask("Inverse(A)", [&] {
      ranOn = std::this_thread::get_id();
      for (int k = 1; k <= 3; ++k, ++reports) mxb::ReportProgress(k, 3);
    });
    QVERIFY(finished);
    QCOMPARE(reports, 3);
    QVERIFY(ranOn == std::this_thread::get_id());
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             desktop.RunLongTask("Inverse(A)", [] { throw std::bad_alloc(); }));

    mxb::Core core(desktop);
    mxb::ComputeColumnWidths(core.wb, 1275);
    std::mt19937 g(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (const mxb::FrameId f : {mxb::FrameId::A, mxb::FrameId::B}) {
      mxb::Matrix m(400, 400);
      for (std::int32_t i = 1; i <= 400; ++i)
        for (std::int32_t j = 1; j <= 400; ++j) m(i, j) = u(g);
      core.wb.slot(f).data = m;
      core.wb.setExists(f, true);
    }
    mxb::cmdTask_Click(core, 2);
    mxb::FailThreadStartsAfter(-1);
    QVERIFY(core.wb.exists(mxb::FrameId::Product));
    const mxb::Matrix want = mxb::Product(core.wb.slot(mxb::FrameId::A).data, core.wb.slot(mxb::FrameId::B).data);
    const mxb::Matrix& got = core.wb.slot(mxb::FrameId::Product).data;
    QCOMPARE(got.rows(), 400);
    QCOMPARE(got.cols(), 400);
    QVERIFY(std::memcmp(got.data(), want.data(), sizeof(double) * 400 * 400) == 0);
  }
};

QTEST_MAIN(TestQtDesktop)
#include "tst_qtdesktop.moc"
