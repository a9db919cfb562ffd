#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/reports_repository.h"
#include "features/auth/session_rig.h"
#include "features/reports/report_cubit.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace orvane::test {

// The report repositories against the loopback service, with a catalogue of one report of each kind of
// selector and helpers to answer its runs.
struct ReportBackend
{
    ReportBackend();

    // Catalogue: "sales" (period, party?), "statement" (period, party), "bank" (period, bank),
    // "stock" (item), "summary" (no parameters).
    static QJsonArray catalogue();
    // A result of the report with two parties, a total row and one summary figure.
    static QJsonObject result(const QString &id, double asha = 100, double ravi = 300);
    void givenParties(int count);
    void givenBankAccounts(int count);
    std::shared_ptr<ReportCubit> cubit(const QString &id);
    // The query of every run of the report so far.
    QStringList runQueries(const QString &id) const;

    SessionRig rig;
    ReportsRepository reports {*rig.client};
    PartiesRepository parties {*rig.client, rig.bus};
    CashBankRepository cashBank {*rig.client, rig.bus};
    ItemsRepository items {*rig.client, rig.bus};
};

} // namespace orvane::test
