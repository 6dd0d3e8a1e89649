#pragma once

// A window system that leaves out its answers to changes of a window's
// state (as an X server without a window manager does), while it lives:
// the events reporting them never reach the program. Manager tells the
// program whether a window manager runs.

#include "desktop/window_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace qeltest {

class StateAnswersLeftOut : public QObject {
public:
    explicit StateAnswersLeftOut(bool Manager)
    {
        SetWindowManagerCheck([Manager] { return Manager; });
        qApp->installEventFilter(this);
    }
    ~StateAnswersLeftOut() override
    {
        qApp->removeEventFilter(this);
        SetWindowManagerCheck({});
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return e->type() == QEvent::WindowStateChange && qobject_cast<QWindow*>(o);
    }
};

} // namespace qeltest
