#pragma once

// The message of changed settings that the settings store could not write.

#include <QStringList>

class TVortalinText;

// Its lines: the program's text (12,0), "@P1" for the store's file, with the
// reason's line for SaveError (SettingsStore::saveError; none for 0) after
// its first line. A save stopped by the copy an interrupted save left names
// that copy, found beside StoreFile or in the program's folder for copies.
QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError, const QString& StoreFile = {});
