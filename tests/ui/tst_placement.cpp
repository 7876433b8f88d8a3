#include <QRect>
#include <QTest>
#include <optional>
#include <vector>

#include "ui/WindowPlacement.h"

using mxb::PlaceNewWindow;
using mxb::PlacementRequest;

namespace {

// The windows a session opens, in the order the tasks open them, with the frame
// each one's content asks for.
struct Opened {
  const char* name;
  QSize wanted;
  bool besideA = false;  // B opens beside A where it fits
};
const std::vector<Opened>& Session() {
  static const std::vector<Opened> windows{
      {"Matrix A", {330, 190}},
      {"Matrix B", {330, 190}, true},
      {"A + B", {330, 190}},
      {"A * B", {330, 190}},
      {"Inverse(A)", {330, 190}},
      {"Adjoint(A)", {330, 190}},
      {"Transpose(A)", {330, 190}},
      {"Q", {330, 190}},
      {"R", {330, 190}},
      {"Results", {720, 520}},
      {"Eigenvalues found", {260, 320}},
      {"Eigenvectors found", {794, 800}},
      {"Created matrix 300 by 300", {1280, 800}},
      {"System of linear equations", {460, 220}},
  };
  return windows;
}

// The main window's frame as it opens: near the top-left of the work area.
constexpr QSize kMainWindow{1004, 646};

}  // namespace

