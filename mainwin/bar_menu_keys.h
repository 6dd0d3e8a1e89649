#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;

// Alt and the letter of a menu title open that menu of the bar from every
// window of the program, as they do in the bar itself. A window that uses
// the key itself (a button's letter, a menu of its own) keeps it: Qt has
// tried the focused window's shortcuts before the key press arrives here,
// and hands on only one that none of them took. Not while a modal window
// is open, whose keys are its own.
//
// Its filter sees the key before the one that keeps Alt letters out of
// text fields, as long as it is installed after that (the start-up does).
class TBarMenuKeys : public QObject {
public:
    explicit TBarMenuKeys(QMenuBar* Bar);
    ~TBarMenuKeys() override;

    // The bar's title entry that Alt and `Letter` open, null for none (or a
    // hidden or disabled one).
    QAction* TitleFor(QChar Letter) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    QPointer<QMenuBar> bar_;
};
