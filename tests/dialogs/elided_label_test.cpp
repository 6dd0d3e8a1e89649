// A label that elides: text fit leaves it, and its window, as they are.
#include "desktop/text_fit.h"
#include "dialogs/elided_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(TextFit, AnElidedLabelCutsALongTextWithoutWideningItsWindow)
{
    QWidget w;
    auto* layout = new QHBoxLayout(&w);
    auto* label = new TElidedLabel(&w);
    layout->addWidget(label);
    label->setText(QStringLiteral("Password:"));
    w.resize(200, 40);
    w.show();
    EXPECT_FALSE(label->Elided());

    const QString text = QStringLiteral("Password: No answer: the request was still being sent at the time-out");
    label->setText(text);
    w.layout()->activate();
    EXPECT_EQ(w.width(), 200);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->Elided());
    EXPECT_TRUE(FindCutTexts(&w).isEmpty());
    // The tool tip shows it whole.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(label, &tip);
    EXPECT_EQ(QToolTip::text(), text);
}

} // namespace
