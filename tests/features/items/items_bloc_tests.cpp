/*
 * Checks how the item list is searched and how ItemsBloc loads items, keeps a selection and reads
 * its movements. The search cases use a state built by hand, without a service. The other tests
 * run blocs against fake lists for two item types and the movements of two products, whose notes
 * carry the id of their item, so a test can tell whose answer ended up in the state. load() is run
 * to its end, while selections and bus announcements take effect later and have to be awaited.
 */
#include "features/items/items_bloc.h"
#include "items_backend.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ItemsBackend;

// ---- visible ----

struct VisibleCase
{
    // Used as the test's name too, so it must be unique and hold only letters and digits.
    const char *name;
    QString search;
    // The order counts, as the ids are compared as a list. An empty text means no hits, because
    // the split drops empty parts.
    const char *expectedIds; // comma-separated
};

void PrintTo(const VisibleCase &c, std::ostream *os)
{
    *os << c.name;
}

class Visible : public testing::TestWithParam<VisibleCase>
{ };

// Each item covers its own way of matching "rice": a by name and code, c by name only, d by code
// only, and b not at all, having no code either.
ItemsState listed()
{
    ItemsState s;
    const auto add = [&](const char *id, const char *name, std::optional<QString> code) {
        Item i;
        i.id = QString::fromLatin1(id);
        i.name = QString::fromUtf8(name);
        i.itemCode = std::move(code);
        s.items << i;
    };
    add("a", "Basmati Rice", QStringLiteral("RICE-01"));
    add("b", "Brown Sugar", std::nullopt);
    add("c", "Rice Flour", QStringLiteral("FL-9"));
    add("d", "Ghee", QStringLiteral("g-rice"));
    // The keys are worked out from the finished list, so this has to come after the last item is
    // added.
    s.keys = ItemSearchKeys::of(s.items);
    return s;
}

TEST_P(Visible, MatchesNameOrCodeInAnyCaseKeepingTheOrder)
{
    ItemsState s = listed();
    s.search = GetParam().search;
    QStringList ids;
    for (const Item &i : s.visible())
        ids << i.id;
    const QStringList expected = QString::fromLatin1(GetParam().expectedIds).split(u',', Qt::SkipEmptyParts);
    EXPECT_EQ(ids, expected);
    // Keys made by hand (none) give the same answer.
    s.keys.reset();
    // Only the number of hits is compared without keys; which items they are and their order were
    // checked above.
    EXPECT_EQ(s.visibleIndexes().size(), expected.size());
}

