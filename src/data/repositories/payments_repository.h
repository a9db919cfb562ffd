#pragma once

#include "data/models/payment.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Payments in and out and their links to documents. Every write announces payments, invoices, parties and
// accounts.
class PaymentsRepository
{
public:
    // Payment id → amount to set against one document, in the order the user entered them.
    using LinkAmounts = QList<QPair<QString, double>>;

    PaymentsRepository(ApiClient &api, ChangeBus &bus);

    // `type` is "in" or "out"; an open end of the period goes out as a bare key.
    QCoro::Task<QList<Payment>> list(QString type, std::optional<QString> from, std::optional<QString> to);
    QCoro::Task<Payment> get(QString id);
    QCoro::Task<QString> nextNumber(QString type);
    // Posts a new payment (no id) or puts a changed one.
    QCoro::Task<Payment> save(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> del(QString id);
    QCoro::Task<LinkablePayments> linkable(QString documentId);
    // Replaces the document's links by the amounts above 0.
    QCoro::Task<LinkablePayments> linkToInvoice(QString documentId, LinkAmounts amounts);

private:
    void changed();

    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
