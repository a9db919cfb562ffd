#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane::devserver {

class Store;

// Vouchers made in a company's mirror firm for its Tally outbox. A sale or purchase invoice, payment,
// expense or journal written in a firm that mirrors a linked Tally company queues one job for that
// company: "create" for a new record, "alter" for a change Tally would see, "cancel" for a deleted one.
// A job that has not gone to Tally yet takes the change itself (a record made and deleted before the
// connector ran leaves nothing). `before` is the stored record (none on create), `after` what the write
// keeps (none on delete).
void queueTallyVoucher(Store &store, const QString &firmId, const QString &collection,
                       const std::optional<QJsonObject> &before, const std::optional<QJsonObject> &after);

// The GUID of the Tally voucher that the jobs of the same record as `jobId` put into Tally, found by the
// marker of the last one Tally took in the company's uploaded vouchers; empty when not known yet.
QString tallyTargetOf(Store &store, const QString &companyId, const QString &jobId);

// Puts one job into the company's outbox, queued, with a marker of its own; returns the job's id.
QString insertTallyJob(Store &store, const QString &companyId, const QString &action,
                       const QJsonObject &voucher, const std::optional<QString> &targetGuid);

} // namespace orvane::devserver
