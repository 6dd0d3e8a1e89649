#pragma once

// The bar's hints to an X11 window manager. Like a panel, the bar at the
// top of the screen reserves the strip from the screen's top down to its
// frame's bottom edge (_NET_WM_STRUT_PARTIAL, and _NET_WM_STRUT for older
// managers), so that the manager keeps maximised and newly placed windows
// below it; moved away from the top it reserves nothing. And it
// offers no resize function (_MOTIF_WM_HINTS): its height is fixed, and a
// manager draws a resize handle below the tool bar of a window it may
// resize. Other window systems (offscreen, Wayland) get neither.

#include <QRect>

#include <cstdint>

class QWidget;

// The top edge of _NET_WM_STRUT_PARTIAL in the root window's device pixels:
// the rows reserved from the top and the columns they span. No rows: none.
struct TBarStrut {
    int Rows = 0;
    int StartX = 0;
    int EndX = 0;
    bool operator==(const TBarStrut&) const = default;
};

// The strut of a bar whose frame is BarFrame (device-independent pixels;
// Scale: the device pixel ratio): its own strip while its frame's top lies
// at or above TopEdge, the top the work area has without the bar's strut
// (a panel above it reserves its rows itself); none once it is moved
// below that.
TBarStrut BarStrut(const QRect& BarFrame, int TopEdge, qreal Scale);

// Sets Strut on the top-level Window (no rows: removes it). False where the
// window system is not X11 or the X server named no atom for the property.
bool SetX11Strut(QWidget* Window, const TBarStrut& Strut);
// Takes the resize function (and the resize handle) out of the Motif hints
// Qt gave the top-level Window. False where the window system is not X11 or
// the X server named no atom for the property.
bool SetX11NoResize(QWidget* Window);
// A frame of a border only, without title bar and its buttons, and no close
// function for window managers that honour that: a window that must not be
// closed by the window manager and draws its caption itself (a manager
// such as openbox keeps the close box of any window with a title bar,
// whatever the hints ask). Same result as SetX11NoResize.
bool SetX11BorderOnly(QWidget* Window);

// The Motif hints (flags, functions, decorations, input mode, status) as
// given, or none (Given empty), with the Functions and Decorations bits
// taken out: a field the hints leave out means everything.
struct TMotifHints {
    uint32_t Field[5] = {0, 0, 0, 0, 0};
    bool operator==(const TMotifHints&) const = default;
};
TMotifHints MotifHintsWithout(const TMotifHints* Given, uint32_t Functions, uint32_t Decorations);
// The hints SetX11BorderOnly sets: the functions given less close, the
// border as the only decoration.
TMotifHints MotifHintsBorderOnly(const TMotifHints* Given);
// The bits, as window managers read them.
enum : uint32_t {
    MwmHintsFunctions = 1u << 0,
    MwmHintsDecorations = 1u << 1,
    MwmAll = 1u << 0,  // in either field: everything but the bits listed
    MwmFuncResize = 1u << 1,
    MwmFuncMove = 1u << 2,
    MwmFuncClose = 1u << 5,
    MwmDecorBorder = 1u << 1,
    MwmDecorResizeHandle = 1u << 2,
    MwmDecorTitle = 1u << 3,
    MwmDecorMenu = 1u << 4,
};
