// The start-up text table with the English language file: every control,
// window and object that start-up gives a language text shows exactly that
// text (a whole entry where the table takes all its lines).
#include "config/lang_lookup.h"
#include "program_fixture.h"
#include "desktop/alt_letters.h"
#include "screenshot.h"

#include "config/lang_texts.h"
#include "config/prog_cfg.h"
#include "dialogs/add_file_dlg.h"
#include "dialogs/glyph_button.h"
#include "dialogs/install_prj_dialogs.h"
#include "dialogs/inv_edit_dlg.h"
#include "dialogs/inv_sel_dlg.h"
#include "dialogs/opt_dlg.h"
#include "dialogs/sel_cfg_dlg.h"
#include "dialogs/print_form.h"
#include "explorer/prj_expl.h"
#include "lists/adr_edit.h"
#include "lists/mode_edit.h"
#include "lists/rem_edit.h"
#include "lists/set_edit.h"
#include "lists/val_edit.h"
#include "lists/wrk_lists.h"
#include "mainwin/editor_windows.h"
#include "project/prj_edit_rows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace mwtest;

namespace {

// The text a control shows: a menu's title, an entry's or button's caption,
// a label's text, a group's title, a tab page's tab, a window's caption.
QString shown(const QObject* o)
{
    // A null control yields a marker string, so a control missing from its owner fails the
    // comparison with a readable value instead of crashing.
    if (!o)
        return QStringLiteral("<no such control>");
    // The order of the casts matters: a menu, a button, a label and a group box are all widgets,
    // so each is tested before the general widget branch, which would otherwise report its window
    // title.
    if (auto* m = qobject_cast<const QMenu*>(o))
        return m->title();
    if (auto* a = qobject_cast<const QAction*>(o))
        return a->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    if (auto* w = qobject_cast<const QWidget*>(o)) {
        // Every ancestor is walked, but indexOf finds w only in the tab widget that holds it
        // directly as a page. A widget nested deeper inside a page gets -1 and the walk goes on
        // upward, ending at its window title.
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<const QTabWidget*>(p))
                if (const int i = tabs->indexOf(const_cast<QWidget*>(w)); i >= 0)
                    return tabs->tabText(i);
        return w->windowTitle();
    }
    // Reached only for an object that is neither an action nor a widget.
    return QStringLiteral("<no text>");
}

// One expectation: control names the row in failure messages, section and index locate its text in
// the language table, and shows reads the control's current text when check runs.
struct Row {
    QString control;
    int section, index;
    // When set, the expected text is all of the entry's lines joined with newlines rather than its
    // single text.
    bool lines;  // the whole entry, lines joined
    std::function<QString()> shows;
    // A bar's entry: its letter is the bar's choice, the words the text's.
    bool anyLetter = false;
};

class StartupTexts : public ProgramTest {
protected:
    void SetUp() override
    {
        // The language must be written to the settings before makeMain, because start-up reads it
        // when it builds the main window and loads the language file.
        MainWinTest::SetUp();
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), 0);  // English
        makeMain(demoProject());
        main->FormShow();
        ASSERT_TRUE(main->Shown);
        // Confirms that the English table is the one loaded, so that a failure below points at a
        // control and not at the wrong language file.
        ASSERT_EQ(LangLookup::Text(LangTexts, 5, 21), QStringLiteral("&File"));
    }
    QString expected(const Row& r) const
    {
        // Falls through to the single text when the entry has no line list, because GetStrings
        // then returns null.
        if (r.lines)
            if (const QStringList* l = LangTexts->GetStrings(r.section, r.index))
                return l->join(u'\n');
        return LangLookup::Text(LangTexts, r.section, r.index);
    }
    void check(const char* target, const std::vector<Row>& rows)
    {
        // With anyLetter set, WithoutLetter is applied to both sides, so a menu whose accelerator
        // letter was chosen by the bar still matches the table's words.
        for (const Row& r : rows)
            EXPECT_EQ(r.anyLetter ? WithoutLetter(r.shows()) : r.shows(),
                      r.anyLetter ? WithoutLetter(expected(r)) : expected(r))
                << target << " " << r.control.toStdString() << " (" << r.section << "," << r.index << ")";
    }
    // A row whose control is found by name under `owner`.
    static Row named(const QObject* owner, const char* name, int s, int i)
    {
        // The lookup runs only when check calls shows, so the control must exist by then; name is
        // captured as a pointer, which stays valid because callers pass string literals.
        return {QLatin1String(name), s, i, false,
                [owner, name] { return shown(owner->findChild<QObject*>(QLatin1String(name))); }};
    }
};

