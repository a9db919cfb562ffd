/*
 * Runs the dev server's godown, item, invoice and file routes against one another to check that
 * stock figures stay consistent. Stock is moved, adjusted, sold and bought through requests, and
 * the tests then read the same quantity from several routes, which must agree. Two tests turn on
 * the firm's blockNegativeStock setting and check which sales and edits are refused, by store and
 * by batch. The last covers deletion of records that others refer to, and writes straight to the
 * database to create dangling references for the verify route to find. Within a test the requests
 * build on one another, so their order matters.
 */
#include "devserver_fixture.h"

#include "store/store.h"

namespace orvane::test {
namespace {

using GodownTest = DevServerTest;

// Gives an empty object when the list has no product. Reading stockQty from it then yields 0,
// which the first test catches with its ASSERT on the stock.
QJsonObject firstProduct(const QJsonArray &items)
{
    for (const QJsonValue &v : items) {
        if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("product"))
            return v.toObject();
    }
    return {};
}

// A null store id stands for the main store, on either side. The fixed date also serves as a
// marker: the history check picks out its rows by it.
QJsonObject transfer(const QString &itemId, const QJsonValue &from, const QJsonValue &to, double quantity)
{
    return {{QStringLiteral("itemId"), itemId},
            {QStringLiteral("fromGodownId"), from},
            {QStringLiteral("toGodownId"), to},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("date"), QStringLiteral("2030-01-02")}};
}

// Gives -1 when no row matches, so that a missing row can be told from one that holds 0.
double quantityOf(const QJsonArray &lines, const QString &key, const QString &value)
{
    for (const QJsonValue &v : lines) {
        if (v.toObject().value(key).toString() == value)
            return v.toObject().value(QStringLiteral("quantity")).toDouble();
    }
    return -1;
}