// Blanks around the text and its case do not count: " RiCe " is searched as "rice" and finds
// Basmati Rice and Rice Flour by name and Ghee by its code g-rice, which gives a, c and d. Three
// blanks come down to an empty search, which shows the whole list.
INSTANTIATE_TEST_SUITE_P(Searches, Visible,
                         testing::Values(VisibleCase {"empty", QString(), "a,b,c,d"},
                                         VisibleCase {"blanksOnly", QStringLiteral("   "), "a,b,c,d"},
                                         VisibleCase {"nameOrCodeAnyCase", QStringLiteral(" RiCe "), "a,c,d"},
                                         VisibleCase {"codeOnly", QStringLiteral("fl-9"), "c"},
                                         VisibleCase {"missingCodeIsEmpty", QStringLiteral("sugar"), "b"},
                                         VisibleCase {"nothing", QStringLiteral("zzz"), ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- loading, selection and movements ----

QJsonArray movementsOf(const QString &note)
{
    // Everything but the note is the same in each answer, so the note is the mark by which the
    // tests tell them apart.
    return QJsonArray {QJsonObject {{QStringLiteral("type"), QStringLiteral("add")},
                                    {QStringLiteral("quantity"), 2},
                                    {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                                    {QStringLiteral("notes"), note}}};
}

class ItemsHolder : public testing::Test
{
protected:
    ItemsHolder()
    {
        // The type is part of the path, so each tab has an answer of its own. Movements are
        // prepared for the products only; a service must not ask for any.
        backend.service.on(
            "GET", QStringLiteral("/items?type=product"),
            FakeAnswer::json(QJsonArray {ItemsBackend::item(QStringLiteral("p1"), QStringLiteral("Rice")),
                                         ItemsBackend::item(QStringLiteral("p2"), QStringLiteral("Dal"))}));
        backend.service.on("GET", QStringLiteral("/items?type=service"),
                           FakeAnswer::json(QJsonArray {ItemsBackend::item(
                               QStringLiteral("s1"), QStringLiteral("Repair"), QStringLiteral("service"))}));
        backend.service.on("GET", QStringLiteral("/items/p1/movements"),
                           FakeAnswer::json(movementsOf(QStringLiteral("p1"))));
        backend.service.on("GET", QStringLiteral("/items/p2/movements"),
                           FakeAnswer::json(movementsOf(QStringLiteral("p2"))));
    }
    // Each bloc is also kept in holders, so that the destructor can close it even when a test
    // stops early. The second argument is the id to open first; left empty, the choice is the
    // bloc's.
    std::shared_ptr<ItemsBloc> make(const QString &type, std::optional<QString> open = std::nullopt)
    {
        auto bloc = std::make_shared<ItemsBloc>(backend.items, backend.bus, type, std::move(open));
        holders << bloc;
        return bloc;
    }
    ~ItemsHolder() override
    {
        // This body runs before the members are destroyed, so the blocs are closed while the
        // repository and the bus they were built over still exist.
        for (auto &h : holders)
            h->close();
    }
    ItemsBackend backend;
    QList<std::shared_ptr<ItemsBloc>> holders;
};

TEST_F(ItemsHolder, OpensTheAskedItemAndFallsBackToTheFirstForAnIdOfAnotherTab)
{
    auto opened = make(QStringLiteral("product"), QStringLiteral("p2"));
    test::runTask(opened->load());
    EXPECT_EQ(opened->state().selectedId, QStringLiteral("p2"));
    EXPECT_EQ(opened->state().movements.first().notes, QStringLiteral("p2"));

    // The id s1 belongs to the services and "gone" to nothing. Neither is in the list of products,
    // so both end at the first item, p1, with its movements loaded.
    for (const QString &open : {QStringLiteral("s1"), QStringLiteral("gone")}) {
        auto fallback = make(QStringLiteral("product"), open);
        test::runTask(fallback->load());
        EXPECT_EQ(fallback->state().selectedId, QStringLiteral("p1")) << open.toStdString();
        EXPECT_EQ(fallback->state().movementStatus, LoadStatus::success);
    }
}

TEST_F(ItemsHolder, AServiceAsksForNoMovements)
{
    auto services = make(QStringLiteral("service"));
    test::runTask(services->load());
    EXPECT_EQ(services->state().selectedId, QStringLiteral("s1"));
    // With nothing to ask for, the movements count as loaded and empty, so a service is not left
    // waiting.
    EXPECT_EQ(services->state().movementStatus, LoadStatus::success);
    EXPECT_TRUE(services->state().movements.isEmpty());
    EXPECT_TRUE(backend.service.requestsTo("GET", QStringLiteral("/items/s1/movements")).isEmpty());
}

TEST_F(ItemsHolder, MovementsOfAnItemNoLongerSelectedAreDroppedAnswerAndFailureAlike)
{
    auto bloc = make(QStringLiteral("product"));
    test::runTask(bloc->load());
    // The first round brings p1's movements late and the second its failure. Neither may touch the
    // state once p2 is selected.
    for (const FakeAnswer &late : {FakeAnswer::json(movementsOf(QStringLiteral("late p1"))).after(300),
                                   FakeAnswer::error(500, QStringLiteral("p1 failed")).after(300)}) {
        // Takes the place of the fixture's quick answer, which the load above has already used.
        backend.service.on("GET", QStringLiteral("/items/p1/movements"), late);
        bloc->add(ItemSelected {QStringLiteral("p1")});
        // Follows at once, while the slow request for p1 can still be open.
        bloc->add(ItemSelected {QStringLiteral("p2")});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().movementStatus == LoadStatus::success; }));
        ASSERT_TRUE(backend.service.settle()); // p1's answer arrives meanwhile
        EXPECT_EQ(bloc->state().selectedId, QStringLiteral("p2"));
        EXPECT_EQ(bloc->state().movementStatus, LoadStatus::success);
        ASSERT_EQ(bloc->state().movements.size(), 1);
        EXPECT_EQ(bloc->state().movements.first().notes, QStringLiteral("p2"));
        // A late failure must not leave its message either, or the user would read about an item
        // that is no longer selected.
        EXPECT_FALSE(bloc->state().error.has_value());
    }
}

TEST_F(ItemsHolder, AFailedReloadKeepsTheItemsAndTheSelectionSurvivesAReload)
{
    auto bloc = make(QStringLiteral("product"));
    test::runTask(bloc->load());
    bloc->add(ItemSelected {QStringLiteral("p2")});
    // From here on the same request fails, so the second load meets an error with a full list
    // already in the state.
    backend.service.on("GET", QStringLiteral("/items?type=product"),
                       FakeAnswer::error(500, QStringLiteral("Down.")));
    test::runTask(bloc->load());
    EXPECT_EQ(bloc->state().status, LoadStatus::failure);
    // Both items of the first load are still there beside the error.
    EXPECT_EQ(bloc->state().items.size(), 2);
    EXPECT_EQ(bloc->state().error, QStringLiteral("Down."));

    backend.service.on(
        "GET", QStringLiteral("/items?type=product"),
        FakeAnswer::json(QJsonArray {ItemsBackend::item(QStringLiteral("p2"), QStringLiteral("Dal")),
                                     ItemsBackend::item(QStringLiteral("p3"), QStringLiteral("Oil"))}));
    // No load() is called here: the announcement about invoices alone makes the bloc read its list
    // again.
    backend.bus.publish(DataTopic::invoices);
    // The status was failure until now, so success can only come from the new load.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    EXPECT_EQ(bloc->state().selectedId, QStringLiteral("p2"));
}

} // namespace
} // namespace orvane
