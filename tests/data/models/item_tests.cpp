/*
 * Checks the reading of catalog and stock records from JSON, the lookup of an item by its code and
 * the direct reader for long item lists. Single records go through fromJson and are compared with
 * expected values, and altered copies pin which keys are required and which may be absent. The
 * list reader is held against the ordinary path: for each list it accepts, QJsonDocument and
 * JsonReader::listOf must give equal items, and a list it does not accept has to be refused whole.
 */
#include "data/models/item.h"
#include "data/models/item_list_reader.h"
#include "data/models/stock.h"
#include "record_check.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// The list reader test edits this text by searching for exact pieces such as "gstRate": 18, or
// 90.6, so spacing and spelling matter here as well as the values. A piece should occur once,
// because the replacement changes each occurrence.
const char *const kItem = R"({
  "id": "it-1", "type": "product", "name": "Steel bolt M8", "hsnCode": "7318", "unit": "PCS",
  "categoryId": "c-1", "categoryName": "Hardware", "itemCode": "BOLT-M8", "salePrice": 12.75,
  "salePriceIncludesTax": true, "saleDiscount": 5, "saleDiscountType": "percent", "wholesalePrice": 10,
  "wholesaleMinQty": 50, "purchasePrice": 8.4, "purchasePriceIncludesTax": false, "gstRate": 18,
  "openingQty": 500, "openingPrice": 8, "openingDate": "2026-04-01", "minStock": 50, "location": "Rack 3",
  "imageFileId": "f-1", "cessRate": 1, "mrp": 15, "serviceReminderDays": 90.6, "stockQty": 430.5,
  "stockValue": 3616.2, "lowStock": false
})";

Item itemWithCode(const QString &id, const std::optional<QString> &code)
{
    Item item;
    item.id = id;
    item.itemCode = code;
    return item;
}

// --- Items ---

TEST(ItemRecord, ReadsRequiresAndDefaults)
{
    const QJsonObject full = jsonObject(kItem);
    const Item item = Item::fromJson(full);
    EXPECT_EQ(item.itemCode, u"BOLT-M8"_s);
    EXPECT_DOUBLE_EQ(item.salePrice, 12.75);
    EXPECT_TRUE(item.salePriceIncludesTax);
    EXPECT_EQ(item.gstRate, 18);
    // 90.6 is cut to 90 and not rounded to 91.
    EXPECT_EQ(item.serviceReminderDays, 90);
    EXPECT_DOUBLE_EQ(item.stockQty, 430.5);
    EXPECT_EQ(item.openingDate, u"2026-04-01"_s);

    expectRequired<Item>(full,
                         {u"id"_s, u"type"_s, u"name"_s, u"salePrice"_s, u"salePriceIncludesTax"_s,
                          u"saleDiscount"_s, u"saleDiscountType"_s, u"purchasePrice"_s,
                          u"purchasePriceIncludesTax"_s, u"openingQty"_s, u"openingDate"_s, u"stockQty"_s,
                          u"stockValue"_s, u"lowStock"_s});
    expectWrongTypeFails<Item>(
        full, {u"gstRate"_s, u"itemCode"_s, u"lowStock"_s, u"minStock"_s, u"serviceReminderDays"_s});

    QJsonObject bare = full;
    for (const char16_t *key :
         {u"gstRate", u"minStock", u"wholesalePrice", u"serviceReminderDays", u"hsnCode"})
        bare.remove(QString::fromUtf16(key));
    const Item plain = Item::fromJson(bare);
    EXPECT_EQ(plain.gstRate, std::nullopt); // no rate, which is not 0
    EXPECT_EQ(plain.minStock, std::nullopt);
    EXPECT_EQ(plain.wholesalePrice, std::nullopt);
    EXPECT_EQ(plain.serviceReminderDays, std::nullopt);
    EXPECT_NE(plain, item);
    EXPECT_NE(Item::fromJson(with(full, u"gstRate"_s, 0)), plain);
    EXPECT_NE(Item::fromJson(with(full, u"imageFileId"_s, u"f-2"_s)), item);
}

