#pragma once

#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class AuthRepository;
class PlatformCubit;
class PlatformRepository;
class Router;
class StateSwitcher;
struct Tenant;

// The master administrator's console ("/platform"): every business on the service, a search on the server,
// signing up a new business, and for each business its logins and its history.
class PlatformScreen : public QWidget
{
    Q_OBJECT

public:
    PlatformScreen(PlatformRepository &platform, AuthRepository &auth, Router &router,
                   QWidget *parent = nullptr);
    ~PlatformScreen() override;

    PlatformCubit &holder() const { return *m_cubit; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *newBusinessButton() const { return m_newBusiness; }
    // The cards shown now, top to bottom.
    QList<QWidget *> cards() const;

    void openNewBusiness();
    void openUsers(const Tenant &tenant);
    void openHistory(const Tenant &tenant);

    // "1 user", "3 users".
    static QString membersText(qint64 members);
    // The grey line of a business card.
    static QString tenantLine(const Tenant &tenant);

private:
    void render();
    QWidget *buildContent();
    void forgetContent();
    QWidget *tenantCard(const Tenant &tenant);

    PlatformRepository *m_platform;
    AuthRepository *m_auth;
    Router *m_router;
    BoundHolder<PlatformCubit> m_cubit;
    StateSwitcher *m_switcher;
    QWidget *m_content = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_newBusiness = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listBody = nullptr;
    int m_errorRev = 0;
};

} // namespace orvane
