#pragma once

// Texts that fit their controls. Window layouts give controls the sizes
// measured for a narrower font than a Linux desktop's; a control whose text
// needs more room grows (never shrinks), and so do the controls and windows
// around it, in every language.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

struct TCutText {
    QWidget* Control = nullptr;
    QString Text;
    int Needed = 0;  // pixels the text needs
    int Room = 0;    // pixels the control gives it
};

// The texts that the shown (or to be shown) controls of Window cut: labels,
// buttons, check boxes, radio buttons, group box titles, tab bars that need
// scroll arrows, column headers, choice lists, read-only fields, the rows of
// a tree in a splitter pane narrower than they are. A label that cuts its
// text on purpose (ITextFitMeasure) cuts nothing, and so does the window's
// caption: the window manager cuts a long one, and the place a window is
// given (by an arrangement, a record, the user) stays as it is. Only the
// message box is as wide as its title needs (CaptionWidthNeeded).
QList<TCutText> FindCutTexts(QWidget* Window);

// A control of the program's own that shows its text otherwise than its Qt
// class: it tells the fit the room it needs beside the text. The control's
// class derives from it as well as from its widget class.
class ITextFitMeasure {
public:
    // A control that cuts its text itself (with an ellipsis): nothing to fit.
    static constexpr int kCutsOnPurpose = -1;
    // The pixels it needs beside its text's width (a glyph, gaps, a frame),
    // or kCutsOnPurpose.
    virtual int TextFitMargin() const = 0;

protected:
    ~ITextFitMeasure() = default;
};

// The room a window manager's title bar takes beside the title, for a title
// bar of TitleBarHeight pixels: the window icon and up to three buttons,
// each about as wide as the bar is high, with the gaps and margins around
// them and the title.
int CaptionDecoration(int TitleBarHeight);
// The frame width Window's caption needs whole: its title in bold and the
// title bar's decoration (its frame, or before it is framed the bar's, gives
// the title bar's height). -1 without a title or a frame.
int CaptionWidthNeeded(const QWidget* Window);

// Grows what FindCutTexts finds. A control placed by coordinates grows to
// the right; what lies right of its old right edge in the same parent moves
// along, what spans that edge widens with it (a push button keeps its size
// and moves), and the parent grows, up to the window. A window grows no
// wider than the work area below the bar, and moves left where its frame
// would leave it. A splitter pane takes the room its rows need from the
// other panes.
void FitTexts(QWidget* Window);

// The widest inside a top-level window fitted to its texts may have: the
// work area below the main bar, less the window's frame (before it is
// framed, the bar's as the estimate).
int TextFitWidthLimit(const QWidget* Window);

// Makes the top-level Window Width wide (narrower too), no wider than
// TextFitWidthLimit; a frame that would leave the work area at the right
// moves left as far as it has to. For a window that fits itself to a text
// it is opened with, and is smaller again after a long one.
void FitWindowWidth(QWidget* Window, int Width);

// From now on every top-level window of the program fits its texts when it
// is shown, until it is given a place (KeepPlace, window_place.h): by the
// user, who sizes it by dragging its frame, or by an arrangement or a
// record. The sizes the window system gives on its own (when it maps the
// window, restores it from maximised, keeps it within a constraint) give it
// none, so a window shown again and again with other texts (an editor)
// fits each.
// The programs' entries call it once.
void InstallTextFit();
// For tests: Check answers whether a mouse button is held, in place of the
// window system (empty: the window system again). A resize the window
// system passes on while one is held is the user's drag of the frame.
void SetPointerButtonCheck(std::function<bool()> Check);

// "Window/Control: "text" needs N, has M" lines for a report.
QString DescribeCutTexts(const QList<TCutText>& Cuts);
