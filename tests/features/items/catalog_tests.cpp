/*
 * Checks the shared list of categories and units and the dialogs that edit them, against a
 * scripted backend. The cubit tests follow its state through loads that fail and succeed, and
 * through notices published on the bus. The dialog tests type into the real fields, submit, and
 * compare the request body with what was typed; the saved callback signals that the answer has
 * arrived.
 */
#include "features/items/catalog_cubit.h"
#include "features/items/catalog_dialogs.h"
#include "items_backend.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// Ids follow the order of the names: {"Grocery", "Dairy"} become c1 and c2. The names are read as
// Latin-1, so other characters would come out wrong.
QJsonArray categories(std::initializer_list<const char *> names)
{
    QJsonArray out;
    int n = 0;
    for (const char *name : names)
        out.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("c%1").arg(++n)},
                                {QStringLiteral("name"), QString::fromLatin1(name)}});
    return out;
}

const QJsonArray kUnits {QJsonObject {{QStringLiteral("id"), QStringLiteral("u1")},
                                      {QStringLiteral("name"), QStringLiteral("Pieces")},
                                      {QStringLiteral("shortName"), QStringLiteral("PCS")}}};

class Catalog : public testing::Test
{
protected:
    // The cubit gets the same bus the tests publish on, which is how a notice reaches it.
    std::shared_ptr<CatalogCubit> make()
    {
        return std::make_shared<CatalogCubit>(backend.items, backend.bus);
    }
    test::ItemsBackend backend;
};

TEST_F(Catalog, AFailedFirstLoadLeavesEmptyListsAndALaterFailureKeepsTheLoadedOnes)
{
    backend.service.on("GET", QStringLiteral("/units"), FakeAnswer::json(kUnits));
    // Each load takes the next answer in this sequence, so the three load() calls below meet a
    // failure, a success and a failure, in that order. Units answer correctly each time.
    backend.service.onSequence("GET", QStringLiteral("/categories"),
                               {FakeAnswer::error(500, QStringLiteral("Server down.")),
                                FakeAnswer::json(categories({"Grocery", "Dairy"})),
                                FakeAnswer::error(500, QStringLiteral("Server down again."))});
    auto catalog = make();
    test::runTask(catalog->load());
    EXPECT_EQ(catalog->state().status, LoadStatus::failure);
    EXPECT_TRUE(catalog->state().categories.isEmpty());
    // The units request has a good answer, yet its list must stay empty: one failed half fails the
    // whole first load, and no partial result is kept.
    EXPECT_TRUE(catalog->state().units.isEmpty());
    EXPECT_EQ(catalog->state().error, QStringLiteral("Server down."));

    test::runTask(catalog->load());
    EXPECT_EQ(catalog->state().status, LoadStatus::success);
    EXPECT_EQ(catalog->state().categories.size(), 2);
    // A successful load must also clear the message left by the failed one.
    EXPECT_FALSE(catalog->state().error.has_value());

    test::runTask(catalog->load());
    EXPECT_EQ(catalog->state().status, LoadStatus::failure);
    // The lists from the second load survive the third one's failure; only the status and the
    // error change.
    EXPECT_EQ(catalog->state().categories.size(), 2);
    EXPECT_EQ(catalog->state().units.size(), 1);
    EXPECT_EQ(catalog->state().error, QStringLiteral("Server down again."));
}

TEST_F(Catalog, ReloadsOnCatalogAndItemsNoticesAndStopsOnceClosed)
{
    backend.service.on("GET", QStringLiteral("/units"), FakeAnswer::json(kUnits));
    backend.service.on("GET", QStringLiteral("/categories"), FakeAnswer::json(categories({"Grocery"})));
    auto catalog = make();
    // load() is not called in this test, so reaching success proves that the items notice alone
    // started a load.
    backend.bus.publish(DataTopic::items);
    ASSERT_TRUE(test::waitUntil([&] { return catalog->state().status == LoadStatus::success; }));
    // Forgetting the requests of the first load lets the count of 1 below stand for the reload
    // caused by the catalog notice.
    backend.service.clearRequests();
    backend.bus.publish(DataTopic::catalog);
    ASSERT_TRUE(test::waitUntil(
        [&] { return backend.service.requestsTo("GET", QStringLiteral("/units")).size() == 1; }));
    // The cubit is still held by the shared pointer here, so it is close(), not destruction, that
    // must end the reaction to notices.
    catalog->close();
    backend.service.clearRequests();
    backend.bus.publish(DataTopic::catalog);
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

TEST_F(Catalog, UnitDialogSendsTheShortNameTrimmedInCapitalsAndRefusesABlankName)
{
    backend.service.on("POST", QStringLiteral("/units"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("u9")},
                                                     {QStringLiteral("name"), QStringLiteral("Kilograms")},
                                                     {QStringLiteral("shortName"), QStringLiteral("KG")}},
                                        201));
    QWidget page;
    page.show();
    std::optional<Unit> saved;
    showUnitDialog(&page, backend.items, [&](const Unit &u) { saved = u; });
    auto *dialog = page.findChild<SubmitDialogBase *>();
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("unitName"));
    auto *shortName = dialog->findChild<QLineEdit *>(QStringLiteral("unitShortName"));
    // Three spaces are not an empty text, so this checks that the name is trimmed before it is
    // tested for being blank.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::keyClicks(shortName, QStringLiteral("kg "));
    // Capitals appear while typing, but the trailing space stays in the field; it is removed only
    // in the request, where "KG " becomes "KG".
    EXPECT_EQ(shortName->text(), QStringLiteral("KG "));
    dialog->submit();
    // The refusal has to happen before anything is sent, so the backend is left to settle before
    // its request list is checked.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requests().isEmpty());
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Name is required"));

    // Only the name is corrected. The short name typed earlier must survive the refused submit,
    // since the body below still expects KG.
    name->setText(QStringLiteral(" Kilograms "));
    dialog->submit();
    // The callback fills saved, so waiting for it ensures that the request exists before first()
    // reads it.
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    const QJsonValue body = backend.service.requestsTo("POST", QStringLiteral("/units")).first().json();
    EXPECT_EQ(body[QStringLiteral("name")], QStringLiteral("Kilograms"));
    EXPECT_EQ(body[QStringLiteral("shortName")], QStringLiteral("KG"));
}

TEST_F(Catalog, RenamingACategoryPatchesItsNameOnly)
{
    backend.service.on("PATCH", QStringLiteral("/categories/c1"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("c1")},
                                                     {QStringLiteral("name"), QStringLiteral("Snacks")}}));
    QWidget page;
    page.show();
    std::optional<Category> saved;
    Category c;
    c.id = QStringLiteral("c1");
    c.name = QStringLiteral("Grocery");
    showCategoryDialog(&page, backend.items, c, [&](const Category &s) { saved = s; });
    auto *dialog = page.findChild<SubmitDialogBase *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Category"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("categoryName"));
    EXPECT_EQ(name->text(), QStringLiteral("Grocery"));
    name->setText(QStringLiteral("Snacks "));
    // Pressing Return in the field must submit the dialog, as no button is clicked and submit() is
    // not called here.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    // Comparing the whole object makes any additional key, such as the id, fail the test. It also
    // shows that "Snacks " was trimmed.
    EXPECT_EQ(backend.service.requestsTo("PATCH", QStringLiteral("/categories/c1")).first().json(),
              QJsonValue(QJsonObject {{QStringLiteral("name"), QStringLiteral("Snacks")}}));
}

} // namespace
} // namespace orvane
