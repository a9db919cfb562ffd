/*
 * Drives the tax statements page from its data layer up to its widgets against a scripted service,
 * with a fixed date in place of the clock. Requests pass from a TaxStatementsRepository to the
 * service, its answers become the state of a TaxStatementsCubit, and the screen tests check that
 * the cards, notices and keyboard focus follow that state. Two parts of the state carry many of
 * the checks: `busy` marks an action in progress, and `revision` rises with each notice, so an
 * unchanged revision means nothing was said. Tests about overlapping work delay or hold back an
 * answer, act while it is out, and then wait for the state to settle before checking it. The form
 * tests build a dialog or card directly, without the service.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/tax_statements_repository.h"
#include "features/auth/session_rig.h"
#include "features/tax/challan_dialog.h"
#include "features/tax/challans_card.h"
#include "features/tax/deductor_card.h"
#include "features/tax/statement_card.h"
#include "features/tax/tax_periods.h"
#include "features/tax/tax_statements_cubit.h"
#include "features/tax/tax_statements_screen.h"
#include "shared/date_field.h"
#include "shared/design/app_text.h"
#include "shared/field_validator.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "support/escape_asks.h"
#include "support/fake_file_dialogs.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::FakeRequest;

// Ninety-two days before this date is 14 April 2026, so pages and cubits given it start on Q1 of
// tax year 202627. The paths, headings and file names expected below depend on that.
const QDate kJuly15(2026, 7, 15);

using FakeDialogs = orvane::test::FakeFileDialogs;

// The quarter is written into the warning and the file name, so a test can tell which quarter's
// answer ended up in the state. The file name carries a folder step and a wrong extension on
// purpose, to show that both are removed before it is offered for saving.
QJsonObject statementJson(const QString &form, const QString &quarter,
                          std::optional<QString> file = QStringLiteral("1^FH\r\n"))
{
    QJsonObject json {
        {QStringLiteral("form"), form},
        {QStringLiteral("deductees"), 1},
        {QStringLiteral("tax"), 1500},
        {QStringLiteral("deposited"), 1000},
        {QStringLiteral("problems"), QJsonArray {}},
        {QStringLiteral("warnings"), QJsonArray {QString(QStringLiteral("Short by ") + quarter)}},
        {QStringLiteral("fileName"), QString(QStringLiteral("../26Q_") + quarter + QStringLiteral(".exe"))}};
    // With nullopt the key is left out altogether, which is a different answer from an empty file.
    if (file)
        json.insert(QStringLiteral("file"), *file);
    return json;
}

// Interest and fee vary because the page leaves zero amounts out of a challan's line: with 0 and
// 150 it shows tax and fee but no interest.
QJsonObject challanJson(const QString &id, double interest, double fee)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("kind"), QStringLiteral("tds")},
            {QStringLiteral("taxYear"), QStringLiteral("202627")},
            {QStringLiteral("quarter"), QStringLiteral("Q1")},
            {QStringLiteral("bsrCode"), QStringLiteral("0510002")},
            {QStringLiteral("challanNo"), QStringLiteral("12")},
            {QStringLiteral("depositDate"), QStringLiteral("2026-07-07")},
            {QStringLiteral("tax"), 1000},
            {QStringLiteral("interest"), interest},
            {QStringLiteral("fee"), fee},
            {QStringLiteral("other"), 0}};
}

// Gives the tests a service with working answers for the page's reads and saves. A test changes
// just the answer it is about, before or between actions, since routes can be registered again and
// the statement's content and delay are looked up at request time.
class TaxTest : public testing::Test
{
protected:
    TaxTest()
    {
        rig.givenStoredSession(QStringLiteral("f1"));
        rig.service.on("GET", QStringLiteral("/tax-statements/codes"),
                       FakeAnswer::json(
                           QJsonObject {{QStringLiteral("tdsSections"),
                                         QJsonObject {{QStringLiteral("1031"), QStringLiteral("Contractors")},
                                                      {QStringLiteral("1033"), QStringLiteral("Rent")}}},
                                        {QStringLiteral("tcsCodes"),
                                         QJsonObject {{QStringLiteral("6CE"), QStringLiteral("Scrap")}}}}));
        givenDeductorType(QStringLiteral("F"));
        // The statement is answered by code and not by a fixed answer because it depends on the
        // form and quarter asked for. It reads `statementFile` and `statementDelay` on each
        // request, so a test can change them after the fixture is built. Other requests get
        // nullopt and are left to the answers registered by route.
        rig.service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
            if (r.method == "GET" && r.path == QLatin1String("/tax-statements/statement")) {
                const QString form = r.query.contains(QStringLiteral("form=143")) ? QStringLiteral("143")
                                                                                  : QStringLiteral("140");
                // Takes the two characters after "quarter=": from
                // "form=143&taxYear=202627&quarter=Q1" the section is "Q1", and left(2) would cut
                // off anything that followed it.
                const QString quarter = r.query.section(QStringLiteral("quarter="), 1, 1).left(2);
                return FakeAnswer::json(statementJson(form, quarter, statementFile))
                    .after(statementDelay(quarter));
            }
            return std::nullopt;
        });
        // The same challan is answered whatever the query says, so a page switched to TCS still
        // has one challan to show and remove.
        rig.service.on("GET", QStringLiteral("/tax-statements/challans"),
                       FakeAnswer::json(QJsonArray {challanJson(QStringLiteral("c1"), 0, 150)}));
        rig.service.on("POST", QStringLiteral("/tax-statements/challans"), FakeAnswer::json(QJsonObject {}));
        rig.service.on("PATCH", QStringLiteral("/firm"), FakeAnswer::json(QJsonObject {}));
    }

    // Can be called again to change the stored type. The default section 1099 is deliberately not
    // among the codes served above (1031 and 1033).
    void givenDeductorType(const QString &type)
    {
        rig.service.on("GET", QStringLiteral("/firm"),
                       FakeAnswer::json(QJsonObject {
                           {QStringLiteral("id"), QStringLiteral("f1")},
                           {QStringLiteral("name"), QStringLiteral("Shree")},
                           {QStringLiteral("settings"),
                            QJsonObject {{QStringLiteral("deductorType"), type},
                                         {QStringLiteral("tdsDefaultSection"), QStringLiteral("1099")}}}}));
    }

    // Returns once the first load has finished, so its requests are already recorded. Tests that
    // count later requests either clear them first or include these in the count.
    std::shared_ptr<TaxStatementsCubit> loaded(QDate today = kJuly15)
    {
        // The date is captured by value because the cubit keeps the clock after this function has
        // returned.
        auto cubit = std::make_shared<TaxStatementsCubit>(repository, [today] { return today; });
        test::runTask(cubit->load());
        return cubit;
    }

    // Counts since the last clearRequests(), or since the fixture was built if there was none.
    int requestsTo(const char *method, const char *path) const
    {
        return static_cast<int>(rig.service.requestsTo(method, QString::fromLatin1(path)).size());
    }

    // Must stay above `repository`, which is built from the rig's client and bus: members are
    // constructed in this order and destroyed in reverse.
    test::SessionRig rig;
    TaxStatementsRepository repository {*rig.client, rig.bus};
    // Content of the next statement answers; nullopt sends a statement without a file.
    std::optional<QString> statementFile = QStringLiteral("1^FH\r\n");
    // Milliseconds to hold a statement answer, chosen by quarter so that a test can make an older
    // request finish after a newer one.
    std::function<int(const QString &quarter)> statementDelay = [](const QString &) {
        return 0;
    };
};

// ---- the starting period ----

TEST_F(TaxTest, StartsOnTheQuarterNinetyTwoDaysBack)
{
    // The two dates lie on either side of a quarter's edge. Ninety-two days before 15 July 2026 is
    // 14 April, in Q1 of 2026-27; before 1 July it is 31 March, still in Q4 of 2025-26.
    const struct
    {
        QDate today;
        const char *year;
        const char *quarter;
    } cases[] = {{kJuly15, "202627", "Q1"}, {QDate(2026, 7, 1), "202526", "Q4"}};
    for (const auto &c : cases) {
        // The cubit is not loaded here: the starting period is set when it is built, before any
        // request.
        TaxStatementsCubit cubit(repository, [d = c.today] { return d; });
        EXPECT_EQ(cubit.state().form, QStringLiteral("140"));
        EXPECT_EQ(cubit.state().taxYear, QString::fromLatin1(c.year));
        EXPECT_EQ(cubit.state().quarter, QString::fromLatin1(c.quarter));
    }
    // Years run newest first and go back no further than 2026-27. May 2028 therefore offers three,
    // and 31 March 2026, the day before that first year begins, offers none.
    EXPECT_EQ(statementTaxYears(kJuly15), QStringList {QStringLiteral("202627")});
    EXPECT_EQ(statementTaxYears(QDate(2028, 5, 1)),
              (QStringList {QStringLiteral("202829"), QStringLiteral("202728"), QStringLiteral("202627")}));
    EXPECT_TRUE(statementTaxYears(QDate(2026, 3, 31)).isEmpty());
    // The year in use is offered even when the list is empty, as happens for a page that starts on
    // Q4 of 2025-26.
    EXPECT_EQ(taxYearChoices({}, QStringLiteral("202526")), QStringList {QStringLiteral("202526")});
    // Annual returns are offered for finished years, the latest four with the newest first. In
    // August 2026 the last finished year is 2025-26.
    EXPECT_EQ(gstr9Years(QDate(2026, 8, 1)),
              (QStringList {QStringLiteral("2025-26"), QStringLiteral("2024-25"), QStringLiteral("2023-24"),
                            QStringLiteral("2022-23")}));
    // February 2027 still lies in 2026-27, so the newest finished year has not moved on although
    // the calendar year has.
    EXPECT_EQ(gstr9Years(QDate(2027, 2, 1)).first(), QStringLiteral("2025-26"));
}

// ---- loading and switching ----

TEST_F(TaxTest, LoadsCodesDeductorAndQuarterThenSwitchesToTcs)
{
    auto cubit = loaded();
    const TaxStatementsState &s = cubit->state();
    EXPECT_EQ(s.status, LoadStatus::success);
    ASSERT_TRUE(s.statement);
    EXPECT_EQ(s.statement->fileName, QStringLiteral("26Q_Q1.exe")); // made safe by the repository
    // The repository removes the folder part but keeps ".exe"; the extension is forced here, when
    // the name is offered for saving.
    EXPECT_EQ(cubit->statementFileName(), QStringLiteral("26Q_Q1.txt"));
    EXPECT_EQ(s.tdsSections.size(), 2);
    EXPECT_EQ(s.deductor.deductorType, QStringLiteral("F"));
    EXPECT_EQ(s.revision, 0);

    // Drops the first load's requests so that index 0 below is the reload's.
    rig.service.clearRequests();
    // A nullopt part keeps its present value: the form changes while the year and quarter stay.
    test::runTask(cubit->periodChanged(QStringLiteral("143"), std::nullopt, std::nullopt));
    EXPECT_EQ(rig.service.requestsTo("GET", QStringLiteral("/tax-statements/statement"))[0].query,
              QStringLiteral("form=143&taxYear=202627&quarter=Q1"));
    // The kind of challan follows from the form: 143 asks for tcs, with no separate choice to keep
    // in step.
    EXPECT_EQ(rig.service.requestsTo("GET", QStringLiteral("/tax-statements/challans"))[0].query,
              QStringLiteral("kind=tcs&taxYear=202627&quarter=Q1"));
    EXPECT_EQ(cubit->state().statement->form, QStringLiteral("143"));
    EXPECT_EQ(cubit->state().revision, 0); // a successful reload says nothing
    EXPECT_FALSE(cubit->state().busy);
}

// ---- the guarded runner ----

TEST_F(TaxTest, AnActionDuringAnotherLeavesNoTrace)
{
    auto cubit = loaded();
    // Replaces the fixture's immediate answer. The 200 ms keep the save in progress while the
    // other actions are tried.
    rig.service.on("PATCH", QStringLiteral("/firm"), FakeAnswer::json(QJsonObject {}).after(200));
    // The call runs up to its first wait before returning, which is why `busy` can be checked on
    // the next line without running the task.
    auto save = cubit->saveDeductor(Deductor {});
    ASSERT_TRUE(cubit->state().busy);
    rig.service.clearRequests();
    // Comparing the whole state catches any trace of the refused actions: a message, an error, a
    // raised revision or a cleared busy flag.
    const TaxStatementsState before = cubit->state();
    test::runTask(cubit->addChallan(QStringLiteral("0510002"), QStringLiteral("1"),
                                    QStringLiteral("2026-07-01"), 10, 0, 0));
    test::runTask(cubit->removeChallan(QStringLiteral("c1")));
    EXPECT_EQ(cubit->state(), before);
    EXPECT_EQ(requestsTo("POST", "/tax-statements/challans"), 0);
    EXPECT_EQ(requestsTo("DELETE", "/tax-statements/challans/c1"), 0);
    // The save is finished before the test ends. Its single notice brings the revision to 1, so
    // the two actions dropped meanwhile added none.
    test::runTask(std::move(save));
    EXPECT_FALSE(cubit->state().busy);
    EXPECT_EQ(cubit->state().message, QStringLiteral("Saved"));
    EXPECT_EQ(cubit->state().revision, 1);
}

TEST_F(TaxTest, AFailedSaveShowsItsErrorOnceEachTime)
{
    auto cubit = loaded();
    rig.service.on("PATCH", QStringLiteral("/firm"), FakeAnswer::error(422, QStringLiteral("Bad PAN")));
    test::runTask(cubit->saveDeductor(Deductor {}));
    EXPECT_EQ(cubit->state().error, QStringLiteral("Bad PAN"));
    // The error text is the same both times, so the text alone could not show that a second
    // failure happened. The revision going from 1 to 2 does.
    EXPECT_EQ(cubit->state().revision, 1);
    EXPECT_FALSE(cubit->state().busy);
    test::runTask(cubit->saveDeductor(Deductor {}));
    EXPECT_EQ(cubit->state().revision, 2);
    EXPECT_EQ(cubit->state().deductor.deductorType, QStringLiteral("F")); // not replaced by the failed save
}

// A change whose answer never came, or that the server failed on, may have been made: the challans and the
// statement read again, and the failure is still told. One the server refused leaves the challans as shown.
TEST_F(TaxTest, AChallanChangeOfUnknownOutcomeReadsTheChallansAgain)
{
    // `shown` is the number of challans left in the state and `reads` the number of times they are
    // read in all, the first load included.
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        int shown;
        int reads;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), 0, 2},
        {"server fault", FakeAnswer::error(500, QStringLiteral("Server down")), 0, 2},
        {"refused", FakeAnswer::error(409, QStringLiteral("Filed already")), 1, 1},
    };
    for (const Case &c : cases) {
        // The load takes the first answer and a second read takes the empty one. Zero challans
        // shown thus proves that the list came from the service again and was not just edited in
        // place. Registering the sequence in each round starts it over.
        rig.service.onSequence("GET", QStringLiteral("/tax-statements/challans"),
                               {FakeAnswer::json(QJsonArray {challanJson(QStringLiteral("c1"), 0, 150)}),
                                FakeAnswer::json(QJsonArray {})});
        rig.service.on("DELETE", QStringLiteral("/tax-statements/challans/c1"), c.answer);
        auto cubit = loaded();
        ASSERT_EQ(cubit->state().challans.size(), 1) << c.name;
        // The first load is no longer counted after this, hence `c.reads - 1` below: 2 - 1 = 1
        // read after a lost answer, 1 - 1 = 0 after a refusal.
        rig.service.clearRequests();
        test::runTask(cubit->removeChallan(QStringLiteral("c1")));
        EXPECT_EQ(cubit->state().challans.size(), c.shown) << c.name;
        EXPECT_EQ(requestsTo("GET", "/tax-statements/statement"), c.reads - 1) << c.name;
        EXPECT_EQ(requestsTo("GET", "/tax-statements/challans"), c.reads - 1) << c.name;
        EXPECT_TRUE(cubit->state().error.has_value()) << c.name << ": the failure is told";
        // Reading again adds no notice of its own and does not wipe out the failure: one change,
        // one notice.
        EXPECT_EQ(cubit->state().revision, 1) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
        EXPECT_EQ(cubit->state().status, LoadStatus::success) << c.name;
        cubit->close();
    }
}

TEST_F(TaxTest, APeriodChangeDuringAnotherReloadEndsOnTheNewPeriod)
{
    auto cubit = loaded();
    // The save's reload of Q1 is slow; the user picks Q2 while it is out.
    statementDelay = [](const QString &quarter) {
        return quarter == QLatin1String("Q1") ? 300 : 0;
    };
    auto save = cubit->saveDeductor(Deductor {});
    // The first load made one statement request, so the second one is the save's reload. Changing
    // the period before it is out would not test the overlap.
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("GET", "/tax-statements/statement") >= 2; }));
    // Q2 is answered without delay, so its answer can arrive while the older Q1 answer is still
    // 300 ms away. That late answer must not replace it.
    test::runTask(cubit->periodChanged(std::nullopt, std::nullopt, QStringLiteral("Q2")));
    test::runTask(std::move(save));
    ASSERT_TRUE(test::waitUntil(
        [&] { return cubit->state().status == LoadStatus::success && !cubit->state().busy; }));
    EXPECT_EQ(cubit->state().quarter, QStringLiteral("Q2"));
    ASSERT_TRUE(cubit->state().statement);
    // The quarter in the state shows just what was chosen. The warning comes from the answer
    // itself, so it shows that the statement on display belongs to Q2 too.
    EXPECT_EQ(cubit->state().statement->warnings, QStringList {QStringLiteral("Short by Q2")});
}

TEST_F(TaxTest, APeriodChangedTwiceDuringTheFirstLoadEndsLoadedForTheLastChoice)
{
    // The first load's Q1 and the reload of the first change (Q2) are slow; Q3 is picked while both are out.
    statementDelay = [](const QString &quarter) {
        return quarter == QLatin1String("Q3") ? 0 : 300;
    };
    // Built by hand because loaded() would wait for the load, which has to be still out when the
    // period changes.
    auto cubit = std::make_shared<TaxStatementsCubit>(repository, [] { return kJuly15; });
    auto load = cubit->load();
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("GET", "/tax-statements/statement") >= 1; }));
    auto first = cubit->periodChanged(std::nullopt, std::nullopt, QStringLiteral("Q2"));
    ASSERT_TRUE(cubit->state().busy);
    test::runTask(cubit->periodChanged(std::nullopt, std::nullopt, QStringLiteral("Q3")));
    // Both older tasks are run to their end so that their late answers have arrived before the
    // state is checked.
    test::runTask(std::move(load));
    test::runTask(std::move(first));
    // Waits for loading to end in any way, so that a failed load is reported by the status check
    // below and not as a timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        return cubit->state().status != LoadStatus::loading && !cubit->state().busy;
    })) << "still loading";
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    EXPECT_EQ(cubit->state().quarter, QStringLiteral("Q3"));
    ASSERT_TRUE(cubit->state().statement);
    EXPECT_EQ(cubit->state().statement->warnings, QStringList {QStringLiteral("Short by Q3")});
    EXPECT_EQ(cubit->state().revision, 0) << "a successful reload says nothing";
}

// ---- saving files ----

TEST_F(TaxTest, StatementFileIsSavedAsAsciiOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.txt"));
    auto cubit = loaded();
    test::runTask(cubit->saveStatement(path));
    // The notice names the statement's own file and not the path that was chosen, which ends in
    // "s.txt".
    EXPECT_EQ(cubit->state().message, QStringLiteral("Saved 26Q_Q1.txt"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1^FH\r\n"));

    // The "é" lies outside ASCII. The first cubit already holds the earlier file, so another has
    // to be loaded to receive this one.
    statementFile = QStringLiteral("1^FH^Café\r\n");
    auto other = loaded();
    const QString second = dir.filePath(QStringLiteral("t.txt"));
    test::runTask(other->saveStatement(second));
    EXPECT_EQ(other->state().error,
              QStringLiteral("The statement file has characters outside ASCII; nothing was saved."));
    // The text is checked before the file is created, so a refusal leaves no empty or partial file
    // behind.
    EXPECT_FALSE(QFile::exists(second));

    // Another failed save is told again, raising the revision from 1 to 2.
    test::runTask(other->saveStatement(dir.filePath(QStringLiteral("missing/folder/x.txt"))));
    EXPECT_EQ(other->state().revision, 2);
}

TEST_F(TaxTest, AnnualReturnIsOfferedIndentedAndSavedOnlyWhenWritten)
{
    rig.service.on(
        "GET", QStringLiteral("/tax-statements/gstr9"),
        FakeAnswer::json(QJsonObject {{QStringLiteral("fileName"), QStringLiteral("GSTR9.txt")},
                                      {QStringLiteral("json"),
                                       QJsonObject {{QStringLiteral("gstin"), QStringLiteral("27A")},
                                                    {QStringLiteral("table4"), QJsonArray {1}}}}}));
    auto cubit = loaded();
    test::runTask(cubit->fetchGstr9(QStringLiteral("2025-26")));
    EXPECT_EQ(rig.service.requestsTo("GET", QStringLiteral("/tax-statements/gstr9"))[0].query,
              QStringLiteral("year=2025-26"));
    ASSERT_TRUE(cubit->state().pendingFile);
    // The service offered "GSTR9.txt"; the extension is forced to match the content.
    EXPECT_EQ(cubit->state().pendingFile->name, QStringLiteral("GSTR9.json"));
    // The layout is part of the check: two spaces for each level and no newline at the end.
    // QJsonDocument's own indented output uses four spaces and ends with a newline, so it would
    // not match.
    EXPECT_EQ(cubit->state().pendingFile->bytes,
              QByteArray("{\n  \"gstin\": \"27A\",\n  \"table4\": [\n    1\n  ]\n}"));
    EXPECT_EQ(cubit->state().revision, 0); // fetched, nothing saved yet: no notice

    QTemporaryDir dir;
    test::runTask(cubit->savePendingFile(dir.filePath(QStringLiteral("g.json"))));
    EXPECT_EQ(cubit->state().message, QStringLiteral("GSTR-9 file saved"));
}

TEST(TaxFileNamesTest, ExtensionIsForced)
{
    // A present extension is replaced, a missing one is added, and an empty name becomes
    // "download" so that the save dialog has something to suggest.
    EXPECT_EQ(withExtension(QStringLiteral("26Q.exe"), QStringLiteral(".txt")), QStringLiteral("26Q.txt"));
    EXPECT_EQ(withExtension(QStringLiteral("26Q"), QStringLiteral(".txt")), QStringLiteral("26Q.txt"));
    EXPECT_EQ(withExtension(QString(), QStringLiteral(".json")), QStringLiteral("download.json"));
    EXPECT_EQ(asciiBytes(QStringLiteral("ok")), QByteArray("ok"));
    // Text outside ASCII gives no bytes at all, not a substituted character. A statement save
    // relies on this to refuse the file.
    EXPECT_FALSE(asciiBytes(QStringLiteral("₹")));
}

// ---- the forms' checks ----

TEST(ChallanFormTest, FieldsCheckThemselvesAndAmountsAreWholeRupees)
{
    // A row without a message is input that must pass. Tax is required and must be whole, so
    // "12,500" passes and "12.5" does not; interest may stay empty.
    const struct
    {
        const char *field;
        const char *typed;
        std::optional<const char *> message;
    } cases[] = {
        {"tax", "12,500", std::nullopt},
        {"tax", "12.5", "Tax must be a whole number"},
        {"tax", "", "Tax is required"},
        {"tax", "-5", "Tax cannot be negative"},
        {"bsr", "051000", "BSR code must be 7 digits"},
        {"bsr", "0510002", std::nullopt},
        {"serial", "123456", "Challan serial number must be 1 to 5 digits"},
        {"interest", "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        ChallanDialog dialog(QStringLiteral("Q1 2026-27"), QStringLiteral("2026-07-15"));
        // A field name other than the first three selects the interest box.
        QLineEdit *box = QString::fromLatin1(c.field) == QLatin1String("tax") ? dialog.tax()
            : QString::fromLatin1(c.field) == QLatin1String("bsr")            ? dialog.bsrCode()
            : QString::fromLatin1(c.field) == QLatin1String("serial")         ? dialog.challanNo()
                                                                              : dialog.interest();
        box->setText(QString::fromUtf8(c.typed));
        // The validator may be a child of the box itself or of the widget around it, so both
        // places are searched.
        auto *validator = box->findChild<FieldValidator *>();
        if (!validator)
            validator = box->parentWidget()->findChild<FieldValidator *>();
        ASSERT_NE(validator, nullptr);
        const std::optional<QString> message = validator->validate();
        if (c.message)
            EXPECT_EQ(message, QString::fromUtf8(*c.message));
        else
            EXPECT_FALSE(message);
    }
    ChallanDialog dialog(QStringLiteral("Q1 2026-27"), QStringLiteral("2026-07-15"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Challan for Q1 2026-27"));
    dialog.bsrCode()->setText(QStringLiteral(" 0510002 "));
    // The rupee sign, the space and the grouping comma are dropped: "₹ 12,500" is read as 12500.
    // The interest left empty counts as 0.
    dialog.tax()->setText(QStringLiteral("₹ 12,500"));
    const ChallanInput in = dialog.input();
    EXPECT_EQ(in.bsrCode, QStringLiteral("0510002"));
    EXPECT_EQ(in.tax, 12500);
    EXPECT_EQ(in.interest, 0);
}

// Treats the two kinds of unknown value differently. An unknown category falls back to a real
// choice and is sent as that choice, while an unknown section is shown as nothing chosen and sent
// back as it was stored.
TEST(DeductorFormTest, UnknownCategoryShowsCompanyAndCodesAreKept)
{
    Deductor stored;
    stored.deductorType = QStringLiteral("Z");
    stored.tdsDefaultSection = QStringLiteral("1099"); // not offered: kept unless another is chosen
    stored.tcsDefaultCode = QStringLiteral("6CE");
    DeductorCard card(stored, {{QStringLiteral("1031"), QStringLiteral("Contractors")}},
                      {{QStringLiteral("6CE"), QStringLiteral("Scrap")}}, {});
    EXPECT_EQ(card.category()->currentText(), QStringLiteral("Company"));
    // Nothing is selected because 1099 is not in the list. A selected first entry would look like
    // a choice and would overwrite the stored code at the next save.
    EXPECT_EQ(card.tdsSection()->currentIndex(), -1);
    EXPECT_EQ(card.tcsCode()->currentText(), QStringLiteral("6CE · Scrap"));
    // Typed in lower case with spaces around it; it is trimmed and put in capitals when the card
    // is read.
    card.box(QStringLiteral("responsiblePan"))->setText(QStringLiteral(" abcde1234f "));
    const Deductor typed = card.typed();
    EXPECT_EQ(typed.deductorType, QStringLiteral("K"));
    EXPECT_EQ(typed.tdsDefaultSection, QStringLiteral("1099"));
    EXPECT_EQ(typed.tcsDefaultCode, QStringLiteral("6CE"));
    EXPECT_EQ(typed.responsiblePan, QStringLiteral("ABCDE1234F"));

    const auto check = [&card](const char *key, const char *text) {
        QLineEdit *box = card.box(QString::fromLatin1(key));
        box->setText(QString::fromLatin1(text));
        return box->parentWidget()->findChild<FieldValidator *>()->validate();
    };
    EXPECT_FALSE(check("tdsPreviousToken", "123456789012345"));
    // Fourteen digits, one short of the required length. The fifteen-digit token above passes.
    EXPECT_EQ(check("tdsPreviousToken", "12345678901234"), QStringLiteral("Token number must be 15 digits"));
    EXPECT_EQ(check("responsibleMobile", "98765"), QStringLiteral("Mobile number must be 10 digits"));
    // An empty mobile number passes: the length is checked just when something is typed.
    EXPECT_FALSE(check("responsibleMobile", ""));
}

// ---- the page ----

TEST_F(TaxTest, PageShowsTheStatementChallansAndNotices)
{
    FakeDialogs dialogs;
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.resize(1100, 900);
    screen.show();
    // The page loads by itself, so the card appears some time after show() and may exist before it
    // is made visible.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.statementCard() && !screen.statementCard()->isHidden(); }));
    EXPECT_TRUE(screen.tdsChoice()->isChecked());
    EXPECT_EQ(screen.yearChoice()->count(), 1);
    EXPECT_EQ(screen.yearChoice()->currentText(), QStringLiteral("Tax year 2026-27"));
    EXPECT_EQ(screen.quarterChoice()->currentText(), QStringLiteral("Q1 · Apr–Jun"));
    EXPECT_EQ(screen.statementCard()->summaryText(),
              QStringLiteral("1 bill with tax deducted · ₹ 1,500.00 deducted · ₹ 1,000.00 deposited"));
    // With no problems in the statement the "Ready" line comes first; a warning follows it and
    // does not take it away.
    EXPECT_EQ(screen.statementCard()->lines(),
              (QStringList {QStringLiteral("Ready. Download the file and run it through the FVU."),
                            QStringLiteral("⚠ Short by Q1")}));
    EXPECT_EQ(screen.challansCard()->headingText(), QStringLiteral("TDS challans for Q1 2026-27"));
    // Interest and other charges are 0 and left out, and the date sent as "2026-07-07" is shown
    // day first.
    EXPECT_EQ(
        screen.challansCard()->lines(),
        QStringList {QStringLiteral("BSR 0510002 · Challan 12 · 07/07/2026\nTax ₹ 1,000.00 · Fee ₹ 150.00")});
    EXPECT_EQ(screen.deductorCard()->category()->currentText(), QStringLiteral("Firm"));

    // A cancelled save dialog: nothing happens at all.
    screen.statementCard()->downloadButton()->click();
    // The name was suggested, so the dialog was reached. No save path is set on the fake, which
    // stands for the user cancelling.
    EXPECT_EQ(dialogs.suggestedNames, QStringList {QStringLiteral("26Q_Q1.txt")});
    EXPECT_FALSE(screen.cubit().state().busy);
    EXPECT_EQ(screen.cubit().state().revision, 0);

    screen.tcsChoice()->click();
    // The challans and the statement come from separate answers, so each card is waited for on its
    // own.
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.challansCard()->headingText().startsWith(QStringLiteral("TCS")); }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.statementCard()->summaryText().contains(QStringLiteral("collected")); }));

    rig.service.on("DELETE", QStringLiteral("/tax-statements/challans/c1"), FakeAnswer::json(QJsonObject {}));
    ASSERT_EQ(screen.challansCard()->removeButtons().size(), 1);
    screen.challansCard()->removeButtons()[0]->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(&screen) == QLatin1String("Challan removed"); }));
}

TEST_F(TaxTest, AFailedReloadForANewQuarterEndsWithRetryOnTheChosenQuarter)
{
    FakeDialogs dialogs;
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::success; }));
    // From here on each request the handler receives fails, so the reload for the new quarter
    // cannot succeed in part.
    rig.service.setHandler([](const FakeRequest &) -> std::optional<FakeAnswer> {
        return FakeAnswer::error(500, QStringLiteral("Server down"));
    });
    rig.service.clearRequests();
    screen.quarterChoice()->setFocus();
    // Down moves the choice from Q1 to Q2 as a user at the keyboard would, going through the
    // widget's own signals.
    QTest::keyClick(screen.quarterChoice(), Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::failure; }));
    ASSERT_TRUE(rig.service.settle()); // room for a round that would start again
    // One request means the failure ended the reload: the page waits for Retry and does not ask
    // again by itself.
    EXPECT_EQ(requestsTo("GET", "/tax-statements/statement"), 1);
    EXPECT_EQ(screen.cubit().state().quarter, QStringLiteral("Q2"));
    EXPECT_FALSE(screen.cubit().state().busy);
    QPushButton *retry = nullptr;
    for (QPushButton *b : screen.findChildren<QPushButton *>())
        retry = b->text() == QLatin1String("Retry") && b->isVisible() ? b : retry;
    ASSERT_TRUE(retry) << "the page offers Retry";

    // The statement works again and other requests go back to their registered answers, so what
    // follows depends on Retry alone.
    rig.service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.method == "GET" && r.path == QLatin1String("/tax-statements/statement"))
            return FakeAnswer::json(statementJson(QStringLiteral("140"),
                                                  r.query.section(QStringLiteral("quarter="), 1, 1).left(2)));
        return std::nullopt;
    });
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::success; }));
    ASSERT_TRUE(screen.cubit().state().statement);
    EXPECT_EQ(screen.cubit().state().statement->warnings, QStringList {QStringLiteral("Short by Q2")});
    // The choice on the page must agree with the state after the failure and the retry, otherwise
    // the user would read Q2's figures under another quarter.
    EXPECT_EQ(screen.quarterChoice()->currentData().toString(), QStringLiteral("Q2"));
}

TEST_F(TaxTest, TheAnnualReturnIsSavedWhenItsPathComesBeforeTheReloadEnds)
{
    rig.service.on(
        "GET", QStringLiteral("/tax-statements/gstr9"),
        FakeAnswer::json(QJsonObject {{QStringLiteral("fileName"), QStringLiteral("GSTR9")},
                                      {QStringLiteral("json"), QJsonObject {{QStringLiteral("gstin"), 1}}}}));
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // The fake dialog hands back this path without any user, so the answer can come while the page
    // is still reloading.
    dialogs.savePath = dir.filePath(QStringLiteral("g.json"));
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::success; }));
    statementDelay = [](const QString &) {
        return 300;
    }; // the reload after the fetch is still out
    // The year dialog does not block: click() returns while it is open, so the test can find it
    // among the top-level windows by its title.
    screen.gstr9Button()->click();
    QDialog *years = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        years =
            w->windowTitle() == QLatin1String("GSTR-9 for which year?") ? qobject_cast<QDialog *>(w) : years;
    ASSERT_TRUE(years);
    years->accept();
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.suggestedNames.isEmpty(); }));
    EXPECT_EQ(dialogs.suggestedNames, QStringList {QStringLiteral("GSTR9.json")});
    // A suggested name shows just that the dialog was asked. The file is read once the page is
    // idle again, when the save has had its turn.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cubit().state().busy; }));
    QFile written(*dialogs.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the confirmed path holds the file";
    EXPECT_EQ(written.readAll(), QByteArray("{\n  \"gstin\": 1\n}"));

    // The folder does not exist, so the file cannot be opened for writing, and the failure has to
    // be told.
    dialogs.savePath = dir.filePath(QStringLiteral("missing/folder/g.json"));
    test::runTask(screen.cubit().savePendingFile(*dialogs.savePath));
    EXPECT_EQ(screen.cubit().state().error, QStringLiteral("Could not save the file."));
}

TEST_F(TaxTest, NewRecordAddsAChallanAndSaveSavesTheDeductorFromTheKeyboard)
{
    test::ProgramKeys keys;
    FakeDialogs dialogs;
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.resize(1100, 900);
    screen.show();
    // Without an active window QApplication::focusWidget() is null, and the key presses and focus
    // checks below depend on it.
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(test::waitUntil([&] {
        return screen.deductorCard() && !screen.cubit().state().busy
            && screen.cubit().state().status == LoadStatus::success;
    }));

    // Good until the save is done: the card is made again afterwards, so the box is looked up anew
    // for the focus check.
    QLineEdit *name = screen.deductorCard()->box(QStringLiteral("responsibleName"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Asha Rao"));
    // Sent to the text box, where the user would be typing, to show that saving works without
    // leaving the field.
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("PATCH", "/firm") == 1; }));
    EXPECT_EQ(rig.service.requestsTo("PATCH", QStringLiteral("/firm"))[0]
                  .json()
                  .toObject()
                  .value(QStringLiteral("settings"))
                  .toObject()
                  .value(QStringLiteral("responsibleName")),
              QStringLiteral("Asha Rao"));

    // The saved deductor makes its card again; the focus comes back to the name box, not lost.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cubit().state().busy; }));
    // The card is asked for its box in each round because the card may be replaced while this
    // waits.
    EXPECT_TRUE(test::waitUntil([&] {
        return screen.focusWidget() == screen.deductorCard()->box(QStringLiteral("responsibleName"));
    }));
    screen.challansCard()->addButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    ChallanDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = screen.findChild<ChallanDialog *>()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Challan for Q1 2026-27"));
    // Closed without sending, so the single POST expected further down belongs to the second
    // dialog.
    dialog->reject();

    // An added challan turns "Add Challan" off while it is sent; the focus comes back to it.
    screen.addChallan();
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = screen.findChild<ChallanDialog *>()) != nullptr; }));
    // Fills the fields the form insists on: seven digits of BSR code, a serial number of one to
    // five digits, and a tax amount.
    dialog->bsrCode()->setText(QStringLiteral("1234567"));
    dialog->challanNo()->setText(QStringLiteral("42"));
    dialog->tax()->setText(QStringLiteral("500"));
    dialog->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/tax-statements/challans") == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cubit().state().busy; }));
    EXPECT_TRUE(test::waitUntil([&] { return screen.focusWidget() == screen.challansCard()->addButton(); }));
}

// Escape on a challan being typed in asks before dropping its figures; an untouched one closes at once.
TEST(ChallanDialogKeys, EscapeAsksOnlyAfterTyping)
{
    QWidget host;
    host.show();
    // The helper is given a way to open a dialog, the field to type in and the text to type. A new
    // dialog is made each time the first function is called, so an untouched one and a typed one
    // do not share any state.
    test::expectEscapeAsksOnlyAfterTyping(
        {[&]() -> QDialog * {
             auto *dialog =
                 new ChallanDialog(QStringLiteral("Q1 2026-27"), QStringLiteral("2026-07-15"), &host);
             dialog->show();
             return dialog;
         },
         [](QDialog *d) { return static_cast<ChallanDialog *>(d)->tax(); }, QStringLiteral("12500")});
}

// The dialog names itself above its fields as its window does, and shows its date as every date of the
// program is shown; what it sends stays "yyyy-MM-dd", and a day picked from the calendar replaces it.
TEST(ChallanDialogKeys, ShowsItsTitleAndItsDateAsTheProgramDoes)
{
    QWidget host;
    host.show();
    // Stands in for the calendar and answers 1 August 2026 at once, so no picker window opens and
    // waits for a user.
    DateField::setPickerForTests([](QWidget *, const QDate &) { return QDate(2026, 8, 1); });
    auto *dialog = new ChallanDialog(QStringLiteral("Q1 2026-27"), QStringLiteral("2026-07-15"), &host);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QLineEdit *date = nullptr;
    for (auto *box : dialog->findChildren<QLineEdit *>()) {
        if (box->accessibleName() == QStringLiteral("Date of deposit"))
            date = box;
    }
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text(), QStringLiteral("15/07/2026"));
    EXPECT_EQ(dialog->input().depositDate, QStringLiteral("2026-07-15"));
    date->setFocus();
    // Space on the date box opens the picker. The day it returns must change both the shown text
    // and the value sent, which have different formats.
    QTest::keyClick(date, Qt::Key_Space);
    EXPECT_EQ(date->text(), QStringLiteral("01/08/2026"));
    EXPECT_EQ(dialog->input().depositDate, QStringLiteral("2026-08-01"));
    // The replacement is shared by all date fields, so it is taken away again before other tests
    // run.
    DateField::setPickerForTests({});
    QLabel *heading = nullptr;
    for (auto *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == QStringLiteral("Challan for Q1 2026-27"))
            heading = label;
    }
    ASSERT_NE(heading, nullptr) << "the dialog shows no title";
    EXPECT_TRUE(AppText::has(heading, AppText::Role::title));
    // Deleting a child removes it from its parent, so `host` does not delete it a second time when
    // it goes out of scope.
    delete dialog;
}

// Escape while the challan is being added neither asks nor leaves; once it is added the dialog closes, with
// the one challan sent.
TEST_F(TaxTest, EscapeWhileTheChallanIsAddedWaitsForTheAnswer)
{
    // The answer is held until release() is called, which keeps the challan in sending for as long
    // as Escape is being tried.
    rig.service.on("POST", QStringLiteral("/tax-statements/challans"),
                   FakeAnswer::json(QJsonObject {}).heldBack());
    FakeDialogs dialogs;
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.resize(1100, 900);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::success; }));
    // The functions are, in order: open the dialog, give the field to type in, fill the rest and
    // send, let the held answer go, and tell when it is over. The last one asks for the closed
    // dialog and the notice together, so a dialog that merely closed does not pass.
    test::expectEscapeWaitsForTheSave(
        {[&]() -> QDialog * {
             screen.addChallan();
             return screen.findChild<ChallanDialog *>();
         },
         [](QDialog *d) { return static_cast<ChallanDialog *>(d)->tax(); }, QStringLiteral("12500"),
         [](QDialog *d) {
             auto *dialog = static_cast<ChallanDialog *>(d);
             dialog->bsrCode()->setText(QStringLiteral("0510002"));
             dialog->challanNo()->setText(QStringLiteral("42"));
             dialog->addButton()->click();
         },
         [&] { return rig.service.release(); },
         [&](const QPointer<QDialog> &d) {
             return test::closed(d) && currentNoticeText(&screen) == QStringLiteral("Challan added");
         }});
    // Escape during the wait must neither cancel the request nor cause another one.
    EXPECT_EQ(requestsTo("POST", "/tax-statements/challans"), 1);
}

// A challan the server refuses keeps the dialog open with what was typed, for another try.
TEST_F(TaxTest, ARefusedChallanKeepsTheDialogAndWhatWasTyped)
{
    rig.service.on("POST", QStringLiteral("/tax-statements/challans"),
                   FakeAnswer::error(400, QStringLiteral("This challan is already recorded")));
    FakeDialogs dialogs;
    TaxStatementsScreen screen(repository, dialogs, [] { return kJuly15; });
    screen.resize(1100, 900);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.cubit().state().status == LoadStatus::success; }));
    screen.addChallan();
    // A QPointer turns null when its dialog is deleted, so the check after the refusal can look at
    // it even if the dialog is gone.
    QPointer<ChallanDialog> dialog = screen.findChild<ChallanDialog *>();
    ASSERT_FALSE(dialog.isNull());
    dialog->bsrCode()->setText(QStringLiteral("0510002"));
    dialog->challanNo()->setText(QStringLiteral("42"));
    dialog->tax()->setText(QStringLiteral("12500"));
    dialog->addButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/tax-statements/challans") == 1; }));
    // The request being recorded does not mean its answer was handled. The dialog is checked after
    // the page is idle, when a wrong close would already have happened.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cubit().state().busy; }));
    EXPECT_EQ(currentNoticeText(&screen), QStringLiteral("This challan is already recorded"));
    ASSERT_FALSE(test::closed(QPointer<QDialog>(dialog.data()))) << "the refused challan was dropped";
    EXPECT_EQ(dialog->tax()->text(), QStringLiteral("12500"));
    EXPECT_TRUE(dialog->addButton()->isEnabled()) << "it can be tried again";
    delete dialog.data();
}

} // namespace
} // namespace orvane
