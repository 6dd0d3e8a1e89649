// The language file reader (".srb") and every lookup on what it loaded.

#include "config/lang_lookup.h"
#include "config/lang_texts.h"

#include "fuzz_support.h"

// The file bytes are loaded for version 5, then every lookup is made on whatever was loaded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TVortalinText texts;
    texts.SetVersion(5);
    // The low bit of the last byte chooses the code page, so the same text bytes reach both the
    // Cp1251 and the Cp1252 decoding.
    const CodePage cp = (size > 0 && (data[size - 1] & 1)) ? CodePage::Cp1251 : CodePage::Cp1252;
    texts.LoadFromBytes(qelfuzz::bytes(data, size), cp);
    // Sections run from -1 to MaxSections, and indexes from -1 to one past each section's size, so
    // lookups just outside the loaded range are made too.
    for (int section = -1; section <= TVortalinText::MaxSections; ++section) {
        const int n = texts.SectionSize(section);
        for (int i = -1; i <= n; ++i) {
            texts.GetStrings(section, i);
            LangLookup::Text(&texts, section, i);
        }
    }
    for (int code : {-300, -11, -1, 0, 1, 6, 15, 100})
        LangLookup::ErrorText(&texts, code);
    return 0;
}
