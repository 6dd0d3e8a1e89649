/*
 * Paints the scope window's plot and time strip into the off-screen images of its two
 * TScopeSurface widgets, using the grid lines, traces, cursors and cell texts that TScopeDisplay
 * computes. It also routes mouse presses, keys and drops on the window's controls to the display
 * and engine, and carries out the engine's screen callbacks. A full redraw runs in a fixed order:
 * zero lines, scroll bar, grid, then traces and cursors. The grid fill wipes the image, so traces
 * must come after it. Cursors are kept as an overlay list on the plot surface and never painted
 * into the image, so moving one needs no repaint of the traces. During a recording, DrawSample
 * adds one sample at a time instead of redrawing the traces.
 */
#include "scope/scope_window.h"

#include "config/cfg_records.h"
#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "dialogs/print_scrollbar.h"
#include "scope/scope_glyphs.h"
#include "scope/scope_plot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

// Drawing, the mouse and keys on the plot and strip, and the screen effects
// of the recording engine.

// ---- status blink

void TScope::Timer1Timer()
{
    // Ticks alternate. One tick writes the state word and the next writes twelve blanks, so the
    // word shows on every other tick. The blanks repaint the same box and so erase the word.
    if (blink_) {
        writeStatus(QString(12, u' '));
        blink_ = false;
        return;
    }
    // Any recording state other than the three offline states shows "Running".
    QString t = QStringLiteral("Running");
    if (eng_.RecState == TScopeEngine::recOfflineTrigger)
        t = QStringLiteral("Triggering");
    else if (eng_.RecState == TScopeEngine::recOfflineStoring)
        t = QStringLiteral("Storing");
    else if (eng_.RecState == TScopeEngine::recOfflineReadOut)
        t = QStringLiteral("Reading");
    writeStatus(t);
    blink_ = true;
}

void TScope::writeStatus(const QString& Text)
{
    status_ = Text;
    QImage& img = TimeBox->Image();
    QPainter p(&img);
    p.setFont(TimeBox->font());
    const QFontMetrics fm(TimeBox->font());
    // Twelve 'W's stand for the widest status text. The box filled in the grid colour always has
    // this width, centred, so it covers any earlier word. A blank text is placed as if it were
    // this wide. Example: strip 200 px wide, box 120 px, so the box spans x 40 to 160.
    const QString wide(12, u'W');
    const int x = img.width() / 2 - fm.horizontalAdvance(Text.trimmed().isEmpty() ? wide : Text) / 2;
    // The blanks cover the previous word.
    p.fillRect(QRect(img.width() / 2 - fm.horizontalAdvance(wide) / 2, 0, fm.horizontalAdvance(wide), img.height()),
               colour(uint32_t(eng_.Setup.GridColour())));
    p.setPen(Qt::black);
    // The baseline is the font's ascent plus 5, so the tops of the letters sit 5 px below the top
    // of the strip.
    p.drawText(x, 5 + fm.ascent(), Text);
    TimeBox->update();
}

// ---- drawing

void TScope::Relayout()
{
    // The layout depends on the window size, whether read-outs are shown, and the current width of
    // read-out column 0, which fitReadouts only ever increases.
    layout_ = ScopeLayout(width(), height(), disp_.ShowReadouts, readoutFirst_);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r) {
            Readout[c][r]->setGeometry(layout_.Cells[c][r]);
            Readout[c][r]->setVisible(disp_.ShowReadouts);
        }
    // Grid and traces are redrawn here only when the plot keeps its size. When the size changes,
    // this method draws nothing.
    const QSize old = PaintBox->size();
    PaintBox->setGeometry(layout_.Plot);
    TimeBox->setGeometry(layout_.Strip);
    ScrollBar1->setGeometry(layout_.ScrollBar);
    if (old == PaintBox->size()) {
        DrawGrid();
        DrawTraces();
    }
}

void TScope::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Relayout();
}

void TScope::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Minimising pauses the engine's scheduler client. On restore, the engine's own SchedState is
    // put back, but only if the window really was minimised before. Other state changes, such as
    // maximising, leave the scheduler alone.
    TSchClient& sched = eng_.SchedClient();
    if (isMinimized()) {
        minimised_ = true;
        sched.SetState(csPaused);
        return;
    }
    if (minimised_)
        sched.SetState(eng_.SchedState);
    minimised_ = false;
}

