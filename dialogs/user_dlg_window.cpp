#include "dialogs/user_dlg_window.h"

#include <QKeyEvent>

#include "desktop/bar_x11.h"
#include "dialogs/glyph_button.h"

TUserDlgWindow::TUserDlgWindow(int cancelIndex, int escapeIndex, int helpContext,
                               std::function<void(int)> helpHandler, TWAV wav, const QString& customWav)
    : cancel_(cancelIndex), escape_(escapeIndex), helpContext_(helpContext), helpHandler_(std::move(helpHandler)),
      wav_(wav), customWav_(customWav)
{
}

void TUserDlgWindow::setButtons(QList<TVarneGlyphButton*> buttons, int defaultIndex)
{
    buttons_ = std::move(buttons);
    default_ = defaultIndex;
    for (int i = 0; i < buttons_.size(); ++i)
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { done(i); });
}

void TUserDlgWindow::reject()
{
    if (hasCancel())
        done(cancel_);
    else if (valid(escape_))
        done(escape_);
}

void TUserDlgWindow::showEvent(QShowEvent* event)
{
    // A window manager draws a close box on every title bar it draws, and
    // minimise and maximise buttons as it likes: the window has a border
    // only and shows its caption, and its close box where it has a cancel,
    // itself.
    SetX11BorderOnly(this);
    QDialog::showEvent(event);
    if (valid(default_))
        buttons_[default_]->setFocus();
    update();
    PlayWav(wav_, customWav_, MsgSound());
}

void TUserDlgWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && helpContext_ != 0 && helpHandler_) {
        helpHandler_(helpContext_);
        return;
    }
    QDialog::keyPressEvent(event);
}