TEST_F(StartupTexts, TheMainWindowAndItsToolButtons)
{
    TFMain* m = main.get();
    std::vector<Row> rows;
    // Menu entries are found by their object name under the main window, and every one of them is
    // compared ignoring its accelerator letter.
    for (auto [name, s, i] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"MenuFile1", 5, 21},          {"MenuNewProject1", 3, 0},       {"MenuNewDownloadList1", 2, 12},
             {"MenuNewWorkList1", 4, 7},    {"MenusaveParas", 5, 46},        {"MenuSaveAs1", 5, 12},
             {"MenuPrint1", 5, 13},         {"MenuQuit1", 5, 25},            {"MenuEdit1", 5, 22},
             {"MenuMarkAll1", 5, 9},        {"MenuSearch1", 5, 28},          {"MenuDefaultSettings1", 5, 26},
             {"MenuChangeProject1", 5, 27}, {"MenuView1", 5, 23},            {"MenuHelp1", 5, 24},
             {"MenuSavePrj", 5, 33},        {"MenuSavePrjAs", 5, 34},        {"MenuCopyPrj", 5, 35},
             {"MenuPrjExpl", 3, 73},        {"MenuInverterScope", 1, 44},    {"MenuOperatorParameter", 5, 44},
             {"MenuQuintel", 5, 47},        {"MenuHexdisplay", 5, 42},       {"miWindows", 5, 29},
             {"miArrangeVertical", 5, 30},  {"miArrangeHorizontal", 5, 31},  {"miArrangeOverlapped", 5, 32},
             {"MiNext", 5, 45},             {"miInhalt", 5, 36},             {"miHowTo", 5, 37},
             {"miInvManuals", 5, 39},       {"HelpAboutItem", 5, 40},
             // The entries named after their tool button's hint.
             {"MenuOpen1", 5, 10},          {"MenuSave1", 5, 11},            {"MenuCut1", 5, 5},
             {"MenuCopy1", 5, 6},           {"MenuPaste1", 5, 7},            {"MenuDelete1", 5, 8}}) {
        rows.push_back(named(m, name, s, i));
        rows.back().anyLetter = true;
    }
    // Each tool button's hint must equal the text of the menu entry it stands for. For example,
    // OpenBtn and MenuOpen1 both use section 5, entry 10.
    for (auto [button, s, i] : std::initializer_list<std::tuple<QToolButton*, int, int>>{
             {m->OpenBtn, 5, 10},       {m->SaveBtn, 5, 11},       {m->CutBtn, 5, 5},
             {m->CopyBtn, 5, 6},        {m->PasteBtn, 5, 7},       {m->DelBtn, 5, 8},
             {m->NewDwnLoadBtn, 2, 12}, {m->NewWorkBtn, 4, 7},     {m->PrjEditBtn, 5, 27},
             {m->ExplBtn, 3, 73},       {m->ScopeButton, 1, 44}})
        rows.push_back({button->objectName() + QStringLiteral(" hint"), s, i, false,
                        [button] { return button->toolTip(); }});
    check("main window", rows);
    // This entry does not come from the table: it keeps the word Feldbus even with the English
    // table loaded.
    EXPECT_EQ(WithoutLetter(m->MenuFBS->text()), QStringLiteral("Feldbus"));
}

