/*
 * Checks items and what surrounds them: stock movements, serials, batches, categories, units and
 * godowns. Rows pair each call with its request, its answer and the topics it announces, and one
 * test after the table covers an unreadable serial number. The main godown is the special case
 * running through the stock calls: it has no id in the data, yet paths and queries call it "main".
 * Changes to categories and units also differ in how far they are announced.
 */
#include "data/repositories/items_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace items_repository_cases {

using Repo = ItemsRepository;
using ItemsTable = RepoTable<Repo>;

// This text answers the item list as well as a single save, so it has to satisfy both reads.
const char *kItem = R"({"id":"it1","type":"product","name":"Soap","salePrice":40,"salePriceIncludesTax":false,
    "saleDiscount":0,"saleDiscountType":"percent","purchasePrice":30,"purchasePriceIncludesTax":false,
    "openingQty":0,"openingDate":"2024-04-01","stockQty":12,"stockValue":360,"lowStock":false})";
const char *kGodown = R"({"id":"g1","name":"Back room"})";

// Only the fields being set are sent. The expected body is the same object, so save adds nothing
// to it.
QJsonObject itemBody()
{
    return parse(R"({"name":"Soap","salePrice":40})").toObject();
}

// Changes to items, stock and godowns announce items alone. Categories announce catalog and then
// items, while units announce only catalog.
const QList<DataTopic> kItemsTopic {DataTopic::items};
const QList<DataTopic> kCatalogAndItems {DataTopic::catalog, DataTopic::items};
const QList<DataTopic> kCatalog {DataTopic::catalog};

