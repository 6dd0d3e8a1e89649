#include "mainwin/prj_load_message.h"

#include "config/lang_texts.h"

namespace {

// The program's own English words for a text the language file lacks (an
// older or a user's own translation): the message never says nothing.
QStringList builtInLines(int index)
{
    switch (index) {
    case 29:
        return {QStringLiteral("File @P1 could not be read."), QStringLiteral("Error code: @P2")};
    case 50:
        return {QStringLiteral("Project file @P1:"), QStringLiteral("line @P2 holds no valid value:"),
                QStringLiteral("@P3")};
    case 51:
        return {QStringLiteral("Project file @P1:"), QStringLiteral("section [@P2] lacks the value @P3.")};
    case 55:
        return {QStringLiteral("Project file @P1 ends inside line @P2:"), QStringLiteral("the file may be cut off.")};
    default:
        return {QStringLiteral("File @P1 is not a project file.")};
    }
}

} // namespace

TPrjLoadMessage PrjLoadMessage(const TVortalinText& Texts, const QString& FileName, const TPrjLoadError& Error)
{
    TPrjLoadMessage m;
    m.P1 = FileName;
    int index = 49;  // not a project: also for a fault the reader did not name
    switch (Error.Kind) {
    case TPrjLoadError::Unreadable:
        index = 29;
        m.P2 = QString::number(Error.Code);
        break;
    case TPrjLoadError::BadValue:
        index = 50;
        m.P2 = QString::number(Error.Line);
        m.P3 = Error.Text;
        break;
    case TPrjLoadError::MissingValue:
        index = 51;
        m.P2 = Error.Section;
        m.P3 = Error.Text;
        break;
    case TPrjLoadError::CutShort:
        index = 55;
        m.P2 = QString::number(Error.Line);
        break;
    case TPrjLoadError::None:
    case TPrjLoadError::NotAProject:
        break;
    }
    const QStringList* lines = Texts.GetStrings(0, index);
    m.Lines = lines && !lines->isEmpty() ? *lines : builtInLines(index);
    return m;
}
