#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace mxb {

// Where the grid windows go on the screen; plain geometry, so it is tested alone.
// Rectangles are window frames in screen coordinates.

inline constexpr int kWindowGap = 8;

// Where a grid window of `size` opens the first time. The windows fan out by their
// frame number `index`, in the room beside or below the main window where there is
// some (the main window comes back to the front after most tasks and would hide them
// there). A's and B's windows are typed into side by side: the second of the two
// opens beside the first (right, else left, else below, else above) wherever that
// fits on the screen, and fans out like the others only where nothing fits.
QPoint FirstPlace(const QRect& available, std::optional<QRect> mainWindow, std::optional<QRect> partner,
                  QSize size, int index);

// The widest a window of A or B opens: half the screen, so the two fit side by side.
int EditableWindowWidthLimit(const QRect& available);

// A window whose content has grown (Toggle Width to wide) grows to `width` up to the
// screen's width, moving left as far as it must to stay on the screen; it never
// shrinks.
QRect GrownToWidth(const QRect& frame, int width, const QRect& available);

}  // namespace mxb
