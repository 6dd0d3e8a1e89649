#pragma once

// Something a handler of its own (a scheduler answer, a timer) wants to show
// modally, a message that needs no answer, must not open over a message box
// or dialog that the user is answering meanwhile: it waits until that one
// has closed. Questions whose answer the caller waits for are not for this:
// they open at once.

#include <functional>

class QObject;
class QWidget;

// Runs Run once the handler that asks has returned and no modal window of
// the program (message box, dialog, file dialog) is open; while one is, when
// the last of them has closed. No polling: the closing of a modal window
// wakes the queue. What was asked first runs first, one at a time. Nothing
// runs for a Context destroyed meanwhile (null: no context).
void RunAfterModalWindows(QObject* Context, std::function<void()> Run);

// The program's modal window that takes the input now (the last one opened
// of those open), or null while none is open.
QWidget* OpenModalWindow();
