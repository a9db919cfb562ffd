#pragma once

#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace orvane {

class AuthRepository;
class PlatformCubit;
class PlatformRepository;
class Router;
struct Tenant;

// The master administrator's console ("/platform"): every business on the service, a search on the server,
// signing up a new business, and for each business its logins and its history.
class PlatformScreen : public MasterDetailScreen
{
    Q_OBJECT

public:
    PlatformScreen(PlatformRepository &platform, AuthRepository &auth, Router &router,
                   QWidget *parent = nullptr);
    ~PlatformScreen() override;

    PlatformCubit &holder() const { return *m_cubit; }
    QLineEdit *searchBox() const;
    QPushButton *newBusinessButton() const;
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
    struct Parts;

    void render();
    QWidget *buildContent() override;
    QWidget *tenantCard(const Tenant &tenant, QWidget *parent);

    PlatformRepository *m_platform;
    AuthRepository *m_auth;
    Router *m_router;
    BoundHolder<PlatformCubit> m_cubit;
};

} // namespace orvane
