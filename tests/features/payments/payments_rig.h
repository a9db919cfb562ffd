#pragma once

#include "data/models/payment_kind.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/auth/session_rig.h"
#include "features/payments/payment_form_cubit.h"
#include "support/server_records.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace orvane::test {

// Server records with every key their readers require; `extra` overrides.
QJsonObject docJson(const QString &id, const QString &type, const QString &date, double balance,
                    QJsonObject extra = {});
QJsonObject paymentJson(QJsonObject extra = {});

// The payment requests over the loopback service. Party "p1" (Asha Stores) and no bank account, currency or
// open document answer by default.
struct PaymentsRig
{
    PaymentsRig();
    ~PaymentsRig();

    // The open documents of `type` for party `partyId`.
    void givenUnpaid(const QString &type, const QString &partyId, const QJsonArray &docs);
    void givenAccounts(const QJsonArray &accounts);

    // A payment-form holder, not loaded yet.
    std::shared_ptr<PaymentFormCubit> form(const PaymentKind &kind,
                                           std::optional<QString> partyId = std::nullopt,
                                           std::optional<Payment> payment = std::nullopt);
    // The same, loaded; fails the test's run when the load does not succeed.
    std::shared_ptr<PaymentFormCubit> loaded(const PaymentKind &kind,
                                             std::optional<QString> partyId = std::nullopt,
                                             std::optional<Payment> payment = std::nullopt);
    QJsonObject lastBody(const QByteArray &method, const QString &path) const;

    SessionRig rig;
    PaymentsRepository payments {*rig.client, rig.bus};
    PartiesRepository parties {*rig.client, rig.bus};
    CashBankRepository cashBank {*rig.client, rig.bus};
    AccountingRepository accounting {*rig.client, rig.bus};
    InvoicesRepository invoices {*rig.client, rig.bus};
    QList<std::shared_ptr<HolderBase>> opened;
};

} // namespace orvane::test
