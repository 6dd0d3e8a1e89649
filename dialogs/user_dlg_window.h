#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

#include "dialogs/msg_sound.h"

class TVarneGlyphButton;

// The window of one showing of the message dialog. A button click answers
// with its index; Escape and closing answer with the cancel button or,
// without one, with the Escape answer where the caller named one, and are
// refused otherwise.
class TUserDlgWindow : public QDialog {
public:
    TUserDlgWindow(int cancelIndex, int escapeIndex, int helpContext, std::function<void(int)> helpHandler,
                   TWAV wav, const QString& customWav);

    void setButtons(QList<TVarneGlyphButton*> buttons, int defaultIndex);

    bool hasCancel() const { return valid(cancel_); }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool valid(int index) const { return index >= 0 && index < buttons_.size(); }

    QList<TVarneGlyphButton*> buttons_;
    int default_ = -1;
    int cancel_;
    int escape_;
    int helpContext_;
    std::function<void(int)> helpHandler_;
    TWAV wav_;
    QString customWav_;
};