void TScope::DrawGrid()
{
    // The display must learn the plot size before it produces grid lines, because the division
    // sizes and cursor spans follow from it.
    disp_.SetPlotSize(PaintBox->width(), PaintBox->height());
    QImage& img = PaintBox->Image();
    QPainter p(&img);
    p.fillRect(img.rect(), colour(uint32_t(eng_.Setup.BackColour())));
    // The display is told the image is blank before the grid lines go on.
    disp_.GridCleared();
    p.setPen(colour(uint32_t(eng_.Setup.GridColour())));
    for (const QLine& l : disp_.GridLines())
        p.drawLine(l);
    p.end();
    // During a recording the strip holds the blinking status, so the strip is cleared only when
    // idle.
    if (eng_.RecState == TScopeEngine::recIdle)
        clearStrip();
    updateOverlay();
}

void TScope::DrawTraces()
{
    // While recording, traces are added sample by sample through DrawSample, so a full trace draw
    // is skipped.
    if (eng_.RecState != TScopeEngine::recIdle)
        return;
    // A RecTime of zero means nothing has been recorded yet. The plot is still refreshed and the
    // cursors drawn.
    if (eng_.RecTime > 0) {
        QImage& img = PaintBox->Image();
        QPainter p(&img);
        for (const TScopeTrace& t : disp_.Traces()) {
            p.setPen(colour(t.Colour));
            for (size_t i = 1; i < t.Points.size(); ++i)
                p.drawLine(t.Points[i - 1], t.Points[i]);
            // A one-point trace has no segment to draw, so it is marked as a single pixel.
            if (t.Points.size() == 1)
                p.drawPoint(t.Points[0]);
            // The trigger point is marked with an X that reaches 10 px from its centre on each
            // axis.
            if (t.HasTrigger) {
                const QPoint c = t.Trigger;
                p.drawLine(c + QPoint(-10, -10), c + QPoint(10, 10));
                p.drawLine(c + QPoint(10, -10), c + QPoint(-10, 10));
            }
        }
    }
    PaintBox->update();
    DrawCursors(0);
}

void TScope::DrawSample(int Index)
{
    // The display decides what sample Index needs. It may ask for the whole grid to be redrawn
    // first, which wipes the earlier traces.
    const TScopeSampleDraw d = disp_.DrawSample(Index, PaintBox->width());
    if (d.ClearPlot)
        DrawGrid();
    QImage& img = PaintBox->Image();
    QPainter p(&img);
    // The erased band is filled with the background colour, and only the grid lines inside it are
    // redrawn, through the clip. Then the bar from BarFrom to BarTo is painted in the grid colour
    // over it. An empty or reversed band is skipped.
    if (d.Erase && d.EraseTo > d.EraseFrom) {
        const QRect band(d.EraseFrom, 0, d.EraseTo - d.EraseFrom, img.height());
        p.fillRect(band, colour(uint32_t(eng_.Setup.BackColour())));
        p.setClipRect(band);
        p.setPen(colour(uint32_t(eng_.Setup.GridColour())));
        for (const QLine& l : disp_.GridLines())
            p.drawLine(l);
        p.setClipping(false);
        p.fillRect(QRect(d.BarFrom, 0, d.BarTo - d.BarFrom, img.height()),
                   colour(uint32_t(eng_.Setup.GridColour())));
    }
    // Only segments flagged as lines are drawn. The others are left out of the paint.
    for (const TScopeSampleDraw::Segment& s : d.Segments)
        if (s.Line) {
            p.setPen(colour(s.Colour));
            p.drawLine(s.From, s.To);
        }
    PaintBox->update();
}

void TScope::DrawCursors(int Flag)
{
    disp_.DrawCursors(Flag);
    writeReadouts();
    updateOverlay();
}

void TScope::updateOverlay()
{
    // The overlay is rebuilt from nothing each time. Cursor 0 is dotted, cursor 1 dashed and
    // cursor 2 dash-dot. Lines span ten divisions: with DivW 50 a horizontal line runs from x 0 to
    // x 500.
    PaintBox->Overlay.clear();
    const QColor c = colour(uint32_t(eng_.Setup.GridColour()));
    const Qt::PenStyle styles[3] = {Qt::DotLine, Qt::DashLine, Qt::DashDotLine};
    for (int i = 0; i < 3; ++i) {
        const TScopeCursor& cur = disp_.Cursor[i];
        if (cur.HDrawn)
            PaintBox->Overlay.push_back({QLine(0, cur.Y, 10 * disp_.DivW, cur.Y), styles[i], c});
        if (cur.VDrawn)
            PaintBox->Overlay.push_back({QLine(cur.X, 0, cur.X, 10 * disp_.DivH), styles[i], c});
    }
    PaintBox->update();
}

