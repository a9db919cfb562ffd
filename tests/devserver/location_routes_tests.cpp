/*
 * Exercises the routes for salesmen's positions, for payment and service reminders, and the
 * generated map tiles. Position tests post fixes as the salesman and read them back as the owner,
 * on top of a seeded round that already lies in today's trail. Reminder tests create their own
 * parties, items and invoices, dated back from today, and then look for their own row in the list.
 * Tile tests call the generator directly, without a service.
 */
#include "devserver_fixture.h"

#include "routes/location_routes.h"

#include <QDate>
#include <QImage>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

using LocationRoutesTest = DevServerTest;

// Returns the first row whose field equals the value, or an empty object, so callers use isEmpty()
// to test both presence and absence. Only string fields can be matched, because toString() gives
// an empty string for other types. An empty value would therefore match rows that lack the key,
// which is why looked-up ids are checked before use.
QJsonObject rowOf(const QJsonArray &rows, const char *key, const QString &value)
{
    for (const QJsonValue &row : rows) {
        if (row.toObject().value(QLatin1String(key)).toString() == value)
            return row.toObject();
    }
    return {};
}

QJsonObject fix(double lat, double lon, const QString &context)
{
    return {{u"latitude"_s, lat}, {u"longitude"_s, lon}, {u"accuracy"_s, 8}, {u"context"_s, context}};
}

// --- positions ---

TEST_F(LocationRoutesTest, APositionIsStoredWithTheZoneItFallsInAndBadOnesAreRefused)
{
    const QString salesman = salesmanToken();
    // These coordinates lie in the demo firm's "Shop" zone; the other tests reuse them whenever
    // the salesman has to be at the shop.
    QJsonObject atShop = fix(18.5205, 73.8568, u"sale"_s);
    atShop.insert(u"refId"_s, u"inv-1"_s);
    const Answer stored = call("POST", u"/locations"_s, salesman, atShop);
    ASSERT_EQ(stored.status, 201);
    EXPECT_EQ(stored.object().value(u"zone"_s).toString(), u"Shop"_s);
    EXPECT_EQ(stored.object().value(u"refId"_s).toString(), u"inv-1"_s);
    const Answer away = call("POST", u"/locations"_s, salesman, fix(19.0, 72.8, u"ping"_s));
    // Outside every zone the key is left out altogether, not sent as an empty string.
    EXPECT_FALSE(away.object().contains(u"zone"_s));
    // Each refusal has a single cause: here the context "visit" with a valid position, then a
    // latitude of 95, past the limit of 90, with a valid context.
    EXPECT_EQ(call("POST", u"/locations"_s, salesman, fix(18.5, 73.8, u"visit"_s)).status, 400);
    EXPECT_EQ(call("POST", u"/locations"_s, salesman, fix(95, 73.8, u"ping"_s)).status, 400);
}

TEST_F(LocationRoutesTest, LatestListsEveryMemberWithTodaysDistanceAndCountsForOwnersOnly)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    ASSERT_EQ(call("POST", u"/locations"_s, salesman, fix(18.5205, 73.8568, u"sale"_s)).status, 201);
    const Answer latest = call("GET", u"/locations/latest"_s, owner);
    ASSERT_EQ(latest.status, 200);
    const QJsonObject row = rowOf(latest.array(), "fullName", u"Demo Salesman"_s);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value(u"role"_s).toString(), u"salesman"_s);
    EXPECT_EQ(row.value(u"zone"_s).toString(), u"Shop"_s);
    EXPECT_EQ(row.value(u"context"_s).toString(), u"sale"_s);
    // The seeded round adds to today's figures, so sales and distance are given as lower bounds.
    // Payments can be exact because this test posts none.
    EXPECT_GE(row.value(u"salesToday"_s).toInt(), 1);
    EXPECT_EQ(row.value(u"paymentsToday"_s).toInt(), 1); // the seeded round
    EXPECT_GT(row.value(u"distanceKmToday"_s).toDouble(), 2.0);
    EXPECT_EQ(call("GET", u"/locations/latest"_s, salesman).status, 403);
}

