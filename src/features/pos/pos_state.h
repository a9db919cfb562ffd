#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"
#include "data/models/item.h"
#include "features/pos/cart_line.h"
#include "shared/part_draft.h"

#include <QByteArray>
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

// A long item list answer read in two parts, so that the till shows its first screen of tiles before the rest
// is read: the records of the first `count` elements when the list has more (`whole` false), else all of
// them. Throws as the client and the record reader do for an answer that is not a list of items.
struct PosItemsHead
{
    QList<Item> items;
    bool whole = false;
};
PosItemsHead readItemsHead(const QByteArray &answer, qsizetype count);
// The records of a whole item list answer and their search keys, read in slices of its elements on as many
// threads as the machine has (for a thread away from the screen's). Throws as readItemsHead does.
struct PosItemsRead
{
    QList<Item> items;
    std::shared_ptr<const PosSearchIndex> index;
};
PosItemsRead readItems(const QByteArray &answer);

// Everything the till shows: the firm's items and bank accounts, the bill being rung up and how the last
// save went. Compared by value; a change of any field but `error` clears `error` (the holder does it).
struct PosState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Item> items;
    // False while `items` holds only the first screen of a long list and the rest is being read.
    bool itemsWhole = true;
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
    // While a bill is being sent, and after its send failed until it is saved: the items scanned and the
    // customer typed for the bill after it, shown apart from it. Empty and none at any other time.
    QList<CartLine> nextCart;
    std::optional<QString> nextCustomerName;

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
    bool sending() const { return submitStatus == SubmitStatus::submitting; }
    // Whether what is scanned or typed now is for the next bill: while the bill is sent, and while a bill
    // whose send failed waits with a next bill begun behind it.
    bool forNextBill() const { return sending() || !nextCart.isEmpty() || nextCustomerName.has_value(); }
    // Whether the customer typed now is the next bill's: only while the bill is sent. Once its send failed,
    // the customer field is the bill's own again, for the bill on screen being corrected.
    bool customerForNextBill() const { return sending(); }

    bool operator==(const PosState &other) const;
};

} // namespace orvane
