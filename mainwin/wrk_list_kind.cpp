/*
 * Gives the shared list store the window tools, then opens a list by file name and brings its
 * window to the front.
 */
#include "mainwin/wrk_list_kind.h"

#include "lists/fwrk_list.h"
#include "lists/wrk_lists.h"
#include "mainwin/shared_objects.h"

TWrkListKind::TWrkListKind(const TWindowTools& Tools)
{
    WrkLists->SetTools(std::make_shared<TWindowTools>(Tools));
}

QWidget* TWrkListKind::Show(int, int, const QString& FileName)
{
    TFWrkList* w = WrkLists->OpenList(FileName);
    if (w) {
        w->show();
        w->raise();
        w->activateWindow();
    }
    return w;
}
