#include "features/pos/pos_state.h"

#include "core/api_client.h"
#include "core/json_text.h"
#include "data/models/json_reader.h"
#include "data/models/money.h"

#include <cmath>

namespace orvane {

namespace {

const QChar kKeySeparator(0x01);

} // namespace

PosItemsHead readItemsHead(const QByteArray &answer, qsizetype count)
{
    if (const std::optional<QJsonArray> head = decodeLeadingElements(answer, count))
        return {JsonReader::listOf<Item>(*head), false};
    return {JsonReader::listOf<Item>(asList(decodeAnswer(answer))), true};
}

QList<Item> readItemsFrom(const QByteArray &answer, qsizetype from)
{
    const QJsonArray list = asList(decodeAnswer(answer));
    return JsonReader::listOf<Item>(list, std::min(from, list.size()), list.size());
}

std::shared_ptr<const PosSearchIndex> PosSearchIndex::of(const QList<Item> &items)
{
    auto index = std::make_shared<PosSearchIndex>();
    index->keys.reserve(items.size());
    for (const Item &item : items)
        index->keys.append(item.name.toLower() + kKeySeparator + item.itemCode.value_or(QString()).toLower());
    return index;
}

QList<qsizetype> PosState::visibleIndexes() const
{
    const QString needle = search.trimmed().toLower();
    QList<qsizetype> shown;
    if (needle.isEmpty()) {
        shown.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            shown.append(i);
        return shown;
    }
    // The index is built with the items; a state made without it (tests, a partial copy) builds its own.
    std::shared_ptr<const PosSearchIndex> own;
    const PosSearchIndex *keys = index.get();
    if (!keys || keys->keys.size() != items.size()) {
        own = PosSearchIndex::of(items);
        keys = own.get();
    }
    for (qsizetype i = 0; i < keys->keys.size(); ++i) {
        if (keys->keys.at(i).contains(needle))
            shown.append(i);
    }
    return shown;
}

QList<Item> PosState::visibleItems() const
{
    QList<Item> shown;
    for (qsizetype i : visibleIndexes())
        shown.append(items.at(i));
    return shown;
}

double PosState::subtotal() const
{
    double sum = 0;
    for (const CartLine &line : cart)
        sum += line.amount();
    return roundMoney(sum);
}

double PosState::total() const
{
    return roundWhole(subtotal());
}

double PosState::roundOff() const
{
    return roundMoney(total() - subtotal());
}

int PosState::itemCount() const
{
    int count = 0;
    for (const CartLine &line : cart)
        count += line.quantity;
    return count;
}

double PosState::extraPartsTotal() const
{
    double sum = 0;
    for (const PartDraft &part : extraParts)
        sum += part.value();
    return std::round(sum * 100) / 100;
}

int PosState::quantityOf(const QString &id) const
{
    for (const CartLine &line : cart) {
        if (line.item.id == id)
            return line.quantity;
    }
    return 0;
}

bool PosState::operator==(const PosState &o) const
{
    return loadStatus == o.loadStatus && items == o.items && bankAccounts == o.bankAccounts
        && search == o.search && cart == o.cart && customerName == o.customerName
        && paymentMode == o.paymentMode && bankAccountId == o.bankAccountId && extraParts == o.extraParts
        && billRev == o.billRev && submitStatus == o.submitStatus && savedId == o.savedId
        && printAfterSave == o.printAfterSave && queued == o.queued && error == o.error;
}

} // namespace orvane
