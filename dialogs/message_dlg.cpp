#include "dialogs/message_dlg.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "desktop/bar_x11.h"
#include "desktop/max_placement.h"
#include "desktop/text_fit.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"
#include "dialogs/msg_icons.h"
#include "dialogs/user_msg_layout.h"
#include "dialogs/user_msg_text.h"
#include "dialogs/window_tools.h"

int UserMsgHelpContext = 0;

namespace {

std::function<void(int)>& helpHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

bool StayOnTopWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// Measures on the dialog's font; wrapped heights come from the label that
// shows the text, so the measured and the drawn wrapping agree.
class LabelMeasure : public TUserMsgMeasure {
public:
    LabelMeasure(const QFont& font, QLabel* label) : fm_(font), label_(label) {}
    // As the label measures itself (its glyphs' extent, which may pass the
    // advance by a pixel), so that it never cuts what the layout made room for.
    int TextWidth(const QString& text) const override
    {
        return fm_.boundingRect(0, 0, 1 << 16, 1 << 16, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, text)
            .width();
    }
    int LineHeight() const override { return fm_.lineSpacing(); }
    int WrappedHeight(const QString& text, int width) const override
    {
        label_->setWordWrap(true);
        label_->setText(text);
        return label_->heightForWidth(width);
    }

private:
    QFontMetrics fm_;
    QLabel* label_;
};

QPixmap iconPicture(int iconCode)
{
    return iconCode == icCustom ? QPixmap() : MsgIconPicture(iconCode);
}

// A caption as drawn: "&" marks the underlined letter, "&&" is one "&".
QString shownCaption(const QString& caption)
{
    QString r;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i >= caption.size())
            break;
        r += caption[i];
    }
    return r;
}

bool placesPicture(int iconCode)
{
    return iconCode >= icCustom && iconCode < icNone;
}

// The window of one showing. Escape and the close box both go through
// reject(), which answers with the cancel button or, without one, refuses.
class TUserDlgWindow : public QDialog {
public:
    TUserDlgWindow(int cancelIndex, int helpContext, TWAV wav, const QString& customWav)
        : cancel_(cancelIndex), helpContext_(helpContext), wav_(wav), customWav_(customWav)
    {
    }

    void setButtons(QList<TVarneGlyphButton*> buttons, int defaultIndex)
    {
        buttons_ = std::move(buttons);
        default_ = defaultIndex;
        for (int i = 0; i < buttons_.size(); ++i)
            connect(buttons_[i], &QPushButton::clicked, this, [this, i] { done(i); });
    }

    bool hasCancel() const { return cancel_ >= 0 && cancel_ < buttons_.size(); }

    void reject() override
    {
        if (hasCancel())
            done(cancel_);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Without a cancel button nothing may close the window: no close
        // box. A window manager draws one on every title bar it draws, so
        // the window has a border only and shows its caption itself.
        if (!hasCancel())
            SetX11BorderOnly(this);
        QDialog::showEvent(event);
        if (default_ >= 0 && default_ < buttons_.size())
            buttons_[default_]->setFocus();
        update();
        PlayWav(wav_, customWav_, MsgSound());
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F1 && helpContext_ != 0 && helpHandler()) {
            helpHandler()(helpContext_);
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    QList<TVarneGlyphButton*> buttons_;
    int default_ = -1;
    int cancel_;
    int helpContext_;
    TWAV wav_;
    QString customWav_;
};

// The caption of a window whose frame has no title bar, drawn as one is:
// dragging it moves the window.
class TCaptionStrip : public QLabel {
public:
    TCaptionStrip(const QString& title, const QFont& font, QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("lblCaption"));
        setTextFormat(Qt::PlainText);
        setText(title);
        QFont bold = font;
        bold.setBold(true);
        setFont(bold);
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(p);
    }
    int StripHeight() const { return fontMetrics().height() + 8; }
    int WidthNeeded() const { return fontMetrics().horizontalAdvance(text()) + 24; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};

} // namespace

void SetUserMsgHelpHandler(std::function<void(int)> handler)
{
    helpHandler() = std::move(handler);
}

TUserDlg::TUserDlg()
    : buttons_{QStringLiteral("&OK"), QStringLiteral("&Cancel")},
      font_(QApplication::font())
{
}

void TUserDlg::SetButtons(const QStringList* buttons)
{
    if (buttons)
        buttons_ = *buttons;
    PresetDefaultCancel(buttons_, default_, cancel_);
}

void TUserDlg::SetMessage(const QStringList* lines)
{
    if (lines)
        message_ = *lines;
}

void TUserDlg::SetParam(const QString& name, const QString& value)
{
    SetParamEntry(params_, name, value);
}

