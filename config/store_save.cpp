#include "config/store_save.h"

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "platform/file_save.h"
#include "config/lang_lookup.h"

QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError)
{
    QStringList lines = LangLookup::Lines(Texts, 12, 0);
    // The reason follows the line that names the store.
    if (const QString reason = FileReason::OfSave(Texts, TSaveResult{kIoWriteError, SaveError}); !reason.isEmpty())
        lines.insert(1, reason);
    return lines;
}