// Changed items and categories go out as PATCH, but a changed godown uses PUT. The adjust row
// answers with null to show that its result is not read, so any successful answer will do.
const std::vector<RepoCase<Repo>> kCases = {
    {"List", "GET", "/items", "type=product", std::nullopt, listOf({kItem}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.list(QStringLiteral("product"))).first().name, QStringLiteral("Soap"));
     }},
    {"SaveNewPosts", "POST", "/items", "", itemBody(), parse(kItem),
     [](Repo &r) { EXPECT_EQ(runTask(r.save(std::nullopt, itemBody())).id, QStringLiteral("it1")); },
     kItemsTopic},
    {"SaveChangedPatches", "PATCH", "/items/it1", "", itemBody(), parse(kItem),
     [](Repo &r) { runTask(r.save(QStringLiteral("it1"), itemBody())); }, kItemsTopic},
    {"Delete", "DELETE", "/items/it1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("it1"))); }, kItemsTopic},
    {"AdjustIgnoresTheAnswer", "POST", "/items/it1/adjust", "", parse(R"({"quantity":-2})"), parse("null"),
     [](Repo &r) { runTask(r.adjust(QStringLiteral("it1"), parse(R"({"quantity":-2})").toObject())); },
     kItemsTopic},
    {"Movements", "GET", "/items/it1/movements", "", std::nullopt,
     listOf({R"({"type":"sale","quantity":-2,"date":"2024-04-02"})"}),
     [](Repo &r) {
         // Movements are signed: a sale of two pieces arrives as -2 and must keep its sign.
         EXPECT_EQ(runTask(r.movements(QStringLiteral("it1"))).first().quantity, -2);
     }},
    {"Serials", "GET", "/items/it1/serials", "", std::nullopt, parse(R"(["SN1","SN2"])"),
     [](Repo &r) {
         // The answer is a bare array of texts, not of objects, and its order is kept.
         EXPECT_EQ(runTask(r.serials(QStringLiteral("it1"))),
                   QStringList({QStringLiteral("SN1"), QStringLiteral("SN2")}));
     }},
    {"BatchesWithoutGodownSendNoKey", "GET", "/items/it1/batches", "", std::nullopt,
     listOf({R"({"batchNo":"B1","quantity":5})"}),
     [](Repo &r) {
         // Without a godown the query has no godownId key at all, unlike the open start date of an
         // invoice list, which sends a bare key.
         EXPECT_EQ(runTask(r.batches(QStringLiteral("it1"))).size(), 1);
     }},
    {"BatchesOfAGodown", "GET", "/items/it1/batches", "godownId=main", std::nullopt, parse("[]"),
     [](Repo &r) {
         // The main godown is asked for by the word "main", which goes into the query as given.
         runTask(r.batches(QStringLiteral("it1"), QStringLiteral("main")));
     }},
    {"StockByGodown", "GET", "/items/it1/godowns", "", std::nullopt,
     listOf({R"({"godownId":null,"name":"Main","quantity":3})",
             R"({"godownId":"g1","name":"Back room","quantity":9})"}),
     [](Repo &r) {
         const auto rows = runTask(r.stockByGodown(QStringLiteral("it1")));
         // The rows are read by index below, so a wrong count has to end the check here.
         ASSERT_EQ(rows.size(), 2);
         // A null godownId becomes nullopt, which marks the main godown. The answer has no item
         // id, unit or value, so those come out as nullopt, nullopt and 0.
         EXPECT_EQ(rows.at(0),
                   (GodownStock {std::nullopt, std::nullopt, QStringLiteral("Main"), std::nullopt, 3, 0}));
         EXPECT_EQ(rows.at(1).godownId, QStringLiteral("g1"));
     }},
    {"Categories", "GET", "/categories", "", std::nullopt, listOf({R"({"id":"c1","name":"Bath"})"}),
     [](Repo &r) {
         // The answer carries no item count, and a missing count reads as 0 instead of failing.
         EXPECT_EQ(runTask(r.categories()).first().itemCount, 0);
     }},
    {"SaveCategoryNewPosts", "POST", "/categories", "", parse(R"({"name":"Bath"})"),
     parse(R"({"id":"c1","name":"Bath"})"),
     [](Repo &r) { runTask(r.saveCategory(std::nullopt, QStringLiteral("Bath"))); }, kCatalogAndItems},
    {"SaveCategoryChangedPatches", "PATCH", "/categories/c1", "", parse(R"({"name":"Bath"})"),
     parse(R"({"id":"c1","name":"Bath"})"),
     [](Repo &r) { runTask(r.saveCategory(QStringLiteral("c1"), QStringLiteral("Bath"))); },
     kCatalogAndItems},
    {"DeleteCategory", "DELETE", "/categories/c1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteCategory(QStringLiteral("c1"))); }, kCatalogAndItems},
    {"Units", "GET", "/units", "", std::nullopt, listOf({R"({"id":"u1","name":"Pieces","shortName":"pcs"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.units()).first().shortName, QStringLiteral("pcs"));
     }},
    {"CreateUnit", "POST", "/units", "", parse(R"({"name":"Pieces","shortName":"pcs"})"),
     parse(R"({"id":"u1","name":"Pieces","shortName":"pcs"})"),
     [](Repo &r) { runTask(r.createUnit(QStringLiteral("Pieces"), QStringLiteral("pcs"))); }, kCatalog},
    {"DeleteUnitAnnouncesOnlyCatalog", "DELETE", "/units/u1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteUnit(QStringLiteral("u1"))); }, kCatalog},
    {"Godowns", "GET", "/godowns", "", std::nullopt, listOf({kGodown}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.godowns()).size(), 1);
     }},
    {"SaveGodownNewAnswersTheWholeList", "POST", "/godowns", "",
     parse(R"({"name":"Back room","address":null})"), listOf({R"({"name":"Main"})", kGodown}),
     [](Repo &r) {
         // The address comes before the name in the argument list, so the two are easy to swap. A
         // missing address is sent as null, and the Main entry in the answer shows that a godown
         // without an id can still be read.
         EXPECT_EQ(runTask(r.saveGodown(std::nullopt, std::nullopt, QStringLiteral("Back room"))).size(), 2);
     },
     kItemsTopic},
    {"SaveGodownChangedPuts", "PUT", "/godowns/g1", "", parse(R"({"name":"Back room","address":"Lane 2"})"),
     listOf({kGodown}),
     [](Repo &r) {
         // With an id, the same call becomes a PUT to that godown and the address goes out as
         // text; the id itself stays out of the body.
         runTask(r.saveGodown(QStringLiteral("g1"), QStringLiteral("Lane 2"), QStringLiteral("Back room")));
     },
     kItemsTopic},
    {"DeleteGodown", "DELETE", "/godowns/g1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteGodown(QStringLiteral("g1"))); }, kItemsTopic},
    {"StockOfTheMainGodown", "GET", "/godowns/main/stock", "", std::nullopt,
     listOf({R"({"itemId":"it1","name":"Soap","unit":"pcs","quantity":3,"value":90})"}),
     [](Repo &r) {
         // No id means the main godown, so the path gets the word "main" where another godown's id
         // would stand.
         const auto rows = runTask(r.godownStock(std::nullopt));
         ASSERT_EQ(rows.size(), 1);
         // Here the same type describes an item within a godown: the item id, unit and value are
         // filled, and the godown id stays empty because the answer does not repeat it.
         EXPECT_EQ(rows.first(),
                   (GodownStock {QStringLiteral("it1"), std::nullopt, QStringLiteral("Soap"),
                                 QStringLiteral("pcs"), 3, 90}));
     }},
    {"StockOfAGodown", "GET", "/godowns/g1/stock", "", std::nullopt, parse("[]"),
     [](Repo &r) {
         // A real id goes into the path as it is.
         runTask(r.godownStock(QStringLiteral("g1")));
     }},
    {"TransferStock", "POST", "/godowns/transfer", "", parse(R"({"itemId":"it1","quantity":2})"), parse("{}"),
     [](Repo &r) { runTask(r.transferStock(parse(R"({"itemId":"it1","quantity":2})").toObject())); },
     kItemsTopic},
};

ORVANE_REPOSITORY_TABLE(ItemsTable, kCases);

// The number 42 is neither turned into text nor skipped: one bad entry fails the whole read, so
// callers never get a list that is silently short.
TEST(ItemsRepositoryReads, SerialNumberThatIsNotATextFailsTheRead)
{
    Harness h;
    h.service.on("GET", QStringLiteral("/items/it1/serials"), FakeAnswer::json(parse(R"(["SN1", 42])")));
    ItemsRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.serials(QStringLiteral("it1"))), JsonReadError);
}

} // namespace items_repository_cases
} // namespace orvane::test
