#pragma once

// Where a save written into the file itself keeps the file's old bytes
// until the new ones are synced (platform/file_save.h). The names say what
// they hold, so that a user who finds one knows it.

#include <QByteArray>
#include <QString>

// The program's folder for copies whose file's folder takes no new file:
// $XDG_STATE_HOME/qel/save-copies, ~/.local/state/qel/save-copies where
// XDG_STATE_HOME is unset or empty.
QString SaveCopyFolder();

// Beside the file `target` (a name that is no link): "NAME.save-copy".
QByteArray SaveCopyBeside(const QByteArray& target);

// In the program's folder: "NAME.<16 hex digits>.save-copy", the digits
// telling apart files of one name in different folders (a hash of the
// folder's device and node and the name). Empty where the folder of
// `target` does not exist.
QByteArray SaveCopyInProgramFolder(const QByteArray& target);

// `base` + `suffix` in `folder` ("" or ending in '/'), the base shortened
// (never inside a character) so that the name stays within the longest the
// folder takes.
QByteArray NameWithSuffix(const QByteArray& folder, QByteArray base, const QByteArray& suffix);
