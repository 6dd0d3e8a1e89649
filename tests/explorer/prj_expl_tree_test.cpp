// The explorer's tree and pages without a display.
#include "prj_expl_fixture.h"

using namespace expltest;

namespace {

// Collects the Text of each direct child in order, so that a node's children can be compared as
// one list.
QStringList childTexts(const TExplNode* n)
{
    QStringList out;
    for (const auto& c : n->Children)
        out << c->Text;
    return out;
}

class ExplTree : public ::testing::Test {
protected:
    // Must run after the inverters are added, because the tree is built from the project as it
    // stands at this call.
    void build()
    {
        core.Project = &p.prj;
        core.BuildTree();
    }
    // Inverters come first under the root, in address order, so inv(0) is the inverter with the
    // lowest address.
    TExplNode* inv(int i) { return core.Root()->Children[size_t(i)].get(); }
    // An inverter's first child is its groups node, and g counts only the groups that this node
    // shows.
    TExplNode* group(int invIdx, int g) { return inv(invIdx)->Children.front()->Children[size_t(g)].get(); }

    // Members are destroyed in reverse order, so core, which holds a pointer to p.prj, goes before
    // the project it points at.
    ExplProject p;
    TPrjExplCore core;
};

// With no inverters, the root carries the project name and only the file-link node, and the root
// itself is selected.
TEST_F(ExplTree, EmptyProjectShowsRootWithFileLinksOnly)
{
    p.prj.PrjName = QStringLiteral("Leer");
    build();
    EXPECT_EQ(core.Root()->Text, QStringLiteral("Leer"));
    EXPECT_EQ(childTexts(core.Root()), QStringList{"Alle Dateiverknüpfungen"});
    EXPECT_EQ(childTexts(core.Root()->Children.front().get()),
              (QStringList{"Arbeitslisten", "Parameterlisten", "Scope Dateien", "Andere Dateien"}));
    EXPECT_EQ(core.Selected(), core.Root());
    EXPECT_EQ(core.PageMode, pmProject);
    EXPECT_EQ(core.PageMask, 2);
    EXPECT_EQ(core.CurAdr, -1);
    EXPECT_EQ(core.CurSetSel, -10);
}

TEST_F(ExplTree, InvertersInAddressOrderBeforeFileLinksAndFirstGroupSelected)
{
    // Added out of address order (5, 1, 3) to show that the tree sorts them: Eins, Drei, Fuenf.
    p.add(5, 100, QStringLiteral("Fuenf"));
    p.add(1, 101, QStringLiteral("Eins"));
    p.add(3, 100, QStringLiteral("Drei"));
    build();
    EXPECT_EQ(childTexts(core.Root()), (QStringList{"Eins", "Drei", "Fuenf", "Alle Dateiverknüpfungen"}));
    // Inverter: groups, then its four file nodes.
    EXPECT_EQ(childTexts(inv(0)),
              (QStringList{"Gruppen", "Arbeitslisten", "Parameterlisten", "Scope Dateien", "Andere Dateien"}));
    // Inverters are added offline, so each starts with the not-connected image.
    EXPECT_EQ(inv(0)->Image, imgNotConnected);
    // Building selects the first shown group of the first inverter, which sets CurAdr to that
    // inverter's address and opens the parameter list.
    EXPECT_EQ(core.Selected(), group(0, 0));
    EXPECT_EQ(core.CurAdr, 1);
    EXPECT_EQ(core.PageMode, pmParaList);
    EXPECT_EQ(core.Panels[0], QStringLiteral("Umrichter: 1"));
    // The selected inverter 1 uses configuration 101, which is old style, and its set addressing
    // reads Indirekt.
    EXPECT_EQ(core.Panels[1], QStringLiteral("Satzadressierung: Indirekt"));

    // Old style shows every group and parameter, hidden ones included.
    EXPECT_EQ(childTexts(inv(0)->Children.front().get()),
              (QStringList{"dr: Antrieb", "sy: System", "hg: Verborgen"}));
    EXPECT_EQ(childTexts(group(0, 0)),
              (QStringList{"d1: Sollwert", "d2: Strom", "d3: Zaehler", "d4: Versteckt", "d5: Service", "d6: Modus"}));
    // NewStyle filters by visibility and access level.
    EXPECT_EQ(childTexts(inv(1)->Children.front().get()), (QStringList{"dr: Antrieb", "sy: System"}));
    EXPECT_EQ(childTexts(group(1, 0)), (QStringList{"d1: Sollwert", "d2: Strom", "d3: Zaehler", "d6: Modus"}));
    // Shortcut images: capital Q is SHORTCUT_Q, a digit none.
    EXPECT_EQ(group(1, 0)->Image, 25);
    EXPECT_EQ(group(1, 1)->Image, imgShortcutNone);
    // A lower-case letter counts from imgShortcutA, so 'h' is 7 images past it.
    EXPECT_EQ(group(0, 2)->Image, imgShortcutA + ('h' - 'a'));
}

TEST_F(ExplTree, FiltersFollowTheSettings)
{
    p.add(1, 100, QStringLiteral("A"));
    // Set before build, ShowInvisible adds d4 and also the group HG with Prop 0, hence 3 groups;
    // d5 still needs ShowSupervisor.
    core.ShowInvisible = true;
    build();
    EXPECT_EQ(childTexts(group(0, 0)), (QStringList{"d1: Sollwert", "d2: Strom", "d3: Zaehler", "d4: Versteckt",
                                                    "d6: Modus"}));
    EXPECT_EQ(inv(0)->Children.front()->Children.size(), 3u);
    // The supervisor filter only takes effect when the tree is rebuilt; after that all six
    // parameters of DR are shown.
    core.ShowSupervisor = true;
    core.RebuildTree();
    EXPECT_EQ(group(0, 0)->Children.size(), 6u);
}

TEST_F(ExplTree, PlainTextChildrenAndImages)
{
    p.add(1, 100, QStringLiteral("A"));
    build();
    // Modus is d6, the last parameter in the group.
    TExplNode* modus = group(0, 0)->Children.back().get();
    EXPECT_EQ(modus->Image, imgDotGreen);
    EXPECT_TRUE(modus->Children.empty());

    // The plain-text children only appear after a rebuild: a "PT-Index: 7" node holding the
    // definition "Modus" with its entry "Ein".
    core.SetShowPTInfo(true);
    core.RebuildTree();
    modus = group(0, 0)->Children.back().get();
    EXPECT_EQ(modus->Image, imgDotBlue);
    ASSERT_EQ(modus->Children.size(), 1u);
    const TExplNode* pt = modus->Children.front().get();
    EXPECT_EQ(pt->Text, QStringLiteral("PT-Index: 7"));
    EXPECT_EQ(pt->Kind, nkPlainText);
    ASSERT_EQ(pt->Children.size(), 1u);
    EXPECT_EQ(pt->Children.front()->Text, QStringLiteral("Modus"));
    EXPECT_EQ(childTexts(pt->Children.front().get()), QStringList{"Ein"});

    // Switching plain-text info off only changes the image.
    core.SetShowPTInfo(false);
    EXPECT_EQ(modus->Image, imgDotGreen);
    // CanExpand answers from the settings, not from the children a node holds: Modus still holds
    // its plain-text node, and the group still holds parameters, yet neither can expand until
    // ShowParaInfo is set.
    EXPECT_FALSE(core.CanExpand(modus));
    EXPECT_FALSE(core.CanExpand(group(0, 0)));
    core.ShowParaInfo = true;
    EXPECT_TRUE(core.CanExpand(group(0, 0)));
}

TEST_F(ExplTree, LanguageSwitchRenamesInPlace)
{
    p.add(1, 100, QStringLiteral("A"));
    core.SetShowPTInfo(true);
    build();
    // PT info is on, but these are the parameter-list rows of DR in NewStyle: d1, d2, d3 and d6.
    ASSERT_EQ(core.Rows.size(), 4u);
    // Expanding row 0, the per-set d1, inserts its set rows after it, so Rows[1] becomes "Satz 0".
    core.ExpandSets(0);
    TExplNode* g = group(0, 0);
    // Nodes, rows and page fields are renamed in place, so the pointer g taken before the switch
    // still names the same node.
    core.SetLanguage(1);
    EXPECT_EQ(g->Text, QStringLiteral("dr: Antrieb EN"));
    EXPECT_EQ(g->Children.front()->Text, QStringLiteral("d1: Sollwert EN"));
    EXPECT_EQ(g->Children.back()->Children.front()->Children.front()->Text, QStringLiteral("Mode"));
    EXPECT_EQ(core.Rows[0].Name, QStringLiteral("Sollwert EN"));
    EXPECT_EQ(core.Rows[1].Name, QStringLiteral("Satz 0"));
    EXPECT_EQ(core.Fields.value("lbGrpName"), QStringLiteral("Antrieb EN"));
    // Any other value counts as 0.
    core.SetLanguage(5);
    EXPECT_EQ(g->Text, QStringLiteral("dr: Antrieb"));
}

TEST_F(ExplTree, ShortcutKeysAndEnterOrder)
{
    p.add(1, 100, QStringLiteral("A"));
    build();
    // No group has shortcut x, so the call fails and the selection stays.
    EXPECT_FALSE(core.SelectShortcut(u'x'));
    EXPECT_EQ(core.Selected(), group(0, 0));
    core.Select(group(0, 1));
    EXPECT_FALSE(core.SelectShortcut(u'1'));  // a digit is no shortcut letter
    EXPECT_EQ(core.Selected(), group(0, 1));
    // Lower-case q matches the group whose shortcut is capital Q.
    EXPECT_TRUE(core.SelectShortcut(u'q'));
    EXPECT_EQ(core.Selected(), group(0, 0));
    // The enter order goes from a group to its first parameter, and from the last parameter to the
    // next group.
    EXPECT_EQ(NextNodeInOrder(group(0, 0)), group(0, 0)->Children.front().get());
    EXPECT_EQ(NextNodeInOrder(group(0, 0)->Children.back().get()), group(0, 1));
}

TEST_F(ExplTree, NodeStateNameAndFileUpdates)
{
    p.add(2, 100, QStringLiteral("A"));
    build();
    // Inverter 2 is the only inverter, so it is inv(0).
    core.Select(inv(0));
    EXPECT_EQ(core.PageMode, pmInverter);
    EXPECT_EQ(core.Fields.value("lbInvState"), QStringLiteral("keine Verbindung"));
    EXPECT_EQ(core.Fields.value("lbInvProt"), QStringLiteral("Offline"));
    EXPECT_EQ(core.LastRow, 0);
    // SetInvState takes the inverter's address; the codes -2 and -3 change both the image and the
    // state text of the inverter page.
    core.SetInvState(2, -2);
    EXPECT_EQ(inv(0)->Image, imgConnected);
    EXPECT_EQ(core.Fields.value("lbInvState"), QStringLiteral("Verbindung aktiv"));
    core.SetInvState(2, -3);
    EXPECT_EQ(inv(0)->Image, imgIncorrectId);
    EXPECT_EQ(core.Fields.value("lbInvState"), QStringLiteral("Verbindung mit falscher ID"));

    // Renaming in the project alone does not change the tree; UpdateInvNames reads the names
    // again.
    p.prj.GetInv(2)->SetName(QStringLiteral("Neu"));
    core.UpdateInvNames();
    EXPECT_EQ(inv(0)->Text, QStringLiteral("Neu"));

    // Links are held both project-wide and per inverter; UpdateFileLists gathers them for the
    // explorer.
    p.prj.WorkFiles << QStringLiteral("/data/global.wl5");
    p.prj.GetInv(2)->WorkFiles << QStringLiteral("/data/inv/own.wl5");
    p.prj.GetInv(2)->ScopeFiles << QStringLiteral("/data/a.sc5");
    core.UpdateFileLists();
    // A kind-specific list gives the project's links first, then the inverter's. The all-files
    // list also holds the inverter's scope file, which comes before its own work list.
    EXPECT_EQ(core.FileList(flWork), (QStringList{"/data/global.wl5", "/data/inv/own.wl5"}));
    EXPECT_EQ(core.FileList(flAll), (QStringList{"/data/global.wl5", "/data/a.sc5", "/data/inv/own.wl5"}));
    // The inverter's own work-list node.
    core.Select(inv(0)->Children[1].get());
    // Children[1] is the inverter's work-list node, so only its own file is listed, not the
    // project-wide one.
    EXPECT_EQ(core.PageMode, pmWorkLists);
    ASSERT_EQ(core.Rows.size(), 1u);
    EXPECT_EQ(core.Rows[0].Caption, QStringLiteral("own.wl5"));
    // A row splits a path into the file name as caption and the directory, with its trailing
    // slash, as name.
    EXPECT_EQ(core.Rows[0].Name, QStringLiteral("/data/inv/"));
    QString opened;
    core.OnPrjChgReq = [&](QObject*, int code, const QString& f) { opened = QString::number(code) + f; };
    // Activating a file row calls OnPrjChgReq with code 0 and the full path rebuilt from both
    // parts.
    EXPECT_TRUE(core.ActivateRow(0));
    EXPECT_EQ(opened, QStringLiteral("0/data/inv/own.wl5"));
    // The list of all links opens nothing.
    opened.clear();
    // The root's last child is the all-links node; its rows can be shown but activating one
    // returns false and calls nothing.
    core.Select(core.Root()->Children.back().get());
    EXPECT_EQ(core.PageMode, pmAllFiles);
    EXPECT_EQ(core.Rows.size(), 3u);
    EXPECT_FALSE(core.ActivateRow(0));
    EXPECT_TRUE(opened.isEmpty());

    p.prj.PrjName = QStringLiteral("Anlage");
    // UpdatePrjProps refreshes the root text from PrjName, and the window caption from DefPrjName.
    core.UpdatePrjProps();
    EXPECT_EQ(core.Root()->Text, QStringLiteral("Anlage"));
    EXPECT_EQ(core.Caption, QStringLiteral("Projekt-Explorer - ") + p.prj.DefPrjName());
}

TEST_F(ExplTree, GroupWithoutShownParametersAndInverterWithoutShownGroups)
{
    // Configuration 102 has one group whose only parameter has flags 0. Configuration 103 has only
    // a Prop 0 group, so in NewStyle nothing of it is shown.
    auto empty = std::make_shared<TCfgRec>();
    empty->CfgId = 102;
    empty->NewStyle = 1;
    auto g = MakeGroup("EE", 'e', QStringLiteral("Leer"), 0x10, 0x0100);
    g->ParaList.Add(MakePara(0x0101, QStringLiteral("e1"), QStringLiteral("Unsichtbar"), 0x40, 0));
    empty->GrpList.Add(g);
    auto hiddenOnly = std::make_shared<TCfgRec>();
    hiddenOnly->CfgId = 103;
    hiddenOnly->NewStyle = 1;
    hiddenOnly->GrpList.Add(MakeGroup("HH", 'h', QStringLiteral("Versteckt"), 0x00, 0x0100));
    p.prj.Append(empty);
    p.prj.Append(hiddenOnly);
    // Added so that inverter 1 with configuration 103 is inv(0) and inverter 2 with configuration
    // 102 is inv(1).
    p.add(1, 103, QStringLiteral("Ohne"));
    p.add(2, 102, QStringLiteral("Leer"));
    build();
    // No shown group: its groups node is selected.
    EXPECT_EQ(core.Selected(), inv(0)->Children.front().get());
    // With no shown group to select, building falls back to the groups node, whose page lists no
    // rows.
    EXPECT_EQ(core.PageMode, pmGroups);
    EXPECT_TRUE(core.Rows.empty());
    // A group without shown parameters: an empty list, not polled.
    core.Select(group(1, 0));
    // LastRow -1 is the test's mark for a page with no rows to poll.
    EXPECT_EQ(core.PageMode, pmParaList);
    EXPECT_TRUE(core.Rows.empty());
    EXPECT_EQ(core.LastRow, -1);
}

TEST_F(ExplTree, GroupPageAndGroupList)
{
    p.add(1, 100, QStringLiteral("A"));
    build();
    core.Select(inv(0)->Children.front().get());
    EXPECT_EQ(core.PageMode, pmGroups);
    // The groups page lists only the two groups NewStyle shows, one row each as ID and name.
    ASSERT_EQ(core.Rows.size(), 2u);
    EXPECT_EQ(core.Rows[1].Caption + u'|' + core.Rows[1].Name, QStringLiteral("sy|System"));
    EXPECT_EQ(core.ListHeader, (QStringList{"ID:", "Name:"}));
    // Activating a row on the groups page selects that group's node.
    EXPECT_TRUE(core.ActivateRow(1));
    EXPECT_EQ(core.Selected(), group(0, 1));

    core.ShowParaInfo = true;
    core.Select(group(0, 0));
    // With ShowParaInfo the group page is added to the page mask, and its fields are filled from
    // the group record as below.
    EXPECT_EQ(core.PageMask, 9);
    const QMap<QString, QString> want{{"lbGrpIndex", "1"},        {"lbGrpId", "dr"},       {"lbGrpShortcut", "Q"},
                                      {"lbGrpProp", "0010 hex"},  {"lbGrpMaxPara", "0"},   {"lbGrpLastPara", "1"},
                                      {"lbGrpBaseAddr", "0100 hex"}, {"lbGrpName", "Antrieb"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(core.Fields.value(it.key()), it.value()) << it.key().toStdString();
    // The group page tab keeps page mode 4 for the next group.
    core.TabSwitched(3);
    // On the group page tab, copying is off until the tab changes back.
    EXPECT_EQ(core.PageMode, pmGroupPage);
    EXPECT_FALSE(core.CopyOn());
    core.Select(group(0, 1));
    EXPECT_EQ(core.PageMode, pmGroupPage);
    EXPECT_EQ(core.ActivePage, 3);
    core.TabSwitched(0);
    EXPECT_EQ(core.PageMode, pmParaList);
    EXPECT_TRUE(core.CopyOn());
}

// One setting of the d1 record, with the page fields it must produce; only the keys listed are
// checked.
struct ParaPageCase {
    const char* name;
    uint16_t format;
    uint32_t attr, flags;
    QMap<QString, QString> fields;
};

TEST_F(ExplTree, ParameterPageFields)
{
    p.add(1, 100, QStringLiteral("A"));
    build();
    TExplNode* node = group(0, 0)->Children.front().get();
    const std::vector<ParaPageCase> cases{
        {"raw limits, both protections", 0, 0x40, 0x0A,
         {{"lbLowerLim", "0"}, {"lbLowerLimConv", ""}, {"lbResolution", "1"}, {"lbWriteProt", "kein Schreibschutz"},
          {"lbAttr", "00000040 hex"}, {"lbFlags", "0000000A hex"}, {"lbAddr", "0101 hex"}, {"lbFormat", "0000 hex"},
          {"lbProgrammable", "Nein"}, {"lbEnter", "Nein"}}},
        {"converted limits, keypad only", 0x0012, 0x840, 0x22,
         {{"lbLowerLim", "(0) "}, {"lbUpperLim", "(1000) "}, {"lbDefVal", "(50)"}, {"lbResolution", "(1)"},
          {"lbWriteProt", "Ext. Bus"}, {"lbProgrammable", "Ja"}, {"lbEnter", "Ja"}, {"lbFormat", "0012 hex"}}},
        {"variable limits, no protection bit", 0x0012, 0x40 | 0x3000 | 0xC000 | 0x40000, 0,
         {{"lbLowerLim", "( Variabler Wert )"}, {"lbLowerLimConv", ""}, {"lbUpperLim", "( Variabler Wert )"},
          {"lbDefVal", "( Variabler Wert )"}, {"lbWriteProt", "immer Schreibgeschützt"}}},
    };
    for (const ParaPageCase& c : cases) {
        // Each case writes into the same d1 record through the node, then selects the node again
        // so that the page is refilled from the new values.
        TParaRec& para = *node->Para->Para;
        para.Format = c.format;
        para.Attr = c.attr;
        para.Flags = c.flags;
        core.Select(node);
        EXPECT_EQ(core.PageMode, pmParameter);
        EXPECT_EQ(core.PageMask, 0x110);
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
            EXPECT_EQ(core.Fields.value(it.key()), it.value()) << c.name << ' ' << it.key().toStdString();
        // The test expects converted texts whenever a format is set and the attribute has none of
        // the 0x3000 bits; the third case has them and shows the variable-value text instead.
        if (c.format && !(c.attr & 0x3000)) {
            EXPECT_EQ(core.Fields.value("lbLowerLimConv"), para.ValueToText(0, 0, u'+', false).left(24));
            EXPECT_FALSE(core.Fields.value("lbResolutionConv").isEmpty());
        }
    }
    // A converted text longer than 24 characters: 21 and "...".
    TParaRec& para = *node->Para->Para;
    // Size32 lets the upper limit of 2000000000 be held, so the converted text can exceed 24
    // characters.
    para.Attr = 0x40 | ParaAttr::Size32;
    para.Format = 0x0012;
    para.Mul = 1;
    para.Div = 1;
    para.UpperLim = 2000000000;
    core.Select(node);
    const QString full = para.ValueToText(para.UpperLim, 0, u'+', false);
    // A text over 24 characters is cut to 21 plus "...", which is again 24 characters.
    if (full.size() > 24)
        EXPECT_EQ(core.Fields.value("lbUpperLimConv"), full.left(21) + QStringLiteral("..."));
    else
        EXPECT_EQ(core.Fields.value("lbUpperLimConv"), full);
    // A missing write-protection line.
    core.Texts.RWText = QStringList{"a", "b"};
    // With only two lines in RWText, flags 0 asks for a line past the end, and the page shows
    // "ERROR 3" in its place.
    para.Flags = 0;
    core.Select(node);
    EXPECT_EQ(core.Fields.value("lbWriteProt"), QStringLiteral("ERROR 3"));
}

// Inverter 1 is NewStyle (configuration 100) and inverter 2 is old style (configuration 101).
// Their value rows differ by the set addressing of the parameter.
TEST_F(ExplTree, ParameterValueRowsBySetAddressing)
{
    p.add(1, 100, QStringLiteral("New"));
    p.add(2, 101, QStringLiteral("Old"));
    build();
    auto rows = [&] {
        QStringList out;
        for (const TParaValRow& r : core.ParaVal)
            out << r.Caption + u'=' + r.Value;
        return out;
    };
    core.Select(group(0, 0)->Children[0].get());  // per set, NewStyle
    // A per-set parameter has one value row per set, rows 0 to 7, so LastRow is 7 and every value
    // is still unread.
    EXPECT_EQ(core.LastRow, 7);
    EXPECT_EQ(rows()[7], QStringLiteral("7=nicht aktuell"));
    // A parameter that is not per set has one value row; the second row says it cannot be
    // programmed per set.
    core.Select(group(0, 0)->Children[1].get());  // not per set
    EXPECT_EQ(core.LastRow, 0);
    EXPECT_EQ(rows()[0], QStringLiteral("0=nicht aktuell"));
    EXPECT_EQ(rows()[1], QStringLiteral("1=nicht programmierbar"));
    // Old style labels the single row "Ind.", and the next row notes that only indirect addressing
    // is possible.
    core.Select(group(1, 0)->Children[0].get());  // old style
    EXPECT_EQ(core.LastRow, 0);
    EXPECT_EQ(rows()[0], QStringLiteral("Ind.=nicht aktuell"));
    EXPECT_EQ(rows()[1], QStringLiteral("=nur indirekt adressierbar"));
}

} // namespace
