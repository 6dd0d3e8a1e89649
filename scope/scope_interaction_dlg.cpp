/*
 * Adapts the scope's message and save requests to the program's dialogs. Button-list numbers
 * become captions, and a non-empty proposed name replaces the options' file name.
 */
#include "scope/scope_interaction_dlg.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"

QStringList TScopeInteractionDlg::Buttons(int ButtonList) const
{
    // A non-empty list from the program's button lists wins; the language texts are used only when
    // it yields nothing.
    if (QStringList l = ButtonListOf(lists_, ButtonList); !l.isEmpty())
        return l;
    auto t = [this](int i) { return LangLookup::Text(texts_, 0, i); };
    switch (ButtonList) {
    case sbYesNo:
        // Each fallback caption is a digit followed by a language text; an unknown list number
        // falls back to a single caption.
        return {QStringLiteral("3") + t(8), QStringLiteral("4") + t(9)};
    case sbYesNoCancel:
        return {QStringLiteral("3") + t(8), QStringLiteral("4") + t(9), QStringLiteral("1") + t(7)};
    default:
        return {QStringLiteral("0") + t(6)};
    }
}

int TScopeInteractionDlg::Message(const QStringList& Msg, int ButtonList, const QString& Title, int Icon,
                                  const QString& P1, const QString& P2, const QString& P3, int Default,
                                  int Cancel)
{
    return dlg_.Message(Msg, Buttons(ButtonList), Title, Icon, P1, P2, P3, Default, Cancel);
}

QString TScopeInteractionDlg::ChooseSaveFile(const TSaveDlgOptions& Options, const QString& Proposal)
{
    TSaveDlgOptions o = Options;
    if (!Proposal.isEmpty())
        o.FileName = Proposal;
    return dlg_.ChooseSaveFile(o);
}
