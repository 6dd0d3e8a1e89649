#pragma once

// A tool window that the program opens for the user to type into (the
// editors) has to become the active window as well: on X11 setFocus() on one
// of its fields does not move the keyboard away from the window the user was
// in, and a window manager need not give a newly mapped tool window the focus.
//
// The other way round, when a modal dialog, message box or file dialog
// closes, a window manager hands the keyboard to the window the dialog is
// transient for: the main bar, whose commands are chosen there, not worked
// in. The keyboard goes back to the window the user works in instead.

class QWidget;

// Raises Window and asks the window system to activate it once the show
// that is under way has gone through (called from its showEvent, or right
// after show()). Nothing happens when the window has been hidden meanwhile.
void ActivateWhenShown(QWidget* Window);

// From now on, when a modal window of the program closes, the window that
// was active when it opened is active again, with its focused control; where
// that was the main bar (MaxPlacementBar), or none, or it has gone meanwhile,
// it is the window that was active last before it (the one the bar's
// commands act on). Nothing when no such window is shown, another modal
// window is open by then, or a window opened by the dialog's answer or made
// active meanwhile has the keyboard. A dialog that opens while the program
// is opening a window (a list whose file is damaged says why) gives the
// keyboard to that new window. The programs' entries call it once.
void InstallKeyboardReturn();
