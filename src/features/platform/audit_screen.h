#pragma once

#include "shared/bound_holder.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace orvane {

class AuditCubit;
class PlatformRepository;
class Router;
class StateSwitcher;

// The audit log ("/platform-audit", optionally "?firm=" and a business id): what the master administrator
// did, and when.
class AuditScreen : public QWidget
{
    Q_OBJECT

public:
    AuditScreen(PlatformRepository &platform, std::optional<QString> businessId, Router &router,
                QWidget *parent = nullptr);
    ~AuditScreen() override;

    AuditCubit &holder() const { return *m_cubit; }
    StateSwitcher *switcher() const { return m_switcher; }

private:
    void render();
    QWidget *buildContent();
    void reload();

    Router *m_router;
    BoundHolder<AuditCubit> m_cubit;
    QString m_businessName;
    StateSwitcher *m_switcher;
};

} // namespace orvane