TEST_F(GodownTest, StockMovesBetweenStoresAndAStoreHoldingStockCannotGo)
{
    const QString owner = ownerToken();
    const QJsonObject rice = firstProduct(call("GET", QStringLiteral("/items?type=product"), owner).array());
    const QString riceId = rice.value(QStringLiteral("id")).toString();
    const double stock = rice.value(QStringLiteral("stockQty")).toDouble();
    // Two are sent away below, so a stock of at least 3 leaves the main store holding something
    // afterwards.
    ASSERT_GE(stock, 3);

    const QJsonArray before = call("GET", QStringLiteral("/godowns"), owner).array();
    ASSERT_EQ(before.size(), 1);
    // The main store is listed without an id, which is why transfers name it with null and its
    // stock is read under the path word "main".
    EXPECT_FALSE(before[0].toObject().contains(QStringLiteral("id")));
    ASSERT_EQ(call("POST", QStringLiteral("/godowns"), owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Back Room")}})
                  .status,
              201);
    const QJsonArray stores = call("GET", QStringLiteral("/godowns"), owner).array();
    ASSERT_EQ(stores.size(), 2);
    const QString back = stores[1].toObject().value(QStringLiteral("id")).toString();
    ASSERT_NE(back, QStringLiteral("main"));

    struct Refusal
    {
        const char *name;
        QJsonObject body;
        QString message;
    };
    const QJsonValue main(QJsonValue::Null);
    // An empty message marks the cases where the text depends on the demo stock; for those the
    // loop checks just the phrase " holds only ". The back room is still empty here, so taking 1
    // from it is already too much.
    const Refusal refusals[] = {
        {"main to main", transfer(riceId, main, main, 1), QStringLiteral("The two stores must be different")},
        {"store to itself", transfer(riceId, back, back, 1),
         QStringLiteral("The two stores must be different")},
        {"more than the main store holds", transfer(riceId, main, back, stock + 1), QString()},
        {"from an empty store", transfer(riceId, back, main, 1), QString()},
        {"zero", transfer(riceId, main, back, 0), QStringLiteral("Quantity must be greater than 0.")},
        {"unknown store", transfer(riceId, main, QStringLiteral("nowhere"), 1),
         QStringLiteral("That store does not exist.")}};
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        const Answer a = call("POST", QStringLiteral("/godowns/transfer"), owner, r.body);
        EXPECT_EQ(a.status, 400);
        if (!r.message.isEmpty())
            EXPECT_EQ(a.errorMessage(), r.message);
        else
            EXPECT_TRUE(a.errorMessage().contains(QStringLiteral(" holds only ")))
                << a.errorMessage().toStdString();
    }
    // The same body the owner could send is refused for a salesman by role. It is 403, not the 400
    // of a bad transfer, and it must move nothing, or the quantities below would be off by 1.
    EXPECT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), salesmanToken(), transfer(riceId, main, back, 1))
            .status,
        403);

    ASSERT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), owner, transfer(riceId, main, back, 2)).status,
        201);
    // The same move is now read from three places: the stock of each store, the item's list of
    // stores, and the store list with its counts and value.
    EXPECT_EQ(
        quantityOf(call("GET", QStringLiteral("/godowns/") + back + QStringLiteral("/stock"), owner).array(),
                   QStringLiteral("itemId"), riceId),
        2);
    EXPECT_EQ(quantityOf(call("GET", QStringLiteral("/godowns/main/stock"), owner).array(),
                         QStringLiteral("itemId"), riceId),
              stock - 2);
    const QJsonArray perStore =
        call("GET", QStringLiteral("/items/") + riceId + QStringLiteral("/godowns"), owner).array();
    EXPECT_EQ(quantityOf(perStore, QStringLiteral("name"), QStringLiteral("Main Store")), stock - 2);
    EXPECT_EQ(quantityOf(perStore, QStringLiteral("godownId"), back), 2);
    const QJsonObject backRow = call("GET", QStringLiteral("/godowns"), owner).array()[1].toObject();
    EXPECT_EQ(backRow.value(QStringLiteral("itemCount")).toDouble(), 1);
    // The store's stock is valued at the purchase price: 2 held, so twice that price.
    EXPECT_EQ(backRow.value(QStringLiteral("stockValue")).toDouble(),
              2 * rice.value(QStringLiteral("purchasePrice")).toDouble());
    // The item's history shows the stock leaving one store and coming into the other on the day it was sent.
    QStringList moved;
    for (const QJsonValue &v :
         call("GET", QStringLiteral("/items/") + riceId + QStringLiteral("/movements"), owner).array()) {
        const QJsonObject m = v.toObject();
        // The transfer above was the only accepted one, so one pair of rows carries this date.
        // Each row is flattened to "type quantity notes" to compare the whole history in one go.
        if (m.value(QStringLiteral("date")).toString() == QLatin1String("2030-01-02"))
            moved << m.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                    + QString::number(m.value(QStringLiteral("quantity")).toDouble()) + QLatin1Char(' ')
                    + m.value(QStringLiteral("notes")).toString();
    }
    // One transfer writes two entries, +2 and -2, and the notes of each name the store at the
    // other end. They cancel out, which keeps the item's total unchanged.
    EXPECT_EQ(moved,
              (QStringList {QStringLiteral("Transfer In 2 From Main Store"),
                            QStringLiteral("Transfer Out -2 To Back Room")}));
    // The item's total stays what it was.
    EXPECT_EQ(call("GET", QStringLiteral("/items/") + riceId, owner)
                  .object()
                  .value(QStringLiteral("stockQty"))
                  .toDouble(),
              stock);

    // The back room still holds the 2, so it cannot go. Sending them back empties it, and the same
    // request then succeeds.
    const Answer refused = call("DELETE", QStringLiteral("/godowns/") + back, owner);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorMessage(),
              QStringLiteral("This godown still holds stock. Move it to another store first."));
    ASSERT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), owner, transfer(riceId, back, main, 2)).status,
        201);
    EXPECT_EQ(call("DELETE", QStringLiteral("/godowns/") + back, owner).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/godowns"), owner).array().size(), 1);
}

// Follows one new item through an adjustment, a category rename and a category deletion, reading
// it again after each step to see that the stored copies of derived values were brought up to
// date.
TEST_F(GodownTest, StockFiguresFollowEveryMovementAndCategoriesLeaveTheirItemsCleanly)
{
    const QString owner = ownerToken();
    const QString category = call("POST", QStringLiteral("/categories"), owner,
                                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Pulses")}})
                                 .object()
                                 .value(QStringLiteral("id"))
                                 .toString();
    // 10 at a purchase price of 100 is worth 1000, and 10 is above the minimum of 8, so the item
    // does not start out low.
    const Answer made = call("POST", QStringLiteral("/items"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("product")},
                                          {QStringLiteral("name"), QStringLiteral("Toor Dal")},
                                          {QStringLiteral("categoryId"), category},
                                          {QStringLiteral("purchasePrice"), 100},
                                          {QStringLiteral("openingQty"), 10},
                                          {QStringLiteral("minStock"), 8}});
    ASSERT_EQ(made.status, 201);
    const QString path = QStringLiteral("/items/") + made.object().value(QStringLiteral("id")).toString();
    EXPECT_EQ(made.object().value(QStringLiteral("stockValue")).toDouble(), 1000);
    EXPECT_FALSE(made.object().value(QStringLiteral("lowStock")).toBool());

    ASSERT_EQ(call("POST", path + QStringLiteral("/adjust"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("reduce")},
                                {QStringLiteral("quantity"), 3}})
                  .status,
              201);
    QJsonObject dal = call("GET", path, owner).object();
    // 10 less 3 leaves 7: worth 700, and now below the minimum of 8.
    EXPECT_EQ(dal.value(QStringLiteral("stockValue")).toDouble(), 700);
    EXPECT_TRUE(dal.value(QStringLiteral("lowStock")).toBool());
    // The list goes out as stored: the figures are kept there, not worked out on reading.
    double listed = -1;
    for (const QJsonValue &v : call("GET", QStringLiteral("/items?type=product"), owner).array()) {
        if (v.toObject().value(QStringLiteral("name")).toString() == QLatin1String("Toor Dal"))
            listed = v.toObject().value(QStringLiteral("stockValue")).toDouble();
    }
    EXPECT_EQ(listed, 700);

    ASSERT_EQ(call("PATCH", QStringLiteral("/categories/") + category, owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Dals")}})
                  .status,
              200);
    // The item shows its category's name, so a rename has to reach the items too.
    EXPECT_EQ(call("GET", path, owner).object().value(QStringLiteral("categoryName")).toString(),
              QStringLiteral("Dals"));
    ASSERT_EQ(call("DELETE", QStringLiteral("/categories/") + category, owner).status, 200);
    dal = call("GET", path, owner).object();
    // Deleting the category removes both the id and the name from the item; one left behind would
    // point at or display a category that is gone.
    EXPECT_FALSE(dal.contains(QStringLiteral("categoryId")));
    EXPECT_FALSE(dal.contains(QStringLiteral("categoryName")));
}

