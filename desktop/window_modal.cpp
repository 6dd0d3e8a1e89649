#include "desktop/window_modal.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <deque>

namespace {

class ModalQueue : public QObject {
public:
    using QObject::QObject;

    void add(QObject* context, std::function<void()> run)
    {
        queue_.push_back({context, context != nullptr, std::move(run)});
        wake();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A modal window that closes (or goes with its owner) may have been
        // the last one open.
        if (e->type() == QEvent::Hide && !queue_.empty() && o->isWidgetType()) {
            const auto* w = static_cast<const QWidget*>(o);
            if (w->isWindow() && w->windowModality() != Qt::NonModal)
                wake();
        }
        return false;
    }

private:
    struct Item {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> run;
    };

    // Queued: the asking handler returns first, and a closing window is
    // still the modal one while it hides.
    void wake()
    {
        QMetaObject::invokeMethod(this, [this] { runNext(); }, Qt::QueuedConnection);
    }

    void runNext()
    {
        // The one running wakes the queue again once it returns; a modal
        // window open now wakes it when it closes.
        if (busy_ || queue_.empty() || OpenModalWindow())
            return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (!item.hasContext || item.context) {
            busy_ = true;
            item.run();
            busy_ = false;
        }
        if (!queue_.empty())
            wake();
    }

    std::deque<Item> queue_;
    bool busy_ = false;
};

ModalQueue* modalQueue()
{
    static QPointer<ModalQueue> queue;
    if (!queue && qApp) {
        queue = new ModalQueue(qApp);
        qApp->installEventFilter(queue);
    }
    return queue;
}

} // namespace

void RunAfterModalWindows(QObject* Context, std::function<void()> Run)
{
    if (!Run)
        return;
    if (ModalQueue* q = modalQueue())
        q->add(Context, std::move(Run));
}

QWidget* OpenModalWindow()
{
    return QApplication::activeModalWidget();
}