// The direct reader of long lists reads each list exactly as the record reader does, or gives nothing (and
// the list is then read the usual way); it never reads a record the record reader would refuse or read
// otherwise.
TEST(ItemRecord, TheDirectListReaderReadsAsTheRecordReaderOrNotAtAll)
{
    const QByteArray item = QByteArray(kItem).replace('\n', ' ');
    // The return type is spelled out because, with Qt's string builder switched on, + yields a
    // lazy expression that refers to its operands instead of a QByteArray.
    const auto listOf = [](const QByteArrayList &elements) -> QByteArray {
        return '[' + elements.join(',') + ']';
    };
    const auto edited = [&item](const char *from, const char *to) {
        QByteArray changed = item;
        // Guards the case itself: if the piece is no longer in the item, nothing is replaced and
        // the case would test the plain item. It is EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(changed.contains(from)) << from;
        return changed.replace(from, to);
    };
    struct Case
    {
        const char *what;
        QByteArray list;
        bool direct; // read directly; else given back to the usual reader
    };
    // The accepted cases include numbers that need care: -1.275e1 is -12.75, a double cannot hold
    // 9007199254740993 exactly, and 18446744073709551615 is above the range of a signed 64-bit
    // integer, so both readers must arrive at the same value. The refused cases include damage
    // under a key that is not read, since skipping a value must still check it. chopped(9) cuts
    // the last list right after the colon of its second lowStock.
    const QList<Case> cases = {
        {"every field", listOf({item, item}), true},
        {"escapes and text beyond ASCII",
         listOf({edited(R"("Steel bolt M8")", R"("Bolt \"M8\"\n\u00e9\ud83d\ude00 \u20b9 घी")")}), true},
        {"optional fields null or missing",
         listOf({edited(R"("gstRate": 18,)", R"("gstRate": null,)"), edited(R"("hsnCode": "7318",)", "")}),
         true},
        {"numbers in every spelling",
         listOf({edited("12.75", "-1.275e1"), edited("3616.2", "9007199254740993"),
                 edited("430.5", "18446744073709551615")}),
         true},
        {"keys it does not read, nested",
         listOf({edited(R"("id")", R"("extra": {"a": [1, {"b": null}]}, "id")")}), true},
        {"an empty list", "[]", true},
        {"a text where a number goes", listOf({item, edited("12.75", "\"12.75\"")}), false},
        {"a number where a text goes", listOf({edited(R"("Steel bolt M8")", "7")}), false},
        {"a required key null", listOf({edited(R"("openingDate": "2026-04-01")", R"("openingDate": null)")}),
         false},
        {"a required key missing", listOf({edited(R"("lowStock": false)", R"("other": false)")}), false},
        {"a key given twice", listOf({edited(R"("id": "it-1",)", R"("id": "it-1", "id": "it-2",)")}), false},
        {"a whole number out of range", listOf({edited("90.6", "1e30")}), false},
        {"an element that is not an object", listOf({item, "7"}), false},
        {"not a list", item, false},
        {"a broken value under a key it does not read", listOf({edited(R"("id")", R"("extra": tru, "id")")}),
         false},
        {"bytes after the list", listOf({item}) + " x", false},
        {"bytes that are not UTF-8", listOf({edited("Steel", "St\xff\xfe")}), false},
        {"a cut list", listOf({item, item}).chopped(9), false},
    };
    DirectItemReader reader; // one reader for every case, as a thread reads slice after slice
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QList<Item>> direct = reader.read(c.list);
        // A refusal is checked here and ends the case; only accepted lists go on to the
        // comparison. ASSERT leaves the whole test, so later cases do not run after a first
        // mismatch.
        ASSERT_EQ(direct.has_value(), c.direct);
        if (!direct)
            continue;
        QJsonParseError error;
        const QJsonDocument usual = QJsonDocument::fromJson(c.list, &error);
        // The ordinary parser must accept whatever was read directly, otherwise comparing the
        // items below would prove nothing.
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(*direct, JsonReader::listOf<Item>(usual.array()));
    }
}

TEST(ItemRecord, ItemByCode)
{
    // b and c hold the same code apart from case and outer spaces, and a has none. For the query "
    // bolt-m8 " the stored " BOLT-M8 " must match too, so both sides are trimmed, and b wins by
    // its place in the list.
    const QList<Item> items = {itemWithCode(u"a"_s, std::nullopt), itemWithCode(u"b"_s, u" BOLT-M8 "_s),
                               itemWithCode(u"c"_s, u"bolt-m8"_s), itemWithCode(u"d"_s, u"NUT"_s)};
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {u"  bolt-m8 "_s, u"b"_s}, // trimmed, any case; the first of two matches
        {u"NUT"_s, u"d"_s},        {u"nut\t"_s, u"d"_s},
        {u"   "_s, std::nullopt}, // blank finds nothing, not the item without a code
        {QString(), std::nullopt}, {u"washer"_s, std::nullopt},
    };
    for (const auto &[code, expectedId] : cases) {
        const std::optional<Item> found = itemByCode(items, code);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, expectedId) << code.toStdString();
    }
}

// --- Catalog lists ---

