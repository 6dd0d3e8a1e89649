// The address editor: lists and typed addresses headless on a sample
// configuration, then the window driven by object name, modeless and modal.

#include "desktop/max_placement.h"
#include "desktop/text_fit.h"
#include "desktop/window_modal.h"
#include "dialogs/glyph_button.h"
#include "lists/adr_edit.h"
#include "project/vortalin_prj.h"
#include "tools/cfgtool/cfg_source.h"

#include "screen_size.h"
#include "temp_dir.h"
#include "screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Reads data/configs/typeNNNN.json from the source tree, with the id padded to four digits (21
// gives type0021.json). Returns null if the file cannot be opened or CfgSourceFromJsonText fails;
// the parse errors are dropped.
std::shared_ptr<TCfgRec> sampleCfg(int id)
{
    QFile f(QDir(qeltest::sourceDir()).filePath(QStringLiteral("data/configs/type%1.json").arg(id, 4, 10, QLatin1Char('0'))));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    CfgSource src;
    QStringList errors;
    return CfgSourceFromJsonText(f.readAll(), src, errors) ? src.cfg : nullptr;
}

// Answers the project's questions; the configuration choice runs a hook
// while the entry being added has no configuration yet.
class HookInteraction : public IPrjInteraction {
public:
    // Returns the Cancel choice passed in, so every question the project asks is answered with
    // cancel.
    int Message(const QStringList&, const QStringList&, const QString&, int, const QString&,
                const QString&, const QString&, int, int Cancel) override
    {
        return Cancel;
    }
    QString ChooseSaveFile(const TSaveDlgOptions&) override { return {}; }
    // Runs the hook, then declines with -1; AddInv then returns -2, as the test of an entry still
    // being added expects.
    int ChooseCfg(int, bool) override
    {
        if (onChooseCfg)
            onChooseCfg();
        return -1;
    }
    bool EditInv(TInvEditData&) override { return false; }
    // Every offer to add a file is answered with -2.
    int AskAddFile(const QString&, const QStringList&) override { return -2; }
    std::function<void()> onChooseCfg;
};

// Inverter 3 has sample type 21, inverter 5 a type without groups.
class AdrEditTest : public ::testing::Test {
protected:
    // Sample type 21 gets one extra group, which as the 11th group has index 10. Configuration 99
    // has no groups at all.
    void SetUp() override
    {
        auto cfg = sampleCfg(21);
        ASSERT_TRUE(cfg);
        // One group without parameters.
        TGrpRec* empty = cfg->GrpList.AddNew();
        // 0x4000 lies past the sample's groups, and no parameter is added, so this group stays
        // empty.
        empty->BaseAddr = 0x4000;
        empty->IdChar = {'e', 'm'};
        empty->Name.Set(0, QStringLiteral("Empty"));
        prj.Append(cfg);
        auto bare = std::make_shared<TCfgRec>();
        bare->CfgId = 99;
        prj.Append(bare);
        // Set before AddInv, so that any question AddInv asks goes to ui.
        prj.SetInteraction(ui);
        ASSERT_EQ(prj.AddInv(3, 21, QStringLiteral("A"), prOffline, true), 0);
        ASSERT_EQ(prj.AddInv(5, 99, QStringLiteral("B"), prOffline, true), 0);
        lists.Project = &prj;
    }

    // Shared, so that tests can set onChooseCfg on the same object that the project calls.
    std::shared_ptr<HookInteraction> ui = std::make_shared<HookInteraction>();
    TVortalinPrj prj;
    TAdrEditLists lists;
};

