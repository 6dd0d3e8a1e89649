/*
 * Builds the settings dialog's controls at fixed positions, fills them from a TCpSettings and
 * writes the user's choice back into it. Execute runs Fill, then the modal loop, and calls
 * CopyBack only when OK ended it with result 1; Cancel ends it with 2. A stored time-out that no
 * list item matches is kept in FStoredTimeOut, so CopyBack can hand it back unchanged while no
 * item is selected. The dialog sizes itself from its two buttons each time it is shown.
 */
#include "quintel/cp_settings_dlg.h"

#include "config/lang_texts.h"
#include "desktop/text_fit.h"
#include "dialogs/glyph_button.h"
#include "quintel/cp_settings.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

const QStringList& TCPsettings::TimeOutItems()
{
    // Fill and CopyBack read these texts back through TCpSettings::ParseTimeOut, so a stored
    // time-out selects an item only when an item's text parses to exactly that value.
    static const QStringList items{QStringLiteral("20 ms"), QStringLiteral("50 ms"), QStringLiteral("100 ms"),
                                   QStringLiteral("200 ms"), QStringLiteral("500 ms")};
    return items;
}

void SizeDialogToButtons(QWidget* dialog, const QWidget* ok, const QWidget* cancel)
{
    // The width repeats the OK button's left margin to the right of Cancel, and the height leaves
    // 5 pixels below Cancel: with Cancel at x 150, width 120, and OK at x 8, the width is 150 +
    // 120 + 8 = 278; with Cancel at y 200, height 27, the height is 200 + 27 + 5 = 232.
    dialog->setFixedSize(cancel->x() + cancel->width() + ok->x(), cancel->y() + cancel->height() + 5);
    // Wider where its texts or its caption need it.
    FitTexts(dialog);
}

TCPsettings::TCPsettings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TCPsettings"));
    // Each label sits 3 pixels lower than the combo box at the same y, so its text lines up with
    // the box; the rows are 28 pixels apart.
    auto label = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(8, y + 3, 128, 17);
        return l;
    };
    auto combo = [this](const char* name, int y) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(140, y, 130, 22);
        return c;
    };
    Label1 = label("Label1", 8);
    PortBox = combo("PortBox", 8);
    Label2 = label("Label2", 36);
    BaudBox = combo("BaudBox", 36);
    Label3 = label("Label3", 64);
    TimeOutBox = combo("TimeOutBox", 64);
    Label4 = label("Label4", 92);
    LangBox = combo("LangBox", 92);
    // Across both columns, ending under the language box: the note is
    // wider than the box.
    LabARProgLng = new QLabel(QStringLiteral("(wirksam nach Neustart)"), this);
    LabARProgLng->setObjectName(QStringLiteral("LabARProgLng"));
    LabARProgLng->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabARProgLng->setGeometry(8, 116, 262, 17);
    Label5 = label("Label5", 140);
    ParaLangBox = combo("ParaLangBox", 140);
    rbAnsi = new QRadioButton(QStringLiteral("DIN 66019"), this);
    rbAnsi->setObjectName(QStringLiteral("rbAnsi"));
    rbAnsi->setGeometry(8, 170, 120, 20);
    rbZelk = new QRadioButton(QStringLiteral("Zelk"), this);
    rbZelk->setObjectName(QStringLiteral("rbZelk"));
    rbZelk->setGeometry(140, 170, 120, 20);
    OkBtn = new TVarneGlyphButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->SetGlyphKind(glOK);
    OkBtn->setText(QStringLiteral("OK"));
    OkBtn->setGeometry(8, 200, 120, 27);
    CancelBtn = new TVarneGlyphButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetGlyphKind(glCancel);
    CancelBtn->setText(QStringLiteral("Cancel"));
    CancelBtn->setGeometry(150, 200, 120, 27);
    // Execute compares against these two results, and only 1 copies the choice back.
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    // The items are numbered from 1, while the stored Comport is the 0-based index: Comport 0
    // shows "Com 1".
    for (int i = 1; i <= TCpSettings::PortCount; ++i)
        PortBox->addItem(QStringLiteral("Com %1").arg(i));
    for (int i = 0; i < TCpSettings::BaudCount; ++i)
        BaudBox->addItem(QString::number(TCpSettings::BaudBits(i)));
    TimeOutBox->addItems(TimeOutItems());
    // Both language boxes list the names in the same order, so an item's index is the stored
    // language number.
    for (int i = 0; i < Language::Count; ++i) {
        LangBox->addItem(Language::Name(i));
        ParaLangBox->addItem(Language::Name(i));
    }
}

void TCPsettings::Fill(const TCpSettings& s)
{
    // A stored port or baud index out of range is clamped to the first or last item instead of
    // leaving the box empty.
    PortBox->setCurrentIndex(std::clamp(s.Comport, 0, TCpSettings::PortCount - 1));
    BaudBox->setCurrentIndex(std::clamp(s.Baudrate, 0, TCpSettings::BaudCount - 1));
    FStoredTimeOut = s.TimeOut;
    // t stays -1 when no item parses to the stored time-out, and the box is then left with no
    // selection.
    int t = -1;
    for (int i = 0; i < TimeOutItems().size(); ++i)
        if (TCpSettings::ParseTimeOut(TimeOutItems()[i]) == s.TimeOut)
            t = i;
    TimeOutBox->setCurrentIndex(t);
    // An out-of-range language leaves the box unselected, and CopyBack then keeps the stored
    // number.
    LangBox->setCurrentIndex(s.Proglng >= 0 && s.Proglng < Language::Count ? s.Proglng : -1);
    ParaLangBox->setCurrentIndex(s.Paralng >= 0 && s.Paralng < Language::Count ? s.Paralng : -1);
    // Only 1 checks DIN 66019; any other stored value checks Zelk, which CopyBack then writes as
    // 2.
    rbAnsi->setChecked(s.Protocol == 1);
    rbZelk->setChecked(s.Protocol != 1);
}

void TCPsettings::CopyBack(TCpSettings& s) const
{
    // An unselected box (index -1) stores 0.
    s.Comport = std::max(PortBox->currentIndex(), 0);
    s.Baudrate = std::max(BaudBox->currentIndex(), 0);
    // With no item selected, the value that Fill saved comes back unchanged, e.g. a stored 300
    // that no item names stays 300.
    s.TimeOut = TimeOutBox->currentIndex() >= 0 ? TCpSettings::ParseTimeOut(TimeOutBox->currentText())
                                                 : FStoredTimeOut;
    if (LangBox->currentIndex() >= 0)
        s.Proglng = LangBox->currentIndex();
    if (ParaLangBox->currentIndex() >= 0)
        s.Paralng = ParaLangBox->currentIndex();
    s.Protocol = rbAnsi->isChecked() ? 1 : 2;
}

int TCPsettings::Execute(TCpSettings& Settings)
{
    Fill(Settings);
    const int r = exec();
    if (r == 1)
        CopyBack(Settings);
    return r;
}

void TCPsettings::showEvent(QShowEvent* e)
{
    // Sized on each showing, before the base class handles the event.
    SizeDialogToButtons(this, OkBtn, CancelBtn);
    QDialog::showEvent(e);
}