int TUserDlg::Execute()
{
    const QStringList captions = TrimButtonCaptions(buttons_);
    const bool closeBox = cancel_ >= 0 && cancel_ < captions.size();

    TUserDlgWindow window(cancel_, helpContext_, wav_, customWav_);
    window.setObjectName(QStringLiteral("UserDlg"));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A window manager keeps stay-on-top windows above every other one, so
    // a message asked while a progress window still shows (the end of a
    // transfer) would open beneath it: it stays on top as well then.
    if (StayOnTopWindowShown())
        flags |= Qt::WindowStaysOnTopHint;
    window.setWindowFlags(flags);
    window.setFont(font_);
    window.setWindowTitle(title_);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    window.setPalette(pal);
    window.setAutoFillBackground(true);

    auto* label = new QLabel(&window);
    label->setObjectName(QStringLiteral("lblMessage"));
    // Plain text: messages carry file names and values, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TUserMsgLayoutIn in;
    const QPixmap picture = iconPicture(icon_);
    in.hasPicture = placesPicture(icon_);
    in.picture = picture.isNull() ? QSize(0, 0) : picture.deviceIndependentSize().toSize();
    in.lines = FillPlaceholders(message_, params_);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    in.screenWidth = screenRect.width();
    // A new plain window: 320 x 240 outside, less the dialog frame and caption.
    in.initialClient = QSize(312, 213);
    // As wide as the caption needs, within the work area.
    const QMargins frame = EstimatedFrameMargins(&window);
    const int frameWidth = frame.left() + frame.right();
    const QRect work = screen ? screen->availableGeometry() : screenRect;
    // Without a close box the caption is a strip of the window's own.
    TCaptionStrip* strip = closeBox ? nullptr : new TCaptionStrip(title_, font_, &window);
    const int stripHeight = strip ? strip->StripHeight() : 0;
    in.titleWidth = strip ? std::min(strip->WidthNeeded(), work.width() - frameWidth)
                          : std::min(CaptionWidthNeeded(&window), work.width()) - frameWidth;
    // Never taller or wider than the work area below the bar (it opens
    // there): a long text scrolls.
    const QWidget* bar = MaxPlacementBar();
    const QRect room = bar && bar->isVisible() ? MaxPlacementFrame(work, bar->frameGeometry()) : work;
    in.maxClientHeight = room.height() - frame.top() - frame.bottom() - stripHeight;
    in.maxClientWidth = room.width() - frameWidth;
    in.scrollBarWidth = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);

    QList<TVarneGlyphButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new TVarneGlyphButton(&window);
        b->setObjectName(QStringLiteral("btn") + QString::number(i));
        const TButtonCaption c = SplitButtonCaption(captions[i]);
        if (c.glyphCode >= 0)
            b->SetGlyphKind(static_cast<TGlyphKind>(c.glyphCode));
        b->setText(c.text);
        b->setAutoDefault(true);
        b->setDefault(i == default_);
        buttons << b;
        in.buttons << TUserMsgButtonIn{shownCaption(c.text), b->GlyphWidth()};
    }

    const LabelMeasure measure(font_, label);
    TUserMsgLayout layout = LayoutUserMsg(in, measure);
    if (strip) {
        // Everything moves down below the caption.
        const QPoint down(0, stripHeight);
        layout.picture.translate(down);
        (layout.scrolls ? layout.textArea : layout.label).translate(down);
        for (QRect& r : layout.buttons)
            r.translate(down);
        layout.client.rheight() += stripHeight;
        strip->setGeometry(0, 0, layout.client.width(), stripHeight);
    }

    if (in.hasPicture) {
        auto* image = new QLabel(&window);
        image->setObjectName(QStringLiteral("imgIcon"));
        image->setPixmap(picture);
        image->setGeometry(layout.picture);
    }
    label->setWordWrap(layout.wordWrap);
    label->setText(layout.labelText);
    if (layout.scrolls) {
        auto* area = new QScrollArea(&window);
        area->setObjectName(QStringLiteral("sbMessage"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setGeometry(layout.textArea);
        label->setFixedSize(layout.label.size());
        area->setWidget(label);
        area->viewport()->setAutoFillBackground(false);
        label->setAutoFillBackground(false);
    } else {
        label->setGeometry(layout.label);
    }
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(layout.buttons[i]);
    window.setButtons(buttons, default_);

    window.setFixedSize(layout.client);
    CentreOnWorkArea(&window);

    // Closing the window answers with the cancel button when there is one.
    window.setResult(closeBox ? cancel_ : 0);
    result_ = window.exec();
    return result_;
}

int UserMessageDlg(const QStringList* Msg, const QStringList* Buttons, const QString& Title,
                   int Icon, const QString& P1, const QString& P2, const QString& P3,
                   int Default, int Cancel)
{
    TUserDlg dlg;
    dlg.SetHelpContext(UserMsgHelpContext);
    dlg.SetTitle(Title);
    dlg.SetMessage(Msg);
    dlg.SetButtons(Buttons);
    dlg.SetIcon(Icon);
    dlg.SetDefault(Default);
    dlg.SetCancel(Cancel);
    dlg.SetParam(QStringLiteral("P1"), P1);
    dlg.SetParam(QStringLiteral("P2"), P2);
    dlg.SetParam(QStringLiteral("P3"), P3);
    dlg.SetWAV(WavForIcon(Icon));
    return dlg.Execute();
}

int UserMessageDlg(const QStringList& Msg, const QStringList& Buttons, const QString& Title,
                   int Icon, const QString& P1, const QString& P2, const QString& P3,
                   int Default, int Cancel)
{
    return UserMessageDlg(&Msg, &Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
}

void InstallUserMessageDlg()
{
    SetProgramMessage([](const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                         const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel) {
        return UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    });
}
