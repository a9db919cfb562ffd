#pragma once

#include "http/http_types.h"
#include "http/service_limits.h"

#include <QJsonObject>

#include <optional>

namespace orvane::devserver {

class Store;

// The "/tally/companies" family, per firm: Tally companies linked by GUID, the mirror of their masters and
// vouchers (vouchers kept by GUID, so a re-upload never doubles one), the sync's outcome with a small mirror
// firm (parties from debtor and creditor ledgers, items from stock items), and the outbox of vouchers for
// Tally: a claim marks jobs "sending" and counts the attempt, a job not reported within the set time can be
// claimed again, each job carries its own marker. With `testRoutes`, POST .../outbox/seed queues jobs.
class TallyRoutes
{
public:
    TallyRoutes(Store &store, TallyLimits limits);

    std::optional<Reply> route(const Request &request, const Caller &caller);

    // Removes what firm `firmId` linked: its Tally companies with their masters, vouchers and outbox. Run
    // when the firm is deleted, which takes its mirror firms (mirrorFirmsOf) away with it.
    static void forgetFirm(Store &store, const QString &firmId);
    // The mirror firms of the Tally companies firm `firmId` linked.
    static QStringList mirrorFirmsOf(Store &store, const QString &firmId);

private:
    // The firm whose linked companies the caller works with: the linking firm when `firmId` is a
    // company's mirror firm, else `firmId` itself.
    QString accountFirmOf(const QString &firmId);
    QJsonObject company(const Caller &caller, const QString &id);
    QJsonObject withCounts(QJsonObject company);
    void saveCompany(const QJsonObject &company);
    Reply link(const Request &request, const Caller &caller);
    Reply companyRoute(const Request &request, const Caller &caller, QJsonObject company);
    Reply outboxRoute(const Request &request, const Caller &caller, const QJsonObject &company);
    qint64 voucherCount(const QString &companyId);
    void mirror(const Caller &caller, QJsonObject &company);

    Store &m_store;
    TallyLimits m_limits;
};

} // namespace orvane::devserver
