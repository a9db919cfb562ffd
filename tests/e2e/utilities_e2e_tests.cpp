/*
 * Runs the utilities pages and their repositories against a live local service: backup and
 * restore, closing the books, opening a new year, verifying stock and importing files. The fixture
 * signs in, builds the repositories over the shared client and bus, and keeps a visible host
 * widget for screens made without the main window. Tests either await a repository task with
 * runTask, or click in a screen and poll its state with waitUntil. The session and the company in
 * use are shared state, so a switch of company has to finish before the next request is meant for
 * the new one.
 */
#include "core/api_client.h"
#include "core/api_result.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/utilities_repository.h"
#include "features/import/import_cubit.h"
#include "features/team/companies_screen.h"
#include "features/utilities/backup_screen.h"
#include "features/utilities/close_year_screen.h"
#include "features/utilities/verify_data_screen.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QDate>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The local service in this process (with its test route for breaking a stock figure) and the program's
// services signed in as the demo owner.
class UtilitiesEndToEndTest : public test::E2eFixture
{
protected:
    // The test route has to be switched on in the setup before the service starts, because the
    // stock test posts to it. The repositories come after the sign-in, since they are built from
    // the client and bus of m_services. The host is shown because a dialog or child widget counts
    // as visible in Qt only when its parents are shown too.
    void SetUp() override
    {
        ServiceSetup setup;
        setup.limits.utilityTestRoutes = true;
        startSignedIn(setup);
        // A fatal assertion inside a helper returns from that helper alone, so the failure has to
        // be checked here before m_services is used.
        ASSERT_FALSE(HasFatalFailure());
        m_utilities = std::make_unique<UtilitiesRepository>(m_services->client(), m_services->bus());
        m_firm = std::make_unique<FirmRepository>(m_services->client(), m_services->bus());
        m_host.resize(1200, 800);
        m_host.show();
    }

    // The repositories were built from the client and bus of m_services, so they are released
    // before the base class takes its own part down.
    void TearDown() override
    {
        m_utilities.reset();
        m_firm.reset();
        E2eFixture::TearDown();
    }

    // Makes the switch through the auth repository and waits for it, then hands the returned user
    // to the session as a sign-in, so that both name the same company. Requests made after this
    // call are meant for firmId.
    void switchTo(const QString &firmId)
    {
        AppUser user = test::runTask(m_services->authRepository().switchCompany(firmId), kServerWait);
        m_services->session()->add(AuthSignedIn {user});
    }

