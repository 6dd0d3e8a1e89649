// The remark editor driven by object name, with a fake main window that
// receives its operation slots and calls them as the main menu does, and
// the real internal clipboard on the system clipboard.

#include "config/vortalin_clpbrd.h"
#include "desktop/alt_letters.h"
#include "dialogs/clpbrd_qt_sink.h"
#include "dialogs/glyph_button.h"
#include "desktop/text_fit.h"
#include "lists/rem_edit.h"
#include "resize_source.h"
#include "wait_until.h"
#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The main window as far as the editor sees it: the records handed over
// ("-" for none, else the filled slots) and the menu's calls into them.
class FakeMain : public QWidget, public IMainForm {
public:
    // The context list is not examined in these tests.
    void SetContextFuncs(TContextList*) override {}
    QRect BarFrame() const override { return frameGeometry(); }
    // Each hand-over is logged as "-" for none or the indexes of the filled slots as digits. Slots
    // 3, 4, 6 and 7 filled give "3467".
    void SetPrgOpFuncs(PTOperatingFuncs f) override
    {
        cur = f;
        QString s = QStringLiteral("-");
        if (f) {
            s.clear();
            for (int i = 0; i < TOperatingFuncs::SlotCount; ++i)
                if (f->Filled(i))
                    s += QString::number(i);
        }
        handed.push_back(s);
    }
    // As a menu entry: nothing without a record or with its slot empty; a
    // copy is called, since the slot may change the record while it runs.
    void Call(int slot)
    {
        if (!cur || !cur->Filled(slot))
            return;
        const std::function<void()> f = cur->Slots[size_t(slot)];
        f();
    }
    PTOperatingFuncs cur = nullptr;
    std::vector<QString> handed;
};

// Activation goes through the window system and is not immediate, so the helper waits up to 5000
// ms. An ASSERT failure here ends only the helper, not the calling test.
void activate(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(qeltest::waitUntil([&w] { return w.isActiveWindow(); }, 5000));
}

// Builds a content the caller hands to SetIntClpBrd; Items stays empty.
std::unique_ptr<TIntClpBrd> content(uint8_t flags, const QStringList& lines)
{
    auto c = std::make_unique<TIntClpBrd>();
    c->Flags = flags;
    c->Lines = lines;
    return c;
}

class RemEditWindow : public ::testing::Test {
protected:
    // The Qt sink mirrors the internal clipboard onto the system one. SetMainForm enables the
    // editor, which the bare test shows does nothing without it.
    void SetUp() override
    {
        clp.SetSink(std::make_shared<TQtClpBrdSink>());
        form.SetMainForm(&clp, &main);
    }
    void open(const QString& text)
    {
        // Each accepted text is appended to got, so its size counts the OK clicks that reached the
        // callback.
        form.EditRemark(text, QStringLiteral("Row 3"), [this](const QString& r) { got.push_back(r); });
        // An editor that opens asks for the keyboard once shown: that is
        // done before a test hands the keyboard elsewhere.
        QCoreApplication::processEvents();
    }
    // The buttons and the field are looked up by object name, so these names are part of what the
    // tests fix.
    TVarneGlyphButton* ok() { return form.findChild<TVarneGlyphButton*>(QStringLiteral("OkButton")); }
    TVarneGlyphButton* cancel() { return form.findChild<TVarneGlyphButton*>(QStringLiteral("CancelButton")); }
    QLineEdit* edit() { return form.findChild<QLineEdit*>(QStringLiteral("RemEdit")); }

    TVortalinClpBrd clp;
    FakeMain main;
    TfrmRemEdit form;
    std::vector<QString> got;
};

