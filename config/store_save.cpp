#include "config/store_save.h"

#include "config/cfg_codes.h"
#include "config/file_reason.h"
#include "config/file_save.h"
#include "config/lang_lookup.h"
#include "platform/settings_store.h"

#include <cerrno>

bool SaveSettingsStore(SettingsStore& Store)
{
    return Store.save([](const QString& FilePath, const QByteArray& Bytes) {
        const TSaveResult r = SaveFileAtomically(FilePath, Bytes);
        return r.Ok() ? 0 : r.SysError ? r.SysError : EIO;
    });
}

QStringList SettingsNotSavedLines(const TVortalinText* Texts, int SaveError)
{
    return FileReason::SaveFailureLines(Texts, LangLookup::Lines(Texts, 12, 0), TSaveResult{kIoWriteError, SaveError});
}