void TScope::writeReadouts()
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r) {
            QLabel* l = Readout[c][r];
            l->setText(disp_.Cells[c][r]);
            // The tool tip repeats the full text, because a narrow cell may cut it off.
            l->setToolTip(disp_.Cells[c][r]);
            if (c == 0) {
                QPalette pal = l->palette();
                // A negative CellColour means the row has no channel colour, so the cell takes the
                // application's button colour.
                const int64_t col = disp_.CellColour[r];
                pal.setColor(QPalette::Window, col < 0 ? QApplication::palette().color(QPalette::Button)
                                                       : colour(uint32_t(col)));
                l->setPalette(pal);
            }
        }
    fitReadouts();
}

void TScope::fitReadouts()
{
    // The channel column grows to its widest name and the value columns
    // share the rest. The read-outs never widen the window: they appear and
    // change while the user works in it (a cursor moved), and a window that
    // grows under the mouse is worse than a cut value, whose tool tip holds
    // it whole. Cells only grow while the window is open.
    int first = TScopeLayout::FirstWidth;
    for (int r = 0; r < 5; ++r)
        first = std::max(first, Readout[0][r]->sizeHint().width());
    if (first > readoutFirst_) {
        readoutFirst_ = first;
        Relayout();
    }
}

void TScope::UpDateScrollBar()
{
    const TScopeScrollInfo s = disp_.ScrollInfo();
    // Signals are blocked so that setting the range and position does not report a scroll back to
    // the window.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->SetRange(0, s.Max);
    ScrollBar1->SetPageSize(s.PageSize);
    ScrollBar1->SetPosition(s.Position);
    ScrollBar1->setPageStep(s.LargeStep);
    // The small step is set only when the display asks for it. Otherwise the bar keeps its
    // previous small step.
    if (s.SetSmallStep)
        ScrollBar1->setSingleStep(s.SmallStep);
    ScrollBar1->setVisible(s.Visible);
}

void TScope::clearStrip()
{
    TimeBox->Image().fill(colour(uint32_t(eng_.Setup.GridColour())));
    TimeBox->update();
}

void TScope::paintZoomStrip()
{
    QImage& img = TimeBox->Image();
    QPainter p(&img);
    // The bar from y 1 to 6 is first cleared across all ten divisions. Then the dragged span is
    // marked in the background colour. Dragging left or right gives the same span, because min and
    // max are used.
    p.fillRect(QRect(QPoint(0, 1), QPoint(10 * disp_.DivW, 6)), colour(uint32_t(eng_.Setup.GridColour())));
    p.fillRect(QRect(QPoint(std::min(disp_.DragStart, disp_.DragEnd), 1),
                     QPoint(std::max(disp_.DragStart, disp_.DragEnd), 6)),
               colour(uint32_t(eng_.Setup.BackColour())));
    TimeBox->update();
}

void TScope::plotMouseDown(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        // No automatic pop-up while recording; F9 still stops.
        if (eng_.RecState == TScopeEngine::recIdle)
            PopupMenu1->popup(e->globalPosition().toPoint());
        return;
    }
    // Left presses are ignored while a recording runs.
    if (e->button() != Qt::LeftButton || eng_.RecState != TScopeEngine::recIdle)
        return;
    disp_.MouseDown(int(e->position().x()), int(e->position().y()));
    writeReadouts();
    updateOverlay();
    menuMarks();
    // Focus moves to the cursor catcher, so the arrow keys then reach the display through
    // eventFilter.
    MoveCursor->setFocus();
}

void TScope::plotMouseMove(QMouseEvent* e)
{
    // The cursor follows the mouse only while the left button is held.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    disp_.MouseMove(int(e->position().x()), int(e->position().y()));
    writeReadouts();
    updateOverlay();
}

