#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/Core.h"
#include "support/FakeDesktop.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

using mxb::FrameId;

// The Show buttons of the main window with the real grid windows behind them. Core
// answers through the scripted desktop; the Qt desktop only carries the screen's
// hooks.
class TestShowButtons : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<mxb::test::FakeDesktop> desktop;
  std::unique_ptr<mxb::QtDesktop> qtDesktop;
  std::unique_ptr<mxb::Core> core;
  std::unique_ptr<mxb::Screen> screen;

  void Click(const char* name) {
    QWidget* w = screen->mainWindow().control(name);
    QVERIFY2(w != nullptr, name);
    QTest::mouseClick(w, Qt::LeftButton);
  }

  QWidget* WindowOfA() { return screen->gridWindows().window(FrameId::A); }

 private Q_SLOTS:
  void init() {
    desktop = std::make_unique<mxb::test::FakeDesktop>();
    qtDesktop = std::make_unique<mxb::QtDesktop>();
    core = std::make_unique<mxb::Core>(*desktop);
    screen = std::make_unique<mxb::Screen>(*core, *qtDesktop);
    screen->Sync();
    screen->mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen->mainWindow()));
    Click("cmdCreateA");
    QVERIFY(WindowOfA() != nullptr);
    QTRY_VERIFY(WindowOfA()->isVisible());
  }

  void cleanup() {
    screen.reset();
    core.reset();
    qtDesktop.reset();
    desktop.reset();
  }

  void showBringsBackAClosedWindow() {
    QVERIFY(WindowOfA()->close());
    QTRY_VERIFY(!WindowOfA()->isVisible());
    const int raises = desktop->raises;
    Click("cmdShow(0)");
    QTRY_VERIFY(WindowOfA()->isVisible());
    QCOMPARE(desktop->raises, raises);
  }

  void showRestoresAMinimisedWindow() {
    WindowOfA()->showMinimized();
    QTRY_VERIFY(WindowOfA()->isMinimized());
    Click("cmdShow(0)");
    QTRY_VERIFY(!WindowOfA()->isMinimized());
    QVERIFY(WindowOfA()->isVisible());
  }
};

QTEST_MAIN(TestShowButtons)
#include "tst_showbuttons.moc"
