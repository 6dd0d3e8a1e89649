#include "desktop/text_fit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

#include "desktop/app_filter.h"
#include "desktop/max_placement.h"
#include "desktop/window_place.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

QString withoutMnemonics(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size())
            ++i;
        r += t[i];
    }
    return r;
}

int textWidth(const QFontMetrics& fm, const QString& t)
{
    int w = 0;
    for (const QString& line : withoutMnemonics(t).split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// Shown, or shown with its window: a page of a tab widget that is not the
// current one counts, a control the program hid does not.
bool showsWith(const QWidget* w, const QWidget* window)
{
    for (const QWidget* c = w; c && c != window; c = c->parentWidget()) {
        if (c->isHidden() && !qobject_cast<const QStackedWidget*>(c->parentWidget()))
            return false;
    }
    return true;
}

bool layoutHolds(const QLayout* l, const QWidget* w)
{
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        if (item->widget() == w || (item->layout() && layoutHolds(item->layout(), w)))
            return true;
    }
    return false;
}

bool inLayout(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    return p && p->layout() && layoutHolds(p->layout(), w);
}

// The width a control has for its text. One that a layout places and that
// is not laid out yet (its window or its page not shown) gets what it asks
// for, up to its maximum.
int roomOf(const QWidget* w, int needed)
{
    if (inLayout(w) && !w->isVisible())
        return std::min(std::max(needed, w->width()), w->maximumWidth());
    return w->width();
}

// The width a horizontal tab bar needs to show its visible tabs whole,
// without scroll arrows; -1 for one without tabs or a vertical one.
int tabBarNeeded(QTabBar* bar, QString& text)
{
    const QTabBar::Shape shape = bar->shape();
    if (shape != QTabBar::RoundedNorth && shape != QTabBar::RoundedSouth && shape != QTabBar::TriangularNorth
        && shape != QTabBar::TriangularSouth)
        return -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i))
            text += (text.isEmpty() ? QString() : QStringLiteral(" | ")) + bar->tabText(i);
    if (text.isEmpty())
        return -1;
    bar->ensurePolished();
    return bar->sizeHint().width();
}

// The width the control needs for its text; -1 when it shows none that it
// could cut.
int neededWidth(QWidget* w, QString& text)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A label that cuts its text on purpose (with an ellipsis) is left as it is.
        if (const auto* m = dynamic_cast<const ITextFitMeasure*>(l); m && m->TextFitMargin() < 0)
            return -1;
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return -1;
        text = l->text();
        return l->sizeHint().width();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return -1;
        if (auto* t = qobject_cast<QToolButton*>(b);
            t && (t->toolButtonStyle() == Qt::ToolButtonIconOnly
                  || (t->toolButtonStyle() == Qt::ToolButtonFollowStyle && !t->icon().isNull())))
            return -1;
        text = b->text();
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b) || qobject_cast<QToolButton*>(b))
            return b->sizeHint().width();
        if (const auto* m = dynamic_cast<const ITextFitMeasure*>(b))
            return m->TextFitMargin() < 0 ? -1 : textWidth(fm, text) + m->TextFitMargin();
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return textWidth(fm, text) + icon + 8;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return -1;
        text = g->title();
        const int check = g->isCheckable() ? g->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 0;
        return textWidth(fm, g->title()) + check + 20;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        int widest = 0;
        for (int i = 0; i < c->count(); ++i) {
            const int t = fm.horizontalAdvance(c->itemText(i))
                          + (c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4);
            if (t > widest) {
                widest = t;
                text = c->itemText(i);
            }
        }
        if (widest == 0)
            return -1;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        return widest + (c->width() - field.width()) + 4;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal
            || qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
            return -1;
        text = e->text();
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QMargins m = e->textMargins();
        // The line edit keeps 2 pixels on either side of its text.
        return fm.horizontalAdvance(e->text()) + (e->width() - r.width()) + m.left() + m.right() + 4 + 1;
    }
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        // The tab bar's own measure of its tabs: one that needs more than
        // the room beside the corner widgets shows scroll arrows and hides
        // tabs.
        if (t->tabBar()->isHidden())
            return -1;
        int corners = 0;
        for (Qt::Corner c : {Qt::TopLeftCorner, Qt::TopRightCorner})
            if (const QWidget* cw = t->cornerWidget(c); cw && !cw->isHidden())
                corners += cw->sizeHint().width();
        const int bar = tabBarNeeded(t->tabBar(), text);
        return bar < 0 ? -1 : bar + corners;
    }
    if (auto* b = qobject_cast<QTabBar*>(w)) {
        // A tab widget's bar counts with its tab widget.
        if (qobject_cast<QTabWidget*>(b->parentWidget()))
            return -1;
        return tabBarNeeded(b, text);
    }
    return -1;
}