// A trailing h reads hex; d or no suffix reads decimal. Spaces around the text are ignored, and
// empty text gives 0. A comma or dot ends the number, so "12.9h" gives 12, not hex. Values above
// 0x7FFF, signs, overflow and letters without digits give -1.
TEST(AdrEditDirect, TypedAddresses)
{
    const std::pair<const char*, int> cases[] = {
        {"1A2Bh", 0x1A2B}, {"6699d", 6699}, {"6699", 6699}, {"12,5", 12}, {"12.9h", 12},
        {"  0101H ", 0x101}, {"", 0}, {"   ", 0}, {"7fffh", 0x7FFF}, {"32767", 0x7FFF},
        {"8000h", -1}, {"32768", -1}, {"abc", -1}, {"h", -1}, {"d", -1}, {",5", -1},
        {"1ad", -1}, {"-5", -1}, {"99999999999999999999", -1}, {"fffffffffffffffffffh", -1},
        {"12 34", 12},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(TAdrEditLists::ReadDirectEntry(QString::fromLatin1(text)), want) << '"' << text << '"';
    // DirectText writes four upper-case hex digits and h, so 0x0E becomes "000Eh".
    EXPECT_EQ(TAdrEditLists::DirectText(0x1A2B), "1A2Bh");
    EXPECT_EQ(TAdrEditLists::DirectText(0x0E), "000Eh");
    // Whatever text DirectText gives for -1 reads back as invalid.
    EXPECT_EQ(TAdrEditLists::ReadDirectEntry(TAdrEditLists::DirectText(-1)), -1);
}

TEST_F(AdrEditTest, ListsSelectTheAddress)
{
    // The high byte 0x01 selects group dr at list index 1, and the low byte 0x03 selects its third
    // parameter at index 2.
    lists.Address = 0x0103;
    lists.FillLists(3);
    EXPECT_EQ(lists.Inverter, 3);
    // The sample has ten groups plus the empty one added in SetUp.
    ASSERT_EQ(lists.Groups.size(), 11);
    EXPECT_EQ(lists.Groups[1], "dr Drive");
    EXPECT_EQ(lists.GroupIndex, 1);
    ASSERT_EQ(lists.Params.size(), 12);
    EXPECT_EQ(lists.Params[2], "dr03 Acceleration time");
    EXPECT_EQ(lists.ParamIndex, 2);
    EXPECT_EQ(lists.Address, 0x0103);

    // Choosing a group selects its first parameter and takes that parameter's address: group index
    // 3 gives 0x0301.
    lists.ChooseGroup(3);
    EXPECT_EQ(lists.Params[0], "ct01 Control word");
    EXPECT_EQ(lists.ParamIndex, 0);
    EXPECT_EQ(lists.Address, 0x0301);
    lists.ChooseParam(1);
    EXPECT_EQ(lists.Address, 0x0302);
}

TEST_F(AdrEditTest, MissingGroupOrParameterSelectsTheFirst)
{
    // Group 0x07 does not exist: first group, first parameter.
    lists.Address = 0x0705;
    // The fallback address is that of the first group's first parameter, 0x0001.
    lists.FillLists(3);
    EXPECT_EQ(lists.GroupIndex, 0);
    EXPECT_EQ(lists.ParamIndex, 0);
    EXPECT_EQ(lists.Address, 0x0001);
    // Group exists, parameter does not.
    lists.Address = 0x01FE;
    // Group dr exists but has no parameter 0xFE, so its first parameter 0x0101 is taken.
    lists.FillLists(3);
    EXPECT_EQ(lists.GroupIndex, 1);
    EXPECT_EQ(lists.ParamIndex, 0);
    EXPECT_EQ(lists.Address, 0x0101);
}

TEST_F(AdrEditTest, EmptyListsAndTheAddressTheyLeave)
{
    // Not in the project: both empty, the address as given.
    lists.Address = 0x0101;
    // Addresses that are not inverters of the project, in range or not, leave both lists empty and
    // no configuration held.
    for (int inv : {-1, 4, 240, 1000}) {
        lists.FillLists(inv);
        EXPECT_TRUE(lists.Groups.isEmpty()) << inv;
        EXPECT_TRUE(lists.Params.isEmpty()) << inv;
        EXPECT_EQ(lists.Address, 0x0101) << inv;
        EXPECT_FALSE(lists.Cfg());
    }
    // A configuration without groups: nothing to pick.
    lists.FillLists(5);
    // Unlike an unknown inverter, a known one without groups keeps its number but sets the address
    // to -1.
    EXPECT_TRUE(lists.Groups.isEmpty());
    EXPECT_EQ(lists.Address, -1);
    EXPECT_EQ(lists.Inverter, 5);
    // A group without parameters.
    lists.Address = 0x4000;
    // The empty group is found at index 10; with no parameter to select, ParamIndex and Address
    // are -1.
    lists.FillLists(3);
    EXPECT_EQ(lists.GroupIndex, 10);
    EXPECT_TRUE(lists.Params.isEmpty());
    EXPECT_EQ(lists.ParamIndex, -1);
    EXPECT_EQ(lists.Address, -1);
    // Going back to a group with parameters restores a real address, and returning to the empty
    // group gives -1 again.
    lists.ChooseGroup(1);
    EXPECT_EQ(lists.Address, 0x0101);
    lists.ChooseGroup(10);
    EXPECT_EQ(lists.Address, -1);
    lists.ChooseParam(0);
    EXPECT_EQ(lists.Address, -1);
}

TEST_F(AdrEditTest, EntryStillBeingAddedHasNoLists)
{
    bool ran = false;
    // The hook runs inside AddInv while entry 7 already exists but has no configuration; filling
    // the lists at that moment must give empty lists.
    ui->onChooseCfg = [&] {
        ASSERT_TRUE(prj.GetInv(7));
        EXPECT_FALSE(prj.GetInv(7)->Cfg);
        lists.Address = 0x0101;
        lists.FillLists(7);
        ran = true;
    };
    // With false as the last argument, AddInv asks for a configuration, and the -1 answer makes it
    // return -2.
    EXPECT_EQ(prj.AddInv(7, 50, QStringLiteral("C"), prOffline, false), -2);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(lists.Groups.isEmpty());
    EXPECT_EQ(lists.Address, -1);
}

TEST_F(AdrEditTest, HeldConfigurationOutlivesTheProjectsEntry)
{
    lists.Address = 0x0302;
    lists.FillLists(3);
    // Cfg() hands out a shared pointer, taken here as weak so that the test can see whether
    // anything still holds it.
    const std::weak_ptr<TCfgRec> shown = lists.Cfg();
    // After the entry and the configuration id are removed from the project, the lists still keep
    // the configuration alive, so choosing still works: group 1, parameter index 3 gives 0x0104.
    prj.RemoveInv(3);
    prj.DeleteCfgId(21);
    ASSERT_FALSE(shown.expired());
    lists.ChooseGroup(1);
    lists.ChooseParam(3);
    EXPECT_EQ(lists.Address, 0x0104);
}

// Drives TfrmAdrEdit through its children found by object name, on the project prepared by
// AdrEditTest.
class AdrEditWindow : public AdrEditTest {
protected:
    void SetUp() override
    {
        AdrEditTest::SetUp();
        form.SetProject(&prj);
    }

public:
    template <class T>
    T* child(const char* name) { return form.findChild<T*>(QString::fromLatin1(name)); }
    TVarneGlyphButton* ok() { return child<TVarneGlyphButton>("OkButton"); }
    TVarneGlyphButton* cancel() { return child<TVarneGlyphButton>("CancelButton"); }
    // Opens modeless with the caption "Row 4"; each address confirmed with OK is appended to got.
    void open(int inv, int16_t address, bool keepOpen = false)
    {
        form.EditAddress(inv, QStringLiteral("Row 4"), keepOpen, [this](int16_t a) { got.push_back(a); },
                         address);
    }
    // The radio click switches the editor to direct entry before the text is set.
    void typeDirect(const QString& text)
    {
        child<QRadioButton>("RadioButton1")->click();
        child<QLineEdit>("Edit1")->setText(text);
    }
    // Runs act once the editor is shown modally; fails and cancels a
    // dialog left open.
    void whenModal(std::function<void()> act)
    {
        // The zero-delay timer only fires once the modal call has entered its event loop, so act
        // runs while the editor is modal.
        QTimer::singleShot(0, &form, [this, act] {
            if (!form.isVisible() || OpenModalWindow() != &form) {
                ADD_FAILURE() << "editor not modal";
                return;
            }
            act();
            // The guard lets the late check skip a form that no longer exists. After three seconds
            // it ends a dialog still open with result 2, so that the test does not hang.
            QPointer<TfrmAdrEdit> guard(&form);
            QTimer::singleShot(3000, [guard] {
                if (guard && guard->isVisible()) {
                    ADD_FAILURE() << "modal editor left open";
                    guard->done(2);
                }
            });
        });
    }

    TfrmAdrEdit form;
    std::vector<int> got;
};

TEST_F(AdrEditWindow, NothingWithoutProjectAndNoNewProjectWhileVisible)
{
    // Without a project the editor never opens: the modal call returns 2 and leaves the address as
    // it was.
    TfrmAdrEdit bare;
    bare.EditAddress(3, QString(), false, [](int16_t) {}, 0x101);
    EXPECT_FALSE(bare.isVisible());
    int16_t a = 0x0101;
    EXPECT_EQ(bare.EditAddressModal(3, QString(), a), 2);
    EXPECT_EQ(a, 0x0101);

    // While the editor is visible, SetProject is ignored, whether given another project or
    // nullptr.
    open(3, 0x0101);
    TVortalinPrj other;
    form.SetProject(&other);
    EXPECT_EQ(form.Lists().Project, &prj);
    form.SetProject(nullptr);
    EXPECT_TRUE(form.EditorEnabled());
    // Once hidden, SetProject(nullptr) takes effect and disables the editor.
    form.hide();
    form.SetProject(nullptr);
    EXPECT_FALSE(form.EditorEnabled());
}

TEST_F(AdrEditWindow, ListSelectionAndOk)
{
    open(3, 0x0103);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(child<QLabel>("Label1")->text(), "Row 4");
    EXPECT_TRUE(child<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(child<QLineEdit>("Edit1")->isEnabled());
    auto* groups = child<QComboBox>("ComboBox1");
    auto* params = child<QComboBox>("ComboBox2");
    EXPECT_EQ(groups->currentText(), "dr Drive");
    EXPECT_EQ(params->currentText(), "dr03 Acceleration time");
    // Emitting activated stands in for a user's pick; the parameter list is refilled for group ct.
    groups->activated(3);
    EXPECT_EQ(params->currentText(), "ct01 Control word");
    // setCurrentIndex does not emit activated, so both are needed for the pick to reach the lists.
    params->setCurrentIndex(2);
    params->activated(2);
    ok()->click();
    EXPECT_EQ(got, std::vector<int>{0x0303});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdrEditWindow, DirectEntry)
{
    // 0x0E02 is not in the lists, but switching to direct entry shows it as "0E02h".
    open(3, 0x0E02);
    typeDirect(QString());
    EXPECT_TRUE(child<QLineEdit>("Edit1")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("ComboBox1")->isEnabled());
    child<QRadioButton>("RadioButton1")->click();
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), "0E02h");
    // Invalid: OK does nothing, the window stays.
    for (const char* bad : {"8000h", "xyz"}) {
        // For invalid text, OK neither reports nor closes, and Address() reads -1.
        typeDirect(QString::fromLatin1(bad));
        ok()->click();
        EXPECT_TRUE(got.empty()) << bad;
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Address(), -1);
    }
    typeDirect(QStringLiteral("1A2Bh"));
    ok()->click();
    EXPECT_EQ(got, std::vector<int>{0x1A2B});
}

