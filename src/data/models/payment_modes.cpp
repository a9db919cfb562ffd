/*
 * Maps payment modes to labels and decides which bank account goes with a mode. One table supplies
 * every label, and modeUsesBank() gates both account functions: bankAccountForMode() settles the
 * id to carry, and bankAccountProblem() reports a choice that is still open.
 */
#include "data/models/payment_modes.h"

#include "data/models/bank_account.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

bool isChosen(const std::optional<QString> &chosenId)
{
    // An empty id counts as no choice, the same as an absent one.
    return chosenId.has_value() && !chosenId->isEmpty();
}

} // namespace

const QList<PaymentModeLabel> &paymentModeLabels()
{
    static const QList<PaymentModeLabel> labels = {
        {u"cash"_s, u"Cash"_s},     {u"bank"_s, u"Bank"_s}, {u"upi"_s, u"UPI"_s},
        {u"cheque"_s, u"Cheque"_s}, {u"card"_s, u"Card"_s},
    };
    return labels;
}

std::optional<QString> paymentModeLabel(const QString &mode)
{
    for (const PaymentModeLabel &entry : paymentModeLabels()) {
        if (entry.mode == mode)
            return entry.label;
    }
    return std::nullopt;
}

QString paymentModesLabel(const QStringList &modes)
{
    QStringList labels;
    for (const QString &mode : modes) {
        const QString label = paymentModeLabel(mode).value_or(mode);
        // Repeats are dropped by label, keeping the first place: cash, bank, cash gives "Cash +
        // Bank".
        if (!labels.contains(label))
            labels << label;
    }
    return labels.join(u" + "_s);
}

bool modeUsesBank(const QString &mode)
{
    return mode == u"bank"_s || mode == u"upi"_s || mode == u"card"_s;
}

std::optional<QString> bankAccountForMode(const QString &mode, const std::optional<QString> &chosenId,
                                          const QList<BankAccount> &accounts)
{
    if (!modeUsesBank(mode))
        return std::nullopt;
    // An id no longer in the list falls through to the rule below: with one account it is replaced
    // by that account's id, with two or more it becomes none.
    if (isChosen(chosenId) && std::any_of(accounts.begin(), accounts.end(), [&](const BankAccount &account) {
            return account.id == *chosenId;
        }))
        return chosenId;
    if (accounts.size() == 1)
        return accounts.first().id;
    return std::nullopt;
}

std::optional<QString> bankAccountProblem(const QString &mode, const std::optional<QString> &chosenId,
                                          const QList<BankAccount> &accounts)
{
    // Tests only that something is chosen, not that the id is in the list. A sole account is not
    // assumed here, so it counts only once its id has been filled in, as bankAccountForMode()
    // does. With no accounts there is nothing to select and no problem is reported.
    if (modeUsesBank(mode) && !accounts.isEmpty() && !isChosen(chosenId))
        return u"Select the bank account."_s;
    return std::nullopt;
}

} // namespace orvane
