#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

struct BankAccount;

// One further part of a split payment being edited. The document editor, the payment and expense forms and
// the till build and edit lists of it. Widget-free, so any holder may include it.
struct PartDraft
{
    int key = 0; // identity within its holder, from the holder's counter
    QString mode; // "cash", "bank", "upi", "cheque" or "card"
    std::optional<QString> bankAccountId;
    QString amount; // as typed

    // The amount read the lenient way; none counts as 0.
    double value() const;

    bool operator==(const PartDraft &) const = default;
};

// The split-part rules every form shares.
namespace split_parts {

// The mode a new part starts with: the first of cash, bank, upi, cheque and card that is neither
// `firstMode` nor the mode of one of `parts`; "cash" when all are taken.
QString nextMode(const QString &firstMode, const QList<PartDraft> &parts);

// A new part with key `key`, the next free mode and the account that mode calls for (none chosen yet).
PartDraft newPart(int key, const QString &firstMode, const QList<PartDraft> &parts,
                  const QList<BankAccount> &accounts);

// `part` switched to `mode`, keeping its account while the mode uses a bank and the account is listed,
// else taking the firm's only account, else none.
PartDraft withMode(const PartDraft &part, const QString &mode, const QList<BankAccount> &accounts);

} // namespace split_parts

} // namespace orvane
