#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace orvane {

class AuthBloc;
class FirmCubit;
class LockCubit;
class NavCubit;
class PageRegistry;

// The sidebar of the shell: the sections of the signed-in user (expanded) or an icon rail (collapsed),
// with the footer for the company, the lock, switching company and logging out.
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
    };
    using Go = std::function<void(const QString &location)>;

    Sidebar(Holders holders, Go go, bool inDrawer, QWidget *parent = nullptr);

    void setLocation(const QString &location);
    void setCollapsed(bool collapsed);
    bool collapsed() const { return m_collapsed; }

Q_SIGNALS:
    // In a drawer: asks the shell to close it before a navigation.
    void closeDrawer();

private:
    void rebuild();
    void buildExpanded(QVBoxLayout *rows);
    void buildRail(QVBoxLayout *rows);
    void go(const QString &path);
    QString footerTarget() const;

    Holders m_holders;
    Go m_go;
    bool m_inDrawer;
    bool m_collapsed = false;
    QString m_location;
    QWidget *m_content = nullptr;
};

} // namespace orvane