// The width a splitter pane needs for its labels: a tree without a header
// shows its rows in one column as wide as the pane and cuts the rows that
// do not fit. -1 for any other pane.
int paneNeeded(QWidget* pane, QString& text)
{
    auto* tree = qobject_cast<QTreeView*>(pane);
    if (!tree || !tree->model() || !tree->header()->isHidden())
        return -1;
    // The rows shown (the expanded ones), indented by their depth.
    const QFontMetrics fm = tree->fontMetrics();
    int widest = 0, rows = 0;
    for (QModelIndex i = tree->model()->index(0, 0, tree->rootIndex()); i.isValid() && rows < 1000;
         i = tree->indexBelow(i), ++rows) {
        int depth = tree->rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = i.parent(); p.isValid() && p != tree->rootIndex(); p = p.parent())
            ++depth;
        const QString t = i.data().toString();
        if (const int w = fm.horizontalAdvance(t) + depth * tree->indentation(); w > widest) {
            widest = w;
            text = t;
        }
    }
    if (widest == 0)
        return -1;
    // The view's own measure, icons and margins included.
    const int hint = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
    QScrollBar* bar = tree->verticalScrollBar();
    const int chrome = tree->isVisible() ? tree->width() - tree->viewport()->width()
                                         : 2 * tree->frameWidth() + (bar->isVisibleTo(tree) ? bar->sizeHint().width() : 0);
    return std::max(hint, widest) + chrome;
}

// The width a splitter gives the pane; -1 when w is no pane of a side by
// side splitter or is collapsed (a closed pane shows no labels).
int paneRoom(const QWidget* w)
{
    auto* s = qobject_cast<const QSplitter*>(w->parentWidget());
    if (!s || s->orientation() != Qt::Horizontal)
        return -1;
    const int i = s->indexOf(const_cast<QWidget*>(w));
    const QList<int> sizes = s->sizes();
    return i >= 0 && i < sizes.size() && sizes[i] > 0 ? sizes[i] : -1;
}

// Gives the pane Needed pixels, taken from the other panes down to their
// minimum widths; the window keeps its size. Whether the pane grew.
bool widenPane(QWidget* pane, int Needed)
{
    auto* s = static_cast<QSplitter*>(pane->parentWidget());
    const int i = s->indexOf(pane);
    QList<int> sizes = s->sizes();
    const int want = Needed - sizes[i];
    int got = 0;
    for (int j = 0; j < sizes.size() && got < want; ++j) {
        if (j == i || sizes[j] == 0)
            continue;
        const QWidget* o = s->widget(j);
        const int least = std::max(o->minimumWidth(), o->minimumSizeHint().width());
        if (const int give = std::min(want - got, sizes[j] - least); give > 0) {
            sizes[j] -= give;
            got += give;
        }
    }
    if (got <= 0)
        return false;
    sizes[i] += got;
    s->setSizes(sizes);
    return true;
}

struct HeaderCut {
    int section;
    int needed;
};

QList<HeaderCut> headerCuts(const QHeaderView* h)
{
    QList<HeaderCut> cuts;
    if (!h->model() || h->isHidden())
        return cuts;
    const QFontMetrics fm(h->font());
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        // Hidden columns and those the program keeps at a pixel or none.
        if (h->isSectionHidden(i) || h->sectionSize(i) <= 1)
            continue;
        const QString t = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
        if (t.isEmpty())
            continue;
        int needed = textWidth(fm, t) + 2 * margin + 2;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == i)
            needed += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
        if (needed > h->sectionSize(i))
            cuts.append({i, needed});
    }
    return cuts;
}

void setWidth(QWidget* w, int width)
{
    if (w->minimumWidth() == w->maximumWidth())
        w->setFixedWidth(width);
    else {
        w->setMinimumWidth(std::min(std::max(w->minimumWidth(), 0), width));
        w->resize(width, w->height());
    }
}

// The work area below the main bar on the window's screen.
QRect workArea(const QWidget* window)
{
    const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1 << 20, 1 << 20);
    const QWidget* bar = MaxPlacementBar();
    const QRect barFrame =
        bar && bar != window && bar->isVisible() && bar->screen() == s ? bar->frameGeometry() : QRect();
    return MaxPlacementFrame(s->availableGeometry(), barFrame);
}

void growWindow(QWidget* window, int width)
{
    if (std::min(width, TextFitWidthLimit(window)) > window->width())
        FitWindowWidth(window, width);
}

