#pragma once

#include "shell/sidebar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QPropertyAnimation;
class QTimer;

namespace orvane {

class FocusSection;
class KeyboardPrefsCubit;
class KeyboardScope;
class SidebarCubit;

// The frame around every page a signed-in user sees inside a company: the sidebar (a column from 1000
// wide, a drawer below), the app bar with the company's name, search and the quick-add buttons, and the
// banners above the page. One shell lives per firm id; pages are swapped inside it.
class AppShell : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &)> go; // replaces the page
        std::function<void(const QString &)> push; // opens a page over the current one
        std::function<void()> quickSearch; // none until quick search exists: Search is then disabled
        // Builds the sync banner shown above every page (it hides itself when it has nothing to say).
        std::function<QWidget *(QWidget *parent)> syncBanner;
        // Builds the location tracking indicator of the app bar (it shows itself only while it has a word).
        std::function<QWidget *(QWidget *parent)> trackingIndicator;
    };

    AppShell(Sidebar::Holders holders, std::shared_ptr<SidebarCubit> sidebar, KeyboardPrefsCubit *keyboard,
             Actions actions, QWidget *parent = nullptr);

    // Shows `page` (the shell takes it) for `location`.
    void setPage(QWidget *page, const QString &location);
    // The same page at another location (a query changed without a new page identity).
    void setLocation(const QString &location);
    QWidget *page() const { return m_inner; }
    bool isWideLayout() const { return m_wide; }
    bool drawerOpen() const;

    QPushButton *addSaleButton() const { return m_addSale; }
    QPushButton *addPurchaseButton() const { return m_addPurchase; }
    QWidget *searchControl() const;
    QLabel *titleLabel() const { return m_title; }
    Sidebar *sidebarColumn() const { return m_column; }
    Sidebar *drawer() const { return m_drawer; }
    QToolButton *drawerButton() const { return m_drawerButton; }
    QToolButton *sidebarToggle() const { return m_toggle; }
    QWidget *appBar() const { return m_bar; }
    // The sync banner, when the shell was given one.
    QWidget *syncBanner() const { return m_banner; }
    // The "App" keyboard scope around the whole shell.
    KeyboardScope *keyboardScope() const { return m_scope; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void setDrawerOpen(bool open);
    void placeDrawer();
    // Gives the page's first stop a focus that has no visible place, once the page has a stop to give.
    void settleFocus();

    Sidebar::Holders m_holders;
    std::shared_ptr<SidebarCubit> m_sidebar;
    KeyboardPrefsCubit *m_keyboard;
    Actions m_actions;
    QString m_location;
    bool m_wide = true;

    KeyboardScope *m_scope;
    Sidebar *m_column;
    FocusSection *m_columnSection;
    QWidget *m_bar;
    QWidget *m_banner = nullptr;
    Sidebar *m_drawer;
    QWidget *m_scrim; // shades the page beside the open drawer and takes the press that closes it
    QWidget *m_main;
    QToolButton *m_toggle;
    QToolButton *m_drawerButton;
    QLabel *m_title;
    QPushButton *m_search;
    QToolButton *m_searchIcon;
    QPushButton *m_addSale;
    QPushButton *m_addPurchase;
    QLabel *m_tallyBanner;
    QWidget *m_tallyRow;
    QVBoxLayout *m_pageColumn;
    QWidget *m_page = nullptr; // the page inside its focus wrapper
    QWidget *m_inner = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QTimer *m_focusWait; // runs while a new page owes the focus a place (its content may still be loading)
    int m_focusWaited = 0;
    QPointer<QWidget> m_focusAtSwap; // where the window left the focus when the page came
    bool m_focusNoted = false;
};

} // namespace orvane