    // Searches the whole tree under m_host, so a dialog opened by a nested screen is found as
    // well. Hidden dialogs are passed over: a test that confirms one dialog and opens another must
    // not get the first one back. Gives null when none is showing, which callers assert on before
    // using the result.
    QDialog *shownDialog() const
    {
        for (QDialog *d : m_host.findChildren<QDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    std::unique_ptr<UtilitiesRepository> m_utilities;
    std::unique_ptr<FirmRepository> m_firm;
    // Parent of the screens that are built directly in a test; shownDialog looks for dialogs
    // beneath it.
    QWidget m_host;
};

// A round trip: back up, restore as a new company, switch to it and back up again. The tables must
// match exactly, while the firm record may differ in its id and name.
TEST_F(UtilitiesEndToEndTest, ABackupRestoredAndBackedUpAgainHoldsTheSameRecords)
{
    const QJsonObject first = test::runTask(m_utilities->backup(), kServerWait);
    // Two empty backups would also compare equal, so the first must be seen to hold records.
    ASSERT_FALSE(first.value(u"tables"_s).toObject().value(u"parties"_s).toArray().isEmpty());
    const Company restored = test::runTask(m_utilities->restore(first), kServerWait).company;
    // Without the switch the second backup would be of the original company again and the
    // comparison would prove nothing.
    switchTo(restored.id);
    const QJsonObject second = test::runTask(m_utilities->backup(), kServerWait);

    EXPECT_EQ(second.value(u"tables"_s), first.value(u"tables"_s));
    QJsonObject firmBefore = first.value(u"firm"_s).toObject();
    QJsonObject firmAfter = second.value(u"firm"_s).toObject();
    EXPECT_NE(firmAfter.value(u"id"_s), firmBefore.value(u"id"_s));
    // The restored company is told apart by its name.
    EXPECT_EQ(firmAfter.value(u"name"_s).toString(),
              firmBefore.value(u"name"_s).toString() + u" (restored "_s
                  + QDate::currentDate().toString(u"dd/MM/yyyy"_s) + u")"_s);
    // The id and name were checked above to differ as expected; taking them out of both copies
    // lets one comparison cover every other field of the firm.
    for (const QString &key : {u"id"_s, u"name"_s}) {
        firmBefore.remove(key);
        firmAfter.remove(key);
    }
    EXPECT_EQ(firmAfter, firmBefore) << "equal but for the id, the name and the time of the backup";
}

// From the keyboard, in the program's window: a company restored from a backup is opened from Companies, and
// Return on "Back Up Now" makes a server backup of it, listed on the page, with the owner still signed in and
// the focus back on the button.
TEST_F(UtilitiesEndToEndTest, BackUpNowInARestoredCompanyListsTheBackupAndKeepsTheSession)
{
    showHome();
    ASSERT_FALSE(HasFatalFailure());
    const auto session = m_services->session();
    const QString original = session->state().currentUser()->firmId;

    // In the company the backup is taken of: Back Up Now, then the backup listed restored as a new company.
    auto *page = go<BackupScreen>(u"/backup"_s);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        test::waitUntil([&] { return page->list().state().status == LoadStatus::success; }, kServerWait));
    auto *backUpNow = page->findChild<QPushButton *>(u"backUpNow"_s);
    ASSERT_NE(backUpNow, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return backUpNow->hasFocus(); })) << "the page focuses Back Up Now";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !page->list().state().busy && page->list().state().items.size() == 1; }, kServerWait))
        << "busy " << page->list().state().busy << ", " << page->list().state().items.size()
        << " listed, error " << qPrintable(page->list().state().error.value_or(QString())) << ", focus "
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s)
        << ", button " << qPrintable(backUpNow->text());
    page->restore(page->list().state().items.first());
    QDialog *ask = waitForDialog(page, {});
    ASSERT_NE(ask, nullptr);
    ask->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->list().state().busy; }, kServerWait));
    const QList<Company> all = test::runTask(m_services->authRepository().companies(), kServerWait);
    // The restored company is picked out by the text that a restore adds to the name. The iterator
    // is checked against the end before it is read.
    const auto found = std::find_if(all.begin(), all.end(),
                                    [](const Company &c) { return c.name.contains(u"(restored "_s); });
    ASSERT_NE(found, all.end());
    const Company restored = *found;
    ASSERT_NE(restored.id, original);

    auto *companies = go<CompaniesScreen>(u"/companies"_s);
    ASSERT_NE(companies, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return companies->holder().state().status == LoadStatus::success; },
                                kServerWait));
    companies->open(restored);
    // Opening a company takes effect in steps: the session takes on the new firm and the router
    // returns to the home page. Both are awaited, so that the later move to the backup page is not
    // overtaken by that return.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return session->state().currentUser() && session->state().currentUser()->firmId == restored.id;
        },
        kServerWait));
    ASSERT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation() == u"/"_s; }, kServerWait));

    // The page and its button are looked up afresh, as the earlier pointers belong to the page
    // shown for the original company.
    page = go<BackupScreen>(u"/backup"_s);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        test::waitUntil([&] { return page->list().state().status == LoadStatus::success; }, kServerWait));
    // The backup made in the original company must not be listed here. Starting from an empty list
    // also means that the single item awaited below can only be the new backup.
    ASSERT_TRUE(page->list().state().items.isEmpty());
    backUpNow = page->findChild<QPushButton *>(u"backUpNow"_s);
    ASSERT_NE(backUpNow, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return backUpNow->hasFocus(); })) << "the page focuses Back Up Now";
    // As the keyboard sends it: the release goes to whatever has the focus after the press.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
    // The button is off while the backup is made; its focus does not pass to the next button (Download
    // Backup), where the next Enter would act.
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget()->objectName().toStdString(), "downloadBackup");

    EXPECT_TRUE(test::waitUntil(
        [&] {
            const ListState<ServerBackup> &s = page->list().state();
            return !s.busy && s.items.size() == 1;
        },
        kServerWait));
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == backUpNow; }))
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s);
    // Anything the backup set off has run its course: its requests answered, what they put off done.
    ASSERT_TRUE(test::waitUntil([&] { return !requestsUnderWay(); }));
    ASSERT_TRUE(test::waitForQueuedWork());
    ASSERT_EQ(session->state().status, AuthStatus::signedIn);
    EXPECT_EQ(session->state().currentUser()->firmId, restored.id);
    EXPECT_EQ(m_app->router().currentLocation(), u"/backup"_s);
    ASSERT_EQ(page->list().state().items.size(), 1);
    EXPECT_EQ(page->list().state().items.first().kind, u"manual"_s);
    // The file name is built from the company name with the spaces and the bracket turned into
    // hyphens, so "Demo Traders (restored " gives "Demo-Traders-restored-". The date that follows
    // is left out of the check.
    EXPECT_TRUE(page->list().state().items.first().fileName.startsWith(u"Demo-Traders-restored-"_s))
        << qPrintable(page->list().state().items.first().fileName);
}

