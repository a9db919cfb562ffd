#pragma once

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvane::test {

// A window on the offscreen screen with the keyboard framework installed the way start-up installs it.
class KeyboardWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }

    void TearDown() override
    {
        shortcuts.uninstall();
        window.reset();
        QApplication::processEvents();
    }

    // Shows the window, makes it active and waits for it.
    void show(QWidget *w)
    {
        w->resize(w->sizeHint().expandedTo(QSize(480, 360)));
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    static QWidget *focused() { return QApplication::focusWidget(); }

    // Presses and releases a key on the focused widget, as the keyboard would.
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        auto *target = focused();
        ASSERT_NE(target, nullptr) << "nothing has focus";
        QTest::keyClick(target, key, mods);
    }

    static void type(const QString &text)
    {
        auto *target = focused();
        ASSERT_NE(target, nullptr) << "nothing has focus";
        QTest::keyClicks(target, text);
    }

    // Lets the next frame's work run (focus moves scheduled after a page change or a pick).
    static void nextFrame()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
    std::unique_ptr<QWidget> window;
};

} // namespace orvane::test
