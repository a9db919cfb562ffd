/*
 * Reads the amount typed for a split part and settles the mode and bank account of new or changed
 * parts. Wherever a mode is set here, `bankAccountForMode` supplies the account with it, so the
 * two stay matched.
 */
#include "shared/part_draft.h"

#include "data/models/bank_account.h"
#include "data/models/payment_modes.h"
#include "shared/format.h"

namespace orvane {

double PartDraft::value() const
{
    return parseNum(amount).value_or(0);
}

namespace split_parts {

QString nextMode(const QString &firstMode, const QList<PartDraft> &parts)
{
    // The order is the preference: with cash as the first mode and a bank part already there, upi
    // comes next.
    for (const char *candidate : {"cash", "bank", "upi", "cheque", "card"}) {
        const QString mode = QString::fromLatin1(candidate);
        if (mode == firstMode)
            continue;
        bool used = false;
        for (const PartDraft &part : parts)
            used = used || part.mode == mode;
        if (!used)
            return mode;
    }
    return QStringLiteral("cash");
}

PartDraft newPart(int key, const QString &firstMode, const QList<PartDraft> &parts,
                  const QList<BankAccount> &accounts)
{
    const QString mode = nextMode(firstMode, parts);
    return PartDraft {key, mode, bankAccountForMode(mode, std::nullopt, accounts), QString()};
}

PartDraft withMode(const PartDraft &part, const QString &mode, const QList<BankAccount> &accounts)
{
    PartDraft changed = part;
    changed.mode = mode;
    // The key and the typed amount stay as they were.
    changed.bankAccountId = bankAccountForMode(mode, part.bankAccountId, accounts);
    return changed;
}

} // namespace split_parts

} // namespace orvane