bool TScope::eventFilter(QObject* o, QEvent* e)
{
    // While a recording runs, tool tips are swallowed for every object this filter watches.
    if (e->type() == QEvent::ToolTip && hintsOff_)
        return true;
    if (o == MoveCursor && e->type() == QEvent::KeyPress) {
        // A key is consumed only when the display used it. Other keys keep their normal handling.
        if (disp_.KeyDown(static_cast<QKeyEvent*>(e)->key())) {
            writeReadouts();
            updateOverlay();
            return true;
        }
        return false;
    }
    if (o == Edit1) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Enter is consumed after it is applied. Losing focus also applies the edit but passes
            // the event on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                editEntered();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            editEntered();
        }
        return false;
    }
    for (int k = 0; k < kScopeChannels; ++k) {
        if (o != ButtonCH[size_t(k)])
            continue;
        // Enter and move events ask the same question as the drop. The drop asks it again before
        // assigning, so the data must still qualify when it is dropped.
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (ButtonCH_XXDragOver(d->mimeData(), k))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (ButtonCH_XXDragOver(d->mimeData(), k)) {
                d->acceptProposedAction();
                ButtonCH_XXDragDrop(k);
            } else {
                d->ignore();
            }
            return true;
        }
    }
    // A press on any cell of column 3, the measurement column, acts like the Messart menu entry.
    if (e->type() == QEvent::MouseButtonPress)
        for (int r = 0; r < 5; ++r)
            if (o == Readout[3][r]) {
                Messart->trigger();
                return true;
            }
    return QWidget::eventFilter(o, e);
}

// ---- engine effects

void TScope::SetRunButton(bool Down)
{
    // Signals are blocked so that showing the run state does not also fire the button's own click
    // handling.
    const QSignalBlocker block(SpeedButton1);
    SpeedButton1->setChecked(Down);
    SpeedButton1->setIcon(ScopeGlyph(Down ? "STOP" : "RUN"));
}

void TScope::SetRecordingLook(bool Recording)
{
    Panel1->setEnabled(!Recording);
    Panel2->setEnabled(!Recording);
    // The scroll bar stays hidden in XY mode even after recording.
    ScrollBar1->setVisible(!Recording && !disp_.XYMode());
    hintsOff_ = Recording;
    if (Recording) {
        // The blink restarts with the word, so the first tick shows the state rather than blanks.
        blink_ = false;
        Timer1->start();
        disp_.ClearcursorText();
        writeReadouts();
    } else {
        Timer1->stop();
        status_.clear();
        clearStrip();
    }
}

void TScope::ClearPlot()
{
    DrawGrid();
    // Cursors 0 and 1 lose their sample index. Cursor 2 is left as it is.
    disp_.Cursor[0].Index = disp_.Cursor[1].Index = -1;
    disp_.ClearcursorText();
    writeReadouts();
}

void TScope::RedrawAll()
{
    disp_.CalcZeroLines();
    UpDateScrollBar();
    DrawGrid();
    DrawTraces();
}

void TScope::ChannelsResolved()
{
    for (int k = 0; k < kScopeChannels; ++k) {
        const TScopeChannel& c = eng_.Setup.Chan[k];
        QPalette pal = ButtonCH[k]->palette();
        // A channel with no parameter shows grey text.
        pal.setColor(QPalette::ButtonText, c.Para ? colour(c.Colour) : QColor(Qt::gray));
        ButtonCH[k]->setPalette(pal);
        // A channel shows its parameter's ident text, an off one its letter.
        ButtonCH[k]->setText(c.Para ? c.Para->GetIdText() : QString(QChar(u'A' + k)));
    }
    // The first time-base entry names the microsecond unit when TimeUnit is "us", and otherwise
    // the general unit text.
    if (ComboBox1->count() > 0)
        ComboBox1->setItemText(0, LangLookup::Text(texts_, 1, eng_.TimeUnit == QLatin1String("us") ? 46 : 2));
    menuMarks();
    ShowEditValue();
}

void TScope::CaptionChanged()
{
    setWindowTitle(BuildCaption());
}

void TScope::FileChanged()
{
    // A recording that did not load whole has no file to link.
    AddProj1->setEnabled(!eng_.FileName.isEmpty());
    UpdateToolItems();
    disp_.ResetCursors();
    menuMarks();
    Relayout();
}

void TScope::Busy(bool On)
{
    if (On)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TScope::CloseForEmptyProject()
{
    // Read-outs and cursor 2 are switched off before closing. closingForEmpty_ is true only while
    // close() runs, so the close handlers can tell this close apart from others.
    disp_.ShowReadouts = false;
    disp_.Cursor[2].Mode = TScopeCursor::Off;
    closingForEmpty_ = true;
    close();
    closingForEmpty_ = false;
}

