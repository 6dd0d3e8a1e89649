#include "lists/list_read_report.h"

#include "config/lang_texts.h"

namespace {

QStringList textLines(const TVortalinText* texts, int section, int index)
{
    if (const QStringList* l = texts ? texts->GetStrings(section, index) : nullptr)
        return *l;
    return {QStringLiteral("???")};
}

}  // namespace

TListReadMessage ListReadMessage(const TListReadReport& r, const QString& File, const TVortalinText* Texts)
{
    TListReadMessage m;
    m.P1 = File;
    switch (r.Stop) {
    case TListReadReport::stNotRead:
        return {};
    case TListReadReport::stBadWidth:
        m.Lines = textLines(Texts, 4, 24);
        m.P2 = QString::number(r.StopLine);
        return m;
    case TListReadReport::stNotNumber:
        m.Lines = textLines(Texts, 4, 26);
        m.P2 = QString::number(r.StopLine);
        return m;
    case TListReadReport::stOddLines:
        m.Lines = textLines(Texts, 4, 25);
        m.P2 = QString::number(r.Lines);
        return m;
    case TListReadReport::stNone:
        break;
    }
    if (r.Empty) {
        m.Lines = textLines(Texts, 0, 53);
        return m;
    }
    if (r.Dropped == 0)
        return {};
    m.Lines = textLines(Texts, 0, 52);
    m.P2 = QString::number(r.FirstBadLine);
    m.P3 = QString::number(r.Dropped);
    return m;
}