TEST_F(StartupTexts, TheProjectExplorer)
{
    // The explorer is found as a child of the main window, which start-up has already created.
    auto* w = main->findChild<TFPrjExpl*>();
    ASSERT_NE(w, nullptr);
    // Texts the explorer keeps for later use are read through its core; the references stay valid
    // while the window lives.
    const TPrjExplTexts& t = w->Core().Texts;
    std::vector<Row> rows;
    auto text = [&rows](const char* name, int s, int i, std::function<QString()> f, bool lines = false) {
        rows.push_back({QLatin1String(name), s, i, lines, std::move(f)});
    };
    // Page tabs.
    const std::pair<int, int> tabs[] = {{1, 1}, {2, 2}, {3, 5}, {4, 6}, {8, 7}, {5, 8}, {6, 9}, {7, 10}};
    // The structured binding is copied into an init-capture (page = page) because a C++17 lambda
    // cannot capture a structured binding directly. The same pattern is used for p, field, list
    // and c below. The tab order differs from the table order; for example, page 8 shows entry 7
    // and page 5 shows entry 8.
    for (auto [page, i] : tabs)
        text(w->Pages[size_t(page)]->objectName().toLatin1().constData(), 3, i,
             [w, page = page] { return w->PC->tabText(page); });
    // Texts kept for the tree, lists and status bar.
    const std::tuple<const char*, int, int, const QString*> kept[] = {
        {"tsGrpListCaption", 3, 3, &t.tsGrpListCaption},     {"tsParaListCaption", 3, 4, &t.tsParaListCaption},
        {"tsPlaintextCaption", 3, 53, &t.tsPlaintextCaption}, {"tsScopeCaption", 3, 54, &t.tsScopeCaption},
        {"tsWorkCaption", 3, 55, &t.tsWorkCaption},           {"tsProgCaption", 3, 56, &t.tsProgCaption},
        {"tsRemCaption", 3, 57, &t.tsRemCaption},             {"tsLinkedFilesCaption", 3, 72, &t.tsLinkedFilesCaption},
        {"SbInvText", 3, 58, &t.SbInvText},                   {"SbSetAdrModeText", 3, 59, &t.SbSetAdrModeText},
        {"SbSetPtrText", 3, 60, &t.SbSetPtrText},             {"SbActSetText", 3, 61, &t.SbActSetText},
        {"SbPasswordText", 3, 62, &t.SbPasswordText},         {"IdText", 3, 23, &t.IdText},
        {"NameText", 3, 15, &t.NameText},                     {"ValText", 3, 24, &t.ValText},
        {"PathText", 7, 23, &t.PathText},                     {"NotActText", 3, 52, &t.NotActText},
        {"NotProgText", 3, 63, &t.NotProgText},               {"IndOnlyText", 3, 64, &t.IndOnlyText},
        {"NoText", 3, 65, &t.NoText},                         {"YesText", 3, 66, &t.YesText},
        {"UnknownInvText", 0, 4, &t.UnknownInvText},          {"InvText", 4, 0, &t.InvText},
        {"SetText", 4, 2, &t.SetText},                        {"IndirectText", 3, 71, &t.IndirectText},
        {"ExpandSetDisplText", 3, 77, &t.ExpandSetDisplText}, {"CollapseSetDisplText", 3, 78, &t.CollapseSetDisplText},
        {"VariableValueText", 3, 79, &t.VariableValueText},   {"EditSetText", 3, 69, &t.EditSetText},
        {"EditSetPtrText", 3, 68, &t.EditSetPtrText},         {"EditPasswordText", 3, 70, &t.EditPasswordText},
        {"HeaderText", 3, 73, &t.HeaderText},                 {"NotConnectedText", 3, 74, &t.NotConnectedText},
        {"ConnectedText", 3, 75, &t.ConnectedText},           {"IncorrectIdText", 3, 76, &t.IncorrectIdText},
    };
    // Each row holds a pointer into the kept texts and reads it only when check runs.
    for (auto [name, s, i, p] : kept)
        text(name, s, i, [p = p] { return *p; });
    // RWText is a list of lines, so it is joined and compared with the whole table entry.
    text("RWText", 3, 67, [&t] { return t.RWText.join(u'\n'); }, true);
    // Labels of the property pages.
    const std::tuple<const char*, const char*, int, int> labels[] = {
        {"labPrjName", "lbPrjName", 3, 11},       {"labPrjInterval", "lbWatchInterval", 3, 12},
        {"labPrjRem", "lbRemarks", 3, 13},        {"labPrjInvList", "labPrjInvList", 3, 58},
        {"labInvName", "lbInvName", 3, 17},       {"labInvAdr", "lbInvAdr", 3, 18},
        {"labInvProt", "lbInvProt", 7, 20},       {"labCfgIDPrj", "lbInvPrjCfgId", 3, 19},
        {"labCfgIDAct", "lbInvCfgIdInUse", 3, 20}, {"labCfgIdInv", "lbInvCfgId", 3, 21},
        {"labCfgFile", "lbInvCfgFile", 3, 80},    {"labCfgDate", "lbInvCfgDate", 3, 81},
        {"labInvState", "lbInvState", 3, 22},     {"labGrpIndex", "lbGrpIndex", 3, 25},
        {"labGrpChar", "lbGrpId", 3, 26},         {"labShortcut", "lbGrpShortcut", 3, 27},
        {"labGrpProp", "lbGrpProp", 3, 28},       {"labMaxGrpPara", "lbGrpMaxPara", 3, 29},
        {"labGrpParaCount", "lbGrpLastPara", 3, 30}, {"labBaseGrpAdr", "lbGrpBaseAddr", 3, 31},
        {"labGrpName", "lbGrpName", 3, 32},       {"labParaAdr", "lbAddr", 3, 14},
        {"labParaIdText", "lbIdText", 3, 23},     {"labParaName", "lbName", 3, 15},
        {"labParaUpperLim", "lbUpperLim", 3, 34}, {"labParaLowerLim", "lbLowerLim", 3, 35},
        {"labParaDefVal", "lbDefVal", 3, 36},     {"labParaRes", "lbResolution", 3, 37},
        {"labParaProg", "lbProgrammable", 3, 38}, {"labParaRW", "lbWriteProt", 3, 39},
        {"labParaEnter", "lbEnter", 3, 40},       {"labParaProp1", "lbAttr", 3, 41},
        {"labParaProp2", "lbFlags", 3, 42},       {"labParaMult", "lbMul", 3, 43},
        {"labParaDiv", "lbDiv", 3, 44},           {"labParaOffset", "lbOffset", 3, 45},
        {"labParaNorm", "lbFormat", 3, 46},       {"labParaPTIndex", "lbTextId", 3, 47},
        {"labPTIndex", "lbPtTextId", 3, 47},      {"labParaDefCnt", "lbDefCount", 3, 48},
        {"labDefIndList", "labDefIndList", 3, 49}, {"labDefBitMask", "lbDefMask", 3, 50},
        {"labDefName", "lbDefName", 3, 15},       {"labSubVal", "lbSubValue", 3, 24},
        {"labSubType", "lbSubAttr", 3, 51},       {"labSubName", "lbSubName", 3, 15},
    };
    // The first name labels the row, and the second is the key FieldCaption looks up. Some entries
    // are shared: section 3, entry 47 serves both text-index labels, and entry 15 serves four name
    // labels.
    for (auto [part, field, s, i] : labels)
        text(part, s, i, [w, field = field] { return w->FieldCaption(QLatin1String(field)); });
    // The inverter page's configuration file and date in English words.
    EXPECT_EQ(w->FieldCaption(QStringLiteral("lbInvCfgFile")), QStringLiteral("File:"));
    // These two are also pinned to literal English words, not only to the table's entries.
    EXPECT_EQ(w->FieldCaption(QStringLiteral("lbInvCfgDate")), QStringLiteral("Date:"));
    // List columns.
    const std::tuple<const char*, QTreeWidget*, int, int, int> columns[] = {
        {"InvListView 0", w->InvListView, 0, 3, 14}, {"InvListView 1", w->InvListView, 1, 3, 15},
        {"InvListView 2", w->InvListView, 2, 3, 16}, {"lvPlainText 0", w->lvPlainText, 0, 3, 50},
        {"lvPlainText 1", w->lvPlainText, 1, 3, 15}, {"lvSubInd 0", w->lvSubInd, 0, 3, 24},
        {"lvSubInd 1", w->lvSubInd, 1, 3, 51},       {"lvSubInd 2", w->lvSubInd, 2, 3, 15},
    };
    // Column headers are read from each list's header item by column number.
    for (auto [name, list, c, s, i] : columns)
        text(name, s, i, [list = list, c = c] { return list->headerItem()->text(c); });
    // Pop-up entries; the expand entry shows its language text until a row's
    // sets are shown.
    text("MiEditVal", 5, 3, [w] { return w->MiEditVal->text(); });
    // The explorer's copy and mark-all entries share their texts (5,6 and 5,9) with the main
    // window's Edit menu.
    text("MiCopy", 5, 6, [w] { return w->MiCopy->text(); });
    text("MiMarkAll", 5, 9, [w] { return w->MiMarkAll->text(); });
    text("MiEditSet", 3, 69, [w] { return w->MiEditSet->text(); });
    text("MiEditSetPtr", 3, 68, [w] { return w->MiEditSetPtr->text(); });
    text("MiEditPassword", 3, 70, [w] { return w->MiEditPassword->text(); });
    text("miExpandCollapse", 3, 77, [w] { return w->miExpandCollapse->text(); });
    // The expectation for miExpandCollapse holds only while no row's sets are shown, which is why
    // check runs before any item is selected.
    check("explorer", rows);

    // For looking at: the inverter page and the list's pop-up menu.
    main->MenuPrjExpl->trigger();
    // The inverter is taken to be the first child of the first top-level item. When the tree is
    // empty, the ternary avoids dereferencing a null item and the assertion stops the test.
    QTreeWidgetItem* inv = w->TV->topLevelItem(0) ? w->TV->topLevelItem(0)->child(0) : nullptr;
    ASSERT_NE(inv, nullptr);
    w->TV->setCurrentItem(inv);
    // Selecting the inverter must bring up the page whose tab text is section 3, entry 2; in the
    // tabs table, that is page 2.
    EXPECT_EQ(w->PC->tabText(w->PC->currentIndex()), LangLookup::Text(LangTexts, 3, 2));
    // The screenshots are saved only for inspection by eye and assert nothing.
    qeltest::saveScreenshot(*w, QStringLiteral("explorer_inverter_en.png"));
    w->PM->popup(w->mapToGlobal(QPoint(40, 40)));
    qeltest::saveScreenshot(*w->PM, QStringLiteral("explorer_popup_en.png"));
    // The pop-up is closed so that it does not stay open over later steps.
    w->PM->close();
}

