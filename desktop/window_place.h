#pragma once

// Where a window that opens "in the screen centre" goes on a desktop with a
// main bar at the top of the work area: centred on the work area (the
// screen less panels and docks), moved down below the bar when it would
// cover it, and kept inside the work area where it fits.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame rectangle for a window whose frame (decorations included) has
// FrameSize. An empty BarFrame means there is no bar to keep clear of.
QRect CentredFrame(const QRect& WorkArea, const QRect& BarFrame, const QSize& FrameSize);
// The same centred over the frame rectangle Over (the window a dialog
// serves) in place of the work area's centre, and kept inside the work
// area at the right as well where it fits.
QRect CentredFrameOver(const QRect& WorkArea, const QRect& BarFrame, const QRect& Over, const QSize& FrameSize);

// The frame of a window restored from a record of its frame's corner
// (Left, Top) and its inside's size (Width x Height), with Frame margins
// around the inside. Inside the work area below the bar (MaxPlacementFrame)
// it stays as it is; larger than that area it is cut to it; elsewhere it is
// moved the least way into it, so that its title bar can be reached. Any
// values, damaged ones too, are taken without overflow.
QRect RestoredFrame(const QRect& WorkArea, const QRect& BarFrame, int Left, int Top, int Width, int Height,
                    const QMargins& Frame);

// Window has been given its place (by the user, an arrangement, a record):
// its texts were fitted when it first opened, and a later show leaves it at
// that place rather than widening it again for a text it cuts there
// (text_fit.h).
void KeepPlace(QWidget* Window);
// Whether Window has been given its place.
bool PlaceKept(const QWidget* Window);

// Checks the place of the restored top-level Window again once the window
// manager has framed it (its next exposure; at once when it is shown and
// exposed already): a place computed with estimated decorations may take
// the real frame past the work area below the bar (a thicker bottom edge),
// and such a frame is moved or cut into it (RestoredFrame at its present
// corner and size). A frame inside stays where it is.
void RecheckRestoredFrame(QWidget* Window);

// Fits the texts of the top-level Window (text_fit.h) and moves it so that its frame is CentredFrame of its
// screen's work area and the main bar (MaxPlacementBar). Before the window
// is first shown its decorations are not known yet; the bar's own are taken
// as the estimate, since the same window manager draws both.
void CentreOnWorkArea(QWidget* Window);
// Moves the top-level Window at its present size so that its frame is
// CentredFrameOver the frame of Over; with no Over (or a hidden one, the
// bar, the window itself) centred on the work area.
void PlaceCentredOver(QWidget* Window, const QWidget* Over);
// Moves the top-level Window so that its frame's top-left corner is Corner,
// also while the window manager has not framed it yet (the bar's frame is
// then the estimate of its decorations).
void MoveFrameTo(QWidget* Window, const QPoint& Corner);

// The decorations around the top-level Window's inside; null while the
// window manager has not framed it.
QMargins FrameMargins(const QWidget* Window);
// The same, and before the window is framed the bar's (MaxPlacementBar) as
// the estimate, since the same window manager draws both.
QMargins EstimatedFrameMargins(const QWidget* Window);