TEST(RemEditBare, NothingOpensBeforeTheMainWindowIsAttached)
{
    TfrmRemEdit form;
    EXPECT_FALSE(form.EditorEnabled());
    EXPECT_FALSE(form.CloseOnOK);
    EXPECT_FALSE(form.CloseOnCancel);
    // Without a main window EditRemark neither shows the editor nor takes the text.
    form.EditRemark(QStringLiteral("x"), QStringLiteral("Row"), [](const QString&) {});
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("RemEdit"))->text().isEmpty());
    // A main window without a clipboard holder enables nothing either.
    FakeMain main;
    form.SetMainForm(nullptr, &main);
    form.EditRemark(QStringLiteral("x"), QStringLiteral("Row"), {});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RemEditWindow, OkAndCancelFollowTheCloseSettings)
{
    open(QStringLiteral("old"));
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Remark Editor"));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Row 3"));
    EXPECT_EQ(edit()->text(), QStringLiteral("old"));
    EXPECT_TRUE(ok()->isEnabled());

    // Start values: both false, the editor stays.
    edit()->setText(QStringLiteral("new"));
    // OK hands the text to the callback, but with CloseOnOK false the editor stays open.
    ok()->click();
    EXPECT_EQ(got, std::vector<QString>{QStringLiteral("new")});
    EXPECT_TRUE(form.isVisible());
    edit()->setText(QStringLiteral("typed"));
    // Cancel puts back the text given to EditRemark and calls nothing.
    cancel()->click();
    EXPECT_EQ(edit()->text(), QStringLiteral("old"));
    EXPECT_TRUE(form.isVisible());

    form.CloseOnOK = true;
    ok()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(got.size(), 2u);

    form.CloseOnCancel = true;
    // Reopened, since the OK above closed it.
    open(QStringLiteral("again"));
    edit()->setText(QStringLiteral("typed"));
    // With CloseOnCancel set, Cancel closes without a callback, so got still holds two texts.
    cancel()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(got.size(), 2u);

    // Detached: no callback, OK disabled and doing nothing.
    form.EditRemark(QString(), QString(), nullptr);
    EXPECT_FALSE(ok()->isEnabled());
    ok()->click();
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(RemEditWindow, TheRecordGoesOverOnActivationAndOnlyWhenTheSelectionComesOrGoes)
{
    // Activation hands the first record. With no selection and an empty clipboard only slot 7 is
    // filled.
    open(QStringLiteral("hello world"));
    activate(form);
    EXPECT_TRUE(edit()->hasFocus());
    ASSERT_FALSE(main.handed.empty());
    EXPECT_EQ(main.handed.back(), QStringLiteral("7"));  // no selection, empty clipboard
    const size_t n = main.handed.size();

    edit()->setSelection(0, 5);
    ASSERT_EQ(main.handed.size(), n + 1);
    EXPECT_EQ(main.handed.back(), QStringLiteral("3467"));
    // A new record goes over only when a selection appears or vanishes, not when it changes size.
    edit()->setSelection(0, 8);  // still a selection: nothing new
    EXPECT_EQ(main.handed.size(), n + 1);
    edit()->setText(QStringLiteral("hello world!"));  // drops the selection
    ASSERT_EQ(main.handed.size(), n + 2);
    EXPECT_EQ(main.handed.back(), QStringLiteral("7"));
    // Selecting all and then deselecting is two transitions, hence two hand-overs.
    edit()->selectAll();
    edit()->deselect();
    ASSERT_EQ(main.handed.size(), n + 4);
    EXPECT_EQ(main.handed.back(), QStringLiteral("7"));

    // Closing withdraws it: the main menu no longer reaches the hidden field.
    form.close();
    EXPECT_EQ(main.handed.back(), QStringLiteral("-"));
}

TEST_F(RemEditWindow, PasteIsOfferedOnActivationOnlyWithClipboardText)
{
    // Text content (lines or rows) fills slot 5 as well. A content flagged only with inverter, set
    // and address data does not.
    struct Case {
        uint8_t flags;
        QStringList lines;
        QString expected;
    };
    const Case cases[] = {
        {cbfLines, {QStringLiteral("a")}, QStringLiteral("57")},
        {cbfRows, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("57")},
        {cbfInvAdr | cbfSetSel | cbfAddress, {QStringLiteral("a")}, QStringLiteral("7")},
    };
    open(QStringLiteral("text"));
    for (const Case& c : cases) {
        // Paste availability is decided on activation, so the main window is activated first.
        // Activating the form again then hands a record for the new content.
        clp.SetIntClpBrd(content(c.flags, c.lines));
        activate(main);
        activate(form);
        EXPECT_EQ(main.handed.back(), c.expected) << int(c.flags);
    }
    clp.SetIntClpBrd(nullptr);
    activate(main);
    activate(form);
    EXPECT_EQ(main.handed.back(), QStringLiteral("7"));
}

TEST_F(RemEditWindow, ACallerRePointingItWhileItsOwnWindowIsActiveKeepsTheMenu)
{
    open(QStringLiteral("hello"));
    activate(form);
    edit()->selectAll();
    ASSERT_EQ(main.handed.back(), QStringLiteral("3467"));
    activate(main);
    // Stands in for the list window handing over its own record while the main window is active.
    main.SetPrgOpFuncs(nullptr);  // the list window's own record
    const size_t n = main.handed.size();
    form.EditRemark(QStringLiteral("next row"), QStringLiteral("Row 4"), [](const QString&) {});
    // Re-pointing the editor while it is not the active window hands nothing over, so the list
    // window's record is not replaced.
    EXPECT_EQ(main.handed.size(), n);
    activate(form);
    // Activating the editor again hands its record for the new text, which has no selection.
    EXPECT_EQ(main.handed.back(), QStringLiteral("7"));
}