void grow(QWidget* w, int d, QWidget* window);

// Makes room of d pixels at x in p (client coordinates): what lies right of
// x moves right, what spans x widens; then p itself grows.
void insertStrip(QWidget* p, int x, int d, const QWidget* except, QWidget* window)
{
    for (QObject* o : p->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c == except || c->isWindow())
            continue;
        const QRect g = c->geometry();
        // A push button keeps its size: one reaching past x moves along.
        const bool button = qobject_cast<QPushButton*>(c) != nullptr;
        if (g.left() > x || (button && g.right() > x))
            c->move(g.x() + d, g.y());
        else if (g.right() > x && !c->isHidden())
            setWidth(c, g.width() + d);
    }
    grow(p, d, window);
}

void grow(QWidget* w, int d, QWidget* window)
{
    if (d <= 0)
        return;
    if (w == window) {
        growWindow(window, w->width() + d);
        return;
    }
    const int oldRight = w->geometry().right();
    setWidth(w, w->width() + d);
    if (QWidget* p = w->parentWidget())
        insertStrip(p, oldRight, d, w, window);
}

// What a control placed by coordinates in the window itself may grow by, so
// that nothing passes the window's edge: what the window may still grow by;
// and, with nothing right of it to move along (which keeps its distance to
// the edge), the room right of it less a margin as wide as its left one.
int roomBeside(const QWidget* w, const QWidget* window)
{
    const int right = w->geometry().right();
    const int grows = std::max(0, TextFitWidthLimit(window) - window->width());
    for (const QObject* o : window->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (c && c != w && !c->isWindow() && !c->isHidden() && c->geometry().right() > right)
            return grows;
    }
    const int free = std::max(0, window->width() - 1 - right);
    return grows + free - std::min(std::max(w->x(), 0), free);
}

// Grows the control to Needed pixels.
void growTo(QWidget* w, int Needed, QWidget* window)
{
    if (!inLayout(w)) {
        int d = Needed - w->width();
        if (w->parentWidget() == window && window->isWindow())
            d = std::min(d, roomBeside(w, window));
        grow(w, d, window);
        return;
    }
    // Its layout gives it what it asks for; what holds the layout may have
    // to grow: up to the first container no layout sizes (a tab widget
    // sizes its pages itself).
    if (w->maximumWidth() < Needed)
        w->setMaximumWidth(Needed);
    w->setMinimumWidth(Needed);
    QWidget* c = w->parentWidget();
    while (c && c != window && (inLayout(c) || qobject_cast<QStackedWidget*>(c)))
        c = c->parentWidget();
    if (!c)
        return;
    if (c->layout())
        c->layout()->activate();
    const int want = c->minimumSizeHint().width();
    if (want > c->width())
        grow(c, want - c->width(), window);
}

} // namespace

int TextFitWidthLimit(const QWidget* Window)
{
    const QMargins frame = EstimatedFrameMargins(Window);
    return workArea(Window).width() - frame.left() - frame.right();
}

void FitWindowWidth(QWidget* Window, int Width)
{
    Width = std::min(Width, TextFitWidthLimit(Window));
    if (Width != Window->width())
        setWidth(Window, Width);
    if (!Window->isWindow() || (Window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect area = workArea(Window);
    const QRect outer = Window->geometry().marginsAdded(EstimatedFrameMargins(Window));
    if (outer.right() > area.right())
        MoveFrameTo(Window, QPoint(std::max(area.left(), area.right() + 1 - outer.width()), outer.top()));
}

int CaptionDecoration(int TitleBarHeight)
{
    // Icon and buttons: four squares and their gaps, about 4.5 heights;
    // the margins at both ends and around the title, about two more.
    return 13 * TitleBarHeight / 2;
}

int CaptionWidthNeeded(const QWidget* Window)
{
    if (Window->windowTitle().isEmpty() || (Window->windowFlags() & Qt::FramelessWindowHint))
        return -1;
    // The title as a window manager draws it: bold, its font rarely larger
    // than the program's.
    QFont f = Window->font();
    f.setBold(true);
    const QFontMetrics fm(f);
    // The title bar: the frame's top less its border (as thick as the
    // bottom one); without a frame to go by, the title's line and a margin.
    const QMargins frame = EstimatedFrameMargins(Window);
    int titleBar = frame.top() - frame.bottom();
    if (titleBar < fm.height())
        titleBar = fm.height() + 4;
    return fm.horizontalAdvance(Window->windowTitle()) + CaptionDecoration(titleBar);
}

QList<TCutText> FindCutTexts(QWidget* Window)
{
    QList<TCutText> cuts;
    if (!Window)
        return cuts;
    const QList<QWidget*> all = Window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !showsWith(w, Window))
            continue;
        if (auto* h = qobject_cast<QHeaderView*>(w)) {
            for (const HeaderCut& c : headerCuts(h))
                cuts.append({h, h->model()->headerData(c.section, h->orientation()).toString(), c.needed,
                             h->sectionSize(c.section)});
            continue;
        }
        QString text;
        if (const int room = paneRoom(w); room > 0) {
            if (const int n = paneNeeded(w, text); n > room) {
                cuts.append({w, text, n, room});
                continue;
            }
            text.clear();
        }
        const int n = neededWidth(w, text);
        if (const int room = roomOf(w, n); n > room)
            cuts.append({w, text, n, room});
    }
    return cuts;
}

