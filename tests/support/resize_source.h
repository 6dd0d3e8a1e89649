#pragma once

// Who gives a shown top-level window a new size, as the window system
// reports each to the program: for tables of what a later show does with
// a window sized that way.

#include <QSize>

class QWidget;

namespace qeltest {

enum class TResizeSource {
    None,
    User,                 // drags the frame: a mouse button held, a size at each step
    WindowSystem,         // on its own (a constraint): no button held
    RestoreFromMaximised, // maximised, then restored by a drag off the top edge
    MaximiseOnPress,      // a double click that maximises on its press, then restored
    Arrangement,          // hidden, placed and shown again as Arrange does
};

const char* ResizeSourceName(TResizeSource Source);

// Gives the shown Window the size To by Source (the restores give it back
// the size it had), and waits until the program has taken it; false when it
// did not.
bool ResizeBy(QWidget& Window, TResizeSource Source, QSize To);

inline constexpr TResizeSource kResizeSources[] = {
    TResizeSource::None,
    TResizeSource::User,
    TResizeSource::WindowSystem,
    TResizeSource::RestoreFromMaximised,
    TResizeSource::MaximiseOnPress,
    TResizeSource::Arrangement,
};

// Whether a later show may widen a window sized by Source for its texts:
// all but the user's and an arrangement's size.
bool FitsAgainAfter(TResizeSource Source);

} // namespace qeltest
