// The Quintel program's windows offscreen, driven by object name: the main
// window over a simulated type-21 inverter, the settings dialog, the
// inverter choice and a print into a PDF file.

#include "config/lang_lookup.h"
#include "q2_fixture.h"

#include "alt_letter.h"
#include "modal.h"

#include "config/lang_texts.h"
#include "dialogs/glyph_button.h"
#include "dialogs/message_dlg.h"
#include "dialogs/print_form.h"
#include "desktop/text_fit.h"
#include "lists/val_edit.h"
#include "quintel/cp_dialogs_ui.h"
#include "quintel/cp_form.h"
#include "quintel/cp_settings_dlg.h"
#include "quintel/sel_mode.h"
#include "pdf_text.h"
#include "screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

using q2::ProgramTest;

namespace {

class ProgramWindowTest : public ProgramTest {
protected:
    // The English texts pushed into the dialogs.
    void applyTexts(TCpDialogsUi& real)
    {
        // The version is set before loading the language file. An ASSERT failing here only returns
        // from this helper, so the calling test goes on with whatever texts were applied.
        TVortalinText t;
        t.SetVersion(5);
        ASSERT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/cpe.srb"))));
        real.ApplyTexts(t);
    }
};

// Type 21 shows nine rows and a visible set column. The type 3 used further down shows four rows.
TEST_F(ProgramWindowTest, MainWindowShowsTheTableAndForwardsItsButtons)
{
    addInverter(1, 21);
    TForm1 form(*store, ui);
    // LockDir points at the fixture's directory before show(), since showing starts the program.
    form.Program().LockDir = dir();
    form.show();
    ASSERT_TRUE(form.Program().Shown);
    TQuintelProgram& p = form.Program();
    // From here on only p, the form's own program, is used to check the table.
    prog.reset();
    // State 3 is the polling state. Reading the definitions and the first poll can take up to 30
    // s.
    ASSERT_TRUE(qeltest::waitUntil([&] { return p.Rows.Count() == 9 && p.Engine.State == 3; }, 30000));
    // A value text of a single space marks a row whose value is not read yet. Row 8 is the last of
    // the nine.
    ASSERT_TRUE(qeltest::waitUntil([&] { return p.Rows.Row(8).ValueText != QStringLiteral(" "); }, 10000));
    auto* list = form.findChild<QTableView*>(QStringLiteral("ListView1"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 9);
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Parameter"));
    EXPECT_EQ(list->columnWidth(3), 240);
    // Column 1 is the set column. It stays visible for a type-21 inverter.
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("invBtn"))->text(), QStringLiteral("Inverter:1"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(), QStringLiteral("21:VX-210"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("ComBtn"))->text(), QStringLiteral("COM6 9600"));
    EXPECT_EQ(form.findChild<QToolButton*>(QStringLiteral("SaveBtn"))->toolTip(), QStringLiteral("Save"));
    // Print and Copy show the program's own pictures, each its own.
    const QImage printGlyph =
        form.findChild<QToolButton*>(QStringLiteral("PrintBtn"))->icon().pixmap(24, 24).toImage();
    // Both icons are rendered at the same 24 x 24 size, so the images below can be compared
    // directly.
    const QImage copyGlyph = form.findChild<QToolButton*>(QStringLiteral("CopyBtn"))->icon().pixmap(24, 24).toImage();
    EXPECT_FALSE(printGlyph.isNull());
    EXPECT_FALSE(copyGlyph.isNull());
    EXPECT_NE(printGlyph, copyGlyph);
    // The trailing space is where the open or saved file name would follow the version.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quintel V5.4 "));
    form.resize(640, 260);
    qeltest::saveScreenshot(form, "quintel_main.png");

    // Copy writes into the fixture's clipboard stub. Waiting is needed because the request is
    // handled asynchronously.
    form.findChild<QToolButton*>(QStringLiteral("CopyBtn"))->click();
    ASSERT_TRUE(qeltest::waitUntil([&] { return !ui.clipboard.isEmpty(); }));

    // Enter in the list edits the selected row.
    int edited = -1;
    // The hook returns false, so no value is written back. It only records whether the CP03 row,
    // the fourth one, was asked for.
    ui.onEdit = [&](const std::shared_ptr<TParaRec>&, const QString& label, int32_t&) {
        edited = label.startsWith(QStringLiteral("CP03")) ? 3 : 0;
        return false;
    };
    // Row 3 is made current before Return is sent. The key is delivered straight to the view, and
    // acceptance shows the view handled it.
    list->setCurrentIndex(list->model()->index(3, 0));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_TRUE(enter.isAccepted());
    ASSERT_TRUE(qeltest::waitUntil([&] { return edited >= 0; }));
    EXPECT_EQ(edited, 3);

    // The close box asks; No keeps the program running, Yes ends it.
    ui.answers = {1};
    form.close();
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.count(QStringLiteral("quit the program")) == 1; }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ui.ended);
    ui.answers = {0};
    form.findChild<QToolButton*>(QStringLiteral("Quitbtn"))->click();
    ASSERT_TRUE(qeltest::waitUntil([&] { return ui.ended; }));
    // After the program ended, closing is no longer refused.
    EXPECT_TRUE(form.close());
}

