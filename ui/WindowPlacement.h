#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace mxb {

// Where the program's windows go on the screen; plain geometry, so it is tested
// alone. Rectangles are window frames (decoration included) in screen coordinates.

inline constexpr int kWindowGap = 8;
// The step of a cascade, right and down.
inline constexpr int kCascadeStep = 24;
// The smallest window worth opening beside the main window: a few cells, the scroll
// bars and the Toggle Width button. A strip narrower or lower than this is no room.
inline constexpr QSize kSmallestWindow{200, 140};

// What a new window needs to know of the screen.
struct PlacementRequest {
  // The work area (available geometry) of the screen the main window is on.
  QRect available;
  // The main window's frame, when it is on the screen.
  std::optional<QRect> mainWindow;
  // The frame size the window's content asks for.
  QSize wanted;
  // A window opened to be typed into beside another (B beside A): it goes next to
  // that one's frame wherever that fits in the room left by the main window.
  std::optional<QRect> partner;
  // How many windows this run has cascaded so far; each one steps further down and
  // right, each way wrapping back to the room's top or left edge on its own.
  int cascade = 0;
};

// The room beside the main window: the strips of the work area to its right, below
// it, to its left and above it, in that order, each at least kSmallestWindow. The
// whole work area when there is no main window; empty when the main window leaves
// no strip that large.
std::vector<QRect> FreeRoom(const QRect& available, const std::optional<QRect>& mainWindow);

// The frame of a new window: wholly inside the work area, and outside the main
// window while there is room beside it; sized down to the room (its content then
// scrolls). When the main window leaves no room at all, the window opens over the
// main window's far side, at its right, away from the panels of A and B.
QRect PlaceNewWindow(const PlacementRequest& request);

// The widest a window of A or B opens: half the room, so the two fit side by side.
int EditableWindowWidthLimit(const QRect& room);

// A window whose content has grown (Toggle Width to wide) grows to `width` up to the
// room it is in (the strip beside the main window that holds it, or the work area),
// moving left as far as it must to stay there; it never shrinks.
QRect GrownToWidth(const QRect& frame, int width, const QRect& available,
                   const std::optional<QRect>& mainWindow = std::nullopt);

// A frame moved back inside the work area, sized down where it is larger.
QRect KeptInside(const QRect& frame, const QRect& available);

}  // namespace mxb
