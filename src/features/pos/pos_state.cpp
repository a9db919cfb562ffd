#include "features/pos/pos_state.h"

#include "core/api_client.h"
#include "core/json_text.h"
#include "data/models/item_list_reader.h"
#include "data/models/json_reader.h"
#include "data/models/money.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace orvane {

namespace {

const QChar kKeySeparator(0x01);

// The elements read by one thread at a time: small enough that each thread's working memory for a slice (its
// text, the reader's buffers, the slice's records before they are put in place) stays a few hundred
// kilobytes.
constexpr qsizetype kSliceElements = 250;

template<typename Text>
void share(Text &text, const Text &before)
{
    if (text == before)
        text = before;
}

// The texts that items of one list mostly repeat (the kind, the discount type, the opening date, the unit,
// category and tax code) kept once where an item repeats the one before it: a long list holds far fewer.
void shareRepeated(Item *items, qsizetype count)
{
    for (qsizetype i = 1; i < count; ++i) {
        Item &item = items[i];
        const Item &before = items[i - 1];
        share(item.type, before.type);
        share(item.saleDiscountType, before.saleDiscountType);
        share(item.openingDate, before.openingDate);
        share(item.unit, before.unit);
        share(item.categoryId, before.categoryId);
        share(item.categoryName, before.categoryName);
        share(item.hsnCode, before.hsnCode);
    }
}

// What the scan box's text is looked for in: the name and the code, in lower case.
QString searchKey(const Item &item)
{
    return item.name.toLower() + kKeySeparator + item.itemCode.value_or(QString()).toLower();
}

// A long list's records fill tens of megabytes of fresh memory at once; where the system gives large pages
// only on request, asking for them spares most of the page faults, which are much of the read's time.
void preferLargePages(void *data, size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (std::uintptr_t(data) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace

PosItemsHead readItemsHead(const QByteArray &answer, qsizetype count)
{
    if (const std::optional<QJsonArray> head = decodeLeadingElements(answer, count))
        return {JsonReader::listOf<Item>(*head), false};
    return {JsonReader::listOf<Item>(asList(decodeAnswer(answer))), true};
}

PosItemsRead readItems(const QByteArray &answer)
{
    const std::vector<qsizetype> bounds = scanJsonList(answer).bounds;
    const qsizetype count = qsizetype(bounds.size()) - 1;
    const qsizetype slices = count > 0 ? (count + kSliceElements - 1) / kSliceElements : 0;
    // A short list, or one the quick pass cannot split, is read whole; so is one with a fault anywhere, so
    // that the fault is told as for any answer (with the element's place in the whole list).
    const auto readWhole = [&answer] {
        PosItemsRead whole;
        whole.items = JsonReader::listOf<Item>(asList(decodeAnswer(answer)));
        whole.index = PosSearchIndex::of(whole.items);
        return whole;
    };
    if (slices < 2)
        return readWhole();

    QList<Item> items;
    items.reserve(count);
    preferLargePages(items.data(), size_t(count) * sizeof(Item));
    items.resize(count);
    Item *out = items.data();
    auto index = std::make_shared<PosSearchIndex>();
    index->keys.resize(count);
    QString *keys = index->keys.data();
    std::atomic<qsizetype> next = 0;
    std::atomic_bool failed = false;
    // Each thread reads a slice straight into records (keeping its working memory from slice to slice), puts
    // them in their places and makes their search keys.
    const auto work = [&] {
        DirectItemReader reader;
        QByteArray text;
        for (qsizetype slice; !failed && (slice = next++) < slices;) {
            const qsizetype from = slice * kSliceElements;
            const qsizetype to = std::min(from + kSliceElements, count);
            const qsizetype begin = bounds[size_t(from)];
            const qsizetype end = bounds[size_t(to)] - 1;
            text.resize(0); // keeps its room for the next slice
            text.append('[').append(answer.constData() + begin, end - begin).append(']');
            std::optional<QList<Item>> read = reader.read(text);
            if (!read || read->size() != to - from) {
                failed = true;
                return;
            }
            shareRepeated(read->data(), read->size());
            for (qsizetype i = 0; i < read->size(); ++i) {
                keys[from + i] = searchKey(read->at(i));
                out[from + i] = std::move((*read)[i]);
            }
        }
    };
    const qsizetype threads = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, slices);
    std::vector<std::thread> helpers;
    for (qsizetype t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (failed)
        return readWhole();
    return {std::move(items), std::move(index)};
}

std::shared_ptr<const PosSearchIndex> PosSearchIndex::of(const QList<Item> &items)
{
    auto index = std::make_shared<PosSearchIndex>();
    index->keys.reserve(items.size());
    for (const Item &item : items)
        index->keys.append(searchKey(item));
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
    return quantityIn(cart, id);
}

bool PosState::operator==(const PosState &o) const
{
    return loadStatus == o.loadStatus && items == o.items && itemsWhole == o.itemsWhole
        && bankAccounts == o.bankAccounts && search == o.search && cart == o.cart
        && customerName == o.customerName && paymentMode == o.paymentMode && bankAccountId == o.bankAccountId
        && extraParts == o.extraParts && billRev == o.billRev && submitStatus == o.submitStatus
        && savedId == o.savedId && printAfterSave == o.printAfterSave && queued == o.queued
        && error == o.error && nextCart == o.nextCart && nextCustomerName == o.nextCustomerName;
}

} // namespace orvane