TEST_F(ProgramWindowTest, SettingsDialogSaysANewLanguageTakesEffectAtTheNextStart)
{
    // The dialog is built with the German note. The loop below then applies English first and
    // German last, so each check proves the text was rewritten.
    TCPsettings dlg;
    auto* note = dlg.findChild<QLabel*>(QStringLiteral("LabARProgLng"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("(wirksam nach Neustart)"));
    // Between the program language and the parameter language.
    EXPECT_GT(note->y(), dlg.LangBox->geometry().bottom());
    EXPECT_LT(note->geometry().bottom(), dlg.ParaLangBox->y());
    const struct {
        const char* file;
        const char* text;
    } languages[] = {{"cpe.srb", "(takes effect at the next start)"}, {"cpd.srb", "(wirksam nach Neustart)"}};
    for (const auto& l : languages) {
        TVortalinText t;
        t.SetVersion(5);
        ASSERT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/") + l.file)));
        TCpDialogsUi real;
        // ApplyTexts only reaches the dialog through this pointer.
        real.SettingsDlg = &dlg;
        real.ApplyTexts(t);
        EXPECT_EQ(note->text(), QString::fromUtf8(l.text)) << l.file;
    }
}

TEST_F(ProgramWindowTest, SettingsDialogKeepsAnUnlistedTimeOut)
{
    TCPsettings dlg;
    TCpDialogsUi real;
    real.SettingsDlg = &dlg;
    applyTexts(real);
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Port"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Settings"));
    TCpSettings s;
    // Comport 1 shows as "Com 2", and Baudrate 5 as "38400". TimeOut 300 matches no list entry, so
    // the box shows no selection (-1). Protocol 2 checks rbZelk.
    s.Comport = 1;
    s.Baudrate = 5;
    s.TimeOut = 300;  // none of the items
    s.Proglng = 1;
    s.Paralng = 0;
    s.Protocol = 2;
    // onModal registers the handler before Execute, which opens the dialog modally and runs the
    // handler inside it.
    qeltest::onModal<TCPsettings>([&](TCPsettings& d) {
        EXPECT_EQ(d.PortBox->currentText(), QStringLiteral("Com 2"));
        EXPECT_EQ(d.BaudBox->currentText(), QStringLiteral("38400"));
        EXPECT_EQ(d.TimeOutBox->currentIndex(), -1);
        EXPECT_TRUE(d.rbZelk->isChecked());
        qeltest::saveScreenshot(d, "quintel_settings.png");
        d.findChild<QComboBox*>(QStringLiteral("BaudBox"))->setCurrentIndex(3);
        d.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    // Execute returns 1 for OK. The unmatched timeout 300 survives, and the baud box index 3
    // becomes Baudrate 3.
    EXPECT_EQ(dlg.Execute(s), 1);
    EXPECT_EQ(s.TimeOut, 300);
    EXPECT_EQ(s.Baudrate, 3);
    EXPECT_EQ(s.Protocol, 2);
    // The right margin after the Cancel button equals the OK button's left margin.
    EXPECT_EQ(dlg.width(), dlg.CancelBtn->x() + dlg.CancelBtn->width() + dlg.OkBtn->x());

    s.TimeOut = 100;
    qeltest::onModal<TCPsettings>([&](TCPsettings& d) {
        EXPECT_EQ(d.TimeOutBox->currentText(), QStringLiteral("100 ms"));
        // Index 0 of the timeout list stands for 20 ms, and rbAnsi gives Protocol 1.
        d.TimeOutBox->setCurrentIndex(0);
        d.rbAnsi->setChecked(true);
        d.OkBtn->click();
    });
    EXPECT_EQ(dlg.Execute(s), 1);
    EXPECT_EQ(s.TimeOut, 20);
    EXPECT_EQ(s.Protocol, 1);
    // ParseTimeOut reads the number in front of " ms".
    EXPECT_EQ(TCpSettings::ParseTimeOut(QStringLiteral("500 ms")), 500);
}

TEST_F(ProgramWindowTest, InverterChoiceDialog)
{
    TCpDialogsUi real;
    TSelMode dlg;
    real.SelMode = &dlg;
    applyTexts(real);
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Inverter"));
    struct Case {
        const char* typed;
        bool offline;
        bool ok;
        int address;
    } cases[] = {{"17", false, true, 17}, {"240", false, false, 5}, {"x", false, false, 5},
                 {"-1", false, false, 5}, {"3", true, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qeltest::onModal<TSelMode>([&](TSelMode& d) {
            EXPECT_EQ(d.Edit1->text(), QStringLiteral("5"));
            d.Edit1->setText(QString::fromLatin1(c.typed));
            if (c.offline)
                d.Offlinebtn->setChecked(true);
            // Checking Offline disables the address field.
            EXPECT_EQ(d.Edit1->isEnabled(), !c.offline);
            if (c.typed == std::string("17"))
                qeltest::saveScreenshot(d, "quintel_selmode.png");
            d.OkBtn->click();
        });
        int a = 5;
        // The address is passed by reference and is only changed when the dialog is accepted.
        EXPECT_EQ(real.RunSelMode(a, false), c.ok);
        EXPECT_EQ(a, c.address);
    }
    // Opened while offline: the current address is proposed, offline chosen.
    qeltest::onModal<TSelMode>([&](TSelMode& d) {
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("5"));
        EXPECT_TRUE(d.Offlinebtn->isChecked());
        d.OnlineBtn->setChecked(true);
        d.OkBtn->click();
    });
    int a = 5;
    // With offline passed in, Offline starts checked. Switching to Online and pressing OK keeps
    // the proposed 5.
    EXPECT_TRUE(real.RunSelMode(a, true));
    EXPECT_EQ(a, 5);
    // Step wraps within 0..239: 239 + 1 gives 0 and 0 - 1 gives 239. That range is why 240 was
    // refused above.
    EXPECT_EQ(TSelMode::Step(239, 1), 0);
    EXPECT_EQ(TSelMode::Step(0, -1), 239);
}

TEST_F(ProgramWindowTest, PrintOfTheTableIntoAPdfFile)
{
    auto inv = addInverter(1, 3);
    TCpDialogsUi real;
    TFrmvortalinprint print;
    // The data path and PDF mode send the printed output into the fixture directory as a PDF file.
    print.SetDataPath(dir());
    print.UsePdfInDataFolder();
    real.PrintForm = &print;
    real.OnEnd = [] {};
    q2::ScriptUi& script = ui;
    // Forward hands only Print to the real dialogs. All other UI calls keep the scripted ScriptUi
    // behaviour.
    struct Forward : q2::ScriptUi {
        TCpDialogsUi* real = nullptr;
        bool Print(const TCpPrintJob& Job) override { return real->Print(Job); }
    } forward;
    forward.real = &real;
    (void)script;
    // The fixture's program is replaced by one built over the forwarding UI, so the print request
    // reaches the real print form.
    prog = std::make_unique<TQuintelProgram>(forward, *store);
    prog->LockDir = dir();
    ASSERT_TRUE(prog->FirstShow());
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Rows.Count() == 4 && prog->Engine.State == 3; }, 30000));
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Rows.Row(3).ValueText != QStringLiteral(" "); }));
    // The print dialog is answered by pressing its print button when it opens modally.
    qeltest::onModal<TFrmvortalinprint>([](TFrmvortalinprint& d) { d.printbtn->click(); });
    // The program's cycle clears PrintReq once the job has been handled.
    prog->PrintReq = true;
    ASSERT_TRUE(qeltest::waitUntil([&] { return !prog->PrintReq; }, 20000));
    const QStringList pdfs = QDir(dir()).entryList({QStringLiteral("*.pdf")});
    // Exactly one PDF must exist even when pdftotext is missing. That check comes before the skip.
    ASSERT_EQ(pdfs.size(), 1);
    if (qeltest::pdfToTextTool().isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const qeltest::PdfText pdf = qeltest::pdfText(QDir(dir()).filePath(pdfs[0]));
    ASSERT_TRUE(pdf.finished);
    const QString text = pdf.text;
    EXPECT_TRUE(text.contains(QStringLiteral("Quintel V5.4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Control word"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("17: On+Stop+Terminal"))) << text.toStdString();
}

}  // namespace

