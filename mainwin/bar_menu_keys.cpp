#include "mainwin/bar_menu_keys.h"

#include "desktop/window_modal.h"
#include "dialogs/menu_letters.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

TBarMenuKeys::TBarMenuKeys(QMenuBar* Bar) : QObject(Bar), bar_(Bar)
{
    qApp->installEventFilter(this);
}

TBarMenuKeys::~TBarMenuKeys()
{
    qApp->removeEventFilter(this);
}

QAction* TBarMenuKeys::TitleFor(QChar Letter) const
{
    if (!bar_ || Letter.isNull())
        return nullptr;
    const QChar letter = Letter.toLower();
    for (QAction* a : bar_->actions())
        if (a->menu() && a->isVisible() && a->isEnabled() && TitleLetter(a->text()) == letter)
            return a;
    return nullptr;
}

bool TBarMenuKeys::eventFilter(QObject* Watched, QEvent* E)
{
    if (E->type() != QEvent::KeyPress || !Watched->isWidgetType() || !bar_)
        return false;
    const auto* k = static_cast<QKeyEvent*>(E);
    const Qt::KeyboardModifiers others = Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier;
    if (!(k->modifiers() & Qt::AltModifier) || (k->modifiers() & others) || k->text().isEmpty())
        return false;
    const QWidget* window = static_cast<QWidget*>(Watched)->window();
    QWidget* barWindow = bar_->window();
    // The bar's own letters are the bar's; a menu's letters are its own.
    if (window == barWindow || window->windowType() == Qt::Popup || !barWindow->isVisible()
        || OpenModalWindow() || QApplication::activePopupWidget())
        return false;
    QAction* title = TitleFor(k->text().at(0));
    if (!title)
        return false;
    // Opened as the bar opens it from the keyboard: under its title, on its
    // first entry, with the arrows leading to the other menus.
    bar_->setActiveAction(title);
    if (QMenu* m = title->menu())
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
                m->setActiveAction(a);
                break;
            }
    return true;
}