TEST_F(RemEditWindow, CopyAndCutGoThroughTheInternalClipboardToTheSystemOne)
{
    open(QStringLiteral("hello world"));
    activate(form);
    edit()->setSelection(6, 5);
    // Copy through the menu slot stores one text line with no items and reaches the system
    // clipboard through the sink.
    main.Call(osCopy);
    ASSERT_NE(clp.Content(), nullptr);
    EXPECT_EQ(clp.Content()->Flags, cbfLines);
    EXPECT_EQ(clp.Content()->Lines, QStringList{QStringLiteral("world")});
    EXPECT_TRUE(clp.Content()->Items.empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
    EXPECT_EQ(edit()->text(), QStringLiteral("hello world"));

    edit()->setSelection(0, 6);
    main.Call(osCut);
    EXPECT_EQ(clp.Content()->Lines, QStringList{QStringLiteral("hello ")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello "));
    EXPECT_EQ(edit()->text(), QStringLiteral("world"));

    // The keys do the same, never straight to the system clipboard.
    edit()->selectAll();
    // Only a press is sent; the field acts on the shortcut at press time.
    QKeyEvent copyKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(edit(), &copyKey);
    EXPECT_EQ(clp.Content()->Lines, QStringList{QStringLiteral("world")});

    // Without a selection nothing is copied or cut.
    clp.SetIntClpBrd(content(cbfLines, {QStringLiteral("kept")}));
    edit()->deselect();
    form.Copy();
    form.Cut();
    EXPECT_EQ(clp.Content()->Lines, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(edit()->text(), QStringLiteral("world"));
}

TEST_F(RemEditWindow, PasteTakesTheFirstLineOfATextContentOnly)
{
    struct Case {
        const char* name;
        std::optional<uint8_t> flags;  // none: an empty clipboard
        QStringList lines;
        QString result;
    };
    // Three copied rows; only the first line may be pasted.
    const QStringList three{QStringLiteral("1 0x0101 A first"), QStringLiteral("2 0x0102 A second"),
                            QStringLiteral("3 0x0103 A third")};
    const Case cases[] = {
        {"three copied rows", cbfRows, three, QStringLiteral("<1 0x0101 A first>")},
        {"copied text", cbfLines, {QStringLiteral("note")}, QStringLiteral("<note>")},
        {"text content without a line", cbfLines, {}, QStringLiteral("<mid>")},
        {"rows without text", cbfInvAdr | cbfSetSel | cbfAddress, three, QStringLiteral("<mid>")},
        {"empty clipboard", std::nullopt, {}, QStringLiteral("<mid>")},
    };
    for (const Case& c : cases) {
        clp.SetIntClpBrd(c.flags ? content(*c.flags, c.lines) : nullptr);
        // Opened after the clipboard is set, so each case starts from "<mid>".
        open(QStringLiteral("<mid>"));
        // Selects "mid" between the brackets: the paste replaces it, and without a text line it
        // stays.
        edit()->setSelection(1, 3);
        form.Paste();
        EXPECT_EQ(edit()->text(), c.result) << c.name;
    }
    // Ctrl+V pastes from the internal clipboard too.
    clp.SetIntClpBrd(content(cbfLines, {QStringLiteral("inner")}));
    // The system clipboard holds different text, so the result shows which clipboard Ctrl+V read.
    QGuiApplication::clipboard()->setText(QStringLiteral("outer"));
    open(QString());
    QKeyEvent pasteKey(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(edit(), &pasteKey);
    EXPECT_EQ(edit()->text(), QStringLiteral("inner"));
}

TEST_F(RemEditWindow, DeleteAndMarkAll)
{
    open(QStringLiteral("abcdef"));
    activate(form);
    // With no selection the delete slot is empty, so Call returns without touching the text.
    main.Call(osDelete);  // no selection: slot empty
    EXPECT_EQ(edit()->text(), QStringLiteral("abcdef"));
    main.Call(osMarkAll);
    EXPECT_EQ(edit()->selectedText(), QStringLiteral("abcdef"));
    // Characters 1 and 2 ("bc") are selected; deleting leaves "adef".
    edit()->setSelection(1, 2);
    main.Call(osDelete);
    EXPECT_EQ(edit()->text(), QStringLiteral("adef"));
}

TEST_F(RemEditWindow, ThePopUpMenuIsGermanAndEnablesWhatTheSelectionAllows)
{
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence key;
        bool needsSelection;
    };
    const Item items[] = {
        {"MiCutItem", "Ausschneiden", QKeySequence(Qt::CTRL | Qt::Key_X), true},
        {"MiCopyItem", "Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {"MiPasteItem", "Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"MiDelItem", "Löschen", QKeySequence(), true},
        {"MiMarkAllItem", "Alles Markieren", QKeySequence(), false},
    };
    open(QStringLiteral("abc"));
    // The menu is opened once without and once with a selection, to check both enable states.
    for (bool selected : {false, true}) {
        if (selected)
            edit()->selectAll();
        else
            edit()->deselect();
        // The signal is emitted directly, as a right click on the field would.
        emit edit()->customContextMenuRequested(QPoint(2, 2));
        ASSERT_TRUE(form.PopupTxt->isVisible());
        for (const Item& i : items) {
            auto* a = form.PopupTxt->findChild<QAction*>(QLatin1String(i.name));
            ASSERT_NE(a, nullptr) << i.name;
            EXPECT_EQ(WithoutLetter(a->text()), QString::fromUtf8(i.caption));
            EXPECT_EQ(a->shortcut(), i.key) << i.name;
            // An item is enabled whenever there is a selection, otherwise only if it does not need
            // one.
            EXPECT_EQ(a->isEnabled(), selected || !i.needsSelection) << i.name;
        }
        // Hidden so the next pass opens it afresh with the changed selection.
        form.PopupTxt->hide();
    }
    // Its Copy goes through the internal clipboard.
    edit()->selectAll();
    form.MiCopyItem->trigger();
    ASSERT_NE(clp.Content(), nullptr);
    EXPECT_EQ(clp.Content()->Lines, QStringList{QStringLiteral("abc")});
}

TEST_F(RemEditWindow, LayoutAndScreenshot)
{
    form.SetCaptionText(QStringLiteral("Edit remark"));
    form.EditRemark(QStringLiteral("Ramp checked on site"), QStringLiteral("Work list row 3: 1 0x0102 A"),
                    [](const QString&) {});
    // QRect::right() is width - 1, hence the + 1: Cancel ends 10 px from the right edge and OK 10
    // px left of Cancel.
    EXPECT_EQ(form.size(), QSize(300, 110));
    EXPECT_EQ(cancel()->geometry().right() + 1, form.width() - 10);
    EXPECT_EQ(ok()->geometry().right() + 1, cancel()->x() - 10);
    qeltest::saveScreenshot(form, QStringLiteral("rem_edit.png"));
    // Wider: the field stretches, the buttons keep their distance.
    form.resize(400, form.height());
    // The field's right edge keeps 8 px from the window's right edge at the new width.
    EXPECT_EQ(edit()->geometry().right() + 1, form.width() - 8);
    EXPECT_EQ(cancel()->geometry().right() + 1, form.width() - 10);
}

// The single editor is shown again and again with other texts: it fits
// each when shown, whatever size the window system gave it, but keeps the
// size the user or an arrangement gave it (the text is cut there).
TEST_F(RemEditWindow, ShownAgainItFitsALongerTextUnlessTheUserSizedIt)
{
    // Installs text fitting, which lets FindCutTexts report any text cut short.
    InstallTextFit();
    const QString longer = QStringLiteral("Work list row 12: 2 0x0315 acceleration ramp of the second set");
    for (const qeltest::TResizeSource source : qeltest::kResizeSources) {
        SCOPED_TRACE(qeltest::ResizeSourceName(source));
        TfrmRemEdit editor;
        editor.SetMainForm(&clp, &main);
        editor.EditRemark(QString(), QStringLiteral("Row 3"), {});
        ASSERT_TRUE(editor.isVisible());
        // Each source widens the shown editor by 20 px its own way; given records the result.
        ASSERT_TRUE(qeltest::ResizeBy(editor, source, QSize(editor.width() + 20, editor.height())));
        const int given = editor.width();
        // Hidden and shown again by the next EditRemark, with a caption longer than the first.
        editor.hide();
        editor.EditRemark(QString(), longer, {});
        ASSERT_TRUE(editor.isVisible());
        const QList<TCutText> cuts = FindCutTexts(&editor);
        // For sources after which the editor fits again it grows and nothing is cut. Otherwise the
        // given width holds and only the long caption is cut.
        if (qeltest::FitsAgainAfter(source)) {
            EXPECT_GT(editor.width(), given);
            EXPECT_TRUE(cuts.isEmpty()) << DescribeCutTexts(cuts).toStdString();
        } else {
            EXPECT_EQ(editor.width(), given);
            ASSERT_EQ(cuts.size(), 1);
            EXPECT_EQ(cuts[0].Text, longer);
        }
    }
}

} // namespace