// Checks the lower limit of 0.001 from both sides, for adjustments and for transfers. The
// quantities just below it are above 0, so a test for "greater than 0" alone would let them
// through.
TEST_F(GodownTest, AdjustmentsAndTransfersTakeNoQuantityBelowWhatADocumentTakes)
{
    const QString owner = ownerToken();
    const QJsonObject rice = firstProduct(call("GET", QStringLiteral("/items?type=product"), owner).array());
    const QString path = QStringLiteral("/items/") + rice.value(QStringLiteral("id")).toString();
    const double stock = rice.value(QStringLiteral("stockQty")).toDouble();
    ASSERT_EQ(call("POST", QStringLiteral("/godowns"), owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Back Room")}})
                  .status,
              201);
    const QString back = call("GET", QStringLiteral("/godowns"), owner)
                             .array()[1]
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toString();
    ASSERT_FALSE(back.isEmpty());
    const auto adjust = [&](double quantity) {
        return call("POST", path + QStringLiteral("/adjust"), owner,
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("add")},
                                 {QStringLiteral("quantity"), quantity},
                                 {QStringLiteral("date"), QStringLiteral("2030-01-02")}});
    };
    // Moves from the main store, named by null, to the back room.
    const auto move = [&](double quantity) {
        return call("POST", QStringLiteral("/godowns/transfer"), owner,
                    transfer(rice.value(QStringLiteral("id")).toString(), QJsonValue::Null, back, quantity));
    };

    // 1e-320 is a subnormal double, still greater than 0, and covers the extreme end of the range.
    for (const double tiny : {0.0001, 1e-9, 1e-320}) {
        SCOPED_TRACE(tiny);
        // Both requests are sent before the first check, as the braces build the whole list first.
        // A refusal must change no stock, which the reads after the loop confirm.
        for (const Answer &refused : {adjust(tiny), move(tiny)}) {
            EXPECT_EQ(refused.status, 400);
            EXPECT_EQ(refused.errorMessage(), QStringLiteral("Quantity must be at least 0.001."));
        }
    }
    EXPECT_EQ(call("GET", path, owner).object().value(QStringLiteral("stockQty")).toDouble(), stock);
    const auto inBack = [&] {
        return quantityOf(call("GET", path + QStringLiteral("/godowns"), owner).array(),
                          QStringLiteral("godownId"), back);
    };
    EXPECT_LE(inBack(), 0); // no row, or nothing held

    // The least quantity itself is taken.
    EXPECT_EQ(adjust(0.001).status, 201);
    EXPECT_EQ(move(0.001).status, 201);
    // The adjustment added 0.001 and the transfer merely moved it, so the item's total grows by
    // 0.001 once. The sum is computed in doubles, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(call("GET", path, owner).object().value(QStringLiteral("stockQty")).toDouble(),
                     stock + 0.001);
    EXPECT_DOUBLE_EQ(inBack(), 0.001);
}

// --- The stock guard: "Stop sale on negative stock"
// ----------------------------------------------------------------------------------------------

