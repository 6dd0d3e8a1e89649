/*
 * A fixed-size tool dialog that asks which list a file is to be added to: a read-only text naming
 * the file sits over a combo box of choices, with add and cancel buttons. SetTexts takes its texts
 * from the language lookup, and SetChoices fills the list. Execute puts the file name into the
 * text, centres the dialog, runs it modally and returns the number that leads the chosen entry.
 */
#include "dialogs/add_file_dlg.h"

#include "config/lang_lookup.h"
#include "config/lang_texts.h"
#include "desktop/window_place.h"
#include "dialogs/glyph_button.h"

#include <QComboBox>
#include <QPlainTextEdit>

TfrmAddFileDlg::TfrmAddFileDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddFileDlg"));

    meFile = new QPlainTextEdit(this);
    meFile->setObjectName(QStringLiteral("meFile"));
    // Read-only, without a frame or focus and drawn in the button colour, the text reads as a
    // label.
    meFile->setReadOnly(true);
    meFile->setFrameShape(QFrame::NoFrame);
    meFile->setFocusPolicy(Qt::NoFocus);
    meFile->setBackgroundRole(QPalette::Button);
    meFile->viewport()->setBackgroundRole(QPalette::Button);
    meFile->viewport()->setAutoFillBackground(true);
    meFile->setGeometry(8, 8, 344, 64);

    cbInvList = new QComboBox(this);
    cbInvList->setObjectName(QStringLiteral("cbInvList"));
    cbInvList->setGeometry(8, 80, 344, 22);

    btnAddFile = new TVarneGlyphButton(this);
    btnAddFile->setObjectName(QStringLiteral("btnAddFile"));
    btnAddFile->SetGlyphKind(glOK);
    btnAddFile->setDefault(true);
    btnAddFile->setGeometry(140, 112, 104, 25);
    btnCancel = new TVarneGlyphButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->SetGlyphKind(glCancel);
    // Only the add button is the default, so Enter accepts and Cancel never takes the default
    // role.
    btnCancel->setAutoDefault(false);
    btnCancel->setGeometry(248, 112, 104, 25);

    connect(btnAddFile, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(360, 146);
    applyTexts(nullptr);
}

TfrmAddFileDlg::~TfrmAddFileDlg() = default;

void TfrmAddFileDlg::SetAddFileBtnText(const QString& t) { btnAddFile->setText(t); }
void TfrmAddFileDlg::SetCancelBtnText(const QString& t) { btnCancel->setText(t); }

void TfrmAddFileDlg::SetTexts(const TVortalinText& texts)
{
    applyTexts(&texts);
}

void TfrmAddFileDlg::applyTexts(const TVortalinText* texts)
{
    AddToPrjText = LangLookup::Lines(texts, 7, 44);
    SetAddToPrjHeader(LangLookup::Text(texts, 7, 45));
    SetAddFileBtnText(LangLookup::Text(texts, 7, 12));
    SetCancelBtnText(LangLookup::Text(texts, 7, 10));
}

void TfrmAddFileDlg::SetChoices(const QStringList& items)
{
    cbInvList->clear();
    cbInvList->addItems(items);
}

int TfrmAddFileDlg::Execute(const QString& FileName)
{
    // The name as given: on this file system another case is another file.
    QString text = AddToPrjText.join(u'\n');
    // Only the first @P1 is replaced, its three characters by the name.
    const qsizetype at = text.indexOf(QStringLiteral("@P1"));
    if (at >= 0)
        text.replace(at, 3, FileName);
    meFile->setPlainText(text);
    // An empty list leaves no selection, which Execute answers with -2.
    cbInvList->setCurrentIndex(cbInvList->count() > 0 ? 0 : -1);
    CentreOnWorkArea(this);
    if (exec() != QDialog::Accepted || cbInvList->currentIndex() < 0)
        return -2;
    const QString item = cbInvList->currentText();
    bool ok = false;
    // The number before the first space: an entry "12 Parts" gives 12, and a cancel or a
    // non-numeric lead gives -2.
    const int adr = item.section(u' ', 0, 0).toInt(&ok);
    return ok ? adr : -2;
}
