#pragma once

#include "data/models/payment_modes.h"
#include "shared/part_draft.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvane {

// The edits of a split payment, alike in every form holder that takes one: the first part's mode and bank
// account, and adding, removing and changing the further parts. Widget-free.
//
// `Holder` derives from it and answers `changePayment(edit)`, which makes `edit` to its state (one with
// paymentMode, bankAccountId, bankAccounts and extraParts) and publishes it, and `newPartKey()`, the key of
// a new part, taken when the part is added.
template<typename Holder, typename S>
class SplitPaymentEdits
{
public:
    void paymentModeChanged(const QString &mode)
    {
        paymentEdit([mode](S &s) {
            s.paymentMode = mode;
            s.bankAccountId = bankAccountForMode(mode, s.bankAccountId, s.bankAccounts);
        });
    }
    void bankAccountChanged(const std::optional<QString> &id)
    {
        paymentEdit([id](S &s) { s.bankAccountId = id; });
    }
    void addPart()
    {
        Holder *holder = static_cast<Holder *>(this);
        paymentEdit([holder](S &s) {
            s.extraParts << split_parts::newPart(holder->newPartKey(), s.paymentMode, s.extraParts,
                                                 s.bankAccounts);
        });
    }
    void removePart(int key)
    {
        paymentEdit(
            [key](S &s) { s.extraParts.removeIf([key](const PartDraft &p) { return p.key == key; }); });
    }
    void partModeChanged(int key, const QString &mode)
    {
        partEdit(key,
                 [mode](PartDraft &p, const S &s) { p = split_parts::withMode(p, mode, s.bankAccounts); });
    }
    void partBankAccountChanged(int key, const std::optional<QString> &id)
    {
        partEdit(key, [id](PartDraft &p, const S &) { p.bankAccountId = id; });
    }
    void partAmountChanged(int key, const QString &text)
    {
        partEdit(key, [text](PartDraft &p, const S &) { p.amount = text; });
    }

private:
    void paymentEdit(std::function<void(S &)> edit)
    {
        static_cast<Holder *>(this)->changePayment(std::move(edit));
    }
    // Changes the part with `key`, if any; the edit also reads the rest of the state.
    void partEdit(int key, std::function<void(PartDraft &, const S &)> edit)
    {
        paymentEdit([key, edit = std::move(edit)](S &s) {
            for (PartDraft &part : s.extraParts) {
                if (part.key == key)
                    edit(part, s);
            }
        });
    }
};

} // namespace orvane
