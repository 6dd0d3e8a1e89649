#pragma once

// An event filter on the whole application, installed once: later calls,
// and calls before the application exists, do nothing. The filter lives as
// long as the application.

#include <QCoreApplication>

template <class Filter>
void InstallAppFilterOnce()
{
    static Filter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}