TEST_F(AdrEditWindow, KeepOpenAndCloseSettings)
{
    // keepOpen leaves the window up after OK. A second open with CloseOnOK false does the same,
    // and both addresses are reported in order.
    open(3, 0x0101, true);
    ok()->click();
    EXPECT_TRUE(form.isVisible());
    open(3, 0x0102, false);
    form.CloseOnOK = false;
    ok()->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(got, (std::vector<int>{0x0101, 0x0102}));
    // CloseOnCancel decides whether Cancel hides the modeless editor.
    form.CloseOnCancel = false;
    cancel()->click();
    EXPECT_TRUE(form.isVisible());
    form.CloseOnCancel = true;
    cancel()->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdrEditWindow, DetachedAndEmptyLists)
{
    open(3, 0x0101);
    // Re-opening with inverter -1 detaches the visible editor: both lists empty, OK disabled,
    // window still shown.
    form.EditAddress(-1, QString(), false, nullptr, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_EQ(child<QComboBox>("ComboBox1")->count(), 0);
    EXPECT_EQ(child<QComboBox>("ComboBox2")->count(), 0);
    // A group without parameters: OK does nothing.
    open(3, 0x4000);
    // Only the group list is filled; with no parameter to confirm, OK reports nothing and the
    // window stays.
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "em Empty");
    ok()->click();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(AdrEditWindow, LanguageRefillsAVisibleEditor)
{
    // Gives group dr an English name, so that a language switch changes what the list shows.
    prj.GetInv(3)->Cfg->GrpList.GetItem(1)->Name.Set(1, QStringLiteral("Antrieb"));
    open(3, 0x0101);
    // A visible editor refills its lists at once in the new language.
    form.SetLanguage(1);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "dr Antrieb");
    // A hidden editor is not refilled, so the English text stays until the next open, which reads
    // language 0 again.
    form.hide();
    form.SetLanguage(0);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "dr Antrieb");
    open(3, 0x0101);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "dr Drive");
}

