/*
 * Supplies the payment tests with server records, default answers and form holders. The
 * constructor stores a session and registers an answer for each request a form is likely to make;
 * a test then registers its own on top, and a later answer for the same path takes the place of
 * the earlier one. Forms are built on the rig's repositories and remembered in a shared list,
 * which the destructor goes through to close them.
 */
#include "payments_rig.h"
#include "support/test_text.h"

#include "support/run_task.h"

#include <stdexcept>

namespace orvane::test {

QJsonObject docJson(const QString &id, const QString &type, const QString &date, double balance,
                    QJsonObject extra)
{
    // The document is wholly unpaid by default: `balance` fills both total and balance, with
    // received at 0. The number is the id in capitals, so "inv1" gives "INV1".
    return merged({{s("id"), id},
                   {s("type"), type},
                   {s("number"), id.toUpper()},
                   {s("invoiceDate"), date},
                   {s("isCash"), false},
                   {s("partyId"), s("p1")},
                   {s("partyName"), s("Asha Stores")},
                   {s("total"), balance},
                   {s("received"), 0},
                   {s("balance"), balance},
                   {s("paymentMode"), s("cash")}},
                  extra);
}

QJsonObject paymentJson(QJsonObject extra)
{
    return merged({{s("id"), s("pay1")},
                   {s("type"), s("in")},
                   {s("number"), s("12")},
                   {s("partyId"), s("p1")},
                   {s("partyName"), s("Asha Stores")},
                   {s("paymentDate"), s("2026-05-02")},
                   {s("amount"), 1000},
                   {s("paymentMode"), s("cash")}},
                  extra);
}

PaymentsRig::PaymentsRig()
{
    rig.givenStoredSession(s("A"));
    rig.service.on("GET", s("/parties"), FakeAnswer::json(QJsonArray {partyJson(s("p1"), s("Asha Stores"))}));
    rig.service.on("GET", s("/bank-accounts"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/currencies"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/invoices"), FakeAnswer::json(QJsonArray()));
    rig.service.on("GET", s("/payments/next-number"), FakeAnswer::json(QJsonObject {{s("number"), s("31")}}));
    // The created payment comes back as "new1", which keeps it apart from the default "pay1" of
    // paymentJson().
    rig.service.on("POST", s("/payments"), FakeAnswer::json(paymentJson({{s("id"), s("new1")}}), 201));
}

// The holders are closed in the destructor's body, which runs before any member is destroyed, so
// the repositories and the bus still exist while they shut down.
PaymentsRig::~PaymentsRig()
{
    for (const auto &holder : opened)
        holder->close();
}

void PaymentsRig::givenUnpaid(const QString &type, const QString &partyId, const QJsonArray &docs)
{
    // The query is part of the registered path, so type, partyId and unpaid must stay in the order
    // in which the request sends them.
    rig.service.on("GET", s("/invoices?type=") + type + s("&partyId=") + partyId + s("&unpaid=true"),
                   FakeAnswer::json(docs));
}

void PaymentsRig::givenAccounts(const QJsonArray &accounts)
{
    rig.service.on("GET", s("/bank-accounts"), FakeAnswer::json(accounts));
}

std::shared_ptr<PaymentFormCubit> PaymentsRig::form(const PaymentKind &kind, std::optional<QString> partyId,
                                                    std::optional<Payment> payment)
{
    // The date passed in is fixed, so a form starts the same on whatever day the tests run.
    auto cubit = std::make_shared<PaymentFormCubit>(payments, parties, cashBank, kind, &accounting, &invoices,
                                                    std::move(partyId), std::move(payment), s("2026-05-20"));
    opened.append(cubit);
    return cubit;
}

std::shared_ptr<PaymentFormCubit> PaymentsRig::loaded(const PaymentKind &kind, std::optional<QString> partyId,
                                                      std::optional<Payment> payment)
{
    auto cubit = form(kind, std::move(partyId), std::move(payment));
    runTask(cubit->load());
    // The load has run to its end here, so any status but success is final. The exception ends the
    // test at once with the form's message, instead of letting it go on with a half-filled form.
    if (cubit->state().loadStatus != LoadStatus::success)
        throw std::runtime_error("load failed: " + cubit->state().error.value_or(QString()).toStdString());
    return cubit;
}

QJsonObject PaymentsRig::lastBody(const QByteArray &method, const QString &path) const
{
    const auto sent = rig.service.requestsTo(method, path);
    // With no such request sent the result is an empty object, as last() must not be called on an
    // empty list; a test then sees missing keys.
    return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
}

} // namespace orvane::test
