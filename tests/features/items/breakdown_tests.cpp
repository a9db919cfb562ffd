/*
 * Checks how an item's stock is fetched and shown per store, batch and serial number. The fixture
 * scripts one answer for each of the three paths, and the tests either drive the cubit directly or
 * build the widget and read its chips and labels. Loading is asynchronous, so each test waits for
 * loaded() or lets the backend settle before it looks at results or recorded requests.
 */
#include "features/items/item_stock_breakdown.h"
#include "features/items/stock_breakdown_cubit.h"
#include "items_backend.h"
#include "support/run_task.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// Numbering starts at 1, so serials(2) gives SN1 and SN2, and a count of 0 gives an empty array.
QJsonArray serials(int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(QStringLiteral("SN%1").arg(i));
    return out;
}

Item product(const QString &type = QStringLiteral("product"))
{
    Item i;
    i.id = QStringLiteral("p1");
    i.type = type;
    i.name = QStringLiteral("Phone");
    i.unit = QStringLiteral("PCS");
    i.stockQty = 5;
    return i;
}

class Breakdown : public testing::Test
{
protected:
    // These are the default answers. A test that needs another one registers the same method and
    // path again before building its view, and relies on the later registration taking effect.
    Breakdown()
    {
        backend.service.on(
            "GET", QStringLiteral("/items/p1/godowns"),
            FakeAnswer::json(QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Main Store")},
                                                      {QStringLiteral("quantity"), 3}}}));
        // B2 carries no expiryDate on purpose: its chip must read "B1 · 2 · exp 31/01/2027"
        // without the last section, that is "B2 · 1".
        backend.service.on("GET", QStringLiteral("/items/p1/batches"),
                           FakeAnswer::json(QJsonArray {
                               QJsonObject {{QStringLiteral("batchNo"), QStringLiteral("B1")},
                                            {QStringLiteral("quantity"), 2},
                                            {QStringLiteral("expiryDate"), QStringLiteral("2027-01-31")}},
                               QJsonObject {{QStringLiteral("batchNo"), QStringLiteral("B2")},
                                            {QStringLiteral("quantity"), 1}}}));
        backend.service.on("GET", QStringLiteral("/items/p1/serials"), FakeAnswer::json(serials(2)));
    }
    // The paths are sorted so that the order in which the requests go out does not matter.
    // Expected lists must therefore be written alphabetically: batches, godowns, serials.
    QStringList asked() const
    {
        QStringList paths;
        for (const auto &r : backend.service.requests())
            paths << r.path;
        paths.sort();
        return paths;
    }
    test::ItemsBackend backend;
};

struct SwitchCase
{
    const char *name;
    bool godowns, batches, serials;
    QStringList paths;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// SwitchCase. It makes a failure print the case name instead of the raw bytes of the struct.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.name;
}

class BreakdownSwitches : public Breakdown, public testing::WithParamInterface<SwitchCase>
{ };

TEST_P(BreakdownSwitches, AskOnlyForWhatTheFirmKeeps)
{
    const SwitchCase &c = GetParam();
    auto cubit = std::make_shared<StockBreakdownCubit>(backend.items, QStringLiteral("p1"), c.godowns,
                                                       c.batches, c.serials);
    ASSERT_TRUE(test::waitUntil([&] { return cubit->loaded(); }));
    EXPECT_EQ(asked(), c.paths);
    // Every scripted answer holds at least one row, so a list is empty exactly when its switch is
    // off. For onlySerials, serials must be filled and godowns empty.
    EXPECT_EQ(cubit->state().serials.isEmpty(), !c.serials);
    EXPECT_EQ(cubit->state().godowns.isEmpty(), !c.godowns);
    cubit->close();
}

// The lambda puts the case name into the test name, so names must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, BreakdownSwitches,
    testing::Values(SwitchCase {"onlySerials", false, false, true, {QStringLiteral("/items/p1/serials")}},
                    SwitchCase {"storesAndBatches",
                                true,
                                true,
                                false,
                                {QStringLiteral("/items/p1/batches"), QStringLiteral("/items/p1/godowns")}},
                    SwitchCase {"all",
                                true,
                                true,
                                true,
                                {QStringLiteral("/items/p1/batches"), QStringLiteral("/items/p1/godowns"),
                                 QStringLiteral("/items/p1/serials")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Breakdown, AFailedFetchEmptiesOnlyItsOwnList)
{
    // No load is called by hand below, so the failing answer has to be registered before the view
    // is built.
    backend.service.on("GET", QStringLiteral("/items/p1/godowns"),
                       FakeAnswer::error(500, QStringLiteral("No.")));
    ItemStockBreakdown view(backend.items, product(), true, true, false);
    // loaded() must turn true even though one of the two requests fails; otherwise this wait would
    // run out.
    ASSERT_TRUE(test::waitUntil([&] { return view.holder()->loaded(); }));
    EXPECT_TRUE(view.holder()->state().godowns.isEmpty());
    EXPECT_EQ(view.chipTexts(),
              (QStringList {QStringLiteral("B1 · 2 · exp 31/01/2027"), QStringLiteral("B2 · 1")}));
    // With no stores to list, the heading must be absent too, not left above an empty section.
    for (const QLabel *label : view.findChildren<QLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("In stores"));
}

TEST_F(Breakdown, AnExpiryThatIsNotADateIsShownAsSent)
{
    backend.service.on("GET", QStringLiteral("/items/p1/batches"),
                       FakeAnswer::json(QJsonArray {
                           QJsonObject {{QStringLiteral("batchNo"), QStringLiteral("B1")},
                                        {QStringLiteral("quantity"), 2},
                                        {QStringLiteral("expiryDate"), QStringLiteral("31-01-2027")}}}));
    // The fixture's 2027-01-31 is reformatted to 31/01/2027, while 31-01-2027 does not parse as
    // year-month-day and must reach the chip unchanged.
    ItemStockBreakdown view(backend.items, product(), false, true, false);
    ASSERT_TRUE(test::waitUntil([&] { return view.holder()->loaded(); }));
    EXPECT_EQ(view.chipTexts(), QStringList {QStringLiteral("B1 · 2 · exp 31-01-2027")});
}

TEST_F(Breakdown, ShowsSixtySerialChipsAndCountsTheRest)
{
    // The two counts sit on either side of the limit: 60 serials fit with no extra label, while 61
    // give 60 chips and a label for the 1 left over.
    for (int count : {60, 61}) {
        backend.service.on("GET", QStringLiteral("/items/p1/serials"), FakeAnswer::json(serials(count)));
        ItemStockBreakdown view(backend.items, product(), false, false, true);
        ASSERT_TRUE(test::waitUntil([&] { return view.holder()->loaded(); }));
        EXPECT_EQ(view.chipTexts().size(), 60);
        auto *more = view.findChild<QLabel *>(QStringLiteral("moreSerials"));
        if (count == 60) {
            EXPECT_EQ(more, nullptr);
        } else {
            ASSERT_NE(more, nullptr);
            EXPECT_EQ(more->text(), QStringLiteral("…and 1 more"));
        }
    }
}

TEST_F(Breakdown, AServiceOrAFirmKeepingNoneShowsNothingAndAsksNothing)
{
    ItemStockBreakdown service(backend.items, product(QStringLiteral("service")), true, true, true);
    ItemStockBreakdown none(backend.items, product(), false, false, false);
    // Settling first gives a stray request the chance to be recorded, so the empty list below
    // means something.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(service.holder(), nullptr);
    EXPECT_EQ(none.holder(), nullptr);
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

} // namespace
} // namespace orvane
