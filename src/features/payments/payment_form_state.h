#pragma once

#include "core/change_bus.h"
#include "data/models/accounting.h"
#include "data/models/bank_account.h"
#include "data/models/party.h"
#include "data/models/payment.h"
#include "features/payments/link_row.h"
#include "shared/part_draft.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A typed money amount read once with the money rounding rule: blank or unreadable counts 0. Checks, totals
// and the request body all use this reading, so the split parts always add up to the amount sent.
double typedMoney(const QString &text);

// The payment dialog's state. A change never carries `error` over; `errorRev` counts failures so that the
// same message twice shows twice.
struct PaymentFormState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Party> parties;
    QList<BankAccount> bankAccounts;
    std::optional<QString> bankAccountId;
    std::optional<QString> partyId;
    QString number;
    QString date; // yyyy-MM-dd
    QString paymentMode = QStringLiteral("cash");
    QList<PartDraft> extraParts;
    QList<Currency> currencies;
    std::optional<QString> currencyCode; // none for rupees
    QString exchangeRate; // as typed
    QList<LinkRow> links;
    int linksRev = 0;
    SubmitStatus submitStatus = SubmitStatus::idle;
    std::optional<Payment> saved;
    std::optional<QString> error;
    int errorRev = 0;

    std::optional<Party> party() const;
    std::optional<Currency> currency() const;
    QString currencySymbol() const;
    double linkedTotal() const;
    double extraPartsTotal() const;

    bool operator==(const PaymentFormState &) const = default;
};

} // namespace orvane
