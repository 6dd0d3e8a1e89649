#include "config/store_save.h"

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "config/file_save.h"
#include "config/lang_lookup.h"

QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError)
{
    return FileReason::SaveFailureLines(Texts, LangLookup::Lines(Texts, 12, 0), TSaveResult{kIoWriteError, SaveError});
}
