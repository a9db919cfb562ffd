#pragma once

#include "core/keyboard/focus_first_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace orvane::test {

// The focused widget, its type and name, for a failing test's message.
inline QString describeFocus()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("no focus");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// A page in a window as the shell holds it: between a sidebar button made before it and a sign-out button
// made after it, both outside the page, so a focus the page loses goes to them as it would to chrome.
struct PageInWindow
{
    template<typename Page>
    Page *show(Page *page)
    {
        auto *layout = new QHBoxLayout(&window);
        sidebar = new QPushButton(QStringLiteral("Sidebar"), &window);
        layout->addWidget(sidebar);
        layout->addWidget(new FocusFirstField(nullptr, page, &window), 1);
        signOut = new QPushButton(QStringLiteral("Sign out"), &window);
        layout->addWidget(signOut);
        window.resize(1500, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        this->page = page;
        return page;
    }
    // Whether the focus is inside the page.
    bool focusInPage() const
    {
        QWidget *w = QApplication::focusWidget();
        return w && page && page->isAncestorOf(w);
    }

    QWidget window;
    QPushButton *sidebar = nullptr;
    QPushButton *signOut = nullptr;
    QWidget *page = nullptr;
};

} // namespace orvane::test
