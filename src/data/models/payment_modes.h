#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

struct BankAccount;

// A known payment mode (a wire text) and the label every mode picker shows for it.
struct PaymentModeLabel
{
    QString mode;
    QString label;

    bool operator==(const PaymentModeLabel &) const = default;
};

// The known modes with their labels, in the order every mode picker lists them. Any other mode is kept as
// received; records that show a label fall back as they say.
const QList<PaymentModeLabel> &paymentModeLabels();

// The label of a known mode, or nothing for a mode outside the table.
std::optional<QString> paymentModeLabel(const QString &mode);

// The modes of a split payment, each named once by its label (an unknown mode as it stands), in their
// order, joined with " + ": "Cash + Bank".
QString paymentModesLabel(const QStringList &modes);

// True for "bank", "upi" and "card": the modes that take a bank account (a cheque does not).
bool modeUsesBank(const QString &mode);

// The bank account a split part or a payment should carry for `mode`: the chosen account while it is in
// the list, otherwise the only account when the firm has exactly one, otherwise none.
std::optional<QString> bankAccountForMode(const QString &mode, const std::optional<QString> &chosenId,
                                          const QList<BankAccount> &accounts);

// "Select the bank account." when the mode takes a bank account, the firm has one or more and none is
// chosen; otherwise nothing.
std::optional<QString> bankAccountProblem(const QString &mode, const std::optional<QString> &chosenId,
                                          const QList<BankAccount> &accounts);

} // namespace orvane
