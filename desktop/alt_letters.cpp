/*
 * Keeps Alt+letter presses that no shortcut took from reaching text fields. An application-wide
 * filter swallows such a press when its target, or any ancestor up to its window, takes text.
 * InstallAltLetters installs the filter once. WithoutLetter strips the '&' markers from a caption.
 */
#include "desktop/alt_letters.h"

#include "desktop/app_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool takesText(const QObject* O)
{
    // An editable combo box counts here. A fixed one takes no typed text, so its keys pass on.
    return qobject_cast<const QLineEdit*>(O) || qobject_cast<const QPlainTextEdit*>(O)
        || qobject_cast<const QTextEdit*>(O) || qobject_cast<const QAbstractSpinBox*>(O)
        || (qobject_cast<const QComboBox*>(O) && static_cast<const QComboBox*>(O)->isEditable());
}

class AltLetterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Shortcuts (buttons' and menus' letters) have been tried before the key
    // press is delivered; what arrives here found no taker.
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() != QEvent::KeyPress || !Watched->isWidgetType())
            return false;
        const auto* k = static_cast<QKeyEvent*>(E);
        if (!IsAltLetter(*k))
            return false;
        // A text edit's viewport, a spin box's or combo box's line edit.
        for (QObject* o = Watched; o; o = o->parent()) {
            if (takesText(o))
                return true;
            if (static_cast<QWidget*>(o)->isWindow())
                break;
        }
        return false;
    }
};

} // namespace

bool IsAltLetter(const QKeyEvent& Key)
{
    const Qt::KeyboardModifiers m = Key.modifiers();
    const QString text = Key.text();
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !text.isEmpty() && text.at(0).isPrint();
}

void InstallAltLetters() { InstallAppFilterOnce<AltLetterFilter>(); }

QString WithoutLetter(const QString& Caption)
{
    QString out;
    out.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        // An '&' followed by a character is dropped and that character kept, so "&&" yields one
        // '&' and a trailing '&' stays. For example, "&Save" gives "Save".
        if (Caption.at(i) == u'&' && i + 1 < Caption.size())
            ++i;
        out += Caption.at(i);
    }
    return out;
}