TEST(CatalogRecords, CategoryAndUnit)
{
    const QJsonObject category = jsonObject(R"({"id": "c-1", "name": "Hardware", "itemCount": 4.5})");
    EXPECT_EQ(Category::fromJson(category), (Category {u"c-1"_s, u"Hardware"_s, 4.5})); // not made whole
    EXPECT_DOUBLE_EQ(Category::fromJson(without(category, u"itemCount"_s)).itemCount, 0);
    expectRequired<Category>(category, {u"id"_s, u"name"_s});
    expectWrongTypeFails<Category>(category, {u"itemCount"_s});

    const QJsonObject unit = jsonObject(R"({"id": "u-1", "name": "Pieces", "shortName": "PCS"})");
    EXPECT_EQ(Unit::fromJson(unit), (Unit {u"u-1"_s, u"Pieces"_s, u"PCS"_s}));
    expectRequired<Unit>(unit, {u"id"_s, u"name"_s, u"shortName"_s});
}

// --- Stock ---

TEST(StockRecords, MovementReadsAndLabels)
{
    const QJsonObject movement =
        jsonObject(R"({"type": "credit_note", "invoiceId": "inv-2", "reference": "CN-2",
        "partyName": "Sharma Traders", "quantity": -3, "pricePerUnit": 12.5, "date": "2026-05-02"})");
    const StockMovement m = StockMovement::fromJson(movement);
    // The sign is kept as read: a movement can carry a negative quantity, even under a credit
    // note.
    EXPECT_DOUBLE_EQ(m.quantity, -3);
    EXPECT_EQ(m.notes, std::nullopt);
    expectRequired<StockMovement>(movement, {u"type"_s, u"quantity"_s, u"date"_s});
    expectWrongTypeFails<StockMovement>(movement, {u"invoiceId"_s, u"pricePerUnit"_s});

    // Known types map to a fixed label. A type without one, such as transfer, is shown as its own
    // text, so an unknown type still gets a label. Sale with a capital gives Sale either way.
    const QList<std::pair<QString, QString>> labels = {
        {u"opening"_s, u"Opening Stock"_s},
        {u"add"_s, u"Add Adjustment"_s},
        {u"reduce"_s, u"Reduce Adjustment"_s},
        {u"sale"_s, u"Sale"_s},
        {u"purchase"_s, u"Purchase"_s},
        {u"credit_note"_s, u"Sale Return"_s},
        {u"debit_note"_s, u"Purchase Return"_s},
        {u"transfer"_s, u"transfer"_s},
        {u"Sale"_s, u"Sale"_s},
    };
    for (const auto &[type, label] : labels)
        EXPECT_EQ(StockMovement::fromJson(with(movement, u"type"_s, type)).label(), label);
}

TEST(StockRecords, GodownAndBatch)
{
    const QJsonObject godown = jsonObject(
        R"({"id": "g-1", "name": "Chakan store", "address": "Plot 4", "itemCount": 3.0,
            "stockValue": 2500.5})");
    EXPECT_EQ(Godown::fromJson(godown), (Godown {u"g-1"_s, u"Chakan store"_s, u"Plot 4"_s, 3, 2500.5}));
    const Godown main = Godown::fromJson(jsonObject(R"({"name": "Main", "itemCount": 7.9})"));
    // Without an id, address or stock value the godown still reads: the first two stay unset and
    // the value is 0. The count of 7.9 is cut to 7, unlike the category count, which keeps its
    // fraction.
    EXPECT_EQ(main, (Godown {std::nullopt, u"Main"_s, std::nullopt, 7, 0}));
    expectRequired<Godown>(godown, {u"name"_s});
    expectWrongTypeFails<Godown>(godown, {u"id"_s, u"itemCount"_s, u"stockValue"_s});

    const QJsonObject batch =
        jsonObject(R"({"batchNo": "B7", "expiryDate": "2027-03-31", "mrp": 45, "quantity": 12})");
    EXPECT_EQ(ItemBatch::fromJson(batch), (ItemBatch {u"B7"_s, u"2027-03-31"_s, 45, 12}));
    EXPECT_EQ(ItemBatch::fromJson(without(batch, u"mrp"_s)).mrp, std::nullopt);
    expectRequired<ItemBatch>(batch, {u"batchNo"_s, u"quantity"_s});
    // Only the expiry date differs, so two batches with the same number but another date must not
    // compare equal.
    EXPECT_NE(ItemBatch::fromJson(batch), ItemBatch::fromJson(with(batch, u"expiryDate"_s, u"2027-04-30"_s)));
}

} // namespace
} // namespace orvane
