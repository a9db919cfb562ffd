#pragma once

#include "data/models/document.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Documents of all nine kinds. Every write announces invoices, items, parties, accounts and payments.
class InvoicesRepository
{
public:
    InvoicesRepository(ApiClient &api, ChangeBus &bus);

    // Documents of one type in a period; an open end goes out as a bare key.
    QCoro::Task<QList<InvoiceSummary>> list(QString type, std::optional<QString> from,
                                            std::optional<QString> to);
    // Documents of one type and party that still have something open.
    QCoro::Task<QList<InvoiceSummary>> unpaid(QString type, QString partyId);
    QCoro::Task<Invoice> get(QString id);
    QCoro::Task<QString> nextNumber(QString type);
    // Posts a new document (no id) or puts a changed one; the body goes out as the editor built it.
    QCoro::Task<Invoice> save(std::optional<QString> id, QJsonObject body);
    // Posts a point-of-sale bill that is kept on this device (QueuedOffline) when the server cannot be
    // reached. The body must carry its "type". `key` is the bill's idempotency key (none: a fresh one); a
    // retry of the same bill passes the key of its first attempt.
    QCoro::Task<Invoice> saveQueued(QJsonObject body, QString label,
                                    std::optional<QString> key = std::nullopt);
    QCoro::Task<> del(QString id);

private:
    void changed();

    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
