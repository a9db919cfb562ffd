#pragma once

#include "core/state/cubit.h"
#include "features/utilities/close_year_state.h"

#include <QDate>

#include <QCoroTask>

#include <functional>

namespace orvane {

class FirmRepository;
class UtilitiesRepository;

// Closes and re-opens the books up to a date, and starts a new year as a new company. One action at a time.
class CloseYearCubit : public Cubit<CloseYearState>
{
    Q_OBJECT

public:
    CloseYearCubit(UtilitiesRepository &utilities, FirmRepository &firm, QDate today = QDate::currentDate());

    QCoro::Task<> load();
    void lockUpToChanged(const QString &date);
    void newYearStartChanged(const QString &date);
    QCoro::Task<> closeBooks();
    QCoro::Task<> reopenBooks();
    QCoro::Task<> startNewYear(QString name);

private:
    using Action = std::function<QCoro::Task<CloseYearState>(CloseYearState)>;
    QCoro::Task<> run(Action action);

    UtilitiesRepository *m_utilities;
    FirmRepository *m_firm;
};

} // namespace orvane
