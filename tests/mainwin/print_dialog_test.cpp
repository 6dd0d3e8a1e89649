// The print window of the started main program, as the lists and the scope
// open it, in English and German: every control lies inside its client area.
#include "config/lang_lookup.h"
#include "mainwin_fixture.h"

#include "config/lang_texts.h"
#include "dialogs/glyph_button.h"
#include "dialogs/print_form.h"
#include "mainwin/shared_objects.h"
#include "mainwin/halvorn_windows.h"
#include "modal.h"
#include "screenshot.h"

#include <gtest/gtest.h>

using namespace mwtest;

namespace {

class PrintDialog : public MainWinTest {};

// "name at x,y w x h" for each visible control of the dialog that passes its
// client area.
QStringList controlsOutside(const QWidget& D)
{
    QStringList out;
    for (const QWidget* c : D.findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(&D))
            continue;
        const QRect r(c->mapTo(&D, QPoint(0, 0)), c->size());
        if (!D.rect().contains(r))
            out << QStringLiteral("%1 at %2,%3 %4 x %5 in %6 x %7")
                       .arg(c->objectName())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(D.width())
                       .arg(D.height());
    }
    return out;
}

TEST_F(PrintDialog, EveryControlLiesInsideTheClientArea)
{
    for (int lng : {0, 1}) {
        SCOPED_TRACE(lng ? "German" : "English");
        setDword(QStringLiteral("Software\\QEL\\Vortalin5\\Appl"), QStringLiteral("ProgLng"), quint32(lng));
        start(demoProject());
        ASSERT_TRUE(main->Shown);
        TFrmvortalinprint& p = *windows->Editors().Print();
        const QString print = LangLookup::Text(LangTexts, 0, 18);
        // As the scope and a list name the window.
        for (const QString& caption : {print + QStringLiteral(" SCOPE"), print + QStringLiteral(" Download list 1")}) {
            SCOPED_TRACE(caption.toStdString());
            QStringList outside;
            QString shownCaption;
            qeltest::answerModal([&](QDialog& d) {
                shownCaption = d.windowTitle();
                outside = controlsOutside(d);
                qeltest::saveScreenshot(d, QStringLiteral("print_%1_%2.png")
                                               .arg(lng ? "de" : "en", caption.endsWith(u"SCOPE") ? "scope" : "list"));
                d.reject();
            });
            EXPECT_FALSE(p.BeginPrint(caption, QStringLiteral("Job"), QStringLiteral("Page ")));
            EXPECT_EQ(shownCaption, caption);
            EXPECT_TRUE(outside.isEmpty()) << outside.join(u'\n').toStdString();
        }
        endMain();
    }
}

} // namespace