TEST_F(GodownTest, WithTheStockGuardOnASaleTakesNoMoreThanItsStoreHoldsAndAnEditThatTakesNoMoreIsKept)
{
    const QString owner = ownerToken();
    // The opening 320 lie in the main store; the back room starts with none.
    const Answer made = call("POST", QStringLiteral("/items"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("product")},
                                          {QStringLiteral("name"), QStringLiteral("Coir Mat")},
                                          {QStringLiteral("salePrice"), 10},
                                          {QStringLiteral("openingQty"), 320}});
    ASSERT_EQ(made.status, 201);
    const QString mat = made.object().value(QStringLiteral("id")).toString();
    const QString service = call("POST", QStringLiteral("/items"), owner,
                                 QJsonObject {{QStringLiteral("type"), QStringLiteral("service")},
                                              {QStringLiteral("name"), QStringLiteral("Fitting")},
                                              {QStringLiteral("salePrice"), 50}})
                                .object()
                                .value(QStringLiteral("id"))
                                .toString();
    ASSERT_EQ(call("POST", QStringLiteral("/godowns"), owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Back Room")}})
                  .status,
              201);
    const QString back = call("GET", QStringLiteral("/godowns"), owner)
                             .array()[1]
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toString();
    // Sets the guard and gives the status of the request. Stores are kept enabled in both
    // positions, so that turning the guard off changes nothing else in these two settings.
    const auto guard = [&](bool on) {
        return call("PATCH", QStringLiteral("/firm"), owner,
                    QJsonObject {{QStringLiteral("settings"),
                                  QJsonObject {{QStringLiteral("blockNegativeStock"), on},
                                               {QStringLiteral("godownsEnabled"), true}}}})
            .status;
    };
    using Lines = QList<std::pair<QString, double>>;
    // Builds an invoice body of the given type from pairs of item and quantity. The isCash key is
    // added just for a till bill; otherwise it is absent rather than false.
    const auto document = [&](const QString &type, const Lines &lines, const QJsonValue &store,
                              bool till = false) {
        QJsonArray rows;
        for (const auto &[item, quantity] : lines)
            rows.append(QJsonObject {{QStringLiteral("itemId"), item},
                                     {QStringLiteral("name"), QStringLiteral("Line")},
                                     {QStringLiteral("quantity"), quantity},
                                     {QStringLiteral("price"), 10}});
        QJsonObject body {{QStringLiteral("type"), type},
                          {QStringLiteral("invoiceDate"), QStringLiteral("2030-01-02")},
                          {QStringLiteral("godownId"), store},
                          {QStringLiteral("lines"), rows}};
        if (till)
            body.insert(QStringLiteral("isCash"), true);
        return body;
    };
    // Documents name the main store with the word "main", where the transfers in this file use
    // null.
    const QJsonValue main(QStringLiteral("main"));

    // Before the guard is on, a sale takes the back room to -300.
    ASSERT_EQ(guard(false), 200);
    // The back room holds nothing, so 0 - 300 = -300 is saved. That gives the later cases a store
    // that is already below 0 when the guard comes on.
    const Answer below = call("POST", QStringLiteral("/invoices"), owner,
                              document(QStringLiteral("sale"), {{mat, 300}}, back));
    ASSERT_EQ(below.status, 201) << below.errorMessage().toStdString();
    const QString belowPath =
        QStringLiteral("/invoices/") + below.object().value(QStringLiteral("id")).toString();
    ASSERT_EQ(guard(true), 200);
    // Reads the setting back, since the refusals below would mean nothing if the guard had not
    // been stored.
    ASSERT_TRUE(call("GET", QStringLiteral("/firm"), owner)
                    .object()
                    .value(QStringLiteral("settings"))
                    .toObject()
                    .value(QStringLiteral("blockNegativeStock"))
                    .toBool());

    struct Case
    {
        const char *name;
        QJsonObject body;
        int status;
        QString message; // of a refusal
    };
    const QString inMain = QStringLiteral("Main Store holds only 320 of Coir Mat.");
    // The accepted sale of all 320 has to stay last: the refusals before it expect the main store
    // to hold the full 320. In the two-line case 200 would fit alone, but 200 + 200 = 400 does
    // not, and the service line between them must not break up the sum.
    const Case cases[] = {
        {"more than the main store holds", document(QStringLiteral("sale"), {{mat, 1000}}, main), 400,
         inMain},
        {"from a store already below 0: the figure it holds",
         document(QStringLiteral("sale"), {{mat, 100}}, back), 400,
         QStringLiteral("Back Room holds only -300 of Coir Mat.")},
        {"a till bill", document(QStringLiteral("sale"), {{mat, 321}}, main, true), 400, inMain},
        {"two lines of one item that together are too many",
         document(QStringLiteral("sale"), {{mat, 200}, {service, 5}, {mat, 200}}, main), 400, inMain},
        {"an estimate takes no stock", document(QStringLiteral("estimate"), {{mat, 1000}}, main), 201, {}},
        {"a services-only sale", document(QStringLiteral("sale"), {{service, 1000}}, main), 201, {}},
        {"all the main store holds", document(QStringLiteral("sale"), {{mat, 320}}, main), 201, {}},
    };
    QString allPath;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = call("POST", QStringLiteral("/invoices"), owner, c.body);
        EXPECT_EQ(a.status, c.status) << a.errorMessage().toStdString();
        // Among the accepted documents, the one kept for the edits below is the sale whose first
        // line is the mat. The estimate fails the test on the type, the services-only sale the one
        // on the item.
        if (c.status == 400)
            EXPECT_EQ(a.errorMessage(), c.message);
        else if (c.body.value(QStringLiteral("type")) == QStringLiteral("sale")
                 && c.body.value(QStringLiteral("lines"))
                         .toArray()[0]
                         .toObject()
                         .value(QStringLiteral("itemId"))
                     == mat)
            allPath = QStringLiteral("/invoices/") + a.object().value(QStringLiteral("id")).toString();
    }
    ASSERT_FALSE(allPath.isEmpty());
    EXPECT_EQ(call("GET", QStringLiteral("/items/") + mat, owner)
                  .object()
                  .value(QStringLiteral("stockQty"))
                  .toDouble(),
              -300); // 320 less 300 from the back room and 320 from the main store: the refusals took nothing

    // Edits: weighed against what the stored version took from the same store.
    const Case edits[] = {
        {"the main store's sale raised by one", document(QStringLiteral("sale"), {{mat, 321}}, main), 400,
         inMain},
        {"the main store's sale moved to the back room", document(QStringLiteral("sale"), {{mat, 320}}, back),
         400, QStringLiteral("Back Room holds only -300 of Coir Mat.")},
        {"the main store's sale lowered", document(QStringLiteral("sale"), {{mat, 300}}, main), 200, {}},
        {"and raised back to what it took", document(QStringLiteral("sale"), {{mat, 320}}, main), 200, {}},
    };
    // The accepted edits build on each other: lowering to 300 leaves 20 in the main store, and 20
    // plus the 300 given back just cover the return to 320.
    for (const Case &c : edits) {
        SCOPED_TRACE(c.name);
        const Answer a = call("PUT", allPath, owner, c.body);
        EXPECT_EQ(a.status, c.status) << a.errorMessage().toStdString();
        if (c.status == 400) {
            EXPECT_EQ(a.errorMessage(), c.message);
        }
    }
    // The back room's sale made before the guard: kept as it is or lowered, never refused; raised, refused.
    EXPECT_EQ(call("PUT", belowPath, owner, document(QStringLiteral("sale"), {{mat, 300}}, back)).status,
              200);
    EXPECT_EQ(call("PUT", belowPath, owner, document(QStringLiteral("sale"), {{mat, 250}}, back)).status,
              200);
    // The stored sale now takes 250, so the store stands at -250. With those 250 given back it
    // holds 0, the figure in the message, and 251 is more than was taken before.
    const Answer raised = call("PUT", belowPath, owner, document(QStringLiteral("sale"), {{mat, 251}}, back));
    EXPECT_EQ(raised.status, 400);
    EXPECT_EQ(raised.errorMessage(), QStringLiteral("Back Room holds only 0 of Coir Mat."));

    // With the guard off again, the sale of 1,000 is kept.
    ASSERT_EQ(guard(false), 200);
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   document(QStringLiteral("sale"), {{mat, 1000}}, main))
                  .status,
              201);
}