TEST_F(StartupTexts, TheWorkListManagerAndTheProject)
{
    TWrkLists& l = *WrkLists;
    using G = QString (TWrkLists::*)() const;
    // Each row pairs a text with a pointer to the const getter that returns it, and the bool marks
    // entries compared as whole line lists. The write-error row expects section 7, entry 58, the
    // same entry the project's MsgErrWrToFile is checked against below.
    const std::tuple<const char*, G, int, int, bool> manager[] = {
        {"EditInvMenuText", &TWrkLists::EditInvMenuText, 5, 0, false},
        {"EditAdrMenuText", &TWrkLists::EditAdrMenuText, 4, 22, false},
        {"EditSetMenuText", &TWrkLists::EditSetMenuText, 5, 2, false},
        {"EditValMenuText", &TWrkLists::EditValMenuText, 5, 3, false},
        {"EditRemMenuText", &TWrkLists::EditRemMenuText, 5, 4, false},
        {"InsBlankMenuText", &TWrkLists::InsBlankMenuText, 2, 8, false},
        {"SaveMenuText", &TWrkLists::SaveMenuText, 4, 8, false},
        {"SaveAsMenuText", &TWrkLists::SaveAsMenuText, 4, 9, false},
        {"AddToPrjMenuText", &TWrkLists::AddToPrjMenuText, 4, 19, false},
        {"RemFromPrjMenuText", &TWrkLists::RemFromPrjMenuText, 4, 20, false},
        {"CutMenuText", &TWrkLists::CutMenuText, 5, 5, false},
        {"CopyMenuText", &TWrkLists::CopyMenuText, 5, 6, false},
        {"InsertMenuText", &TWrkLists::InsertMenuText, 5, 7, false},
        {"DeleteMenuText", &TWrkLists::DeleteMenuText, 5, 8, false},
        {"MarkAllMenuText", &TWrkLists::MarkAllMenuText, 5, 9, false},
        {"DefColWidthMenuText", &TWrkLists::DefColWidthMenuText, 4, 23, false},
        {"InvColText", &TWrkLists::InvColText, 4, 0, false},
        {"AdrColText", &TWrkLists::AdrColText, 4, 1, false},
        {"SetColText", &TWrkLists::SetColText, 4, 2, false},
        {"IdColText", &TWrkLists::IdColText, 4, 3, false},
        {"NameColText", &TWrkLists::NameColText, 4, 4, false},
        {"ValColText", &TWrkLists::ValColText, 4, 5, false},
        {"RemColText", &TWrkLists::RemColText, 4, 6, false},
        {"SaveDlgWrkText", &TWrkLists::SaveDlgWrkText, 5, 17, false},
        {"SaveDlgAllText", &TWrkLists::SaveDlgAllText, 5, 15, false},
        {"UnknownInverterText", &TWrkLists::UnknownInverterText, 4, 10, false},
        {"UnknownParaText", &TWrkLists::UnknownParaText, 4, 11, false},
        {"NotActText", &TWrkLists::NotActText, 4, 12, false},
        {"AskForSaveMsgText", &TWrkLists::AskForSaveMsgText, 4, 16, true},
        {"AskForSaveHeaderText", &TWrkLists::AskForSaveHeaderText, 4, 15, false},
        {"AskForOverrideMsgText", &TWrkLists::AskForOverrideMsgText, 4, 18, true},
        {"AskForOverrideHeaderText", &TWrkLists::AskForOverrideHeaderText, 4, 17, false},
        {"YesBtnText", &TWrkLists::YesBtnText, 0, 8, false},
        {"NoBtnText", &TWrkLists::NoBtnText, 0, 9, false},
        {"CancelBtnText", &TWrkLists::CancelBtnText, 0, 7, false},
        {"PrintCaptionText", &TWrkLists::PrintCaptionText, 0, 18, false},
        {"PageFooterText", &TWrkLists::PageFooterText, 0, 17, false},
        {"FileDateText", &TWrkLists::FileDateText, 0, 41, false},
        {"PrintDateText", &TWrkLists::PrintDateText, 0, 40, false},
        {"DefHeader", &TWrkLists::DefHeader, 4, 7, false},
        // A failed write is reported with the project's write-error text.
        {"write error", &TWrkLists::WriteErrorMsgText, 7, 58, true},
    };
    std::vector<Row> rows;
    // get is copied into the lambda so each row calls its own getter through l.*get when check
    // runs.
    for (auto [name, get, s, i, lines] : manager)
        rows.push_back({QLatin1String(name), s, i, lines, [&l, get = get] { return (l.*get)(); }});
    check("work-list manager", rows);

    TVortalinPrj& p = *Project;
    // Several project messages are line lists, so they are joined to match the whole table entry.
    auto joined = [](const QStringList& l) { return l.join(u'\n'); };
    // ReadTitle and LoadTitle are both expected to be section 7, entry 38, and CancelText shares
    // entry 7,10 with MsgNotOnDiscCancelText.
    check("project", {
        {"DefPrjName", 3, 0, false, [&] { return p.DefPrjName(); }},
        {"DefInvName", 7, 43, false, [&] { return p.DefInvName(); }},
        {"MsgCancelText", 0, 7, false, [&] { return p.MsgCancelText(); }},
        {"MsgInvSearchTitle", 7, 53, false, [&] { return p.MsgInvSearchTitle(); }},
        {"MsgOverrideText", 0, 13, true, [&] { return joined(p.MsgOverride()); }},
        {"MsgSaveText", 7, 40, true, [&] { return joined(p.MsgSave()); }},
        {"MsgYesText", 7, 41, false, [&] { return p.MsgYesText(); }},
        {"MsgNoText", 7, 42, false, [&] { return p.MsgNoText(); }},
        {"MsgNoCfgText", 7, 49, true, [&] { return joined(p.MsgNoCfg()); }},
        {"MsgNotOnDiscText", 7, 50, true, [&] { return joined(p.MsgNotOnDisc()); }},
        {"MsgNotOnDiscSelText", 7, 57, false, [&] { return p.MsgNotOnDiscSelText(); }},
        {"MsgNotOnDiscCancelText", 7, 10, false, [&] { return p.MsgNotOnDiscCancelText(); }},
        {"MsgCopyErrText", 7, 51, true, [&] { return p.MsgCopyErrText(); }},
        {"MsgExtSearchText", 7, 52, true, [&] { return joined(p.MsgExtSearch()); }},
        {"MsgErrWrToFileText", 7, 58, true, [&] { return joined(p.MsgErrWrToFile()); }},
        {"MsgWrongIdText", 7, 54, true, [&] { return joined(p.MsgWrongId()); }},
        {"MsgNewIdText", 7, 55, false, [&] { return p.MsgNewIdText(); }},
        {"MsgOldIdText", 7, 56, false, [&] { return p.MsgOldIdText(); }},
        {"read title", 7, 38, false, [&] { return p.ReadTitle; }},
        {"load title", 7, 38, false, [&] { return p.LoadTitle; }},
        {"group text", 7, 37, false, [&] { return p.GroupText; }},
        {"cancel text", 7, 10, false, [&] { return p.CancelText; }},
    });
}