// One action done while the editor is modal, with the return value and address expected after it.
struct ModalCase {
    const char* name;
    std::function<void(AdrEditWindow&)> act;
    int result;
    int address;
};

TEST_F(AdrEditWindow, ModalCalls)
{
    // OK returns 1 and Cancel, escape or close return 2. An invalid typed address still returns 1
    // but with -1. Ending without OK leaves the address as passed, 0x0302.
    const ModalCase cases[] = {
        {"list OK", [](AdrEditWindow& t) { t.ok()->click(); }, 1, 0x0302},
        {"group chosen", [](AdrEditWindow& t) { t.child<QComboBox>("ComboBox1")->activated(1); t.ok()->click(); }, 1, 0x0101},
        {"typed", [](AdrEditWindow& t) { t.typeDirect(QStringLiteral("6699d")); t.ok()->click(); }, 1, 6699},
        {"typed invalid", [](AdrEditWindow& t) { t.typeDirect(QStringLiteral("8000h")); t.ok()->click(); }, 1, -1},
        {"cancel", [](AdrEditWindow& t) { t.cancel()->click(); }, 2, 0x0302},
        {"escape", [](AdrEditWindow& t) { t.form.reject(); }, 2, 0x0302},
        {"closed", [](AdrEditWindow& t) { t.form.close(); }, 2, 0x0302},
    };
    form.CloseOnCancel = false;  // the modal form ends on Cancel all the same
    for (const ModalCase& c : cases) {
        open(3, 0x0101);  // a visible modeless edit is closed first
        bool okEnabled = false;
        whenModal([&] {
            okEnabled = ok()->isEnabled();
            c.act(*this);
        });
        // 0x0302 is both the address passed in and the one the lists start from, so "list OK"
        // hands it back unchanged.
        int16_t address = 0x0302;
        EXPECT_EQ(form.EditAddressModal(3, QStringLiteral("Channel A"), address), c.result) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
        EXPECT_TRUE(okEnabled) << c.name;
        EXPECT_FALSE(form.isVisible()) << c.name;
        // The modal result goes only through the address argument; the modeless callback from open
        // is never called.
        EXPECT_TRUE(got.empty()) << c.name;
    }
}