// A sale of 2 from a batch holding 1 was saved and took the batch to -1: the guard weighed the store alone. A
// line that names a batch is weighed in that batch, in the sale's store, too.
TEST_F(GodownTest, WithTheStockGuardOnASaleTakesNoMoreOfABatchThanItHolds)
{
    const QString owner = ownerToken();
    const Answer made = call("POST", QStringLiteral("/items"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("product")},
                                          {QStringLiteral("name"), QStringLiteral("Cough Syrup")},
                                          {QStringLiteral("salePrice"), 10}});
    ASSERT_EQ(made.status, 201);
    const QString syrup = idOf(made);
    using Lines = QList<std::pair<QString, double>>; // batch number (empty: none) and quantity
    // An empty batch number leaves batchNo out of the row. The body names no store, and the
    // messages below show that such a document is weighed in the main store.
    const auto document = [&](const QString &type, const Lines &lines) {
        QJsonArray rows;
        for (const auto &[batch, quantity] : lines) {
            QJsonObject row {{QStringLiteral("itemId"), syrup},
                             {QStringLiteral("name"), QStringLiteral("Cough Syrup")},
                             {QStringLiteral("quantity"), quantity},
                             {QStringLiteral("price"), 10}};
            if (!batch.isEmpty())
                row.insert(QStringLiteral("batchNo"), batch);
            rows.append(row);
        }
        return QJsonObject {{QStringLiteral("type"), type},
                            {QStringLiteral("invoiceDate"), QStringLiteral("2030-01-02")},
                            {QStringLiteral("lines"), rows}};
    };
    // The store now holds 1 + 5 + 10 = 16 in all, well above each sale below, so a refusal can
    // come from the batch alone.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   document(QStringLiteral("purchase"),
                            {{QStringLiteral("B1"), 1}, {QStringLiteral("B2"), 5}, {QString(), 10}}))
                  .status,
              201);
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("blockNegativeStock"), true}}}})
                  .status,
              200);

    struct Case
    {
        const char *name;
        Lines lines;
        int status;
        QString message; // of a refusal
    };
    // In the second case neither B2 line is too large alone, but 3 + 3 = 6 is more than 5, even
    // with a B1 line between them. A batch that was never bought counts as holding 0 rather than
    // giving a different error.
    const Case cases[] = {
        {"more than the batch holds, the store holding enough",
         {{QStringLiteral("B1"), 2}},
         400,
         QStringLiteral("Main Store holds only 1 of Cough Syrup in batch B1.")},
        {"two lines of one batch that together are too many",
         {{QStringLiteral("B2"), 3}, {QStringLiteral("B1"), 1}, {QStringLiteral("B2"), 3}},
         400,
         QStringLiteral("Main Store holds only 5 of Cough Syrup in batch B2.")},
        {"a batch the store does not hold",
         {{QStringLiteral("B9"), 1}},
         400,
         QStringLiteral("Main Store holds only 0 of Cough Syrup in batch B9.")},
        {"all of one batch and some of the other",
         {{QStringLiteral("B1"), 1}, {QStringLiteral("B2"), 2}},
         201,
         {}},
        {"a line without a batch weighs the store alone", {{QString(), 3}}, 201, {}},
    };
    QString keptPath;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a =
            call("POST", QStringLiteral("/invoices"), owner, document(QStringLiteral("sale"), c.lines));
        EXPECT_EQ(a.status, c.status) << a.errorMessage().toStdString();
        if (c.status == 400) {
            // Keeps the first accepted sale, the one of 1 from B1 and 2 from B2. The later sale
            // without a batch must not replace it, as the edits below are about B1.
            EXPECT_EQ(a.errorMessage(), c.message);
        } else if (keptPath.isEmpty()) {
            keptPath = QStringLiteral("/invoices/") + idOf(a);
        }
    }
    // The sale that emptied B1, kept as it is, is saved again; one more of B1 is refused.
    EXPECT_EQ(call("PUT", keptPath, owner,
                   document(QStringLiteral("sale"), {{QStringLiteral("B1"), 1}, {QStringLiteral("B2"), 2}}))
                  .status,
              200);
    // The stored sale gives back 1, so B1 counts as holding 1, the figure in the message, and 2 is
    // too many.
    const Answer raised =
        call("PUT", keptPath, owner,
             document(QStringLiteral("sale"), {{QStringLiteral("B1"), 2}, {QStringLiteral("B2"), 2}}));
    EXPECT_EQ(raised.status, 400);
    EXPECT_EQ(raised.errorMessage(), QStringLiteral("Main Store holds only 1 of Cough Syrup in batch B1."));
    // No batch went below 0: B1 is all sold, B2 holds what is left of it.
    QStringList batches;
    // B2 had 5 and sold 2, leaving 3. The emptied B1 and the stock without a batch number do not
    // show up in this list.
    for (const QJsonValue &v :
         call("GET", QStringLiteral("/items/") + syrup + QStringLiteral("/batches"), owner).array())
        batches << v[QStringLiteral("batchNo")].toString() + QLatin1Char(' ')
                + QString::number(v[QStringLiteral("quantity")].toDouble());
    EXPECT_EQ(batches, QStringList {QStringLiteral("B2 3")});
}

