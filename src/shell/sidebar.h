#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class AuthBloc;
class FirmCubit;
class LockCubit;
class NavCubit;
class PageRegistry;
class ReportCatalogCubit;
class SidebarRow;
struct NavSection;

// The sidebar of the shell: the sections of the signed-in user (expanded) or an icon rail (collapsed),
// with the footer for the company, the lock, switching company and logging out. A navigation only moves
// the highlight (one entry at a time); the rows are built again only when the user, the company's
// settings, the lock or the open sections change, and then keep the focused row and the scroll place.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    struct Holders
    {
        std::shared_ptr<AuthBloc> session;
        std::shared_ptr<FirmCubit> firm;
        std::shared_ptr<LockCubit> lock;
        std::shared_ptr<NavCubit> nav;
        const PageRegistry *pages = nullptr; // the sidebar lists their entries
        std::shared_ptr<ReportCatalogCubit> reports; // the report groups under "Reports"; none: a link
    };
    using Go = std::function<void(const QString &location)>;

    Sidebar(Holders holders, Go go, bool inDrawer, QWidget *parent = nullptr);

    void setLocation(const QString &location);
    void setCollapsed(bool collapsed);
    bool collapsed() const { return m_collapsed; }

    // The entry the location belongs to (the one highlighted row), or empty when none does.
    const QString &activeEntry() const { return m_active; }
    // The row of an entry or section, by location or section title; null when it is not shown.
    SidebarRow *row(const QString &key) const;
    // The first row that takes focus (for the drawer).
    QWidget *firstStop() const;
    // Rows and rail buttons built so far (a rebuild makes new ones).
    int builds() const { return m_builds; }

Q_SIGNALS:
    // In a drawer: asks the shell to close it before a navigation.
    void closeDrawer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QList<NavSection> sections() const;
    void buildExpanded(QVBoxLayout *rows);
    void buildRail(QVBoxLayout *rows);
    void go(const QString &path);
    void highlight();
    QString footerTarget() const;
    QString keyOf(const QWidget *widget) const;
    // Scrolls a row of the column into view; an open group's head with its rows below it, as far as they fit.
    void showRow(QWidget *row);
    // The rows of the scrolling list, top to bottom.
    QList<SidebarRow *> listRows() const;
    // The list is one stop of the Tab chain: `current` takes Tab, the other rows a click (the arrows move
    // between them).
    void rove(SidebarRow *current);
    bool moveInList(QWidget *from, int key);
    // The same for the buttons of the rail.
    bool moveInRail(QToolButton *from, int key);

    Holders m_holders;
    Go m_go;
    bool m_inDrawer;
    bool m_collapsed = false;
    QString m_location;
    QString m_active;
    QWidget *m_content = nullptr;
    QPointer<QScrollArea> m_scroll;
    QHash<QString, QPointer<QWidget>> m_groupEnds; // an open group's head key: its last row
    int m_builds = 0;
};

} // namespace orvane
