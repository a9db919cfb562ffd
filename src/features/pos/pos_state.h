#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"
#include "data/models/item.h"
#include "features/pos/cart_line.h"
#include "shared/part_draft.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvane {

// The till's lower-cased search text of each item ("name\x01code"), built once per loaded list so that a
// keystroke only scans it.
struct PosSearchIndex
{
    QStringList keys;

    static std::shared_ptr<const PosSearchIndex> of(const QList<Item> &items);
};

// Everything the till shows: the firm's items and bank accounts, the bill being rung up and how the last
// save went. Compared by value; a change of any field but `error` clears `error` (the holder does it).
struct PosState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Item> items;
    QList<BankAccount> bankAccounts;
    QString search;
    QList<CartLine> cart;
    QString customerName;
    QString paymentMode = QStringLiteral("cash");
    std::optional<QString> bankAccountId;
    QList<PartDraft> extraParts;
    int billRev = 0;
    SubmitStatus submitStatus = SubmitStatus::idle;
    std::optional<QString> savedId;
    bool printAfterSave = false;
    bool queued = false;
    std::optional<QString> error;

    // Built with `items`; not part of the comparison.
    std::shared_ptr<const PosSearchIndex> index;

    // The positions in `items` that the search shows, in list order: all for a blank search, else the items
    // whose lower-cased name or code contains the trimmed, lower-cased search.
    QList<qsizetype> visibleIndexes() const;
    QList<Item> visibleItems() const;
    double subtotal() const;
    // The subtotal rounded to a whole unit.
    double total() const;
    // Positive when the bill was rounded up.
    double roundOff() const;
    int itemCount() const;
    double extraPartsTotal() const;
    // The cart quantity of the item with `id`, 0 when it is not on the bill.
    int quantityOf(const QString &id) const;

    bool operator==(const PosState &other) const;
};

} // namespace orvane