void FitTexts(QWidget* Window)
{
    if (!Window)
        return;
    // Growing one control can move another over an edge; a few rounds settle it.
    for (int round = 0; round < 6; ++round) {
        const QList<TCutText> cuts = FindCutTexts(Window);
        if (cuts.isEmpty())
            return;
        bool changed = false;
        for (const TCutText& c : cuts) {
            if (auto* h = qobject_cast<QHeaderView*>(c.Control)) {
                for (const HeaderCut& hc : headerCuts(h)) {
                    h->resizeSection(hc.section, hc.needed);
                    changed = true;
                }
            } else if (QString rows; paneRoom(c.Control) > 0 && paneNeeded(c.Control, rows) > 0) {
                changed |= widenPane(c.Control, c.Needed);
            } else {
                // The latest width: an earlier growth may have widened it.
                QString text;
                const int n = neededWidth(c.Control, text);
                if (n > roomOf(c.Control, n)) {
                    growTo(c.Control, n, Window);
                    changed = true;
                }
            }
        }
        if (!changed)
            return;
    }
}

namespace {

// The window's state changed, or it was shown, and the window system has
// not resized it since: the next resize it makes goes with that change.
constexpr char kSettling[] = "textFitSettling";

std::function<bool()> g_pointerHeld;

// Whether a mouse button is down anywhere on the screen. While the user
// drags a window's frame the window manager holds the pointer: the program
// sees no press, and only the X server knows.
bool pointerButtonHeld()
{
    if (g_pointerHeld)
        return g_pointerHeld();
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    const bool held = r && (r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
    std::free(r);
    return held;
}

bool normalState(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// Which resizes are the user's. The window system resizes a shown window
// for the user's drag of its frame, and on its own: when it maps the window
// (a constraint), when the window's state changes (restore from maximised),
// for a constraint later. Only the drag happens with a mouse button held; a
// size that comes with a show or a change of state (a drag off the top edge
// restores a maximised window; a double click can maximise on its press) is
// the window system's, as is one that a change of state follows at once.
class TextFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::WindowStateChange)
            || !o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        const Qt::WindowType kind = w->windowType();
        if (!w->isWindow() || kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen)
            return false;
        if (type == QEvent::Show && !e->spontaneous()) {
            w->setProperty(kSettling, true);
            if (!PlaceKept(w))
                FitTexts(w);
        } else if (type == QEvent::WindowStateChange) {
            w->setProperty(kSettling, true);
        } else if (type == QEvent::Resize && e->spontaneous() && w->isVisible()) {
            if (w->property(kSettling).toBool())
                w->setProperty(kSettling, false);
            else if (normalState(w) && pointerButtonHeld())
                keepWhenStillNormal(w);
        }
        return false;
    }

private:
    // Events of one answer of the window system arrive together: a change
    // of state reported after the size has come by the time this runs.
    static void keepWhenStillNormal(QWidget* w)
    {
        const QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            w,
            [guard] {
                if (guard && normalState(guard) && !guard->property(kSettling).toBool())
                    KeepPlace(guard);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void InstallTextFit() { InstallAppFilterOnce<TextFitFilter>(); }

void SetPointerButtonCheck(std::function<bool()> Check) { g_pointerHeld = std::move(Check); }

QString DescribeCutTexts(const QList<TCutText>& Cuts)
{
    QString r;
    for (const TCutText& c : Cuts) {
        const QWidget* w = c.Control->window();
        r += QStringLiteral("%1/%2 (%3): \"%4\" needs %5, has %6\n")
                 .arg(w->objectName(), c.Control->objectName(), QString::fromLatin1(c.Control->metaObject()->className()),
                      c.Text)
                 .arg(c.Needed)
                 .arg(c.Room);
    }
    return r;
}
