#pragma once

// Maximised child windows of the main program fill the desktop work area
// below the main bar, not the whole screen. A window manager keeps a
// maximised window at its own size, so a maximise request is answered as
// the bar answers its own: the window gives up the manager's maximised
// state and is placed below the bar. It still counts as maximised (the
// saved window layout records it so) until it is moved or resized. Where
// the window manager's work area already starts below the bar (the bar
// reserves its strip), its own maximised state is left as it is.

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

class QWidget;

// The outer bounds of a maximised window: the work area from the bar's
// bottom edge (its frame's top + height) down, with the work area's left,
// width and bottom. A bar above the work area counts from its top; a bar
// that leaves no room below it (or none, an empty rectangle) gives the
// whole work area.
QRect MaxPlacementFrame(const QRect& WorkArea, const QRect& BarFrame);
// The same as client geometry of a window whose frame has Frame margins.
QRect MaxPlacementGeometry(const QRect& WorkArea, const QRect& BarFrame, const QMargins& Frame);

// The bar maximised windows go below: the main window sets itself when it
// is created. Without one a maximise request is left to the window manager.
void SetMaxPlacementBar(QWidget* Bar);
QWidget* MaxPlacementBar();

// Makes the maximise requests of the top-level Window place it below the
// bar (after the request's own state-change event has been handled).
void InstallMaxPlacement(QWidget* Window);
// Window was placed by a maximise request and has kept that geometry.
bool IsMaxPlaced(const QWidget* Window);
// Maximised for the saved layout: placed, or maximised by the window
// manager.
bool CountsAsMaximised(const QWidget* Window);

// Takes the top-level windows out of the maximised state before they are
// placed and sized. A window the window manager maximised has a frame of
// other margins (no side borders, no resize handle), and the manager answers
// a change of state only later: the change is asked while the window is
// shown, after the answer to a show still under way, and the answers of all
// the windows are awaited together (MaxMs at the latest), so that the
// changes take before the windows are placed. Without a window manager
// (WindowManagerRunning) the state is only set. Gives, for each window, the
// margins of the normal frame the manager then drew; nothing for a window
// that was not maximised, is hidden (only set normal then) or has gone.
// The wait ends with the answers; its limit only matters for a manager that
// is slow to answer (on a machine busy with builds, openbox once answered
// after the old two seconds, and a window kept the maximised frame's margins).
constexpr int WindowManagerAnswerMs = 5000;
std::vector<std::optional<QMargins>> SetNormalBeforePlacing(const std::vector<QPointer<QWidget>>& Windows,
                                                            int MaxMs = WindowManagerAnswerMs);
// The same for one window.
std::optional<QMargins> SetNormalBeforePlacing(QWidget* Window, int MaxMs = WindowManagerAnswerMs);
