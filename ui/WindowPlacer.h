#pragma once

#include <QRect>
#include <QVBoxLayout>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/View.h"

namespace mxb {

// The Qt side of window placement: reads the main window's screen and frame, and
// moves a window to what the plain geometry of WindowPlacement gives.

// The work area of the screen the main window is on (the primary screen's while
// there is no main window), and the main window's frame while it is shown.
struct ScreenRoom {
  QRect available;
  std::optional<QRect> mainWindow;
};
ScreenRoom RoomOnScreen();

// What the window system adds around the client area of `window`: its own frame once
// it has been on the screen, else the main window's.
QSize DecorationOf(const QWidget* window);

// Opens `window` (not yet shown) with a client area of `wanted`, placed as
// PlaceNewWindow says. The window system's frame is taken from the window itself
// when it has been on the screen, else from the main window's.
// A window that does not cascade (A's and B's, typed into side by side) opens at the
// top-left of its room.
void PlaceNewWindow(QWidget* window, QSize wanted, std::optional<QRect> partner = std::nullopt,
                    bool cascades = true);

// Moves and sizes `window` to the frame `frame`, as far as it lies inside the work area.
void MoveToFrame(QWidget* window, const QRect& frame);

// Once the window system has framed a newly shown window, moves it back inside the
// work area if its frame came out larger than the window was placed for.
void KeepOnScreen(QWidget* window);

// Puts a new window where an earlier one was: `place` holds that one's frame position
// and client size. Kept inside the work area.
void RestorePlace(QWidget* window, const QRect& place);

// Watches a window for the person moving or sizing it; PlacedByPerson then says so
// for the rest of the window's life.
void WatchForPersonPlacing(QWidget* window);
bool PlacedByPerson(const QWidget* window);

// The layout of a window's content, laid in a scroll area that fills the window, so that
// the window can be sized down to the room the screen leaves and its parts then scroll.
QVBoxLayout* ScrollingContent(QWidget* window);

// A window of its own that follows core's WindowState: at each Show (a new showCount,
// `shown` being the last one followed) it is placed as a new window the first time
// (`placed` says it was), restored when minimised, shown, kept on the screen and
// brought to the front; a hidden state hides it.
void FollowWindowState(QWidget* window, const WindowState& state, std::uint64_t& shown, bool& placed);

}  // namespace mxb