TEST_F(LocationRoutesTest, TheDaySummaryCountsVisitsAsRunsInsideAZone)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    const QJsonArray members = call("GET", u"/locations/latest"_s, owner).array();
    // Trail and summary are asked for by user id, which the latest list supplies for a known full
    // name.
    const QString userId = rowOf(members, "fullName", u"Demo Salesman"_s).value(u"userId"_s).toString();
    ASSERT_FALSE(userId.isEmpty());
    call("POST", u"/locations"_s, salesman, fix(18.5205, 73.8568, u"ping"_s)); // back at the shop
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const Answer trail = call("GET", u"/locations/trail?userId="_s + userId + u"&date="_s + today, owner);
    ASSERT_EQ(trail.status, 200);
    EXPECT_GE(trail.array().size(), 5);
    const Answer summary = call("GET", u"/locations/summary?userId="_s + userId + u"&date="_s + today, owner);
    const QJsonArray visits = summary.object().value(u"visits"_s).toArray();
    // A visit is an unbroken run of positions inside one zone, however many positions it holds.
    // The seeded round starts a run at the shop and leaves it; the fix posted above opens the
    // second run.
    ASSERT_EQ(visits.size(), 2); // left the shop and came back
    EXPECT_EQ(visits[0].toObject().value(u"zone"_s).toString(), u"Shop"_s);
    EXPECT_GT(summary.object().value(u"distanceKm"_s).toDouble(), 4.0);
    // The date has to be a calendar date such as the ISO form used above; a word like "yesterday"
    // is refused and not interpreted.
    EXPECT_EQ(call("GET", u"/locations/trail?userId="_s + userId + u"&date=yesterday"_s, owner).status, 400);
}

// --- reminders ---

