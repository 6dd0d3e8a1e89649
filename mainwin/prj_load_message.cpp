/*
 * Turns a project-load error into a message: the error kind picks an entry of section 0, the file
 * name goes into P1, and the kind's details fill P2 and P3.
 */
#include "mainwin/prj_load_message.h"

#include "config/lang_lookup.h"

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
        index = Error.Kept ? 58 : 55;
        m.P2 = QString::number(Error.Line);
        break;
    case TPrjLoadError::CrAlone:
        index = 57;
        break;
    // None and NotAProject keep entry 49 and carry only the file name.
    case TPrjLoadError::None:
    case TPrjLoadError::NotAProject:
        break;
    }
    m.Lines = LangLookup::Lines(&Texts, 0, index);
    return m;
}
