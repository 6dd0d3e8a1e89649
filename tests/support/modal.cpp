/*
 * Test helpers for modal windows: one polls for the open modal window and acts on it once, the
 * other fails a test whose window is still shown after a delay, then closes it.
 */
#include "modal.h"

#include "desktop/window_modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace qeltest {

void onModalWidget(std::function<bool(QWidget&)> match, std::function<void(QWidget&)> act)
{
    // Unparented: it polls every 2 ms until a visible, matching modal window appears, then deletes
    // itself.
    auto* poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [poll, match, act] {
        QWidget* w = OpenModalWindow();
        if (!w || !w->isVisible() || !match(*w))
            return;
        poll->stop();
        poll->deleteLater();
        act(*w);
    });
    poll->start();
}

void failIfLeftOpen(QWidget& w, const char* what, std::function<void(QWidget&)> close, int ms)
{
    // Becomes null if the window is destroyed first, so a deleted window is never touched.
    QPointer<QWidget> guard(&w);
    const std::string name = what;
    QTimer::singleShot(ms, [guard, name, close] {
        if (!guard || !guard->isVisible())
            return;
        ADD_FAILURE() << name << " left open";
        if (close)
            close(*guard);
        else if (auto* d = qobject_cast<QDialog*>(guard.data()))
            d->reject();
        else
            guard->close();
    });
}

}  // namespace qeltest
