/*
 * Computes and sets the bar's X11 window-manager hints: a top strut derived from the bar's frame,
 * and Motif hints with resize or close functions and decorations taken out. Each setter first gets
 * Qt's xcb connection, which exists only on the xcb platform. It then interns the atoms it needs,
 * writes the property and flushes. The Motif setters read the window's current hints and pass
 * them, or none, to a pure function that clears bits. They then write the result back.
 */
#include "desktop/bar_x11.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The Motif property's length in 32-bit items, matching TMotifHints::Field: flags, functions,
// decorations, input mode, status.
constexpr uint32_t MwmHintsLength = 5;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // only_if_exists is 0, so the server creates a missing name; a failed reply yields
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Takes `bit` out of a Motif field: with MwmAll set the field lists what
// is left out.
uint32_t without(uint32_t field, uint32_t bit)
{
    // For example, with MwmAll set, field 0b1 and bit MwmFuncResize give 0b11, listing resize as
    // left out. Without MwmAll, 0b110 becomes 0b100.
    return (field & MwmAll) ? (field | bit) : (field & ~bit);
}

} // namespace

TBarStrut BarStrut(const QRect& BarFrame, int TopEdge, qreal Scale)
{
    TBarStrut s;
    // A strut counts from the screen's edge: a bar lower down would reserve
    // everything above it as well.
    if (BarFrame.isEmpty() || BarFrame.top() > TopEdge)
        return s;
    // Rows reach from the screen's top down to the frame's bottom edge. A frame at y 0 with height
    // 30 at Scale 1.5 gives lround(30*1.5) = 45 rows.
    const int rows = int(std::lround((BarFrame.bottom() + 1) * Scale));
    if (rows <= 0)
        return s;
    s.Rows = rows;
    s.StartX = std::max(0, int(std::lround(BarFrame.left() * Scale)));
    // EndX is inclusive, hence the -1, and it never falls below StartX.
    s.EndX = std::max(s.StartX, int(std::lround((BarFrame.right() + 1) * Scale)) - 1);
    return s;
}

bool SetX11Strut(QWidget* Window, const TBarStrut& Strut)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !Window)
        return false;
    const auto w = xcb_window_t(Window->winId());
    const xcb_atom_t partial = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = atom(c, "_NET_WM_STRUT");
    // No atoms (a broken connection): a property call would only earn an X
    // error.
    if (partial == XCB_ATOM_NONE || plain == XCB_ATOM_NONE)
        return false;
    if (Strut.Rows <= 0) {
        xcb_delete_property(c, w, partial);
        xcb_delete_property(c, w, plain);
    } else {
        // left, right, top, bottom, then the start and end of each edge.
        const uint32_t p[12] = {0, 0, uint32_t(Strut.Rows), 0, 0, 0, 0, 0, uint32_t(Strut.StartX),
                                uint32_t(Strut.EndX), 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, partial, XCB_ATOM_CARDINAL, 32, 12, p);
        // The older property takes the first four values of the same array: left, right, top,
        // bottom.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, plain, XCB_ATOM_CARDINAL, 32, 4, p);
    }
    xcb_flush(c);
    return true;
}

TMotifHints MotifHintsWithout(const TMotifHints* Given, uint32_t Functions, uint32_t Decorations)
{
    TMotifHints h;
    if (Given)
        h = *Given;
    uint32_t* f = h.Field;
    // A field the hints leave out means everything.
    if (!(f[0] & MwmHintsFunctions))
        f[1] = MwmAll;
    if (!(f[0] & MwmHintsDecorations))
        f[2] = MwmAll;
    f[0] |= MwmHintsFunctions | MwmHintsDecorations;
    f[1] = without(f[1], Functions);
    f[2] = without(f[2], Decorations);
    return h;
}

TMotifHints MotifHintsBorderOnly(const TMotifHints* Given)
{
    TMotifHints h = MotifHintsWithout(Given, MwmFuncClose, 0);
    // Decorations are overwritten outright with the border alone, whatever the given hints listed.
    h.Field[2] = MwmDecorBorder;
    return h;
}

namespace {

bool changeMotifHints(QWidget* Window, const std::function<TMotifHints(const TMotifHints*)>& Change)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !Window)
        return false;
    const auto w = xcb_window_t(Window->winId());
    const xcb_atom_t hints = atom(c, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE)
        return false;
    TMotifHints given;
    bool found = false;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, hints, hints, 0, MwmHintsLength), nullptr);
    // Hints of another format or shorter than five items are treated as none.
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= int(sizeof given.Field)) {
        std::memcpy(given.Field, xcb_get_property_value(r), sizeof given.Field);
        found = true;
    }
    std::free(r);
    const TMotifHints h = Change(found ? &given : nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, hints, hints, 32, MwmHintsLength, h.Field);
    xcb_flush(c);
    return true;
}

} // namespace

bool SetX11NoResize(QWidget* Window)
{
    return changeMotifHints(Window, [](const TMotifHints* Given) {
        return MotifHintsWithout(Given, MwmFuncResize, MwmDecorResizeHandle);
    });
}

bool SetX11BorderOnly(QWidget* Window)
{
    return changeMotifHints(Window, MotifHintsBorderOnly);
}
