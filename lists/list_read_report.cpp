/*
 * Turns a list reader's report into the message that says how its file fell short: the reader's
 * own reason comes first, then the lines about a copy that an interrupted save left.
 */
#include "lists/list_read_report.h"

#include "config/file_reason.h"
#include "config/lang_lookup.h"

namespace {

TListReadMessage readerMessage(const TListReadReport& r, const QString& File, const TVortalinText* Texts)
{
    TListReadMessage m;
    m.P1 = File;
    // A stop alone decides the message. Dropped lines and emptiness count only when reading did
    // not stop, and a file that could not be read gives nothing.
    switch (r.Stop) {
    case TListReadReport::stNotRead:
        return {};
    case TListReadReport::stBadWidth:
        m.Lines = LangLookup::Lines(Texts, 4, 24);
        m.P2 = QString::number(r.StopLine);
        return m;
    case TListReadReport::stNotNumber:
        m.Lines = LangLookup::Lines(Texts, 4, 26);
        m.P2 = QString::number(r.StopLine);
        return m;
    case TListReadReport::stOddLines:
        m.Lines = LangLookup::Lines(Texts, 4, 25);
        m.P2 = QString::number(r.Lines);
        return m;
    case TListReadReport::stCut:
        m.Lines = LangLookup::Lines(Texts, 0, 54);
        m.P2 = QString::number(r.StopLine);
        return m;
    case TListReadReport::stCrAlone:
        m.Lines = LangLookup::Lines(Texts, 0, 56);
        return m;
    case TListReadReport::stNone:
        break;
    }
    if (r.Empty) {
        m.Lines = LangLookup::Lines(Texts, 0, 53);
        return m;
    }
    if (r.Dropped == 0)
        return {};
    m.Lines = LangLookup::Lines(Texts, 0, 52);
    m.P2 = QString::number(r.FirstBadLine);
    m.P3 = QString::number(r.Dropped);
    return m;
}

} // namespace

TListReadMessage ListReadMessage(const TListReadReport& r, const QString& File, const TVortalinText* Texts)
{
    TListReadMessage m = readerMessage(r, File, Texts);
    // P1 is set again because a report whose only fault is the save copy got an empty message back
    // from readerMessage, which would otherwise name no file.
    if (r.Stop != TListReadReport::stNotRead && !r.SaveCopy.isEmpty()) {
        m.P1 = File;
        m.Lines += FileReason::InterruptedSaveLines(Texts, File, r.SaveCopy);
    }
    return m;
}
