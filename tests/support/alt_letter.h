#pragma once

// Answering a message dialog with Alt and a button's letter.

#include "modal.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QtTest/QTest>

#include <functional>

namespace qeltest {

// Presses Alt and `key` in the next message dialog and ends it with the
// number of the button the letter pressed (its object name "btn<n>"), or -1
// when no button took it. `shown` runs first, with the dialog active.
inline void answerWithAltLetter(Qt::Key key, std::function<void(QDialog&)> shown = {})
{
    onModal<QDialog>([key, shown](QDialog& d) {
        // Letters act in the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        if (shown)
            shown(d);
        QTest::keyClick(&d, key, Qt::AltModifier);
        // The chosen button is down until its click answers a moment later:
        // answered here at once.
        int chosen = -1;
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->isDown())
                chosen = b->objectName().mid(3).toInt();
        d.done(chosen);
    });
}

}  // namespace qeltest