TEST_F(StartupTexts, EditorsOptionsAndPrintWindow)
{
    struct Editor {
        QWidget* w;
        // The caption is the index within section 5 of the editor's window title.
        int caption;  // section 5
    };
    std::vector<Row> rows;
    for (auto [w, caption] : std::initializer_list<Editor>{{windows->Editors().ValEdit(), 3}, {windows->Editors().AdrEdit(), 1},
                                                            {windows->Editors().RemEdit(), 4}, {windows->Editors().SetEdit(), 2}}) {
        ASSERT_NE(w, nullptr);
        const QString n = w->objectName();
        rows.push_back({n + QStringLiteral(" caption"), 5, caption, false, [w = w] { return w->windowTitle(); }});
        rows.push_back(named(w, "OkButton", 0, 6));
        // Every editor's button is named OkButton, so the editor's object name is put in front of
        // the row's label to tell the rows apart in failure messages.
        rows.back().control.prepend(n + u' ');
        // ValEdit's cancel button is named Cancelbutton with a lower-case b, unlike the other
        // editors, and findChild needs the exact name.
        rows.push_back(named(w, w == static_cast<QWidget*>(windows->Editors().ValEdit()) ? "Cancelbutton" : "CancelButton", 0, 7));
        rows.back().control.prepend(n + u' ');
    }
    ASSERT_NE(main->InvSel, nullptr);
    // InvSel is captured by value, so the row reads whatever dialog the pointer held when the row
    // was built.
    rows.push_back({"inverter selection caption", 5, 0, false, [s = main->InvSel] { return s->windowTitle(); }});
    rows.push_back(named(main->InvSel, "OkButton", 0, 6));
    rows.push_back(named(main->InvSel, "CancelButton", 0, 7));
    ASSERT_NE(windows->Editors().ModeEdit(), nullptr);
    rows.push_back(named(windows->Editors().ModeEdit(), "OkButton", 0, 6));
    rows.push_back(named(windows->Editors().ModeEdit(), "CancelButton", 0, 7));
    rows.push_back(named(windows->Editors().AdrEdit(), "RadioButton1", 0, 32));
    rows.push_back(named(windows->Editors().AdrEdit(), "RadioButton2", 0, 33));
    rows.push_back(named(windows->Editors().SetEdit(), "EnhSetRB", 0, 36));
    rows.push_back(named(windows->Editors().SetEdit(), "ActSetRB", 0, 37));
    rows.push_back(named(windows->Editors().SetEdit(), "IndirectSetRB", 0, 38));
    rows.push_back(named(windows->Editors().SetEdit(), "AllLabel", 0, 31));
    check("editors", rows);

    TfrmOptDlg* d = main->OptDlg;
    ASSERT_NE(d, nullptr);
    std::vector<Row> opt{{"caption", 5, 26, false, [d] { return d->windowTitle(); }}};
    // Several controls share one entry: all five baud-rate labels use 8,12, all five timeout
    // labels use 8,13, and all five info buttons use 8,42. cbHpriorDwnload takes its text from
    // section 3, entry 56.
    for (auto [name, s, i] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"btnOK", 8, 0}, {"btnCancel", 8, 1}, {"tsDefPrj", 8, 2}, {"GBProt", 8, 3}, {"gbAdrRange", 8, 4},
             {"gbCtrl", 8, 5}, {"labInterval", 8, 6}, {"labMinAdr", 8, 7}, {"labMaxAdr", 8, 8}, {"tsAnsi", 8, 9},
             {"tsZelk", 8, 10}, {"labDinComport", 8, 11}, {"labZelkComport", 8, 11}, {"labDinBaud", 8, 12},
             {"labCanBaud", 8, 12}, {"labPBSbaud", 8, 12}, {"labZelkBaud", 8, 12}, {"labDinTimeOut", 8, 13},
             {"labZelkTimeOut", 8, 13}, {"LabCanTimeout", 8, 13}, {"labPbstimeout", 8, 13},
             {"labIpTimeOut", 8, 13}, {"chbDinSendSingle", 8, 14}, {"chbZelkSendSingle", 8, 14},
             {"chbShowParaInfo", 8, 15}, {"tsCommon", 8, 16}, {"grbDialogs", 8, 17}, {"chbCloseOnCancel", 8, 18},
             {"chbCloseOnOK", 8, 19}, {"grbLng", 8, 20}, {"labProgLng", 8, 21}, {"grbSeperator", 8, 22},
             {"labSeperator", 8, 23}, {"tsPlainText", 8, 24}, {"chbShowPlainText", 8, 25}, {"labPtMode", 8, 26},
             {"labPtLng", 8, 29}, {"LabARProgLng", 8, 35}, {"labARSecLng", 8, 35}, {"chbShowDecValue", 8, 36},
             {"chbShowInvisible", 8, 37}, {"chbShowSupervisor", 8, 38}, {"labDinModemCmd", 8, 39},
             {"labCANCardiD", 8, 40}, {"chbCANWaitTout", 8, 41}, {"bntZelkInfo", 8, 42}, {"bntDinInfo", 8, 42},
             {"btnIpInfo", 8, 42}, {"btnCanInfo", 8, 42}, {"btnPbsInfo", 8, 42}, {"labIPHost", 8, 43},
             {"labIpPort", 8, 44}, {"labPBSMasteraddr", 8, 45}, {"grbPriority", 8, 46}, {"chbDinCloseCom", 8, 47},
             {"chbZelkclosecom", 8, 47}, {"cbHpriorDwnload", 3, 56}})
        opt.push_back(named(d, name, s, i));
    // The language combo's first two items come from consecutive entries 27 and 28 of section 8.
    opt.push_back({"cobActLng 0", 8, 27, false, [d] { return d->cobActLng->itemText(0); }});
    opt.push_back({"cobActLng 1", 8, 28, false, [d] { return d->cobActLng->itemText(1); }});
    check("options dialog", opt);

    ASSERT_NE(windows->Editors().Print(), nullptr);
    std::vector<Row> print;
    // The print window's print and cancel buttons use the general OK and Cancel texts (0,6 and
    // 0,7), not entries from its own section.
    for (auto [name, s, i] : std::initializer_list<std::tuple<const char*, int, int>>{
             {"Setprtbtn", 6, 0}, {"SetFontBtn", 6, 1}, {"printbtn", 0, 6}, {"cancelbtn", 0, 7},
             {"GroupBox1", 6, 2}, {"GroupBox2", 6, 3}, {"GroupBox3", 6, 4}, {"Label2", 6, 5}, {"Label3", 6, 6}})
        print.push_back(named(windows->Editors().Print(), name, s, i));
    check("print window", print);
}

