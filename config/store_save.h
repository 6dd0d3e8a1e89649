#pragma once

// Writing the settings store as every other file is saved, and the message
// of a store that could not be written.

#include <QStringList>

class SettingsStore;
class TVortalinText;

// Saves the store's changes through SaveFileAtomically; false when it could
// not, Store.saveError() then says why.
bool SaveSettingsStore(SettingsStore& Store);

// The lines of the message that changed settings were not written: the
// program's text (12,0), "@P1" for the store's file, then the reason's line
// (none for a SaveError of 0).
QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError);
