#pragma once

#include "support/run_task.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace orvane::test {

// The menu key and Shift+F10 on `row` each open the row's menu offering `offered`; the menu key's is closed,
// and Shift+F10's first entry is chosen from the keyboard (Down, Enter).
inline void expectTheMenuKeysOpenTheRowsMenu(QWidget *row, const QStringList &offered)
{
    for (const auto &[name, key, held] :
         {std::tuple {"Menu", Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
          std::tuple {"Shift+F10", Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(name);
        QTest::keyClick(row, key, held);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        })) << "no row menu";
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts, offered);
        if (key == Qt::Key_Menu) {
            menu->close();
            continue;
        }
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    }
}

} // namespace orvane::test