TEST_F(LocationRoutesTest, AnOverdueInvoiceIsRemindedUntilItsCustomerPays)
{
    const QString owner = ownerToken();
    const Answer party = call("POST", u"/parties"_s, owner,
                              QJsonObject {{u"name"_s, u"Late Payer"_s}, {u"phone"_s, u"9876543210"_s}});
    ASSERT_EQ(party.status, 201);
    const QString partyId = party.object().value(u"id"_s).toString();
    const QDate today = QDate::currentDate();
    ASSERT_EQ(call("POST", u"/invoices"_s, owner,
                   QJsonObject {{u"type"_s, u"sale"_s},
                                {u"partyId"_s, partyId},
                                {u"partyName"_s, u"Late Payer"_s},
                                {u"invoiceDate"_s, today.addDays(-20).toString(Qt::ISODate)},
                                {u"lines"_s, linesComingTo(1000)}})
                  .status,
              201);
    // Without due dates an invoice is due once unpaid for the reminder period (7 days by default).
    QJsonObject row = rowOf(call("GET", u"/reminders/payments"_s, owner).array(), "partyId", partyId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_DOUBLE_EQ(row.value(u"overdueAmount"_s).toDouble(), 1000);
    EXPECT_EQ(row.value(u"invoices"_s).toInt(), 1);
    // Invoiced 20 days ago and due 7 days later, the invoice fell due 13 days ago, which gives
    // both the date and the count.
    EXPECT_EQ(row.value(u"oldestDue"_s).toString(), today.addDays(-13).toString(Qt::ISODate));
    EXPECT_EQ(row.value(u"daysOverdue"_s).toInt(), 13);
    EXPECT_EQ(row.value(u"phone"_s).toString(), u"9876543210"_s);

    // The payment names no invoice, yet it settles the party's debt; with nothing overdue the
    // party leaves the list instead of staying with 0.
    ASSERT_EQ(call("POST", u"/payments"_s, owner,
                   QJsonObject {{u"type"_s, u"in"_s}, {u"partyId"_s, partyId}, {u"amount"_s, 1000}})
                  .status,
              201);
    EXPECT_TRUE(rowOf(call("GET", u"/reminders/payments"_s, owner).array(), "partyId", partyId).isEmpty());
}

// A party imported with 300 to receive and then billed 462 was reminded of 462 while its page said 762, and
// dues imported before any sale showed nothing overdue: what a customer owed when the books began is the
// oldest of what he owes, overdue since then, and what he owes in all counts it. Each row is a party of its
// own, imported as the import screen sends it (a balance to pay below 0).
TEST_F(LocationRoutesTest, APaymentReminderCountsWhatTheCustomerOwedWhenTheBooksBegan)
{
    const QString owner = ownerToken();
    const QDate today = QDate::currentDate();
    struct Case
    {
        const char *name;
        double opening;
        double sale; // 0: none
        int saleDaysAgo;
        double paidOnAccount; // a payment set against no invoice
        double overdue, balance; // 0 and 0: no reminder
        int invoices;
        int daysOverdue; // since the opening (recorded today) or the sale's due day, whichever is older
    };
    // Overdue is the opening plus any sale past its 7 days, less payments; balance counts every
    // sale. With 300 opening, a 462 sale made today and 100 paid, the payment comes off the
    // opening: 200 overdue, 662 owed. An advance works the other way: -300 + 462 leaves 162, while
    // -500 + 462 is below 0 and gives no reminder. The opening is not an invoice, so it adds
    // nothing to the invoice count.
    const Case cases[] = {
        {"opening and a sale not yet due", 300, 462, 0, 0, 300, 762, 0, 0},
        {"opening and an overdue sale", 300, 462, 20, 0, 762, 762, 1, 13},
        {"opening alone, before any sale", 170000, 0, 0, 0, 170000, 170000, 0, 0},
        {"opening partly paid on account", 300, 462, 0, 100, 200, 662, 0, 0},
        {"opening paid on account", 300, 0, 0, 300, 0, 0, 0, 0},
        {"an advance from before against an overdue sale", -300, 462, 20, 0, 162, 162, 1, 13},
        {"an advance from before over a sale", -500, 462, 20, 0, 0, 0, 0, 0},
    };
    QJsonArray parties;
    // The case name doubles as the party's name and is the key for finding its id below, so names
    // must be unique.
    for (const Case &c : cases)
        parties.append(
            QJsonObject {{u"name"_s, QString::fromLatin1(c.name)}, {u"openingBalance"_s, c.opening}});
    const Answer imported = call("POST", u"/parties/import"_s, owner, QJsonObject {{u"parties"_s, parties}});
    ASSERT_EQ(imported.status, 200) << qPrintable(imported.errorMessage());
    // Fetched once, before any sale or payment, because only the ids are taken from it; balances
    // are read again for each case.
    const QJsonArray listed = call("GET", u"/parties"_s, owner).array();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString partyId = rowOf(listed, "name", QString::fromLatin1(c.name)).value(u"id"_s).toString();
        ASSERT_FALSE(partyId.isEmpty());
        if (c.sale > 0) {
            ASSERT_EQ(
                call("POST", u"/invoices"_s, owner,
                     QJsonObject {{u"type"_s, u"sale"_s},
                                  {u"partyId"_s, partyId},
                                  {u"invoiceDate"_s, today.addDays(-c.saleDaysAgo).toString(Qt::ISODate)},
                                  {u"lines"_s, linesComingTo(c.sale)}})
                    .status,
                201);
        }
        if (c.paidOnAccount > 0) {
            ASSERT_EQ(call("POST", u"/payments"_s, owner,
                           QJsonObject {
                               {u"type"_s, u"in"_s}, {u"partyId"_s, partyId}, {u"amount"_s, c.paidOnAccount}})
                          .status,
                      201);
        }
        const QJsonObject row =
            rowOf(call("GET", u"/reminders/payments"_s, owner).array(), "partyId", partyId);
        // No reminder means no row at all, so the field checks below are skipped for these cases.
        if (c.overdue == 0) {
            EXPECT_TRUE(row.isEmpty());
            continue;
        }
        ASSERT_FALSE(row.isEmpty());
        EXPECT_DOUBLE_EQ(row.value(u"overdueAmount"_s).toDouble(), c.overdue);
        EXPECT_DOUBLE_EQ(row.value(u"balance"_s).toDouble(), c.balance);
        EXPECT_EQ(row.value(u"invoices"_s).toInt(), c.invoices);
        // All the customer owes is what his page says.
        EXPECT_DOUBLE_EQ(call("GET", u"/parties/"_s + partyId, owner).object().value(u"balance"_s).toDouble(),
                         c.balance);
        // For openings recorded today the count is 0 and the date is today. For the 20-day-old
        // sale it is 20 - 7 = 13, which is older than the opening and so decides the date.
        EXPECT_EQ(row.value(u"oldestDue"_s).toString(), today.addDays(-c.daysOverdue).toString(Qt::ISODate));
        EXPECT_EQ(row.value(u"daysOverdue"_s).toInt(), c.daysOverdue);
    }
}