TEST_F(StartupTexts, TheProjectsDialogs)
{
    // The project dialog's texts are read from the rows the loaded project keeps, not from a
    // dialog widget.
    const TPrjEditRows& e = Project->PrjEdit();
    // Button 7 is the one button whose text is not in the 10 to 16 run built by the loop below; it
    // comes from entry 36.
    std::vector<Row> edit{
        {"FrmHeaderText", 7, 0, false, [&] { return e.FrmHeaderText(); }},
        {"PrjNameLabText", 7, 7, false, [&] { return e.PrjNameLabText(); }},
        {"IntervalLabText", 7, 8, false, [&] { return e.IntervalLabText(); }},
        {"RemarkLabText", 7, 9, false, [&] { return e.RemarkLabText(); }},
        {"button 7", 7, 36, false, [&] { return e.ButtonText(7); }},
        {"ChgCfgIdInfoText", 7, 33, true, [&] { return e.ChgCfgIdInfo().join(u'\n'); }},
        {"DelCfgIdInfoText", 7, 34, true, [&] { return e.DelCfgIdInfo().join(u'\n'); }},
        {"AssFilesInfoHeader", 7, 35, false, [&] { return e.AssFilesInfoHeader(); }},
        {"ToManyZelkText", 7, 46, true, [&] { return e.ToManyZelk().join(u'\n'); }},
        {"InvAdrInUseText", 7, 48, true, [&] { return e.InvAdrInUse().join(u'\n'); }},
    };
    // Each loop maps consecutive list positions onto consecutive table entries: pages 0 to 5 map
    // to 1 to 6, buttons 0 to 6 to 10 to 16, inverter columns 0 to 3 to 17 to 20, and file columns
    // 0 to 2 to 21 to 23. i is captured by value because the loop variable changes after each row
    // is built.
    for (size_t i = 0; i < 6; ++i)
        edit.push_back({QStringLiteral("page %1").arg(i), 7, int(1 + i), false, [&e, i] { return e.PageText(int(i)); }});
    for (size_t i = 0; i < 7; ++i)
        edit.push_back(
            {QStringLiteral("button %1").arg(i), 7, int(10 + i), false, [&e, i] { return e.ButtonText(int(i)); }});
    for (size_t i = 0; i < 4; ++i)
        edit.push_back(
            {QStringLiteral("inverter column %1").arg(i), 7, int(17 + i), false, [&e, i] { return e.InvColText(int(i)); }});
    for (size_t i = 0; i < 3; ++i)
        edit.push_back(
            {QStringLiteral("file column %1").arg(i), 7, int(21 + i), false, [&e, i] { return e.FileColText(int(i)); }});
    check("project edit dialog", edit);

    // The dialogs the program's interaction installs for a project, with
    // the texts it gives them.
    TVortalinPrj prj;
    // A fresh project is given its dialogs here. The shared_ptr keeps them alive for the rest of
    // the test, and SetTexts must run before any check, since the dialogs are checked against the
    // loaded table.
    const std::shared_ptr<TPrjDialogs> d = InstallPrjDialogs(prj, *ProgCfg);
    d->SetTexts(*LangTexts);
    // References into the installed dialogs stay valid as long as d holds them.
    TFrmSelCfg& c = *d->SelCfg;
    TfrmInvEdit& i = *d->InvEdit;
    TfrmAddFileDlg& a = *d->AddFile;
    check("configuration choice", {
        {"FrmHeaderText", 7, 28, false, [&] { return c.windowTitle(); }},
        {"InvInfoText", 7, 29, false, [&] { return c.labInfo->text(); }},
        {"GroupText", 7, 30, false, [&] { return c.labGroup->text(); }},
        {"CfgIdColText", 7, 19, false, [&] { return c.lvCfg->headerItem()->text(0); }},
        {"NameColText", 7, 18, false, [&] { return c.lvCfg->headerItem()->text(1); }},
        {"CancelBtnText", 7, 10, false, [&] { return c.btnCancel->text(); }},
        {"OKBtnText", 7, 11, false, [&] { return c.btnOK->text(); }},
        {"AllGroupsText", 7, 31, false, [&] { return c.AllGroupsText; }},
        {"CfgIdZeroText", 7, 32, false, [&] { return c.CfgIdZeroText; }},
    });
    check("inverter dialog", {
        {"InvNameLabText", 7, 26, false, [&] { return i.labname->text(); }},
        {"InvAdrLabText", 7, 27, false, [&] { return i.labInvAdr->text(); }},
        {"InvCfgIdLabText", 7, 19, false, [&] { return i.labCfgId->text(); }},
        {"InvProtLabText", 7, 20, false, [&] { return i.labProt->text(); }},
        {"CancelBtnText", 7, 10, false, [&] { return i.btnCancel->text(); }},
        {"OKBtnText", 7, 11, false, [&] { return i.btnOK->text(); }},
    });
    // Its titles are the project dialog's button captions without their letters.
    EXPECT_EQ(i.FrmNewInvText, QStringLiteral("Add..."));
    // The project dialog's button caption carries an accelerator letter; this title holds the same
    // words without it.
    EXPECT_EQ(i.FrmEditInvText, QStringLiteral("Edit inverter"));
    // The add-file dialog's header is its window title, and its message is a line list compared
    // with the whole entry.
    check("add-file dialog", {
        {"AddToPrjText", 7, 44, true, [&] { return a.AddToPrjText.join(u'\n'); }},
        {"AddToPrjHeader", 7, 45, false, [&] { return a.windowTitle(); }},
        {"AddFileBtnText", 7, 12, false, [&] { return a.btnAddFile->text(); }},
        {"CancelBtnText", 7, 10, false, [&] { return a.btnCancel->text(); }},
    });
}

} // namespace
