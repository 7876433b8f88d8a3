#include "ui/WindowPlacement.h"

#include <algorithm>

namespace mxb {

QPoint FirstPlace(const QRect& available, std::optional<QRect> mainWindow, std::optional<QRect> partner,
                  QSize size, int index) {
  auto fits = [&](QPoint at) { return available.contains(QRect(at, size)); };
  if (partner) {
    const QRect p = *partner;
    const QPoint candidates[] = {
        {p.right() + 1 + kWindowGap, p.top()},
        {p.left() - kWindowGap - size.width(), p.top()},
        {p.left(), p.bottom() + 1 + kWindowGap},
        {p.left(), p.top() - kWindowGap - size.height()},
    };
    for (const QPoint& at : candidates) {
      if (fits(at)) return at;
    }
  }
  QPoint origin = available.topLeft() + QPoint(40, 40);
  if (mainWindow) {
    const QRect m = *mainWindow;
    if (m.right() + kWindowGap + size.width() <= available.right()) {
      origin = QPoint(m.right() + kWindowGap, m.top());
    } else if (m.bottom() + kWindowGap + size.height() <= available.bottom()) {
      origin = QPoint(m.left(), m.bottom() + kWindowGap);
    }
  }
  const int step = 24 * index;
  return origin + QPoint(step, step);
}

int EditableWindowWidthLimit(const QRect& available) { return (available.width() - 3 * kWindowGap) / 2; }

QRect GrownToWidth(const QRect& frame, int width, const QRect& available) {
  QRect grown = frame;
  grown.setWidth(std::max(frame.width(), std::min(width, available.width())));
  if (grown.right() > available.right()) grown.moveRight(available.right());
  if (grown.left() < available.left()) grown.moveLeft(available.left());
  return grown;
}

}  // namespace mxb