// Closes the books through the screen, shows that the service itself then refuses an invoice dated
// inside the closed period, and creates and opens the next year's company, whose books must be
// open.
TEST_F(UtilitiesEndToEndTest, ClosedBooksRefuseAnEarlierInvoiceAndANewYearOpensAsItsOwnCompany)
{
    QString switchedTo;
    // The day is passed in, so the result does not depend on when the test runs: from 10 May 2026
    // the proposed lock date is the last 31 March, 2026-03-31.
    auto cubit = std::make_shared<CloseYearCubit>(*m_utilities, *m_firm, QDate(2026, 5, 10));
    auto *screen = new CloseYearScreen(
        cubit, m_services->session(),
        [&](const QString &id) {
            // Runs inside the click on openIt. switchTo waits for the switch, so by the time the
            // click returns the id is recorded and the repositories serve the new company.
            switchedTo = id;
            switchTo(id);
        },
        &m_host);
    screen->show();
    ASSERT_TRUE(
        test::waitUntil([&] { return cubit->state().loadStatus == LoadStatus::success; }, kServerWait));
    ASSERT_EQ(cubit->state().lockUpTo, u"2026-03-31"_s);
    screen->closeBooks();
    ASSERT_TRUE(shownDialog());
    shownDialog()->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().lockDate == u"2026-03-31"_s; }, kServerWait));

    // Dated 15 March 2026, before the lock date of 31 March. It carries no party or lines, so a
    // refusal alone would prove little; the message checked below shows that the closed books were
    // the reason.
    const QJsonObject early {
        {u"type"_s, u"sale"_s}, {u"number"_s, u"E2E-1"_s}, {u"invoiceDate"_s, u"2026-03-15"_s}};
    // Wrapping the post in attempt turns the expected refusal into a result that can be examined.
    ApiResult<QJsonValue> refused =
        test::runTask(attempt(m_services->client().post(u"/invoices"_s, QJsonValue(early))), kServerWait);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.message().startsWith(u"The books are closed up to 31/03/2026."_s))
        << qPrintable(refused.message());

    screen->nameEdit()->setText(u"Demo Traders 2026-27"_s);
    screen->createCompany();
    ASSERT_TRUE(shownDialog());
    shownDialog()->findChild<QPushButton *>(u"confirmButton"_s)->click();
    // The optional is awaited before openIt is clicked, and its id is read straight afterwards.
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().created.has_value(); }, kServerWait));
    screen->findChild<QPushButton *>(u"openIt"_s)->click();
    EXPECT_EQ(switchedTo, cubit->state().created->id);
    const Firm now = test::runTask(m_firm->get(), kServerWait);
    EXPECT_EQ(now.id, switchedTo);
    EXPECT_EQ(now.name, u"Demo Traders 2026-27"_s);
    EXPECT_FALSE(now.booksLockDate) << "the new year starts with open books";
    // The screen's callback refers to switchedTo, a local of this test, so the screen goes before
    // that variable does.
    delete screen;
}

