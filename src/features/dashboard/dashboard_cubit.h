#pragma once

#include "core/state/cubit.h"
#include "features/dashboard/dashboard_state.h"

#include <QDate>
#include <QMetaObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class ChangeBus;
class DashboardRepository;

// The figures of the current month. Reloads on every change notice of parties, items, invoices, payments
// and accounts; loads are numbered, and an answer older than the newest one published is dropped, so a
// slow early answer never overwrites the figures of a later save.
class DashboardCubit : public Cubit<DashboardState>
{
    Q_OBJECT

public:
    using Today = std::function<QDate()>;

    DashboardCubit(DashboardRepository &repository, ChangeBus &bus, Today today = {},
                   QObject *parent = nullptr);

    QCoro::Task<> load();

protected:
    void onClose() override;

private:
    DashboardRepository *m_repository;
    Today m_today;
    QMetaObject::Connection m_subscription;
    quint64 m_started = 0; // loads started so far
    quint64 m_published = 0; // the number of the newest load whose answer was published
};

} // namespace orvane
