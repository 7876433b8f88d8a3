#include "ui/WindowPlacement.h"

#include <algorithm>

namespace mxb {

namespace {

bool Holds(const QRect& room, QSize size) {
  return room.width() >= size.width() && room.height() >= size.height();
}

QSize Bounded(QSize wanted, const QRect& room) {
  return {std::clamp(wanted.width(), 1, std::max(1, room.width())),
          std::clamp(wanted.height(), 1, std::max(1, room.height()))};
}

// The cascade's k-th place for a frame of `size` in `room`; the steps that still fit
// are taken in turn, and the next after the last fitting one is the first again.
QPoint Cascaded(const QRect& room, QSize size, int k) {
  const int slackX = room.width() - size.width();
  const int slackY = room.height() - size.height();
  // Each way wraps on its own, so a low strip still steps to the right.
  const int stepsX = 1 + std::max(0, slackX) / kCascadeStep;
  const int stepsY = 1 + std::max(0, slackY) / kCascadeStep;
  const int n = std::max(0, k);
  return room.topLeft() + QPoint(kCascadeStep * (n % stepsX), kCascadeStep * (n % stepsY));
}

}  // namespace

std::vector<QRect> FreeRoom(const QRect& available, const std::optional<QRect>& mainWindow) {
  if (!mainWindow || !available.intersects(*mainWindow)) return {available};
  const QRect m = *mainWindow;
  const QRect strips[] = {
      QRect(QPoint(m.right() + 1 + kWindowGap, available.top()), available.bottomRight()),
      QRect(QPoint(available.left(), m.bottom() + 1 + kWindowGap), available.bottomRight()),
      QRect(available.topLeft(), QPoint(m.left() - 1 - kWindowGap, available.bottom())),
      QRect(available.topLeft(), QPoint(available.right(), m.top() - 1 - kWindowGap)),
  };
  std::vector<QRect> room;
  for (const QRect& strip : strips) {
    if (Holds(strip, kSmallestWindow)) room.push_back(strip);
  }
  return room;
}

QRect PlaceNewWindow(const PlacementRequest& request) {
  const QRect& available = request.available;
  const std::vector<QRect> room = FreeRoom(available, request.mainWindow);

  if (request.partner) {
    const QRect p = *request.partner;
    for (const QRect& strip : room) {
      const QSize size = Bounded(request.wanted, strip);
      const QPoint candidates[] = {
          {p.right() + 1 + kWindowGap, p.top()},
          {p.left() - kWindowGap - size.width(), p.top()},
          {p.left(), p.bottom() + 1 + kWindowGap},
          {p.left(), p.top() - kWindowGap - size.height()},
      };
      for (const QPoint& at : candidates) {
        const QRect frame(at, size);
        if (strip.contains(frame)) return frame;
      }
    }
  }

  if (room.empty()) {
    // The main window fills the screen: the new window goes over its right-hand
    // side, as small as it may be, and never beyond the work area.
    const QSize size =
        Bounded(request.wanted.boundedTo(QSize(available.width() / 2, available.height())), available);
    QRect frame(QPoint(available.right() + 1 - size.width(), available.top()), size);
    if (request.mainWindow) frame.moveTop(std::max(available.top(), request.mainWindow->top()));
    return KeptInside(frame, available);
  }

  // The first strip the whole window fits in; else the largest, the window sized
  // down to it.
  const QRect* chosen = nullptr;
  for (const QRect& strip : room) {
    if (Holds(strip, request.wanted)) {
      chosen = &strip;
      break;
    }
  }
  if (chosen == nullptr) {
    chosen = &*std::max_element(room.begin(), room.end(), [&](const QRect& a, const QRect& b) {
      const QSize sa = Bounded(request.wanted, a);
      const QSize sb = Bounded(request.wanted, b);
      return qint64(sa.width()) * sa.height() < qint64(sb.width()) * sb.height();
    });
  }
  const QSize size = Bounded(request.wanted, *chosen);
  QRect frame(Cascaded(*chosen, size, request.cascade), size);
  // Nothing fits beside the partner: the first step of the cascade that leaves it
  // uncovered, if there is one.
  for (int k = 1; request.partner && frame.intersects(*request.partner) && k <= 64; ++k) {
    const QRect next(Cascaded(*chosen, size, request.cascade + k), size);
    if (!next.intersects(*request.partner)) frame = next;
  }
  return frame;
}

int EditableWindowWidthLimit(const QRect& room) { return std::max(kSmallestWindow.width(), (room.width() - kWindowGap) / 2); }

QRect GrownToWidth(const QRect& frame, int width, const QRect& available, const std::optional<QRect>& mainWindow) {
  QRect bounds = available;
  if (mainWindow && !frame.intersects(*mainWindow)) {
    for (const QRect& strip : FreeRoom(available, mainWindow)) {
      if (strip.contains(frame)) {
        bounds = strip;
        break;
      }
    }
  }
  QRect grown = frame;
  grown.setWidth(std::max(frame.width(), std::min(width, bounds.width())));
  if (grown.right() > bounds.right()) grown.moveRight(bounds.right());
  if (grown.left() < bounds.left()) grown.moveLeft(bounds.left());
  return KeptInside(grown, available);
}

QRect KeptInside(const QRect& frame, const QRect& available) {
  QRect kept(frame.topLeft(), Bounded(frame.size(), available));
  if (kept.right() > available.right()) kept.moveRight(available.right());
  if (kept.bottom() > available.bottom()) kept.moveBottom(available.bottom());
  if (kept.left() < available.left()) kept.moveLeft(available.left());
  if (kept.top() < available.top()) kept.moveTop(available.top());
  return kept;
}

}  // namespace mxb
