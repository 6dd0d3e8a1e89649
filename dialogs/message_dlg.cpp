/*
 * Builds and runs the programs' message box. TUserDlg collects texts, buttons, icon and indices;
 * Execute measures them through TLabelMeasure, lets LayoutUserMsg place everything, shifts the
 * result below a caption strip of its own, creates the widgets at those rectangles and runs the
 * window modally, returning the pressed button's index. UserMessageDlg wraps one such call, and
 * InstallUserMessageDlg registers it as the program-wide message function.
 */
#include "dialogs/message_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

#include "desktop/max_placement.h"
#include "desktop/window_place.h"
#include "dialogs/caption_strip.h"
#include "dialogs/glyph_button.h"
#include "dialogs/label_measure.h"
#include "dialogs/msg_icons.h"
#include "dialogs/user_dlg_window.h"
#include "dialogs/user_msg_layout.h"
#include "dialogs/user_msg_text.h"
#include "dialogs/window_tools.h"

int UserMsgHelpContext = 0;

namespace {

std::function<void(int)>& helpHandler()
{
    // A function-local static, so it exists before any caller sets it, whatever the order of
    // static initialisation.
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

QPixmap iconPicture(int iconCode)
{
    // icCustom has no built-in picture: a null pixmap, while placesPicture still keeps its place.
    return iconCode == icCustom ? QPixmap() : MsgIconPicture(iconCode);
}

// A caption as drawn: "&" marks the underlined letter, "&&" is one "&".
QString shownCaption(const QString& caption)
{
    QString r;
    for (int i = 0; i < caption.size(); ++i) {
        // A lone "&" at the end is dropped. E.g. "&Yes" gives "Yes", "A&&B" gives "A&B".
        if (caption[i] == u'&' && ++i >= caption.size())
            break;
        r += caption[i];
    }
    return r;
}

bool placesPicture(int iconCode)
{
    // Codes 0 through 4 reserve the picture column; icNone and any code outside that range do not.
    return iconCode >= icCustom && iconCode < icNone;
}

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
    // UserMessageDlg calls SetDefault and SetCancel after this, so its explicit indices replace
    // what the preset chose.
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
    // Only a Cancel that indexes an existing button gives a close box: with two buttons, Cancel 1
    // does, -1 or 2 do not.
    const bool closeBox = cancel_ >= 0 && cancel_ < captions.size();

    // On the stack: every widget created below with it as parent goes when Execute returns.
    TUserDlgWindow window(cancel_, escape_, helpContext_, helpHandler(), wav_, customWav_);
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
    // The logical size, so a high-DPI pixmap takes no more room than a plain one.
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
    // The caption is a strip of the window's own, with the close box where
    // there is one: a window manager's title bar would add its minimise and
    // maximise buttons (openbox does whatever the window asks).
    auto* strip = new TCaptionStrip(title_, font_, closeBox, &window);
    const int stripHeight = strip->StripHeight();
    // A title longer than the work area less the frame cannot widen the window past it.
    in.titleWidth = std::min(strip->WidthNeeded(), work.width() - frameWidth);
    // Never taller or wider than the work area below the bar (it opens
    // there): a long text scrolls.
    const QWidget* bar = MaxPlacementBar();
    const QRect room = bar && bar->isVisible() ? MaxPlacementFrame(work, bar->frameGeometry()) : work;
    // E.g. a room 700 high, frame 4 and 4, strip 22 leave 670 for text and buttons.
    in.maxClientHeight = room.height() - frame.top() - frame.bottom() - stripHeight;
    in.maxClientWidth = room.width() - frameWidth;
    in.scrollBarWidth = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);

    QList<TVarneGlyphButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new TVarneGlyphButton(&window);
        b->setObjectName(QStringLiteral("btn") + QString::number(i));
        // The caption's leading code chooses the glyph; a negative glyphCode keeps the button's
        // own.
        const TButtonCaption c = SplitButtonCaption(captions[i]);
        if (c.glyphCode >= 0)
            b->SetGlyphKind(static_cast<TGlyphKind>(c.glyphCode));
        b->setText(c.text);
        b->setAutoDefault(true);
        // Every button is auto-default, so the focused one answers Enter; the Default index starts
        // as that button.
        b->setDefault(i == default_);
        buttons << b;
        in.buttons << TUserMsgButtonIn{shownCaption(c.text), b->GlyphWidth()};
    }

    // The same label that later shows the text, so the wrapping measured is the wrapping drawn.
    const TLabelMeasure measure(font_, label);
    TUserMsgLayout layout = LayoutUserMsg(in, measure);
    // Everything moves down below the caption.
    const QPoint down(0, stripHeight);
    // The layout's rectangles leave out the strip, so each moves down by its height and the client
    // grows by it; when the text scrolls only the text area moves, since the label inside it uses
    // just its size.
    layout.picture.translate(down);
    (layout.scrolls ? layout.textArea : layout.label).translate(down);
    for (QRect& r : layout.buttons)
        r.translate(down);
    layout.client.rheight() += stripHeight;
    strip->setGeometry(0, 0, layout.client.width(), stripHeight);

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
        // Fixed at the laid-out size, so the area scrolls vertically over the whole text and never
        // horizontally.
        label->setFixedSize(layout.label.size());
        area->setWidget(label);
        // Transparent, so the window's button-coloured background shows behind the text.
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
                   int Default, int Cancel, int Escape)
{
    TUserDlg dlg;
    // Read at call time: a caller sets UserMsgHelpContext just before calling.
    dlg.SetHelpContext(UserMsgHelpContext);
    dlg.SetTitle(Title);
    dlg.SetMessage(Msg);
    dlg.SetButtons(Buttons);
    dlg.SetIcon(Icon);
    dlg.SetDefault(Default);
    dlg.SetCancel(Cancel);
    dlg.SetEscape(Escape);
    dlg.SetParam(QStringLiteral("P1"), P1);
    dlg.SetParam(QStringLiteral("P2"), P2);
    dlg.SetParam(QStringLiteral("P3"), P3);
    dlg.SetWAV(WavForIcon(Icon));
    return dlg.Execute();
}

int UserMessageDlg(const QStringList& Msg, const QStringList& Buttons, const QString& Title,
                   int Icon, const QString& P1, const QString& P2, const QString& P3,
                   int Default, int Cancel, int Escape)
{
    // Passes both addresses, so these lists always replace the defaults.
    return UserMessageDlg(&Msg, &Buttons, Title, Icon, P1, P2, P3, Default, Cancel, Escape);
}

void InstallUserMessageDlg()
{
    // The registered function has no Escape parameter: its messages use -1, so Escape answers only
    // through a valid Cancel.
    SetProgramMessage([](const QStringList& Msg, const QStringList& Buttons, const QString& Title, int Icon,
                         const QString& P1, const QString& P2, const QString& P3, int Default, int Cancel) {
        return UserMessageDlg(Msg, Buttons, Title, Icon, P1, P2, P3, Default, Cancel);
    });
}