// The scope asks for a channel's address modally, on a 1024 x 768 screen:
// a long description is cut with an ellipsis inside the work area, the
// buttons keep their size in sight, and a short one after it gives the
// small window again.
TEST_F(AdrEditWindow, ALongDescriptionStaysInsideTheWorkAreaOfA1024x768ScreenAndAShortOneShrinksItAgain)
{
    // The layout checks hold only on a 1024 x 768 screen; elsewhere the test passes without
    // checking.
    if (!qeltest::onScreenOfSize(1024, 768))
        return;
    // Installs the text fitting, whose eliding the test reads from Label1.Elided().
    InstallTextFit();
    QWidget bar;  // its frame is the estimate of the editor's before that is framed
    // The bar's frame is passed to SetMaxPlacementBar, and MaxPlacementFrame also takes it to
    // derive the work area the editor must stay inside.
    bar.setGeometry(0, 0, 400, 60);
    bar.show();
    SetMaxPlacementBar(&bar);
    const QRect work = MaxPlacementFrame(QGuiApplication::primaryScreen()->availableGeometry(), bar.frameGeometry());
    form.SetCancelText(QStringLiteral("Abbrechen"));
    // The phrase has 36 characters; eight copies make 288, cut to 230.
    const QString longText = QStringLiteral("Parameter address CH A of the drive ").repeated(8).left(230);
    struct Shown {
        int width;
        bool cut;
        QRect ok, cancel;
    };
    QList<Shown> shown;
    // Lengths 230, 60 and 4, in that order, so the window must shrink again after the long text.
    for (const QString& text : {longText, longText.left(60), QStringLiteral("CH A")}) {
        SCOPED_TRACE(text.size());
        whenModal([&] {
            // Checked while the editor is shown; the x position and width are printed when the
            // form leaves the work area.
            EXPECT_TRUE(work.contains(form.frameGeometry())) << form.frameGeometry().x() << ", " << form.frameGeometry().width();
            EXPECT_LE(form.Label1->geometry().right() + 1, form.width());
            // Records width, eliding and button places, then cancels, so that each modal call
            // returns 2.
            shown.append({form.width(), form.Label1->Elided(), ok()->geometry(), cancel()->geometry()});
            cancel()->click();
        });
        int16_t address = 0x0101;
        EXPECT_EQ(form.EditAddressModal(3, text, address), 2);
    }
    SetMaxPlacementBar(nullptr);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].cut);
    EXPECT_FALSE(shown[1].cut);
    EXPECT_FALSE(shown[2].cut);
    // The width falls with each shorter text, so the window follows the text rather than keeping
    // its widest size.
    EXPECT_LT(shown[1].width, shown[0].width);
    EXPECT_LT(shown[2].width, shown[1].width);
    // Cancel ends 10 pixels before the form's right edge, and OK ends 10 pixels before Cancel
    // starts, each at the size it has for the short text.
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.width);
        EXPECT_EQ(s.ok.size(), shown[2].ok.size());
        EXPECT_EQ(s.cancel.size(), shown[2].cancel.size());
        // Side by side at the right edge, in sight.
        EXPECT_EQ(s.cancel.right() + 1 + 10, s.width);
        EXPECT_EQ(s.ok.right() + 1 + 10, s.cancel.x());
    }
    // Even with the German cancel text, the Cancel button stays at most 150 pixels wide.
    EXPECT_LE(shown[2].cancel.width(), 2 * 75);
}

TEST_F(AdrEditWindow, Screenshot)
{
    form.SetCaptionText(QStringLiteral("Address Editor"));
    form.SetDirectText(QStringLiteral("Direct entry"));
    form.SetListText(QStringLiteral("From list"));
    open(3, 0x0103);
    // The two lists share the width: the first is half of it less 8, and the second starts 4 past
    // the middle.
    EXPECT_EQ(child<QComboBox>("ComboBox1")->width(), form.width() / 2 - 8);
    EXPECT_EQ(child<QComboBox>("ComboBox2")->x(), form.width() / 2 + 4);
    qeltest::saveScreenshot(form, QStringLiteral("adr_edit.png"));
}

}  // namespace
