/*
 * Places top-level widgets by measuring the main window and its screen, passing frame rectangles
 * to the plain geometry functions and turning the result back into a client size. The frame and
 * client size last set stay on the widget as dynamic properties, which the event filter compares
 * with the actual ones to recognise a person's move. FollowWindowState joins the steps: it places
 * and watches a window once, then shows, checks and raises it at each new show.
 */
#include "ui/WindowPlacer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include "ui/WindowPlacement.h"

namespace mxb {

namespace {

constexpr const char* kPlacedFrame = "mxbPlacedFrame";   // the frame the program gave it
constexpr const char* kPlacedSize = "mxbPlacedSize";    // and its client size
constexpr const char* kByPerson = "mxbPlacedByPerson";

// The main window is found by its object name; without a match the result is null, and callers
// fall back to the primary screen or to zero margins.
const QWidget* MainWindowWidget() {
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("frmMXB")) return w;
  }
  return nullptr;
}

// The decoration the window system adds around a client area.
QMargins FrameMargins(const QWidget* w) {
  const QRect frame = w->frameGeometry();
  const QRect client = w->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

// Person moves are told apart from the program's by the frame the program last set.
class PersonWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      auto* w = static_cast<QWidget*>(watched);
      const QVariant placed = w->property(kPlacedFrame);
      const QVariant size = w->property(kPlacedSize);
      // The window system can also report the program's own moves as spontaneous events, hence the
      // comparison with the recorded values. pos() includes the frame while size() does not, which
      // is why two properties are kept. The mark is never cleared here.
      if (event->spontaneous() && w->isVisible() && w->isActiveWindow() && placed.isValid() && size.isValid()) {
        const bool moved = w->pos() != placed.toRect().topLeft();
        const bool sized = w->size() != size.toSize();
        if (moved || sized) w->setProperty(kByPerson, true);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

int& CascadeCount() {
  static int count = 0;
  return count;
}

}  // namespace

ScreenRoom RoomOnScreen() {
  ScreenRoom room;
  const QWidget* main = MainWindowWidget();
  const QScreen* screen = main != nullptr && main->screen() != nullptr ? main->screen()
                                                                      : QGuiApplication::primaryScreen();
  // With no screen at all, a fixed rectangle keeps the geometry functions supplied with a usable
  // area.
  room.available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (main != nullptr && main->isVisible()) room.mainWindow = main->frameGeometry();
  return room;
}

QSize DecorationOf(const QWidget* window) {
  QMargins margins = FrameMargins(window);
  // Before a window is framed its frame and client rectangles coincide, so all margins are 0 and
  // the main window's serve as an estimate.
  if (margins.isNull()) {
    if (const QWidget* main = MainWindowWidget(); main != nullptr && main->isVisible()) margins = FrameMargins(main);
  }
  return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void PlaceNewWindow(QWidget* window, QSize wanted, std::optional<QRect> partner, bool cascades) {
  const ScreenRoom room = RoomOnScreen();
  const QSize extra = DecorationOf(window);
  PlacementRequest request;
  request.available = room.available;
  request.mainWindow = room.mainWindow;
  // The geometry works on frames, so the decoration is added here and taken off again below:
  // 400x300 wanted with 8x34 of decoration asks for 408x334, and a frame cut to 300x334 leaves a
  // client area of 292x300.
  request.wanted = wanted + extra;
  request.partner = partner;
  // The count is shared by all windows of the run and advances only for those that cascade.
  request.cascade = cascades ? CascadeCount()++ : 0;
  const QRect frame = mxb::PlaceNewWindow(request);
  const QSize client = (frame.size() - extra).expandedTo(QSize(1, 1));
  // Recorded before resize and move, so that events these cause are compared with the new values
  // and not the old ones.
  window->setProperty(kPlacedFrame, frame);
  window->setProperty(kPlacedSize, client);
  window->resize(client);
  window->move(frame.topLeft());
}

void MoveToFrame(QWidget* window, const QRect& wanted) {
  const QRect frame = KeptInside(wanted, RoomOnScreen().available);
  const QSize extra = DecorationOf(window);
  const QSize client = (frame.size() - extra).expandedTo(QSize(1, 1));
  window->setProperty(kPlacedFrame, frame);
  window->setProperty(kPlacedSize, client);
  window->resize(client);
  window->move(frame.topLeft());
}

void RestorePlace(QWidget* window, const QRect& place) {
  const QSize extra = DecorationOf(window);
  // The place pairs a frame position with a client size, so the decoration is added before
  // clamping; otherwise the borders could end up outside the work area.
  const QRect frame = KeptInside(QRect(place.topLeft(), place.size() + extra), RoomOnScreen().available);
  const QSize client = (frame.size() - extra).expandedTo(QSize(1, 1));
  window->setProperty(kPlacedFrame, frame);
  window->setProperty(kPlacedSize, client);
  window->resize(client);
  window->move(frame.topLeft());
}

void KeepOnScreen(QWidget* window) {
  auto check = [window] {
    // A window the person has moved or sized is left where it is, even if part of it lies off the
    // screen.
    if (!window->isVisible() || PlacedByPerson(window)) return;
    const QRect available = RoomOnScreen().available;
    if (!available.contains(window->frameGeometry())) MoveToFrame(window, window->frameGeometry());
  };
  check();
  // A window manager tells the frame's size only after the window is mapped.
  QTimer::singleShot(250, window, check);
}

void WatchForPersonPlacing(QWidget* window) {
  // One watcher serves every window because its state lives in the widgets' properties. It is made
  // on the first call, so the application object must already exist.
  static PersonWatcher* watcher = new PersonWatcher(qApp);
  window->installEventFilter(watcher);
}

bool PlacedByPerson(const QWidget* window) { return window->property(kByPerson).toBool(); }

QVBoxLayout* ScrollingContent(QWidget* window) {
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(QStringLiteral("scrollContent"));
  // The content stretches with the window, and scroll bars appear once the window is smaller than
  // the content's minimum size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  scroll->setWidget(content);
  return new QVBoxLayout(content);
}

void FollowWindowState(QWidget* window, const WindowState& state, std::uint64_t& shown, bool& placed) {
  if (state.showCount != shown) {
    // Updated even when the state is hidden, so a show already followed by a hide is not replayed
    // later.
    shown = state.showCount;
    if (state.visible) {
      if (!placed) {
        placed = true;
        PlaceNewWindow(window, window->size());
        WatchForPersonPlacing(window);
      }
      // Clears only the minimised bit, so a maximised window comes back maximised.
      if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
      window->show();
      // Has to follow show(), since the check returns early for a window that is not visible.
      KeepOnScreen(window);
      window->raise();
      window->activateWindow();
    }
  }
  // Stands outside the count test, so hiding needs no new showCount.
  if (!state.visible && window->isVisible()) window->hide();
}

}  // namespace mxb
