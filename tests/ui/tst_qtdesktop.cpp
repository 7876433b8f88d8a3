#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "ui/QtDesktop.h"

// The real desktop's services that tasks lean on.
class TestQtDesktop : public QObject {
  Q_OBJECT

 private Q_SLOTS:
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
};

QTEST_MAIN(TestQtDesktop)
#include "tst_qtdesktop.moc"
