/*
 * Drives a shown window to a new size the way each TResizeSource describes, through calls on its
 * QWindow, and waits until the widget reports the result. systemResize and windowSystemStates ask
 * the QWindow and wait for the widget to follow. holding installs a pointer-button check for the
 * length of an action and clears it afterwards, so later code sees no check.
 */
#include "resize_source.h"

#include "desktop/text_fit.h"
#include "desktop/window_place.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace qeltest {

namespace {

bool windowSystemStates(QWidget& w, Qt::WindowStates states)
{
    w.windowHandle()->setWindowStates(states);
    return waitUntil([&] { return w.windowState() == states; });
}

// The window system's size, with a button held or not; the program's queued
// answers to it have run on return.
bool systemResize(QWidget& w, QSize to)
{
    w.windowHandle()->resize(to);
    const bool taken = waitUntil([&] { return w.size() == to; });
    QCoreApplication::processEvents();
    return taken;
}

// Held is what the window system would say of the pointer meanwhile.
template <class Act>
bool holding(bool held, Act act)
{
    SetPointerButtonCheck([held] { return held; });
    const bool ok = act();
    // Events queued by the action run while the check still gives `held`, before it is cleared.
    QCoreApplication::processEvents();
    SetPointerButtonCheck({});
    return ok;
}

} // namespace

const char* ResizeSourceName(TResizeSource Source)
{
    switch (Source) {
    case TResizeSource::None: return "none";
    case TResizeSource::User: return "the user";
    case TResizeSource::WindowSystem: return "the window system";
    case TResizeSource::RestoreFromMaximised: return "restore from maximised";
    case TResizeSource::MaximiseOnPress: return "maximised on a press";
    case TResizeSource::Arrangement: return "an arrangement";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

bool FitsAgainAfter(TResizeSource Source)
{
    return Source != TResizeSource::User && Source != TResizeSource::Arrangement;
}

bool ResizeBy(QWidget& Window, TResizeSource Source, QSize To)
{
    const QSize before = Window.size();
    switch (Source) {
    case TResizeSource::None:
        return true;
    case TResizeSource::User:
        // A drag passes through the sizes between.
        return holding(true, [&] {
            // Example: from 400x300 to 600x500 the window first passes through 500x400.
            return systemResize(Window, (before + To) / 2) && systemResize(Window, To);
        });
    case TResizeSource::WindowSystem:
        return holding(false, [&] { return systemResize(Window, To); });
    case TResizeSource::RestoreFromMaximised:
        // To is not used here: the restore gives back the earlier size, so success is checked
        // against `before`.
        return windowSystemStates(Window, Qt::WindowMaximized)
               && holding(true, [&] { return windowSystemStates(Window, Qt::WindowNoState); })
               && waitUntil([&] { return Window.size() == before; });
    case TResizeSource::MaximiseOnPress:
        // The button is held only while maximising; the restore follows with no button held.
        return holding(true, [&] { return windowSystemStates(Window, Qt::WindowMaximized); })
               && windowSystemStates(Window, Qt::WindowNoState) && waitUntil([&] { return Window.size() == before; });
    case TResizeSource::Arrangement:
        // The size and KeepPlace act while the window is hidden, and showNormal then shows it
        // again.
        Window.hide();
        Window.resize(To);
        KeepPlace(&Window);
        Window.showNormal();
        return waitUntil([&] { return Window.isVisible() && Window.size() == To; });
    }
    // Reached only for a value outside the enumerators.
    return false;
}

} // namespace qeltest
