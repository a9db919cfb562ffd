#pragma once

#include "http/http_types.h"
#include "http/service_limits.h"
#include "store/tally_tables.h"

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

    // Each to all but a salesman, on the linked companies of the account (see linker).
    // GET and POST /tally/companies: the linked companies, and linking one.
    Reply companies(const Request &request, const Caller &signedIn);
    Reply linkCompany(const Request &request, const Caller &signedIn);
    // "/tally/companies/<id>": DELETE, and PUT ".../masters", POST ".../vouchers", ".../vouchers/prune",
    // ".../sync-done" and ".../sync-failed".
    Reply unlink(const Request &request, const Caller &signedIn);
    Reply putMasters(const Request &request, const Caller &signedIn);
    Reply putVouchers(const Request &request, const Caller &signedIn);
    Reply pruneVouchers(const Request &request, const Caller &signedIn);
    Reply syncDone(const Request &request, const Caller &signedIn);
    Reply syncFailed(const Request &request, const Caller &signedIn);
    // The outbox, ".../outbox": GET, POST ".../claim" and (with `testRoutes`) ".../seed"; one job,
    // ".../outbox/<job>": DELETE, POST ".../retry" and ".../result".
    Reply outbox(const Request &request, const Caller &signedIn);
    Reply claimJobs(const Request &request, const Caller &signedIn);
    Reply seedJobs(const Request &request, const Caller &signedIn);
    Reply deleteJob(const Request &request, const Caller &signedIn);
    Reply retryJob(const Request &request, const Caller &signedIn);
    Reply reportJob(const Request &request, const Caller &signedIn);

    // Removes what firm `firmId` linked: its Tally companies with their masters, vouchers and outbox. Run
    // when the firm is deleted, which takes its mirror firms (mirrorFirmsOf) away with it.
    static void forgetFirm(Store &store, const QString &firmId);
    // The mirror firms of the Tally companies firm `firmId` linked.
    static QStringList mirrorFirmsOf(Store &store, const QString &firmId);

private:
    // The caller as the linked companies see him: in the account's firm (accountFirmOf). Refuses a
    // salesman.
    Caller linker(const Caller &signedIn);
    // The linked company the request's path names (its third segment), 404 when the account has none of
    // that id; with the caller as linker() makes him.
    struct Linked
    {
        Caller caller;
        QJsonObject company;
        QString id;
    };
    Linked linked(const Request &request, const Caller &signedIn);
    // The job of the outbox the request's path names (its fifth segment); 404 when the company has none.
    TallyTables::Job job(const Request &request, const Caller &signedIn);
    // The firm whose linked companies the caller works with: the linking firm when `firmId` is a
    // company's mirror firm, else `firmId` itself.
    QString accountFirmOf(const QString &firmId);
    QJsonObject company(const Caller &caller, const QString &id);
    QJsonObject withCounts(QJsonObject company);
    void saveCompany(const QJsonObject &company);
    Reply link(const Request &request, const Caller &caller);
    qint64 voucherCount(const QString &companyId);
    void mirror(const Caller &caller, QJsonObject &company);

    Store &m_store;
    TallyLimits m_limits;
};

} // namespace orvane::devserver
