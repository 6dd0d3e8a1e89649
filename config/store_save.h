#pragma once

// The message of changed settings that the settings store could not write.

#include <QStringList>

class TVortalinText;

// Its lines: the program's text (12,0), "@P1" for the store's file, with the
// reason's line for SaveError (SettingsStore::saveError; none for 0) after
// its first line.
QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError);
