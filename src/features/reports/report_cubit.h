#pragma once

#include "core/state/cubit.h"
#include "features/reports/report_state.h"

#include <QHash>
#include <QStringList>

#include <QCoroTask>

namespace orvane {

class CashBankRepository;
class ItemsRepository;
class PartiesRepository;
class ReportsRepository;

// One open report: finds its definition, loads the selector's choices and runs the report for the chosen
// period and selection. A run's answer is kept only while the period and selection it asked for are still
// the ones on screen.
class ReportCubit : public Cubit<ReportState>
{
    Q_OBJECT

public:
    // `items` may be null: a report on one item then has no choices.
    ReportCubit(ReportsRepository &reports, PartiesRepository &parties, CashBankRepository &cashBank,
                QString reportId, ItemsRepository *items, QObject *parent = nullptr);

    const QString &reportId() const { return m_id; }

    // Fetches the definition and the choices, then runs the report; also the retry.
    QCoro::Task<> load();
    // The caller does not wait for these two.
    QCoro::Task<> rangeChanged(PeriodRange range);
    QCoro::Task<> selectionChanged(std::optional<QString> id);

private:
    QCoro::Task<QList<ReportOption>> options(ReportDef def);
    QCoro::Task<> run();
    template<typename F>
    void change(F edit);

    ReportsRepository *m_reports;
    PartiesRepository *m_parties;
    CashBankRepository *m_cashBank;
    ItemsRepository *m_items;
    QString m_id;
    // The lines that name each choice on paper, by its id; made with the choices.
    QHash<QString, QStringList> m_choiceLines;
};

} // namespace orvane
