/*
 * Builds the lines of the message shown when changed settings could not be written, putting any
 * save-failure reason after the first line.
 */
#include "config/store_save.h"

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "platform/file_save.h"
#include "config/lang_lookup.h"

QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError, const QString& StoreFile)
{
    QStringList lines = LangLookup::Lines(Texts, 12, 0);
    // Only a save stopped by a leftover copy searches for that copy; other errors leave its path
    // empty.
    const TSaveResult result{kIoWriteError, SaveError,
                             SaveError == kSysCopyLeft ? FindSaveCopy(StoreFile) : QString()};
    // The reason follows the line that names the store.
    if (const QString reason = FileReason::OfSave(Texts, result); !reason.isEmpty())
        lines.insert(1, reason);
    return lines;
}
