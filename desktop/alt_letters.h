#pragma once

// Alt plus a letter chooses a button or opens a menu by its underlined
// letter. Where nothing in the window has that letter, a text field would
// take the key as the plain letter (Qt inserts the text of an Alt key) and
// change the text behind the user's back. From InstallAltLetters() on, such
// a key press reaches no text field of the program.

#include <QString>

class QKeyEvent;
class QWidget;

// Whether the key press, left over once no shortcut took it, is one a text
// field must not type: Alt with a printable character, without Ctrl (Ctrl+Alt
// is AltGr on some keyboards).
bool IsAltLetter(const QKeyEvent& Key);

// The programs' entries call it once.
void InstallAltLetters();

// `Caption` without its letter marker ("&&" stays one '&'): a language text
// that is a button's caption in one place and a title in another.
QString WithoutLetter(const QString& Caption);
