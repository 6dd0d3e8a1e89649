// A work list's editing without a display: copied lines, paste by content
// flags, drops of each kind, the editors' callbacks, the pressed column,
// the list menu's state and the content of a print.

#include "lists/dwn_entry.h"
#include "lists/wrk_list_core.h"
#include "wrk_fixture.h"

#include "config/vortalin_help.h"

#include <QDir>
#include <QMimeData>

using namespace listtest;

namespace {

// A fixture with a list core numbered 0, bound to a filled project and a scripted interaction,
// plus helpers that build parameter rows and blank rows and append them in call order.
struct WrkEdit : ::testing::Test {
    void SetUp() override
    {
        // The project must be filled before any row is built, because row() looks up each row's
        // description through prj.GetInv.
        FillProject(prj);
        c.Project = &prj;
        // With the scripted interaction set, any question the core asks goes to the script and
        // opens no dialog.
        c.SetInteraction(ui);
    }
    // A row of inverter `inv` at `adr` (its description when known).
    std::shared_ptr<TWrkListItem> row(int inv, int adr, int set = 0, const QString& remark = {})
    {
        auto r = std::make_shared<TWrkListItem>();
        r->Inverter = inv;
        r->Address = adr;
        r->SetSel = set;
        r->Remark = remark;
        // Para is looked up only when the inverter is in the project, so a row for inverter 7 or 9
        // keeps an empty description.
        if (const TPrjInvRec* i = prj.GetInv(inv))
            r->Para = FindParaShared(i->Cfg, adr);
        return r;
    }
    // A blank row sets its set, address and inverter to -1 and keeps only its remark.
    std::shared_ptr<TWrkListItem> blank(const QString& remark)
    {
        auto r = std::make_shared<TWrkListItem>();
        r->SetSel = r->Address = r->Inverter = -1;
        r->Remark = remark;
        return r;
    }
    // Inserting at the trailing row's index puts each new row just before the trailing row, so
    // rows stay in the order they were added.
    void add(std::shared_ptr<TWrkListItem> r) { c.InsertItem(std::move(r), c.Model().TrailingRow()); }
    QString text(int r, int col) const { return c.Model().Text(r, col); }
    const TWrkListItem& item(int r) const { return *c.Model().Item(r); }