class TestPlacement : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void everyWindowOpensInsideTheWorkAreaAndBesideTheMainWindow_data() {
    QTest::addColumn<QRect>("screen");  // the raw screen the main window is on
    QTest::addColumn<QRect>("available");
    struct Size {
      const char* name;
      int w, h;
    };
    for (const Size& s : {Size{"1280x800", 1280, 800}, Size{"1600x1000", 1600, 1000}, Size{"1920x1080", 1920, 1080}}) {
      const QRect first(0, 0, s.w, s.h);
      // The second screen stands right of a 1920 by 1080 one.
      const QRect second(1920, 0, s.w, s.h);
      for (const QRect& screen : {first, second}) {
        const QString where = screen.left() == 0 ? QStringLiteral("one screen") : QStringLiteral("second screen");
        QTest::newRow(qPrintable(QStringLiteral("%1, %2, no window manager").arg(s.name, where))) << screen << screen;
        // A panel along the top and a dock at the bottom.
        QTest::newRow(qPrintable(QStringLiteral("%1, %2, work area").arg(s.name, where)))
            << screen << screen.adjusted(0, 28, 0, -48);
        // A panel at the left.
        QTest::newRow(qPrintable(QStringLiteral("%1, %2, panel at the left").arg(s.name, where)))
            << screen << screen.adjusted(64, 0, 0, 0);
      }
    }
  }
  void everyWindowOpensInsideTheWorkAreaAndBesideTheMainWindow() {
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    const QRect main(available.topLeft() + QPoint(0, 0), kMainWindow);
    QVERIFY(available.contains(main));
    std::optional<QRect> a;
    int cascade = 0;
    for (const Opened& w : Session()) {
      PlacementRequest request{.available = available, .mainWindow = main, .wanted = w.wanted};
      if (w.besideA) request.partner = a;
      // A and B open at the top-left of their room, to have room side by side.
      const bool editable = !a || w.besideA;
      request.cascade = editable ? 0 : cascade++;
      const QRect frame = PlaceNewWindow(request);
      const QString at = QStringLiteral("%1 at %2,%3 %4x%5")
                             .arg(QLatin1String(w.name))
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height());
      QVERIFY2(available.contains(frame), qPrintable(at));
      QVERIFY2(screen.contains(frame), qPrintable(at));
      QVERIFY2(!frame.intersects(main), qPrintable(at + QStringLiteral(" covers the main window")));
      QVERIFY2(frame.width() >= mxb::kSmallestWindow.width() && frame.height() >= mxb::kSmallestWindow.height(),
               qPrintable(at));
      // Sized down only where the room is smaller than the window.
      QVERIFY2(frame.width() <= w.wanted.width() && frame.height() <= w.wanted.height(), qPrintable(at));
      if (w.besideA && a) QVERIFY2(!frame.intersects(*a), qPrintable(at + QStringLiteral(" covers A")));
      if (!a) a = frame;
    }
  }

  // The cascade steps down and right, each way coming back to the room's edge when
  // the next step would leave the room; in a low strip it still steps to the right.
  void theCascadeWrapsBackToTheTopLeftOfTheRoom() {
    const QRect available(0, 0, 1600, 1000);
    const QRect main(0, 0, 1004, 646);
    const QRect right(1004 + mxb::kWindowGap, 0, 1600 - 1004 - mxb::kWindowGap, 1000);
    const QSize size(330, 190);
    QList<QRect> frames;
    for (int k = 0; k < 40; ++k) {
      frames << PlaceNewWindow({.available = available, .mainWindow = main, .wanted = size, .cascade = k});
      QVERIFY(right.contains(frames.back()));
    }
    const int step = mxb::kCascadeStep;
    QCOMPARE(frames[0].topLeft(), right.topLeft());
    QCOMPARE(frames[1].topLeft(), right.topLeft() + QPoint(step, step));
    const int across = 1 + (right.width() - size.width()) / step;
    QCOMPARE(frames[across].topLeft(), right.topLeft() + QPoint(0, step * across));
    const int down = 1 + (right.height() - size.height()) / step;
    QVERIFY(down < 40);
    QCOMPARE(frames[down].top(), right.top());

    // Below a wide main window, and in a strip just one window high.
    const QRect low(0, 0, 1600, 900);
    const QRect wideMain(0, 0, 1500, 646);
    const QRect first = PlaceNewWindow({.available = low, .mainWindow = wideMain, .wanted = size, .cascade = 0});
    const QRect second = PlaceNewWindow({.available = low, .mainWindow = wideMain, .wanted = size, .cascade = 1});
    QCOMPARE(first.topLeft(), QPoint(0, 654));
    QCOMPARE(second.topLeft(), QPoint(step, 654 + step));
    const QRect flat = PlaceNewWindow({.available = QRect(0, 0, 1600, 844), .mainWindow = wideMain, .wanted = size,
                                       .cascade = 1});
    QCOMPARE(flat.topLeft(), QPoint(step, 654));
  }

  void aWindowLargerThanTheRoomIsSizedDownToIt_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("the room to the right, full height")
        << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1004, 646) << QSize(1280, 800) << QRect(1012, 0, 588, 800);
    QTest::newRow("below is larger than right")
        << QRect(0, 0, 1280, 1024) << QRect(0, 0, 1004, 646) << QSize(1280, 800) << QRect(0, 654, 1280, 370);
    QTest::newRow("no main window: the whole work area")
        << QRect(0, 30, 1280, 770) << QRect() << QSize(1280, 800) << QRect(0, 30, 1280, 770);
  }
  void aWindowLargerThanTheRoomIsSizedDownToIt() {
    QFETCH(QRect, available);
    QFETCH(QRect, main);
    QFETCH(QSize, wanted);
    QFETCH(QRect, frame);
    PlacementRequest request{.available = available, .wanted = wanted};
    if (!main.isNull()) request.mainWindow = main;
    QCOMPARE(PlaceNewWindow(request), frame);
  }

  // A main window that fills the screen leaves no room: the window still lies wholly
  // on the screen.
  void withoutRoomTheWindowStaysOnTheScreen() {
    const QRect available(0, 0, 1024, 700);
    const QRect main(0, 0, 1024, 700);
    QVERIFY(mxb::FreeRoom(available, main).empty());
    for (const QSize wanted : {QSize(330, 190), QSize(1280, 800)}) {
      const QRect frame = PlaceNewWindow({.available = available, .mainWindow = main, .wanted = wanted});
      QVERIFY(available.contains(frame));
      QVERIFY(frame.width() <= available.width() / 2);
    }
  }

  // Toggle Width grows a window within its room: never over the main window.
  void aWidenedWindowStaysInItsRoom() {
    const QRect available(0, 0, 1600, 1000);
    const QRect main(0, 0, 1004, 646);
    const QRect grown = mxb::GrownToWidth(QRect(1012, 0, 300, 200), 1200, available, main);
    QCOMPARE(grown, QRect(1012, 0, 588, 200));
    const QRect below = mxb::GrownToWidth(QRect(40, 660, 300, 200), 1200, available, main);
    QCOMPARE(below, QRect(40, 660, 1200, 200));
  }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
