#include "config/lang_lookup.h"

#include "config/lang_source.h"

#include <QFile>

#include <map>
#include <utility>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initBuiltInResource()
{
    Q_INIT_RESOURCE(lang_builtin);
}

namespace {

using BuiltInTable = std::map<std::pair<int, int>, QStringList>;

// Entries without lines ("\z", an index the program does not use) stay out,
// so that they read "???" as a missing key does.
BuiltInTable loadBuiltIn(const char* resource)
{
    // The resource must be registered before QFile can open a ":/" path; it runs on each table
    // build, so twice in all.
    initBuiltInResource();
    QFile f(QString::fromLatin1(resource));
    BuiltInTable t;
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const lngsrc::ParseResult src = lngsrc::parseSource(QString::fromUtf8(f.readAll()));
    // The position of an entry in its source section becomes its key's index.
    for (const auto& [section, entries] : src.sections)
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].isEmpty())
                t.emplace(std::pair{section, int(i)}, entries[i]);
    return t;
}

const BuiltInTable& builtIn(TLangProgram program)
{
    // Both statics are built on the first call, whichever program is asked for, and never again.
    static const BuiltInTable halvorn = loadBuiltIn(":/lang/halvorn-de.lng");
    static const BuiltInTable quintel = loadBuiltIn(":/lang/quintel-de.lng");
    // Any program other than Quintel gets Halvorn's table.
    return program == TLangProgram::Quintel ? quintel : halvorn;
}

const QString kNoText = QStringLiteral("???");

}  // namespace

namespace LangLookup {

const QStringList* BuiltIn(TLangProgram Program, int Section, int Index)
{
    const BuiltInTable& t = builtIn(Program);
    const auto it = t.find({Section, Index});
    return it == t.end() ? nullptr : &it->second;
}

std::vector<std::pair<int, int>> BuiltInKeys(TLangProgram Program)
{
    std::vector<std::pair<int, int>> keys;
    for (const auto& [key, lines] : builtIn(Program))
        keys.push_back(key);
    return keys;
}

const QStringList* Entry(const TVortalinText* Texts, int Section, int Index)
{
    // Once a file is loaded, the built-in table is no longer consulted, even for keys the file
    // lacks; an entry with no lines also counts as missing.
    if (Texts && Texts->Loaded()) {
        const QStringList* loaded = Texts->GetStrings(Section, Index);
        return loaded && !loaded->isEmpty() ? loaded : nullptr;
    }
    return BuiltIn(Texts ? Texts->Program() : TLangProgram::Halvorn, Section, Index);
}

QStringList Lines(const TVortalinText* Texts, int Section, int Index)
{
    const QStringList* l = Entry(Texts, Section, Index);
    return l ? *l : QStringList{kNoText};
}

QString Text(const TVortalinText* Texts, int Section, int Index)
{
    const QStringList* l = Entry(Texts, Section, Index);
    // first() cannot meet an empty list: the loaded branch rejects empty entries and the built-in
    // tables never hold one.
    return l ? l->first() : kNoText;
}

QString Joined(const TVortalinText* Texts, int Section, int Index)
{
    return Lines(Texts, Section, Index).join(u'\n');
}

QString ErrorText(const TVortalinText* Texts, int Code)
{
    return TVortalinText::ErrorTextIn(Entry(Texts, TVortalinText::ErrorSection, 0), Code);
}

}  // namespace LangLookup