// Puts one stored stock figure out of step, expects the stock check alone to report it, and then
// expects Fix to bring back the figure the item had before.
TEST_F(UtilitiesEndToEndTest, ABrokenStockFigureShowsUnderItsCheckAndFixAddsItUp)
{
    ItemsRepository items(m_services->client(), m_services->bus());
    const QList<Item> products = test::runTask(items.list(u"product"_s), kServerWait);
    ASSERT_FALSE(products.isEmpty());
    // Refers into products, which was read before the figure is changed and lives to the end of
    // the test, so broken.stockQty stays the correct value to compare with.
    const Item &broken = products.first();
    // Raises the stored figure by 7 through the test route: an item with 40 in stock would now
    // show 47, and Fix must bring it back to 40.
    test::runTask(m_services->client().post(u"/utilities/test/stock"_s,
                                            QJsonValue(QJsonObject {{u"itemId"_s, broken.id},
                                                                    {u"stockQty"_s, broken.stockQty + 7}})),
                  kServerWait);

    auto cubit = std::make_shared<VerifyCubit>(*m_utilities);
    auto *screen = new VerifyDataScreen(cubit, &m_host);
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().status == LoadStatus::success; }, kServerWait));
    auto *stock = screen->findChild<QFrame *>(u"check:stock"_s);
    ASSERT_TRUE(stock);
    const QList<QLabel *> issues = stock->findChildren<QLabel *>(u"issue"_s);
    // Exactly one issue also shows that the other items' stock added up before the fix.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_TRUE(issues.first()->text().startsWith(broken.name + u" — "_s));
    // The remaining checks must pass, so a fault in one figure is not reported under another
    // heading.
    for (const VerifyCheck &check : cubit->state().checks)
        EXPECT_TRUE(check.id == u"stock"_s || check.ok()) << qPrintable(check.id);

    screen->findChild<QPushButton *>(u"fix"_s)->click();
    // Waits on the count of fixes, because the load status was already success before the click
    // and could not tell the new result from the old.
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().fixRev == 1; }, kServerWait));
    EXPECT_TRUE(cubit->state().allOk());
    EXPECT_EQ(currentNoticeText(screen), u"Fixed. Everything adds up now."_s);
    const QList<Item> after = test::runTask(items.list(u"product"_s), kServerWait);
    EXPECT_DOUBLE_EQ(after.first().stockQty, broken.stockQty);
    delete screen;
}

// An import of a row named as a record the company already has, and of two rows of one name: the review
// counts as ready only what the service then creates, for items and parties alike.
TEST_F(UtilitiesEndToEndTest, AnImportCountsReadyOnlyWhatTheServiceCreates)
{
    for (const ImportSpec *spec : {&itemImportSpec(), &partyImportSpec()}) {
        SCOPED_TRACE(spec->title.toStdString());
        // The list's address is the import path without its ending: "/items/import" would give
        // "/items".
        const QString list = spec->path.chopped(u"/import"_s.size());
        const QJsonValue held = test::runTask(m_services->client().get(list), kServerWait);
        ASSERT_FALSE(held.toArray().isEmpty());
        // Any name already held will do, so the test takes the first one the service lists and
        // does not rely on a fixed name.
        const QString taken = held.toArray().first().toObject().value(u"name"_s).toString();
        auto cubit = std::make_shared<ImportCubit>(m_services->client(), m_services->bus(), *spec);
        // Three rows under the first column's heading. The first is the held name in capitals with
        // a space in front, so it matches only if case and outer spaces are ignored. The other two
        // are one new name in different case. One row is therefore left to create.
        const QString file =
            spec->columns.first() + u"\n "_s + taken.toUpper() + u"\nNew From File\nNEW FROM FILE\n"_s;
        cubit->dataFileChosen(u"f.csv"_s, file.toUtf8());
        ASSERT_TRUE(test::waitUntil([&] { return cubit->state().valid().size() == 1; }, kServerWait))
            << cubit->state().valid().size() << " ready";
        test::runTask(cubit->import(), kServerWait);
        EXPECT_EQ(cubit->state().status, SubmitStatus::success);
        // Matches the one row counted as ready, and the empty list of failures shows that the
        // service turned none of the sent rows down.
        EXPECT_EQ(cubit->state().created, 1);
        EXPECT_TRUE(cubit->state().failures.isEmpty());
        cubit->close();
    }
}

} // namespace
} // namespace orvane