    TVortalinPrj prj;
    TWrkListCore c{0};
    std::shared_ptr<ScriptedListUi> ui = std::make_shared<ScriptedListUi>();
};

TEST_F(WrkEdit, CopiedRowsCarryTheirFieldsAndTheirShownTextLines)
{
    // Row 0 gets a read value, 21 and valid, so the copy has to carry both the value and its
    // validity.
    auto read = row(1, 0x0002, 0, QStringLiteral("type"));
    read->Value = 21;
    read->ValueValid = true;
    add(read);
    add(blank(QStringLiteral("-- pumps --")));
    add(row(7, 0x0101, 3, QStringLiteral("far")));
    // The description of inverter 1 at address 2, used to build the expected first text line.
    const TParaRec& p = *prj.GetInv(1)->Cfg->FindPara(2);

    // The trailing row and doubles are left out; rows come in list order.
    const auto content = c.CopyRows({2, 3, 0, 1, 0});
    // Of {2, 3, 0, 1, 0}, index 3 is the trailing row after three adds and is dropped, and the
    // second 0 counts once, so three items come back in list order 0, 1, 2.
    ASSERT_EQ(content->Count(), 3);
    EXPECT_EQ(content->Flags, cbfRows);
    // The expected fields of each copied item: the blank row carries -1 for inverter, address and
    // set and kind cbkBlank, and Para is null in every item, so no description travels with a
    // copy.
    const struct {
        int inv, adr, set, value;
        bool valid;
        uint8_t kind;
        const char* remark;
    } items[] = {{1, 2, 0, 21, true, cbkParameter, "type"},
                 {-1, -1, -1, 0, false, cbkBlank, "-- pumps --"},
                 {7, 0x101, 3, 0, false, cbkParameter, "far"}};
    for (int i = 0; i < 3; ++i) {
        const TClpBrdItem& it = content->Items[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(it.InvAdr, items[i].inv);
        EXPECT_EQ(it.Address, items[i].adr);
        EXPECT_EQ(it.SetSel, items[i].set);
        EXPECT_EQ(it.Value, items[i].value);
        EXPECT_EQ(it.ValueValid, items[i].valid);
        EXPECT_EQ(it.Kind, items[i].kind);
        EXPECT_EQ(it.Remark, QString::fromUtf8(items[i].remark));
        EXPECT_EQ(it.Para, nullptr);
    }
    // One text line per row, fields joined by " ; " as inverter, address in hex with "h", set
    // text, id, name, value and remark; set 0 reads "A" and set 3 reads "0-1", the value field is
    // NotActText on every line, row 0's stored 21 included, and inverter 7 gets
    // UnknownInverterText with an empty id.
    EXPECT_EQ(content->Lines,
              (QStringList{QStringLiteral("1 ; 0002h ; A ; ") + p.GetIdText() + QStringLiteral(" ; ") + p.GetName(0)
                               + QStringLiteral(" ; ") + c.NotActText() + QStringLiteral(" ; type"),
                           QStringLiteral(" ;  ;  ;  ;  ;  ; -- pumps --"),
                           QStringLiteral("7 ; 0101h ; 0-1 ;  ; ") + c.UnknownInverterText() + QStringLiteral(" ; ")
                               + c.NotActText() + QStringLiteral(" ; far")}));
    // No row selected: an empty content.
    EXPECT_EQ(c.CopyRows({c.Model().TrailingRow()})->Count(), 0);
}

TEST_F(WrkEdit, PasteTakesWhatTheFlagsSayAndKeepsTheOrder)
{
    // Five source items: a parameter read as 21, a parameter never read, a user step, a blank, and
    // a parameter of inverter 9; each has set 1.
    TIntClpBrd src;
    auto item = [](int inv, int adr, int value, bool valid, uint8_t kind, const char* remark) {
        TClpBrdItem it;
        it.InvAdr = inv;
        it.Address = adr;
        it.SetSel = 1;
        it.Value = value;
        it.ValueValid = valid;
        it.Kind = kind;
        it.Remark = QString::fromUtf8(remark);
        return it;
    };
    src.Items = {item(1, 2, 21, true, cbkParameter, "read"), item(1, 0x0101, 0, false, cbkParameter, "never read"),
                 item(0, 0, 0, false, cbkUserStep, "step"), item(-1, -1, 0, false, cbkBlank, "gap"),
                 item(9, 0x0101, 7, true, cbkParameter, "unknown inverter")};
    // Rows pasted per flag set: cbfRows gives 4 rows with values and remarks (the user step is
    // left out), cbfParameters gives the same 4 rows bare, and text-only content or cbfRows
    // without cbfSetSel gives none.
    const struct {
        uint8_t flags;
        int rows;
        bool values, remarks;
    } cases[] = {{cbfRows, 4, true, true}, {cbfParameters, 4, false, false}, {cbfTextOnly, 0, false, false},
                 {cbfRows & ~cbfSetSel, 0, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.flags));
        // A fresh list for each case, so the row counts start from the single mark row.
        TWrkListCore list(1);
        list.Project = &prj;
        auto mark = blank(QStringLiteral("mark"));
        list.InsertItem(mark, 0);
        // Pasting at row 0 must put every pasted row before mark, so mark ends up at index k.rows
        // and the trailing row at k.rows + 1, for cbfRows 4 and 5.
        src.Flags = k.flags;
        // Pasted before the row focused when the paste began.
        EXPECT_EQ(list.PasteContent(src, 0), k.rows);
        const TWrkListModel& m = list.Model();
        ASSERT_EQ(m.TrailingRow(), k.rows + 1);
        EXPECT_EQ(m.Item(k.rows).get(), mark.get());
        if (k.rows == 0)
            continue;
        // An empty string, the remark expected when remarks are not pasted.
        const QString none;
        EXPECT_EQ(m.Item(0)->Remark, k.remarks ? QStringLiteral("read") : none);
        EXPECT_EQ(m.Item(0)->Value, k.values ? 21 : 0);
        EXPECT_EQ(m.Item(0)->ValueValid, k.values);
        // A pasted row finds its description again in the project, since the items carry none.
        EXPECT_NE(m.Item(0)->Para, nullptr);
        // Copied before it was read: stays unread, its editor offers the default.
        EXPECT_FALSE(m.Item(1)->ValueValid);
        EXPECT_EQ(list.ValueStart(1), m.Item(1)->Para->DefVal);
        // With the user step skipped, the source blank lands at row 2 and the inverter 9 item at
        // row 3, which has no description.
        EXPECT_TRUE(m.Item(2)->IsBlank());
        EXPECT_EQ(m.Item(2)->Remark, k.remarks ? QStringLiteral("gap") : none);
        EXPECT_EQ(m.Item(3)->Para, nullptr);
        EXPECT_EQ(m.Text(3, TWrkListModel::colName), list.UnknownInverterText());
        // The value column shows NotActText on every pasted parameter row, whether or not its
        // value came along.
        for (int r = 0; r < 4; ++r)
            if (!m.Item(r)->IsBlank()) {
                EXPECT_EQ(m.Text(r, TWrkListModel::colValue), list.NotActText());
            }
        // ValueStart gives the pasted value when one came along, else the description's default.
        EXPECT_EQ(list.ValueStart(0), k.values ? 21 : m.Item(0)->Para->DefVal);
        EXPECT_TRUE(list.Modified);
    }
}

TEST_F(WrkEdit, DropsOfEachKindGoBeforeTheTargetInOrder)
{
    add(row(1, 2));
    TDragDrop dd;
    QObject source;
    // Inverter 1's configuration supplies the shared descriptions for both the explorer drag and
    // the download lines.
    const std::shared_ptr<TCfgRec> cfg = prj.GetInv(1)->Cfg;

    // Explorer parameters: the drag object's set and inverter.
    std::vector<std::shared_ptr<void>> params{FindSharedPara(cfg, 0x0101), FindSharedPara(cfg, 0x0104)};
    ASSERT_TRUE(params[0] && params[1]);
    // For explorer parameters the two trailing numbers become the inverter and the set: the rows
    // get inverter 1 and set 3, which shows as "0-1".
    ASSERT_TRUE(dd.Start(&source, ddkExplParams, params, 1, 3));
    // Dropped before row 0, so the existing row moves down to index 2.
    EXPECT_EQ(c.DropItems(dd, 0), 2);
    EXPECT_EQ(item(0).Address, 0x0101);
    EXPECT_EQ(item(1).Address, 0x0104);
    EXPECT_EQ(item(0).SetSel, 3);
    EXPECT_EQ(item(0).Inverter, 1);
    EXPECT_EQ(item(0).Para.get(), static_cast<const TParaRec*>(params[0].get()));
    EXPECT_EQ(text(0, TWrkListModel::colSet), QStringLiteral("0-1"));

    // Download lines: the user step skipped, the blank line a blank row.
    auto line = [](uint8_t mode, int adr, int value, const char* note, std::shared_ptr<TParaRec> p = {}) {
        // Each download line carries set mask 4, which becomes the dropped row's set.
        auto e = std::make_shared<TDwnEntry>();
        e->Mode = mode;
        e->Address = int16_t(adr);
        e->Value = value;
        e->SetMask = 4;
        e->Note = QString::fromUtf8(note);
        e->Para = std::move(p);
        return e;
    };
    std::shared_ptr<TParaRec> p101 = FindSharedPara(cfg, 0x0101);
    // Here inverter 2 comes from the drag's first number, while the set comes from each line's own
    // mask.
    ASSERT_TRUE(dd.Start(&source, ddkDwnLines,
                         {line(DwnMode::RW, 0x0101, 77, "speed", p101), line(DwnMode::UserStep, 0, -500, "wait"),
                          line(DwnMode::Blank, 0, 0, "gap")},
                         2, 0));
    // The rows are cleared and the target row added again, so indices count from zero.
    c.ClearRows();
    add(row(1, 2));
    // Three lines give two rows: the user step is not dropped, the blank line becomes a blank row,
    // and the target row follows at index 2.
    EXPECT_EQ(c.DropItems(dd, 0), 2);
    EXPECT_EQ(item(0).Address, 0x0101);
    EXPECT_EQ(item(0).Value, 77);
    // The line's value 77 is kept but is not marked as read.
    EXPECT_FALSE(item(0).ValueValid);
    EXPECT_EQ(item(0).SetSel, 4);
    EXPECT_EQ(item(0).Inverter, 2);
    EXPECT_EQ(item(0).Remark, QStringLiteral("speed"));
    EXPECT_TRUE(item(1).IsBlank());
    EXPECT_EQ(item(1).Remark, QStringLiteral("gap"));
    EXPECT_EQ(item(2).Address, 2);

    // Rows of another list: copies, never marked read.
    auto other = row(2, 2, 0, QStringLiteral("from B"));
    // The other list's row holds a read value 3, to show that a drop keeps the value but not its
    // validity.
    other->Value = 3;
    other->ValueValid = true;
    ASSERT_TRUE(dd.Start(&source, ddkWrkRows, {other, blank(QStringLiteral("b"))}, 0, 0));
    c.ClearRows();
    EXPECT_EQ(c.DropItems(dd, 0), 2);
    // A different pointer: the list received a copy, not the dragged record.
    EXPECT_NE(c.Model().Item(0).get(), other.get());
    EXPECT_EQ(item(0).Value, 3);
    EXPECT_FALSE(item(0).ValueValid);
    EXPECT_EQ(item(0).Remark, QStringLiteral("from B"));
    EXPECT_TRUE(item(1).IsBlank());
    EXPECT_TRUE(other->ValueValid);  // the source row is untouched

    // The acceptance check refuses the list's own rows and other kinds.
    const auto data = dd.MimeData();
    // The data comes from the last Start, a ddkWrkRows drag from source; it is accepted with no
    // target and refused when the target is the drag's own source.
    EXPECT_TRUE(dd.Accepts(data.get(), nullptr, {ddkExplParams, ddkDwnLines, ddkWrkRows}));
    EXPECT_FALSE(dd.Accepts(data.get(), &source, {ddkExplParams, ddkDwnLines, ddkWrkRows}));
    // A ddkOpLines drag is not among the accepted kinds, so its data is refused.
    ASSERT_TRUE(dd.Start(&source, ddkOpLines, {line(DwnMode::RW, 1, 1, "")}, 0, 0));
    const auto opData = dd.MimeData();
    EXPECT_FALSE(dd.Accepts(opData.get(), nullptr, {ddkExplParams, ddkDwnLines, ddkWrkRows}));
}

TEST_F(WrkEdit, ASetMaskSkipsTypesWithoutParameterSetsOnly)
{
    // Inverter 1 has parameter sets and inverter 2 has none; the blank row, a row with set -1 and
    // a row for inverter 9 show how each case takes a set mask.
    add(row(1, 0x0101, 0));
    add(row(2, 0x0108, 0));
    add(blank(QStringLiteral("gap")));
    add(row(1, 0x0104, -1));
    add(row(9, 0x0101, 0));  // not in the project
    c.Modified = false;
    // Mask 5 has bits 0 and 2 and shows as "0;2"; only inverter 2's row keeps set 0 ("A"), while
    // the blank stays blank and the inverter 9 row takes the mask too.
    c.ChangeSet({0, 1, 2, 3, 4}, 5);
    EXPECT_EQ(text(0, TWrkListModel::colSet), QStringLiteral("0;2"));
    EXPECT_EQ(text(1, TWrkListModel::colSet), QStringLiteral("A"));
    EXPECT_EQ(item(1).SetSel, 0);
    EXPECT_TRUE(item(2).IsBlank());
    EXPECT_EQ(text(3, TWrkListModel::colSet), QStringLiteral("0;2"));
    EXPECT_EQ(text(4, TWrkListModel::colSet), QStringLiteral("0;2"));
    EXPECT_TRUE(c.Modified);
    // The actual set and indirect addressing go to every type.
    c.ChangeSet({1}, -1);
    // Set -1 shows as "I" and is applied even to inverter 2's row.
    EXPECT_EQ(text(1, TWrkListModel::colSet), QStringLiteral("I"));
}

TEST_F(WrkEdit, AddressAndInverterChangesHoldForInvertersOutsideTheProject)
{
    add(row(1, 0x0101));
    add(row(9, 0x0101));
    c.LastRow = 1;
    // An address of a row whose inverter is not in the project is stored
    // and shown, with no description.
    c.ChangeAddress(1, 0x0104);
    // Row 1's inverter 9 is not in the project: the new address is stored and shown, with
    // UnknownInverterText as its name.
    EXPECT_EQ(item(1).Address, 0x0104);
    EXPECT_EQ(text(1, TWrkListModel::colAdr), QStringLiteral("0104h"));
    EXPECT_EQ(text(1, TWrkListModel::colName), c.UnknownInverterText());
    c.ChangeAddress(0, 0x0108);
    // A row in the project gets its description found again for the new address, and its value
    // reverts to NotActText.
    EXPECT_EQ(item(0).Para.get(), prj.GetInv(1)->Cfg->FindPara(0x0108));
    EXPECT_EQ(text(0, TWrkListModel::colId), item(0).Para->GetIdText());
    EXPECT_EQ(text(0, TWrkListModel::colValue), c.NotActText());

    // The read outstanding for row 0 is dropped when its inverter changes,
    // also to one outside the project: the late answer writes nothing.
    c.PollIndex = -1;
    // With PollIndex at -1, the next request goes to row 0, which becomes the polled row.
    TReqRec req;
    c.GiveNextReq(req);
    ASSERT_EQ(c.PolledRow(), c.Model().Item(0).get());
    // Changing the inverter clears the polled row, so an answer arriving afterwards has no row to
    // write into.
    c.ChangeInverter({0}, 12);
    EXPECT_EQ(c.PolledRow(), nullptr);
    EXPECT_EQ(item(0).Para, nullptr);
    EXPECT_EQ(text(0, TWrkListModel::colInv), QStringLiteral("12"));
    // An answer with value 1234 arrives after the change, and row 0 stays unread.
    TRecTel rsp{};
    rsp.Service = QelService::ParaSetAdr;
    rsp.Data.Value = 1234;
    c.ReceiveAnswer(rsp, 0);
    EXPECT_FALSE(item(0).ValueValid);
    EXPECT_EQ(text(0, TWrkListModel::colValue), c.NotActText());
    // Back into the project: the description is looked up again.
    c.ChangeInverter({0, 1}, 2);
    // Inverter 2 has a description for 0x0108, the address row 0 still holds.
    EXPECT_EQ(item(0).Para.get(), prj.GetInv(2)->Cfg->FindPara(0x0108));
    EXPECT_EQ(item(1).Inverter, 2);

    c.ChangeRemark(1, QStringLiteral("new"));
    EXPECT_EQ(text(1, TWrkListModel::colRemark), QStringLiteral("new"));
}

TEST(WrkClickedColumn, SpansFromTheFirstColumnsLeftEdge)
{
    const std::array<int, 7> w{40, 50, 70, 40, 170, 100, 100};
    // Column edges at scroll 0 are 0, 40, 90, 160, 200, 370, 470 and 570; a point strictly inside
    // a column gives that column, while an edge or any point outside gives 5, so 41 is 1, 90 is 5
    // and -5 is 5; scrolled to -30, column 0 spans -30 to 10, so 9 is 0, 10 is 5 and 11 is 1.
    const struct {
        int x, left, col;
    } cases[] = {
        {20, 0, 0},  {0, 0, 5},    {40, 0, 5},    {41, 0, 1},   {89, 0, 1},  {90, 0, 5},   {199, 0, 3}, {200, 0, 5},
        {470, 0, 5}, {471, 0, 6},  {569, 0, 6},   {570, 0, 5},  {900, 0, 5}, {-5, 0, 5},
        // Scrolled 30 pixels to the right: column 0 begins at -30.
        {9, -30, 0}, {10, -30, 5}, {11, -30, 1},  {539, -30, 6},
    };
    for (const auto& k : cases)
        EXPECT_EQ(WrkClickedColumn(k.x, k.left, w), k.col) << k.x << " " << k.left;
}

TEST_F(WrkEdit, TheListMenuFollowsTheFocusedRowAndTheFile)
{
    add(row(1, 0x0101));   // 0 with description, sets
    add(row(2, 0x0108));   // 1 with description, no sets
    add(row(9, 0x0101));   // 2 no description
    add(blank({}));        // 3
    const int trailing = c.Model().TrailingRow();
    // For each focused row, the second argument to ListMenuState and the expected editor entries;
    // in these cases CutCopyDelete equals that argument, apart from the trailing row, where
    // everything is off although a row still counts as focused.
    const struct {
        int row;
        bool copy;
        bool inv, adr, set, rem, val, cut;
    } cases[] = {
        {0, true, true, true, true, true, true, true},     {1, false, true, true, false, true, true, false},
        {2, true, true, true, true, true, false, true},    {3, true, false, false, false, false, false, true},
        {trailing, false, false, false, false, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.row);
        const TWrkListMenuState m = c.ListMenuState(k.row, k.copy);
        EXPECT_TRUE(m.HasFocusedRow);
        EXPECT_EQ(m.EditInv, k.inv);
        EXPECT_EQ(m.EditAdr, k.adr);
        EXPECT_EQ(m.EditSet, k.set);
        EXPECT_EQ(m.EditRem, k.rem);
        EXPECT_EQ(m.EditVal, k.val);
        EXPECT_EQ(m.CutCopyDelete, k.cut);
    }
    EXPECT_FALSE(c.ListMenuState(-1, true).HasFocusedRow);

    // Without a file the add item is disabled; with one it adds or removes.
    TWrkListMenuState m = c.ListMenuState(0, true);
    // With no file name, the add item is disabled but still offers to add.
    EXPECT_FALSE(m.AddToPrjEnabled);
    EXPECT_TRUE(m.AddToPrjIsAdd);
    c.FileName = QStringLiteral("/tmp/some list.wr5");
    m = c.ListMenuState(0, true);
    EXPECT_TRUE(m.AddToPrjEnabled);
    EXPECT_TRUE(m.AddToPrjIsAdd);
    // Once the project holds the list's file, the item stays enabled and turns into a remove.
    ASSERT_GE(prj.AddFile(c.FileName, 2), 0);
    m = c.ListMenuState(0, true);
    EXPECT_TRUE(m.AddToPrjEnabled);
    EXPECT_FALSE(m.AddToPrjIsAdd);
}

TEST_F(WrkEdit, EditorTextsAndBlankRows)
{
    add(row(1, 0x0101, 2));
    add(row(1, 0x0104));
    c.Caption = QStringLiteral("/data/lists/Pumps.wr5");
    const TParaRec& p = *item(0).Para;
    // The description is id, a space, the name, " , " and the caption's file name without its
    // folder.
    EXPECT_EQ(c.DescriptionText(0), p.GetIdText() + u' ' + p.GetName(0) + QStringLiteral(" , Pumps.wr5"));
    // Row 0 is inverter 1 with set value 2, whose only bit is 1, so the label ends with the
    // inverter column's caption followed by 1 and the set column's caption followed by 1.
    EXPECT_EQ(c.ValueLabel(0), p.GetIdText() + u' ' + p.GetName(0) + QStringLiteral(" ; ")
                                   + c.Model().Caption(0) + QStringLiteral(" 1 ; ") + c.Model().Caption(2)
                                   + QStringLiteral(" 1"));
    // The blank is inserted before row 1, which moves to row 2, and it is marked blank with -1 for
    // set and inverter and no valid value.
    c.InsertBlank(1);
    EXPECT_TRUE(item(1).IsBlank());
    EXPECT_EQ(item(1).SetSel, -1);
    EXPECT_EQ(item(1).Inverter, -1);
    EXPECT_FALSE(item(1).ValueValid);
    EXPECT_EQ(item(2).Address, 0x0104);

    c.ColWidth = {1, 2, 3, 4, 5, 6, 7};
    c.ResetColWidths();
    // The reset restores the first six widths, while the last column keeps its width of 7.
    EXPECT_EQ(c.ColWidth, (std::array<int, 7>{40, 50, 70, 40, 170, 100, 7}));
}

TEST_F(WrkEdit, DeleteKeepsTheTrailingRowAndDropsTheOutstandingRead)
{
    add(row(1, 0x0101));
    add(row(1, 0x0104));
    add(row(1, 0x0108));
    // A read is started, so there is a polled row for the delete to clear.
    c.PollIndex = -1;
    TReqRec req;
    c.GiveNextReq(req);
    ASSERT_NE(c.PolledRow(), nullptr);
    c.Modified = false;
    // Rows 2 and 0 are deleted and the trailing row is ignored; the single 0x0104 row is left, the
    // polled row is cleared, and LastRow and PollIndex return to 0.
    c.DeleteRows({2, 0, c.Model().TrailingRow()});
    EXPECT_EQ(c.Model().TrailingRow(), 1);
    EXPECT_EQ(item(0).Address, 0x0104);
    EXPECT_EQ(c.PolledRow(), nullptr);
    EXPECT_EQ(c.LastRow, 0);
    EXPECT_EQ(c.PollIndex, 0);
    EXPECT_TRUE(c.Modified);
}

TEST_F(WrkEdit, APrintHoldsTheHeaderTheMemoAndOneLinePerRow)
{
    add(row(1, 0x0101, 0, QStringLiteral("r1")));
    add(blank(QStringLiteral("gap")));
    c.Caption = QStringLiteral("Arbeitsliste 1");
    c.AppNameText = QStringLiteral("Halvorn");
    c.VersionText = QStringLiteral("5.0");
    c.Comments = {QStringLiteral("first"), QStringLiteral("second")};
    // The widths add up to 500, so each percent is width times 100 divided by 500, for example 170
    // gives 34 and 30 gives 6.
    c.ColWidth = {40, 50, 70, 40, 170, 100, 30};
    // A fixed time, so the print-date line can be checked for the hour 16.
    const TWrkPrintJob j = c.PrintJob(QDateTime(QDate(2026, 12, 10), QTime(16, 0)));
    EXPECT_EQ(j.DialogCaption, c.PrintCaptionText() + QStringLiteral(" Arbeitsliste 1"));
    EXPECT_EQ(j.Title, QStringLiteral("Halvorn: Arbeitsliste 1"));
    EXPECT_EQ(j.Footer, c.PageFooterText());
    // Seven head lines: name and version, the print date, an empty file date (the list has no
    // file), then a " " line, the two memo lines and another " " line.
    ASSERT_EQ(j.HeadLines.size(), 7);
    EXPECT_EQ(j.HeadLines[0], QStringLiteral("Halvorn 5.0"));
    EXPECT_TRUE(j.HeadLines[1].startsWith(c.PrintDateText() + QStringLiteral(": ")));
    EXPECT_TRUE(j.HeadLines[1].contains(QStringLiteral("16")));
    EXPECT_EQ(j.HeadLines[2], c.FileDateText() + QStringLiteral(": "));  // no file
    EXPECT_EQ(j.HeadLines.mid(3), (QStringList{QStringLiteral(" "), QStringLiteral("first"), QStringLiteral("second"),
                                               QStringLiteral(" ")}));
    EXPECT_EQ(j.TabPercents, (QList<int>{8, 10, 14, 8, 34, 20, 6}));
    EXPECT_EQ(j.Header.split(u'\t').size(), 7);
    ASSERT_EQ(j.Rows.size(), 2);
    EXPECT_EQ(j.Rows[0].split(u'\t').value(6), QStringLiteral("r1"));
    // A blank row prints as six empty tab fields followed by its remark.
    EXPECT_EQ(j.Rows[1], QStringLiteral("\t\t\t\t\t\tgap"));

    // Without a memo text no memo lines; zero widths share equally.
    c.Comments.clear();
    // All widths 0 share the page equally: 100 divided by 7 gives 14 each, and without memo lines
    // the head lines drop to four.
    c.ColWidth = {0, 0, 0, 0, 0, 0, 0};
    const TWrkPrintJob k = c.PrintJob(QDateTime::currentDateTime());
    EXPECT_EQ(k.HeadLines.size(), 4);
    EXPECT_EQ(k.TabPercents, (QList<int>{14, 14, 14, 14, 14, 14, 14}));
}

}  // namespace