TEST_F(LocationRoutesTest, AServiceFollowUpFallsDueAndLeavesOnceDone)
{
    const QString owner = ownerToken();
    const Answer item = call("POST", u"/items"_s, owner,
                             QJsonObject {{u"name"_s, u"AC Service"_s},
                                          {u"type"_s, u"service"_s},
                                          {u"serviceReminderDays"_s, 30},
                                          {u"salePrice"_s, 500}});
    ASSERT_EQ(item.status, 201);
    const QString itemId = item.object().value(u"id"_s).toString();
    const QDate today = QDate::currentDate();
    // The line carries the item's id, which ties the sale to the item's 30-day reminder. Sold 33
    // days ago, the follow-up was due 3 days ago, so daysLeft is -3. The customer is a walk-in
    // name without a party.
    const Answer sale = call("POST", u"/invoices"_s, owner,
                             QJsonObject {{u"type"_s, u"sale"_s},
                                          {u"partyName"_s, u"Walk-in"_s},
                                          {u"invoiceDate"_s, today.addDays(-33).toString(Qt::ISODate)},
                                          {u"lines"_s,
                                           QJsonArray {QJsonObject {{u"itemId"_s, itemId},
                                                                    {u"name"_s, u"AC Service"_s},
                                                                    {u"quantity"_s, 1},
                                                                    {u"price"_s, 500}}}}});
    ASSERT_EQ(sale.status, 201);
    const QString invoiceId = sale.object().value(u"id"_s).toString();
    const QJsonObject row =
        rowOf(call("GET", u"/reminders/services"_s, owner).array(), "invoiceId", invoiceId);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value(u"daysLeft"_s).toInt(), -3);
    EXPECT_EQ(row.value(u"itemName"_s).toString(), u"AC Service"_s);
    // A follow-up has an id of its own, separate from the invoice id used to find the row, and the
    // done route takes that one.
    const QString id = row.value(u"id"_s).toString();
    EXPECT_EQ(call("POST", u"/reminders/services/"_s + id + u"/done"_s, owner).status, 200);
    EXPECT_EQ(call("POST", u"/reminders/services/"_s + id + u"/done"_s, owner).status, 200); // once is enough
    EXPECT_TRUE(
        rowOf(call("GET", u"/reminders/services"_s, owner).array(), "invoiceId", invoiceId).isEmpty());
    // Repeating "done" on a known follow-up succeeds, but an id that matches none is an error.
    EXPECT_EQ(call("POST", u"/reminders/services/nothing/done"_s, owner).status, 404);
}

// --- tiles ---

TEST(MapTiles, EachTileIsAPngOfItsOwnAndOtherPathsAreNone)
{
    // The path reads zoom, column, row. The result is tested before it is dereferenced, since a
    // path that names no tile gives an empty one.
    const auto tile = devserver::mapTileFor(u"tiles/3/4/2.png"_s);
    ASSERT_TRUE(tile);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*tile, "PNG"));
    EXPECT_EQ(image.size(), QSize(256, 256));
    // The tile one row further down must differ in its bytes, so a single picture served for every
    // path would fail here.
    EXPECT_NE(*tile, *devserver::mapTileFor(u"tiles/3/4/3.png"_s));
    // Zoom 3 has 2^3 = 8 columns, numbered 0 to 7, so column 8 is the first one outside.
    EXPECT_FALSE(devserver::mapTileFor(u"tiles/3/8/2.png"_s)); // beyond the zoom's columns
    EXPECT_FALSE(devserver::mapTileFor(u"tiles/3/4/2.jpg"_s));
    // Column 0 and row 0 exist at every zoom, so it is the zoom of 20 itself that is refused.
    EXPECT_FALSE(devserver::mapTileFor(u"tiles/20/0/0.png"_s));
}

} // namespace
} // namespace orvane::test
