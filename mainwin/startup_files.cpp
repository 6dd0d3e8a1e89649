/*
 * Start-up helpers: find the language and help files beside the program, build the open dialog's
 * filter, classify the command-line file and decide which help menu entries show.
 */
#include "mainwin/startup_files.h"

#include "config/lang_lookup.h"

#include "config/lang_texts.h"

#include <QFileInfo>

namespace {

bool exists(const QString& path)
{
    // isFile, so a directory with that name does not count.
    return QFileInfo(path).isFile();
}

} // namespace

QString ChooseLanguageFile(const QString& appPath, int progLng)
{
    const QString own = appPath + Language::HalvornFileName(progLng);
    if (exists(own))
        return own;
    // Fallback order: the first of these files that exists is used.
    for (const char* name : {"lngproge.srb", "lngprogd.srb", "lngprogi.srb", "lngprogf.srb", "lngprogs.srb",
                             "lngprogr.srb", "lngproga.srb"}) {
        const QString path = appPath + QLatin1String(name);
        if (exists(path))
            return path;
    }
    // Empty when no language file exists at all.
    return QString();
}

QString ChooseHelpFile(const QString& appPath, int progLng)
{
    const QString own = appPath + QStringLiteral("Halvorn") + Language::Letter(progLng) + QStringLiteral(".html");
    if (exists(own))
        return own;
    const QString english = appPath + QStringLiteral("Halvorne.html");
    // Falls back to the English help, then to an empty string.
    return exists(english) ? english : QString();
}

// Each entry is "caption (patterns)|patterns"; joining with '|' makes captions and patterns
// alternate through the whole string.
QString OpenDialogFilter(const TVortalinText& t)
{
    const QStringList entries{
        LangLookup::Text(&t, 5, 16) + QStringLiteral(" (*.pr5;*.wr5;*.dw5;*.sc5)|*.pr5;*.wr5;*.dw5;*.sc5"),
        LangLookup::Text(&t, 5, 17) + QStringLiteral(" (*.wr5;*.trc)|*.wr5;*.trc"),
        LangLookup::Text(&t, 5, 18) + QStringLiteral(" (*.dw5;*.dwn;*.op5)|*.dw5;*.dwn;*.op5"),
        LangLookup::Text(&t, 5, 19) + QStringLiteral(" (*.sc5)|*.sc5"),
        LangLookup::Text(&t, 5, 41) + QStringLiteral(" (*.op5)|*.op5"),
        LangLookup::Text(&t, 5, 20) + QStringLiteral(" (*.pr5)|*.pr5"),
        LangLookup::Text(&t, 5, 15) + QStringLiteral(" (*.*)|*.*"),
    };
    return entries.join(u'|');
}

TCmdLineKind ClassifyCommandLine(const QString& param)
{
    if (param.isEmpty())
        return clNone;
    // endsWith compares case-sensitively here, so a name ending in ".DW5" is classed as a project.
    if (param.endsWith(QStringLiteral(".dw5")))
        return clDownList;
    if (param.endsWith(QStringLiteral(".sc5")))
        return clScope;
    return clProject;
}

// Bit 0 hides miInhalt and bit 1 hides miHowTo, N8 hides only when both are set, and value 8 hides
// miInvManuals with N9; for example v = 3 hides the first three.
THelpMenuVisibility HelpMenuVisibility(int v)
{
    THelpMenuVisibility h;
    h.miInhalt = !(v & 1);
    h.miHowTo = !(v & 2);
    h.N8 = (v & 3) != 3;
    h.miInvManuals = !(v & 8);
    h.N9 = !(v & 8);
    return h;
}