namespace {

// The edit request through the real value editor reaches the inverter.
TEST_F(ProgramWindowTest, EditThroughTheValueEditor)
{
    auto inv = addInverter(1, 21);
    TCpDialogsUi real;
    TfrmValEdit editor;
    // With ShowDecValue set, the editor works on the scaled decimal value rather than the raw
    // number.
    editor.Core().ShowDecValue = true;
    real.ValEdit = &editor;
    struct Forward : q2::ScriptUi {
        TCpDialogsUi* real = nullptr;
        bool EditValue(const std::shared_ptr<TParaRec>& p, const QString& l, int32_t& v) override
        {
            return real->EditValue(p, l, v);
        }
    } forward;
    forward.real = &real;
    prog = std::make_unique<TQuintelProgram>(forward, *store);
    prog->LockDir = dir();
    ASSERT_TRUE(prog->FirstShow());
    // tableRead(9) waits until all nine rows have been read.
    ASSERT_TRUE(qeltest::waitUntil([&] { return tableRead(9); }, 30000));
    QString shown;
    qeltest::onModal<TfrmValEdit>([&](TfrmValEdit& d) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_TRUE(edit);
        shown = edit->text();
        edit->setText(QStringLiteral("45.5"));
        // setText does not emit textEdited in Qt. The signal is emitted by hand so the editor
        // reacts as it would to typing.
        emit edit->textEdited(edit->text());  // as typed by the user
        qeltest::saveScreenshot(d, "quintel_valedit.png");
        d.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    // Row 1 is CP01, the maximum frequency, stored at 0x101 in set 0.
    prog->SelectedRow = 1;
    prog->EditReq = true;
    // One decimal place means 45.5 Hz is stored as 455. Likewise the 50.0 Hz shown before is 500.
    ASSERT_TRUE(qeltest::waitUntil([&] { return inv->value(0x101, 0) == 455; }, 10000));
    EXPECT_EQ(shown, QStringLiteral("50.0 Hz"));
    // The row text follows only after the new value has been read back.
    ASSERT_TRUE(qeltest::waitUntil([&] { return prog->Rows.Row(1).ValueText == QStringLiteral("45.5 Hz"); }));
}

}  // namespace

// The program's button lists (OK; Yes, No) in both languages answer Alt and
// their underlined letters.
TEST(QuintelButtonLetters, ListsAnswerTheirAltLetters)
{
    struct Row {
        const char* file;
        // Each pair gives the section and index passed to LangLookup::Text for one button caption.
        std::vector<std::pair<int, int>> keys;  // the texts of the list, in order
        Qt::Key key;
        int answer;
    };
    // The OK list has one button. Yes/No has two, so No answers with index 1.
    const std::vector<std::pair<int, int>> ok{{0, 5}}, yesNo{{0, 8}, {0, 9}};
    const Row rows[] = {
        {"cpe.srb", ok, Qt::Key_O, 0}, {"cpe.srb", yesNo, Qt::Key_Y, 0}, {"cpe.srb", yesNo, Qt::Key_N, 1},
        {"cpd.srb", ok, Qt::Key_O, 0}, {"cpd.srb", yesNo, Qt::Key_J, 0}, {"cpd.srb", yesNo, Qt::Key_N, 1},
    };
    for (const Row& r : rows) {
        TVortalinText t;
        t.SetVersion(5);
        ASSERT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/") + r.file)));
        QStringList buttons;
        for (const auto& [s, i] : r.keys)
            buttons << QStringLiteral(":") + LangLookup::Text(&t, s, i);
        SCOPED_TRACE(std::string(r.file) + ": " + buttons.join(u',').toStdString());
        const Qt::Key key = r.key;
        // The key is arranged to be pressed with Alt once the message dialog is shown.
        qeltest::answerWithAltLetter(key);
        const QStringList msg{QStringLiteral("?")};
        // UserMessageDlg returns the index of the button the key picked.
        EXPECT_EQ(UserMessageDlg(&msg, &buttons, QString(), icConfirmation, {}, {}, {}, -1, -1), r.answer);
    }
}

// The print window in both languages, its texts fitted as the program
// fits them on showing: every control lies inside its client area.
TEST(QuintelPrintDialog, EveryControlLiesInsideTheClientArea)
{
    // Text fitting is installed first so the print window fits its texts on showing, as in the
    // program.
    InstallTextFit();
    for (const char* file : {"cpe.srb", "cpd.srb"}) {
        SCOPED_TRACE(file);
        TVortalinText t;
        t.SetVersion(5);
        ASSERT_TRUE(t.LoadFromFile(QDir(qeltest::binaryDir()).filePath(QStringLiteral("data/lang/") + file)));
        TFrmvortalinprint print;
        TCpDialogsUi real;
        real.PrintForm = &print;
        real.ApplyTexts(t);
        QStringList outside;
        qeltest::onModal<TFrmvortalinprint>([&](TFrmvortalinprint& d) {
            for (const QWidget* c : d.findChildren<QWidget*>()) {
                // Each control's rectangle is mapped into dialog coordinates, so nested controls
                // are checked against the dialog's own rectangle.
                const QRect r(c->mapTo(&d, QPoint(0, 0)), c->size());
                // Separate windows and controls hidden within the dialog are left out.
                if (!c->isWindow() && c->isVisibleTo(&d) && !d.rect().contains(r))
                    outside << QStringLiteral("%1 at %2,%3 %4 x %5 in %6 x %7")
                                   .arg(c->objectName())
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height())
                                   .arg(d.width())
                                   .arg(d.height());
            }
            // The screenshot name takes the file's first three letters, "cpe" or "cpd".
            qeltest::saveScreenshot(d, QStringLiteral("quintel_print_%1.png").arg(QLatin1String(file).left(3)));
            // Rejecting the dialog makes BeginPrint return false below.
            d.reject();
        });
        // The title comes from section 1, index 2 of the loaded texts.
        EXPECT_FALSE(print.BeginPrint(LangLookup::Text(&t, 1, 2), QStringLiteral("Quintel"), QStringLiteral("Page ")));
        EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
    }
}