// --- Deleting what others name
// ----------------------------------------------------------------------------------------------

TEST_F(GodownTest, WhatIsNamedIsNotDeletedAttachmentsGoWithTheirDocumentAndVerifyFindsWhatNamesNothing)
{
    const QString owner = ownerToken();
    const QJsonObject rice = firstProduct(call("GET", QStringLiteral("/items?type=product"), owner).array());
    const QString riceId = rice.value(QStringLiteral("id")).toString();
    // Creates a store and looks up its id by name in the list. EXPECT is used because ASSERT would
    // need a lambda that returns nothing; an id that is not found comes back as an empty string.
    const auto store = [&](const QString &name) {
        EXPECT_EQ(
            call("POST", QStringLiteral("/godowns"), owner, QJsonObject {{QStringLiteral("name"), name}})
                .status,
            201);
        for (const QJsonValue &g : call("GET", QStringLiteral("/godowns"), owner).array()) {
            if (g.toObject().value(QStringLiteral("name")).toString() == name)
                return g.toObject().value(QStringLiteral("id")).toString();
        }
        return QString();
    };
    const QString back = store(QStringLiteral("Back Room"));
    const QString shelf = store(QStringLiteral("Shelf"));
    const QString spare = store(QStringLiteral("Spare"));
    const QJsonValue main(QJsonValue::Null);
    // The back room gets 2 and a sale takes them again; the shelf gets 1 and gives it back.
    ASSERT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), owner, transfer(riceId, main, back, 2)).status,
        201);
    ASSERT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), owner, transfer(riceId, main, shelf, 1)).status,
        201);
    ASSERT_EQ(
        call("POST", QStringLiteral("/godowns/transfer"), owner, transfer(riceId, shelf, main, 1)).status,
        201);
    // Sells from the back room, so the invoice names that store in its godownId. The quantity is a
    // parameter because the same document is sent again later, changed to 1.
    const auto sale = [&](double quantity) {
        return QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                            {QStringLiteral("godownId"), back},
                            {QStringLiteral("lines"),
                             QJsonArray {QJsonObject {{QStringLiteral("itemId"), riceId},
                                                      {QStringLiteral("name"), QStringLiteral("Rice")},
                                                      {QStringLiteral("quantity"), quantity},
                                                      {QStringLiteral("price"), 650}}}}};
    };
    // Takes the 2 that were moved in. The store is then empty, so the refusal for a store that
    // still holds stock cannot hide the one under test.
    const Answer sold = call("POST", QStringLiteral("/invoices"), owner, sale(2));
    ASSERT_EQ(sold.status, 201) << sold.errorMessage().toStdString();
    const QString salePath =
        QStringLiteral("/invoices/") + sold.object().value(QStringLiteral("id")).toString();

    struct Case
    {
        const char *name;
        QString path;
        int status;
        QString message;
    };
    // A document that names the store blocks its deletion with 409, while a store still holding
    // stock gives 400. Past transfers do not block it: the shelf took 1 in, gave it out again and
    // can go.
    const Case stores[] = {
        {"a store emptied by a sale that names it", QStringLiteral("/godowns/") + back, 409,
         QStringLiteral("Back Room is named by a document. Delete it first.")},
        {"a store stock went through", QStringLiteral("/godowns/") + shelf, 200, {}},
        {"a store nothing names", QStringLiteral("/godowns/") + spare, 200, {}},
    };
    for (const Case &c : stores) {
        SCOPED_TRACE(c.name);
        const Answer a = call("DELETE", c.path, owner);
        EXPECT_EQ(a.status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(a.errorMessage(), c.message);
        }
    }
    // The stock that went through the shelf keeps its entries, with the shelf's name.
    QStringList through;
    // Read after the shelf was deleted. The name must therefore come from the entries themselves
    // or be otherwise kept, and both transfers must still show it.
    for (const QJsonValue &m :
         call("GET", QStringLiteral("/items/") + riceId + QStringLiteral("/movements"), owner).array()) {
        if (m.toObject().value(QStringLiteral("godownName")).toString() == QLatin1String("Shelf"))
            through.append(m.toObject().value(QStringLiteral("type")).toString());
    }
    // The shelf received first and sent afterwards, so the history lists the newest entry first.
    EXPECT_EQ(through, (QStringList {QStringLiteral("Transfer Out"), QStringLiteral("Transfer In")}));
    // The sale keeps its store and can still be changed.
    const Answer edited = call("PUT", salePath, owner, sale(1));
    EXPECT_EQ(edited.status, 200) << edited.errorMessage().toStdString();

    // A file attached to the sale stays while it is attached; the sale takes its attachment with it.
    const QString file = idOf(call("POST", QStringLiteral("/files"), owner,
                                   QJsonObject {{QStringLiteral("name"), QStringLiteral("bill.png")},
                                                {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                                {QStringLiteral("dataBase64"), QStringLiteral("aGVsbG8=")}}));
    ASSERT_FALSE(file.isEmpty());
    // Splitting "/invoices/ID" at the slashes gives an empty part, "invoices" and then the id, so
    // part 2 onwards is the id.
    const QString saleId = salePath.section(QLatin1Char('/'), 2);
    ASSERT_EQ(call("POST", QStringLiteral("/attachments"), owner,
                   QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                {QStringLiteral("ownerId"), saleId},
                                {QStringLiteral("fileId"), file}})
                  .status,
              201);
    // The attachment names the file, so the file cannot go first. The refusal speaks of the file
    // by its own name.
    const Answer named = call("DELETE", QStringLiteral("/files/") + file, owner);
    EXPECT_EQ(named.status, 409);
    EXPECT_EQ(named.errorMessage(), QStringLiteral("bill.png is named by an attachment. Delete it first."));
    ASSERT_EQ(call("DELETE", salePath, owner).status, 200);
    EXPECT_TRUE(call("GET", QStringLiteral("/attachments?ownerType=invoice&ownerId=") + saleId, owner)
                    .array()
                    .isEmpty());
    // Deleting the sale removed the attachment but not the file itself. Now that nothing names the
    // file, it can be deleted, where the same request gave 409 before.
    EXPECT_EQ(call("DELETE", QStringLiteral("/files/") + file, owner).status, 200);

    // Collects the issues of the check with the id "references" as "label: detail" and skips the
    // other checks, whose findings would not belong in these comparisons.
    const auto references = [&] {
        QStringList found;
        for (const QJsonValue &check : call("GET", QStringLiteral("/utilities/verify"), owner)
                                           .object()
                                           .value(QStringLiteral("checks"))
                                           .toArray()) {
            if (check.toObject().value(QStringLiteral("id")).toString() != QLatin1String("references"))
                continue;
            for (const QJsonValue &issue : check.toObject().value(QStringLiteral("issues")).toArray())
                found.append(issue.toObject().value(QStringLiteral("label")).toString() + QStringLiteral(": ")
                             + issue.toObject().value(QStringLiteral("detail")).toString());
        }
        return found;
    };
    // A clean start is needed here: the deletions so far went through the routes and must have
    // left nothing dangling, or the issues found later could not be put down to the writes below.
    EXPECT_EQ(references(), QStringList());

    // Records stored before deletions were kept from leaving them naming nothing: verify names each.
    const QString note =
        idOf(call("POST", QStringLiteral("/files"), owner,
                  QJsonObject {{QStringLiteral("name"), QStringLiteral("note.pdf")},
                               {QStringLiteral("mimeType"), QStringLiteral("application/pdf")},
                               {QStringLiteral("dataBase64"), QStringLiteral("aGVsbG8=")}}));
    const Answer other = call("POST", QStringLiteral("/invoices"), owner,
                              QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                           {QStringLiteral("number"), QStringLiteral("OLD-1")},
                                           {QStringLiteral("lines"), linesComingTo(100)}});
    ASSERT_EQ(other.status, 201);
    // Attaches the second file to the new invoice, so that removing the file behind the routes'
    // back leaves an attachment that names nothing.
    ASSERT_EQ(call("POST", QStringLiteral("/attachments"), owner,
                   QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                {QStringLiteral("ownerId"), idOf(other)},
                                {QStringLiteral("fileId"), note}})
                  .status,
              201);
    {
        // Opens the same database file beside the server, because the routes would refuse these
        // changes. The braces close this second store before the server is asked to verify.
        devserver::Store direct(databasePath());
        // Records are kept per firm, and the owner's token carries the firm id the store methods
        // ask for.
        const QString firmId = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
        // Puts an id that matches no record under the given key of a stored record; the record
        // keeps its own id. The ASSERT makes sure the record is there before the optional is
        // dereferenced, and on failure it leaves just this lambda.
        const auto rename = [&](const QString &collection, const QString &id, const QString &key) {
            std::optional<QJsonObject> record = direct.record(firmId, collection, id);
            ASSERT_TRUE(record.has_value()) << qPrintable(collection);
            record->insert(key, QStringLiteral("gone"));
            direct.updateRecord(firmId, collection, *record);
        };
        rename(QStringLiteral("invoices"), idOf(other), QStringLiteral("godownId"));
        // Through the route this deletion would give 409, as it did for bill.png. The store
        // removes the record without looking at who names it.
        direct.deleteRecord(firmId, QStringLiteral("files"), note);
        rename(QStringLiteral("parties"), firstPartyId(owner), QStringLiteral("groupId"));
    }
    // The party comes from the demo data, so its name is read from the server instead of being
    // written into the expected text.
    const QString party = call("GET", QStringLiteral("/parties/") + firstPartyId(owner), owner)
                              .object()
                              .value(QStringLiteral("name"))
                              .toString();
    // Each issue is labelled by the record that holds the broken reference: the invoice by its
    // number, the party by its name. The attachment goes by the file's name, which is still known
    // although the file record is gone. The comparison fixes the order too: invoice, attachment,
    // party.
    EXPECT_EQ(references(),
              (QStringList {QStringLiteral("OLD-1: Names a store that no longer exists."),
                            QStringLiteral("note.pdf: Names a file that no longer exists."),
                            party + QStringLiteral(": Names a party group that no longer exists.")}));
}

} // namespace
} // namespace orvane::test
