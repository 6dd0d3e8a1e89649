/*
 * Sets up Qt's own file dialog (not the native one) for opening or saving. Titles are stored once
 * through SetFileDlgTitles. PrepareFileDlg applies the title and attaches a placement filter that
 * acts only once, and ChooseFileDlg then sets the mode, filters, folder and file name. ExecFileDlg
 * runs the dialog modally and returns the first chosen path, or an empty string. QtNameFilters
 * turns filters of the form "description|patterns|description|patterns" into Qt name filters.
 */
#include "dialogs/file_dlg.h"

#include "desktop/max_placement.h"
#include "desktop/window_place.h"
#include "project/prj_interaction.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTreeView>

namespace {

// The array is indexed by fdOpen and fdSave. Both titles stay empty until SetFileDlgTitles is
// called, and an empty title leaves Qt's own in place.
QString g_titles[2];

// Places the dialog when it is first shown, at its final size; moved
// then, it is not put over its parent (the bar) by QDialog.
class FileDlgPlacement : public QObject {
public:
    // The filter is a child of the dialog, so it is deleted together with the dialog.
    FileDlgPlacement(QFileDialog& dlg, QWidget* served) : QObject(&dlg), dlg_(&dlg), served_(served)
    {
        dlg.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only the first programmatic show is handled, when the dialog has its final size. The
        // filter then removes itself, so later shows leave the position alone.
        if (o == dlg_ && e->type() == QEvent::Show && !e->spontaneous()) {
            dlg_->removeEventFilter(this);
            fitDetailColumns();
            PlaceCentredOver(dlg_, served_.data());
        }
        return false;
    }

private:
    // Size, type and date take the width their texts need (Qt's fixed
    // widths cut them, longer in German); the name takes the rest.
    void fitDetailColumns()
    {
        // "treeView" is the detail view inside Qt's non-native dialog; if no such child exists,
        // the columns stay as they are.
        auto* view = dlg_->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return;
        QHeaderView* h = view->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < h->count(); ++c)
            h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }

    QFileDialog* dlg_;
    // A QPointer, so a served window destroyed before the show yields null here instead of a
    // dangling pointer.
    QPointer<QWidget> served_;
};

} // namespace

void SetFileDlgTitles(const QString& Open, const QString& Save)
{
    g_titles[fdOpen] = Open;
    g_titles[fdSave] = Save;
}

QString FileDlgTitle(TFileDlgKind Kind)
{
    return g_titles[Kind == fdSave ? fdSave : fdOpen];
}

void PrepareFileDlg(QFileDialog& Dlg, TFileDlgKind Kind, QWidget* Served)
{
    // The non-native dialog is needed because the placement and column fitting work on Qt's own
    // widgets.
    Dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    const QString title = FileDlgTitle(Kind);
    if (!title.isEmpty())
        Dlg.setWindowTitle(title);
    QWidget* served = Served ? Served->window() : nullptr;
    // When no window is given, or the given one is the placement bar, the dialog is centred over
    // the active window instead.
    if (!served || served == MaxPlacementBar())
        served = QApplication::activeWindow();
    new FileDlgPlacement(Dlg, served);
}

QStringList QtNameFilters(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    // Parts are read in description/pattern pairs, and a trailing description with no patterns is
    // dropped. For example, "Text (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All
    // (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // The description's own parenthesised patterns are cut off, because the list is rebuilt
        // from the pattern part.
        const qsizetype paren = desc.indexOf(u'(');
        if (paren >= 0)
            desc = desc.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*");
        }
        out.append(desc + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return out;
}

QString ChooseFileDlg(TFileDlgKind Kind, const TSaveDlgOptions& Options, QWidget* Parent,
                      const QString& ObjectName, QWidget* Served)
{
    QFileDialog dlg(Parent);
    dlg.setObjectName(ObjectName);
    PrepareFileDlg(dlg, Kind, Served);
    if (Kind == fdSave) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // With this option, choosing an existing file returns it without Qt's overwrite question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        dlg.setDefaultSuffix(Options.DefaultExt);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList filters = QtNameFilters(Options.Filter);
    dlg.setNameFilters(filters);
    // FilterIndex counts from 1; a value of 0 or one past the list leaves Qt's first filter
    // selected.
    if (Options.FilterIndex >= 1 && Options.FilterIndex <= filters.size())
        dlg.selectNameFilter(filters[Options.FilterIndex - 1]);
    if (!Options.InitialDir.isEmpty())
        dlg.setDirectory(Options.InitialDir);
    if (Kind == fdSave && !Options.FileName.isEmpty())
        dlg.selectFile(Options.FileName);
    return ExecFileDlg(dlg);
}

QString ExecFileDlg(QFileDialog& Dlg)
{
    // An accepted dialog with no selected file also yields an empty string.
    if (Dlg.exec() != QDialog::Accepted || Dlg.selectedFiles().isEmpty())
        return QString();
    return Dlg.selectedFiles().constFirst();
}
