/*
 * Closes or minimises the real window of A and clicks cmdShow(0) to bring it back. Each test
 * starts on a fresh rig with A already created and visible, so it first has to put the window into
 * the state it needs.
 */
#include <QTest>
#include <memory>

#include "support/ScreenRig.h"

using mxb::FrameId;

// The Show buttons of the main window with the real grid windows behind them.
class TestShowButtons : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::ScreenRig> rig;

  QWidget* WindowOfA() { return rig->GridWindow(FrameId::A); }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    QVERIFY(rig->Start());
    rig->Click("cmdCreateA");
    QVERIFY(WindowOfA() != nullptr);
    QTRY_VERIFY(WindowOfA()->isVisible());
  }

  void cleanup() { rig.reset(); }

  void showBringsBackAClosedWindow() {
    QVERIFY(WindowOfA()->close());
    QTRY_VERIFY(!WindowOfA()->isVisible());
    // Read after the close, so the comparison covers the Show click alone: reopening a closed
    // window must add no raise.
    const int raises = rig->desktop.raises;
    rig->Click("cmdShow(0)");
    QTRY_VERIFY(WindowOfA()->isVisible());
    QCOMPARE(rig->desktop.raises, raises);
  }

  void showRestoresAMinimisedWindow() {
    WindowOfA()->showMinimized();
    QTRY_VERIFY(WindowOfA()->isMinimized());
    rig->Click("cmdShow(0)");
    QTRY_VERIFY(!WindowOfA()->isMinimized());
    QVERIFY(WindowOfA()->isVisible());
  }
};

QTEST_MAIN(TestShowButtons)
#include "tst_showbuttons.moc"
