/*
 * Drives ImportCubit from a chosen file to the service's answer: bytes become rows, a row either
 * carries an error or is ready, and import posts the ready ones. dataFileChosen reads at once,
 * while readFile, mappingChanged and import return tasks that runTask runs to their end. The tests
 * then look at the ImportState, at the requests the fake service recorded, or at both. The spec
 * for parties or for items sets the columns, the checks and the record sent, so one cubit serves
 * both kinds of import.
 */
#include "features/import/import_cubit.h"
#include "features/import/import_screen.h"
#include "import_backend.h"
#include "support/run_task.h"
#include "workbook_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

class ImportHolder : public ::testing::Test
{
protected:
    // Each call makes a new cubit on the fixture's one service and bus, so answers registered
    // earlier in a test also hold for a cubit made later.
    std::shared_ptr<ImportCubit> make(const ImportSpec &spec)
    {
        return std::make_shared<ImportCubit>(backend.api, backend.bus, spec);
    }

    test::ImportBackend backend;
};

TEST_F(ImportHolder, ABigFileIsReadAwayFromTheScreenWithProgressAndCancelKeepsWhatWasShown)
{
    auto cubit = make(partyImportSpec());
    cubit->dataFileChosen(QStringLiteral("p.csv"), "Party Name\nAsha\n");
    // Held as a copy, since the state moves on during the read and is compared with this one after
    // the cancel.
    const ImportState shown = cubit->state();
    QByteArray big = "Party Name,Phone\n";
    // The phone is 98450 followed by i modulo 100,000 without padding: row 0 gets 984500 and row
    // 99,999 gets 9845099999. That is 6 to 10 digits, within the 6 to 20 the phone rule takes.
    for (int i = 0; i < 300000; ++i)
        big += "Party " + QByteArray::number(i) + ",98450" + QByteArray::number(i % 100000) + "\n";

    // The task is held and not run to its end, so the test can act in the middle of the read. The
    // reading flag has to be set by the time readFile returns, because the next line looks at it
    // without waiting.
    auto reading = cubit->readFile(QStringLiteral("big.csv"), big);
    EXPECT_TRUE(cubit->state().reading);
    EXPECT_EQ(cubit->state().rows, shown.rows) << "what was shown stays while the file is read";
    // The event loop runs on while the rows are counted.
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().rowsRead > 0 || !cubit->state().reading; }));
    ASSERT_TRUE(cubit->state().reading) << "read before the first look: make the file bigger";
    EXPECT_EQ(ImportScreen::readingText(12000), QStringLiteral("Reading the file… 12,000 rows"));
    cubit->dataFileChosen(QStringLiteral("p.csv"), "Party Name\nBina\n"); // ignored while reading
    // Cancelling does not replace running the task out, so the state is looked at only after
    // runTask. The whole ImportState must then equal the earlier copy, which means the count of
    // rows read has to go back as well.
    cubit->cancelWork();
    test::runTask(std::move(reading));
    EXPECT_FALSE(cubit->state().reading);
    EXPECT_EQ(cubit->state(), shown);

    // Reading 300,000 rows takes a while in a sanitized build on a busy machine.
    test::runTask(cubit->readFile(QStringLiteral("big.csv"), big), 120000);
    EXPECT_FALSE(cubit->state().reading);
    EXPECT_EQ(cubit->state().rows.size(), 300000);
    // Another column match works on the rows read: the phone column as the name.
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), 1), 120000);
    ASSERT_EQ(cubit->state().rows.size(), 300000);
    // Columns are counted from 0, so position 1 is Phone and the first row's name becomes that
    // row's phone, 984500.
    EXPECT_EQ(cubit->state().rows.first().name(), QStringLiteral("984500"));
}

TEST_F(ImportHolder, SendsTheValidRowsAndPlacesRefusalsOnTheirLines)
{
    auto cubit = make(partyImportSpec());
    // Lines 3 and 4 have problems; lines 2, 5 and 6 are sent as rows 1 to 3.
    cubit->dataFileChosen(QStringLiteral("p.csv"),
                          "Name,GSTIN,Phone\nAsha,,\nBad,XX,\n,,5\nBina,,\nChetan,,\n");
    // "Bad" has a GSTIN that does not hold and the row ",,5" has no name. Both stay in the list as
    // invalid, and only Asha, Bina and Chetan count as ready.
    ASSERT_EQ(cubit->state().valid().size(), 3);
    EXPECT_EQ(cubit->state().invalid().size(), 2);
    EXPECT_FALSE(cubit->state().header.isEmpty());
    backend.service.on(
        "POST", QStringLiteral("/parties/import"),
        FakeAnswer::json(
            QJsonObject {{QStringLiteral("created"), 2},
                         {QStringLiteral("errors"),
                          QJsonArray {QJsonObject {{QStringLiteral("row"), 2},
                                                   {QStringLiteral("name"), QStringLiteral("Bina")},
                                                   {QStringLiteral("message"), QStringLiteral("Taken")}}}}}));
    // The spy records only what is emitted after it is made, so it has to exist before the import
    // runs.
    QSignalSpy published(&backend.bus, &ChangeBus::published);
    test::runTask(cubit->import());

    const QJsonArray sent =
        backend.service.requests().last().json().toObject().value(QStringLiteral("parties")).toArray();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].toObject().value(QStringLiteral("name")), QStringLiteral("Bina"));
    const ImportState &s = cubit->state();
    EXPECT_EQ(s.status, SubmitStatus::success);
    EXPECT_EQ(s.created, 2);
    EXPECT_EQ(s.failures, (QList<ImportFailure> {{5, QStringLiteral("Bina"), QStringLiteral("Taken")}}));
    // The header was filled before the import and is emptied by its success, so no column match is
    // left open on rows that were already sent.
    EXPECT_TRUE(s.header.isEmpty());
    EXPECT_EQ(published.size(), 3);

    // Done is done: another press sends nothing, so nothing is created twice; only a new file starts over.
    backend.service.clearRequests();
    test::runTask(cubit->import());
    // The record of requests was emptied just before this second press, so the post of the first
    // import cannot be mistaken for a new one.
    EXPECT_TRUE(backend.service.requests().isEmpty());
    EXPECT_EQ(cubit->state().status, SubmitStatus::success);
}

// The import command, from the keyboard or a button not yet redrawn, waits for a newly chosen file: until it
// is read the rows held are those of the file it replaces.
// More rows than the service takes at once are refused before anything is sent, saying how many fit.
TEST_F(ImportHolder, MoreRowsThanOneImportTakesAreRefusedBeforeSending)
{
    auto cubit = make(partyImportSpec());
    QByteArray csv = "Party Name\n";
    // The loop includes 100,000 itself, which gives 100,001 rows, one more than a single import
    // takes. They all have different names, so none is marked as a repeat and the full count is
    // ready.
    for (int i = 0; i <= 100000; ++i)
        csv += "Party " + QByteArray::number(i) + "\n";
    test::runTask(cubit->readFile(QStringLiteral("p.csv"), csv), 120000);
    ASSERT_EQ(cubit->state().valid().size(), 100001);

    test::runTask(cubit->import());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    // The message groups digits the Indian way, in twos above the last three: 100,001 is written
    // 1,00,001.
    EXPECT_EQ(
        cubit->state().importError,
        QStringLiteral("At most 1,00,000 rows can be imported at a time, and this file has 1,00,001 ready. "
                       "Split it into smaller files and import them one after another."));
    // Only posts to the import path are counted, because choosing a file can also make the cubit
    // ask for the firm's names with a GET.
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/parties/import")).isEmpty());
}

TEST_F(ImportHolder, ImportIsRefusedWhileANewlyChosenFileIsRead)
{
    auto cubit = make(partyImportSpec());
    cubit->dataFileChosen(QStringLiteral("old.csv"), "Name\nAsha\nBina\n");
    ASSERT_EQ(cubit->state().valid().size(), 2);
    backend.service.on("POST", QStringLiteral("/parties/import"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("created"), 1}}));

    // The read is started but not finished, so Asha and Bina of the old file are still the rows
    // held when import is called on the next lines.
    auto reading = cubit->readFile(QStringLiteral("new.csv"), "Name\nChetan\n");
    ASSERT_TRUE(cubit->state().reading);
    test::runTask(cubit->import());
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/parties/import")).isEmpty())
        << "the replaced file's rows were sent";
    // The command is passed over and not treated as a failed import, so the status stays idle and
    // the same command can go through once the read is done.
    EXPECT_EQ(cubit->state().status, SubmitStatus::idle);

    test::runTask(std::move(reading));
    ASSERT_FALSE(cubit->state().reading);
    test::runTask(cubit->import());
    const QList<test::FakeRequest> posts =
        backend.service.requestsTo("POST", QStringLiteral("/parties/import"));
    ASSERT_EQ(posts.size(), 1);
    const QJsonArray sent = posts.first().json().toObject().value(QStringLiteral("parties")).toArray();
    // One row proves that the new file replaced the old one: had the rows been added to those
    // held, Asha and Bina would have been sent too.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject().value(QStringLiteral("name")), QStringLiteral("Chetan"));
}

TEST_F(ImportHolder, TheReviewMarksWhatTheServiceOrThePartyFormWouldRefuse)
{
    auto cubit = make(partyImportSpec());
    cubit->dataFileChosen(QStringLiteral("p.csv"),
                          "Party Name,Phone,GSTIN,Email\n"
                          "Aarav Stores,98450 12345,,aarav@example.com\n"
                          "Bina,12ab,\n"
                          "Chetan,+91-98450-12345,27ABCDE1234Z9Z\n"
                          "aarav stores ,,\n"
                          "Bina,9845012345,\n"
                          "Ünal Traders,,\n"
                          "\"  ÜNAL traders\",,\n"
                          "Dev Agencies,,,bad-email\n"
                          "Esha Foods,,,esha @example.com\n");
    const QList<ImportRow> &rows = cubit->state().rows;
    ASSERT_EQ(rows.size(), 9);
    const QList<std::optional<QString>> expected {
        std::nullopt,
        QStringLiteral("Phone number must be 6 to 20 digits (digits, +, - and spaces only)"),
        QStringLiteral("GSTIN is not valid"),
        QStringLiteral("Same name as line 2"),
        std::nullopt, // the earlier Bina has a problem and is not sent
        std::nullopt,
        QStringLiteral("Same name as line 7"), // any case beyond ASCII too
        // the party form's e-mail rule, in its words
        QStringLiteral("Email must be a valid address, like name@example.com"),
        QStringLiteral("Email must be a valid address, like name@example.com"),
    };
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].error, expected[i]) << "line " << rows[i].line;

    // Swapping the balances reads the rows again and keeps the marks.
    cubit->swapBalances();
    // Asked for through state() again and not through the reference taken above, because the swap
    // reads the rows anew.
    EXPECT_EQ(cubit->state().rows[3].error, expected[3]);
}

// A row named as a record the firm already has would be refused by the service: the review marks it, so the
// ready count is what will be created. Both imports, any case and blanks; no answer about the names marks
// nothing, and the service still has the last word.
TEST_F(ImportHolder, TheReviewMarksNamesTheFirmAlreadyHas)
{
    struct Case
    {
        const char *what;
        const ImportSpec &spec;
        QString list;
        QByteArray file;
        QString taken;
    };
    const Case cases[] {
        {"items", itemImportSpec(), QStringLiteral("/items"),
         "Item Name\nbasmati rice 5KG \nDal\nSoap\nDAL\n",
         QStringLiteral("An item with this name already exists")},
        {"parties", partyImportSpec(), QStringLiteral("/parties"),
         "Party Name\nbasmati rice 5KG \nDal\nSoap\nDAL\n",
         QStringLiteral("A party with this name already exists")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The names must be registered before the file is chosen, because choosing it is what
        // makes the cubit ask for them. They differ from the file in case and blanks: "Basmati
        // Rice 5kg" against "basmati rice 5KG ".
        backend.service.on("GET", c.list,
                           FakeAnswer::json(QJsonArray {
                               QJsonObject {{QStringLiteral("id"), QStringLiteral("r1")},
                                            {QStringLiteral("name"), QStringLiteral("Basmati Rice 5kg")}},
                               QJsonObject {{QStringLiteral("id"), QStringLiteral("r2")},
                                            {QStringLiteral("name"), QStringLiteral("soap")}}}));
        auto cubit = make(c.spec);
        cubit->dataFileChosen(QStringLiteral("f.csv"), c.file);
        // DAL repeats Dal within the file, so it can be marked without the service. The rice and
        // the soap are marked only when the firm's names arrive, which is why the test waits for
        // three.
        ASSERT_TRUE(test::waitUntil([&] { return cubit->state().invalid().size() >= 3; }))
            << "the rows named as the firm's records stay ready";
        const QList<ImportRow> &rows = cubit->state().rows;
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0].error, c.taken);
        EXPECT_EQ(rows[1].error, std::nullopt);
        EXPECT_EQ(rows[2].error, c.taken);
        EXPECT_EQ(rows[3].error, QStringLiteral("Same name as line 3"));
        // Only the first Dal is left: the rice and the soap are taken, and DAL is its repeat.
        EXPECT_EQ(cubit->state().valid().size(), 1);

        // A match changed or balances swapped read the rows again and keep the marks.
        cubit->swapBalances();
        // Checked with no wait after the swap, so the names already received have to be applied to
        // the rows as they are read again.
        EXPECT_EQ(cubit->state().rows[0].error, c.taken);
    }

    // The names cannot be had: nothing is marked, the service refuses what it must.
    backend.service.on("GET", QStringLiteral("/items"), FakeAnswer::error(500, QStringLiteral("Down")));
    auto cubit = make(itemImportSpec());
    cubit->dataFileChosen(QStringLiteral("f.csv"), "Item Name\nSoap\nDal\n");
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("GET", QStringLiteral("/items")).isEmpty(); }));
    // Failed names leave nothing in the state to wait for. The condition is false on purpose: it
    // keeps the event loop running up to the limit of 100, so that a mark made by mistake would
    // have time to show.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(cubit->state().valid().size(), 2);
}

TEST_F(ImportHolder, NoNumberOfAnItemMayBeNegative)
{
    // A stock below zero, a price or a minimum below zero is refused on its line, in either way a sheet writes it.
    auto cubit = make(itemImportSpec());
    cubit->dataFileChosen(QStringLiteral("items.csv"),
                          "Item Name,Type,Sale Price,Opening Stock,Min Stock\n"
                          "Steel Bottle,product,500,-5,\n"
                          "Tea Pack,product,200,(8),\n"
                          "Eraser,product,-5,3,\n"
                          "Ruler,product,10,2,-1\n"
                          "Glue,product,10,-x,\n"
                          "Pencil,product,10,0,\n");
    const QList<ImportRow> &rows = cubit->state().rows;
    // Marked rows are kept in the list, in file order, so all six can be compared with the
    // expected errors by position.
    ASSERT_EQ(rows.size(), 6);
    const QList<std::optional<QString>> expected {
        QStringLiteral("Opening Stock \"-5\" is not a valid number"),
        QStringLiteral("Opening Stock \"-8\" is not a valid number"), // an accounting negative, "(8)"
        QStringLiteral("Sale Price \"-5\" is not a valid number"),
        QStringLiteral("Min Stock \"-1\" is not a valid number"),
        QStringLiteral("Opening Stock \"-x\" is not a valid number"),
        std::nullopt,
    };
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].error, expected[i]) << "line " << rows[i].line;
    // Zero is the lowest number taken: Pencil with a stock of 0 has no error, while -5 and (8)
    // above are refused.
    EXPECT_EQ(itemImportSpec().record(rows[5]).value(QStringLiteral("openingQty")).toDouble(), 0);
}

// A type the import does not know is a problem on its line, in the words that name what is taken; it is
// never read as a product. The words that plainly mean one or the other still do.
TEST_F(ImportHolder, AnUnknownItemTypeIsMarkedNotTakenForAProduct)
{
    struct Case
    {
        const char *typed;
        std::optional<QString> error;
        const char *sent;
    };
    const Case cases[] = {
        {"gadget", QStringLiteral("Type must be product or service"), ""},
        {"Goods", std::nullopt, "product"},
        {"Service charge", std::nullopt, "service"},
        {"", std::nullopt, "product"},
        {"Products", std::nullopt, "product"},
    };
    QByteArray file = "Item Name,Type,Sale Price\n";
    // The typed word is part of the name as well, so the five names differ and no row gets marked
    // as a repeat of another.
    for (const Case &c : cases)
        file += QByteArray("Item ") + c.typed + "," + c.typed + ",10\n";
    auto cubit = make(itemImportSpec());
    cubit->dataFileChosen(QStringLiteral("items.csv"), file);
    const QList<ImportRow> &rows = cubit->state().rows;
    // Rows and cases are paired by position in the loop below, so a different count has to stop
    // the test here, before cases could be read past its end.
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].typed);
        EXPECT_EQ(rows[i].error, cases[i].error);
        EXPECT_EQ(itemImportSpec().record(rows[i]).value(QStringLiteral("type")).toString(),
                  QString::fromLatin1(cases[i].sent));
    }
    // Five rows less the gadget: the others count as ready.
    EXPECT_EQ(cubit->state().valid().size(), 4);
}

// An opening balance below zero is not read as a balance of the other side, since the Balance Type column
// says which side it is: the line says what to write instead.
TEST_F(ImportHolder, ANegativeOpeningBalanceSaysWhatIsTaken)
{
    auto cubit = make(partyImportSpec());
    // Parentheses are read as a minus sign, so (1250.50) is reported as -1250.50. The row is
    // refused even though its Balance Type already says pay, because the amount itself may not
    // carry a sign. "abc" is no number at all and gets the plain message without the advice.
    cubit->dataFileChosen(QStringLiteral("parties.csv"),
                          "Party Name,Opening Balance,Balance Type\n"
                          "Asha,-50,\n"
                          "Bina,(1250.50),pay\n"
                          "Chetan,50,pay\n"
                          "Dev,abc,\n");
    const QList<ImportRow> &rows = cubit->state().rows;
    ASSERT_EQ(rows.size(), 4);
    const QList<std::optional<QString>> expected {
        QStringLiteral(
            "Opening Balance \"-50\" cannot be negative: write 50 with Balance Type \"pay\" for an "
            "amount to pay"),
        QStringLiteral("Opening Balance \"-1250.50\" cannot be negative: write 1250.50 with Balance Type "
                       "\"pay\" for an amount to pay"),
        std::nullopt,
        QStringLiteral("Opening Balance \"abc\" is not a valid number"),
    };
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].error, expected[i]) << "line " << rows[i].line;
    // In the record sent, the sign tells the side: 50 with Balance Type pay goes out as -50. A
    // minus typed in the file would say the same thing a second time.
    EXPECT_EQ(partyImportSpec().record(rows[2]).value(QStringLiteral("openingBalance")).toDouble(), -50);
}

TEST_F(ImportHolder, AnySuccessfulAnswerIsADoneImportEvenWithUnplaceableErrors)
{
    auto cubit = make(partyImportSpec());
    cubit->dataFileChosen(QStringLiteral("p.csv"), "Name\nAsha\n");
    // One row is sent, so an error for row 9 has no line to go to, and the second entry is not
    // even an object. Each must still give a failure without a line, and neither may turn an
    // import that created a record into a failed one.
    backend.service.on("POST", QStringLiteral("/parties/import"),
                       FakeAnswer::json(QJsonObject {
                           {QStringLiteral("created"), 1},
                           {QStringLiteral("errors"),
                            QJsonArray {QJsonObject {{QStringLiteral("row"), 9},
                                                     {QStringLiteral("message"), QStringLiteral("Odd")}},
                                        QStringLiteral("not an object")}}}));
    test::runTask(cubit->import());
    const ImportState &s = cubit->state();
    EXPECT_EQ(s.status, SubmitStatus::success);
    EXPECT_EQ(s.created, 1);
    ASSERT_EQ(s.failures.size(), 2);
    // The message is kept even when the place is unknown, so the user can still read what the
    // service said.
    EXPECT_EQ(s.failures[0], (ImportFailure {std::nullopt, QString(), QStringLiteral("Odd")}));
    EXPECT_FALSE(s.failures[1].line.has_value());
}

TEST_F(ImportHolder, AFailedRequestKeepsTheRowsForAnotherTry)
{
    auto cubit = make(itemImportSpec());
    cubit->dataFileChosen(QStringLiteral("i.csv"), "Item Name\nSoap\n");
    backend.service.on("POST", QStringLiteral("/items/import"),
                       FakeAnswer::error(500, QStringLiteral("Down for now")));
    test::runTask(cubit->import());
    EXPECT_EQ(cubit->state().status, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().importError, QStringLiteral("Down for now"));
    EXPECT_EQ(cubit->state().rows.size(), 1);
    // No value, and not 0: a failed request gives no count, which is different from an import that
    // created nothing.
    EXPECT_FALSE(cubit->state().created.has_value());
}

// An import whose answer never came, or that the server failed on, may have stored the rows: the firm's
// names read again, and the rows the server now holds are marked, not offered as ready. A refused import
// stored nothing: the rows stay ready.
TEST_F(ImportHolder, AnImportOfUnknownOutcomeMarksTheRowsTheServerNowHolds)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        // How many rows are still ready after the import: 0 once both are found among the firm's
        // names, 2 when the service refused the import.
        qsizetype ready;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), 0},
        {"server fault", FakeAnswer::error(500, QStringLiteral("Down for now")), 0},
        {"refused", FakeAnswer::error(422, QStringLiteral("Not allowed")), 2},
    };
    for (const Case &c : cases) {
        // The first answer serves the read of names when the file is chosen, when the firm has
        // none. The second is for a read after the import and holds both names, as if the rows had
        // been stored before the answer was lost. In the refused case Asha and Bina must stay
        // ready although this second answer lists them.
        backend.service.onSequence(
            "GET", QStringLiteral("/parties"),
            {FakeAnswer::json(QJsonArray {}),
             FakeAnswer::json(QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("p1")},
                                                       {QStringLiteral("name"), QStringLiteral("Asha")}},
                                          QJsonObject {{QStringLiteral("id"), QStringLiteral("p2")},
                                                       {QStringLiteral("name"), QStringLiteral("Bina")}}})});
        backend.service.on("POST", QStringLiteral("/parties/import"), c.answer);
        auto cubit = make(partyImportSpec());
        cubit->dataFileChosen(QStringLiteral("p.csv"), "Party Name\nAsha\nBina\n");
        // The first read of names has to be over before the import starts; otherwise the two
        // answers in the sequence could meet the wrong moments and the rows might be marked too
        // early.
        ASSERT_TRUE(backend.service.settle()) << c.name;
        ASSERT_EQ(cubit->state().valid().size(), 2) << c.name;
        test::runTask(cubit->import());
        // Waits for the names that are read after a failed import, since that request may still be
        // open when the import task ends.
        ASSERT_TRUE(backend.service.settle()) << c.name;
        EXPECT_EQ(cubit->state().status, SubmitStatus::failure) << c.name;
        EXPECT_TRUE(cubit->state().importError.has_value()) << c.name << ": the failure is told";
        EXPECT_EQ(cubit->state().rows.size(), 2) << c.name;
        EXPECT_EQ(cubit->state().valid().size(), c.ready) << c.name;
        cubit->close();
    }
}

TEST_F(ImportHolder, TheMatchCanBeChangedAndTheNameColumnIsNeeded)
{
    auto cubit = make(partyImportSpec());
    // The headings Customer and Mobile are matched to Party Name and Phone without help, so both
    // rows are there before the test changes anything.
    cubit->dataFileChosen(QStringLiteral("p.csv"), "Customer,Mobile\nAsha,98\nBina,97\n");
    ASSERT_EQ(cubit->state().rows.size(), 2);
    // No position means the field has no column. Without a name no row can stand, so the rows go
    // and the error asks for the column, and giving a position again brings the rows back without
    // choosing the file anew.
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), std::nullopt));
    EXPECT_TRUE(cubit->state().rows.isEmpty());
    EXPECT_EQ(cubit->state().error, QStringLiteral("Pick which column holds the party's name."));
    EXPECT_EQ(cubit->state().header, (QStringList {"Customer", "Mobile"})); // the match stays open
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), 1));
    EXPECT_EQ(cubit->state().rows.first().name(), QStringLiteral("98"));
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), 0));
    EXPECT_EQ(cubit->state().rows.first().name(), QStringLiteral("Asha"));
    // Moving the name to column 1 and back must not cost Phone its own match with that column.
    EXPECT_EQ(mappedPosition(cubit->state().mapping, QStringLiteral("Phone")), 1);
}

TEST_F(ImportHolder, AChangedMatchAppliesToTheShownWorkbookAndNothingAfterAProblem)
{
    auto cubit = make(partyImportSpec());
    // Cells marked t="s" hold positions in the list of strings that follows: 0 is Customer, 1 is
    // Mobile and 2 is Asha. The 98 has no such mark and is the number itself.
    const QByteArray book = test::simpleWorkbook(R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c></row>
                                <row><c t="s"><v>2</v></c><c><v>98</v></c></row>)",
                                                 {"Customer", "Mobile", "Asha"});
    cubit->dataFileChosen(QStringLiteral("p.xlsx"), book);
    ASSERT_EQ(cubit->state().rows.size(), 1);
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), 1));
    EXPECT_EQ(cubit->state().rows.first().name(), QStringLiteral("98"));
    EXPECT_EQ(cubit->state().rows.first().line, 2);

    cubit->dataFileChosen(QStringLiteral("q.xlsx"), "not a workbook");
    // Copied after the bad file so that the whole state can be compared. If the change of match
    // still worked on the first workbook, its rows would come back under the name of a file that
    // could not be read.
    const ImportState problem = cubit->state();
    test::runTask(cubit->mappingChanged(QStringLiteral("Party Name"), 0)); // the earlier workbook is gone
    EXPECT_EQ(cubit->state(), problem);
}

TEST_F(ImportHolder, FileProblemsAndUnreadableFiles)
{
    auto cubit = make(partyImportSpec());
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString error;
    };
    const Case cases[] = {
        {"p.csv", "Party Name\n", QStringLiteral("The file has no data rows.")},
        {"p.csv", "Phone\n1\n", QStringLiteral("Pick which column holds the party's name.")},
        {"old.xls", "x",
         QStringLiteral("Old Excel files (.xls) cannot be read. In Excel choose Save As → Excel "
                        "Workbook (.xlsx) or CSV, then try again.")},
        {"t.xml", "<ENVELOPE><TALLYMESSAGE><STOCKITEM NAME=\"Soap\"/></TALLYMESSAGE></ENVELOPE>",
         QStringLiteral("The Tally file has no customers or suppliers.")},
    };
    // One cubit goes through all the files, so each error has to replace the one before it and no
    // rows may be carried over.
    for (const Case &c : cases) {
        cubit->dataFileChosen(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(cubit->state().error, c.error) << c.name;
        EXPECT_TRUE(cubit->state().rows.isEmpty());
    }
    cubit->dataFileChosen(QStringLiteral("p.csv"), "Party Name\nAsha\n");
    const ImportState before = cubit->state();
    // These two files make the call throw instead of setting an error: the first has no bytes, and
    // the second points to string 4 in a list that holds one. The state from the last good file
    // has to be left exactly as it was, which is why it was copied beforehand.
    EXPECT_ANY_THROW(cubit->dataFileChosen(QStringLiteral("empty.csv"), ""));
    EXPECT_ANY_THROW(cubit->dataFileChosen(
        QStringLiteral("b.xlsx"), test::simpleWorkbook(R"(<row><c t="s"><v>4</v></c></row>)", {"x"})));
    EXPECT_EQ(cubit->state(), before);
}

TEST_F(ImportHolder, TallyFileGivesTheNoteAndTheSwapForParties)
{
    // One file serves both specs. Asha under Sundry Debtors is a party, Cash under Cash-in-Hand is
    // the one other ledger the note counts, and Soap is the only item.
    const QByteArray tally =
        "<ENVELOPE><TALLYMESSAGE><LEDGER NAME=\"Asha\"><PARENT>Sundry Debtors</PARENT>"
        "<OPENINGBALANCE>-100</OPENINGBALANCE></LEDGER></TALLYMESSAGE><TALLYMESSAGE><LEDGER NAME=\"Cash\">"
        "<PARENT>Cash-in-Hand</PARENT></LEDGER></TALLYMESSAGE><TALLYMESSAGE><STOCKITEM NAME=\"Soap\">"
        "</STOCKITEM></TALLYMESSAGE></ENVELOPE>";
    auto parties = make(partyImportSpec());
    // The ending is in capitals here, so the kind of file has to be recognised in any case.
    parties->dataFileChosen(QStringLiteral("Masters.XML"), tally);
    EXPECT_TRUE(parties->state().swapOffered);
    EXPECT_TRUE(
        parties->state().note->startsWith(QStringLiteral("1 other ledgers (banks, cash, expenses, taxes…)")));
    const QJsonObject first = partyImportSpec().record(parties->state().rows.first());
    // The sign is turned while reading: the -100 in the file becomes 100 in the record.
    EXPECT_EQ(first.value(QStringLiteral("openingBalance")).toDouble(), 100);
    parties->swapBalances();
    EXPECT_EQ(partyImportSpec()
                  .record(parties->state().rows.first())
                  .value(QStringLiteral("openingBalance"))
                  .toDouble(),
              -100);
    EXPECT_TRUE(parties->state().note.has_value());
    parties->swapBalances();
    // Two swaps undo each other: 100 becomes -100 and then 100 again, and the whole record has to
    // match the first one, not just the balance.
    EXPECT_EQ(partyImportSpec().record(parties->state().rows.first()), first);

    auto items = make(itemImportSpec());
    items->dataFileChosen(QStringLiteral("m.xml"), tally);
    // Items have no balance of one side or the other, so the same file offers them no swap and
    // gives a note about prices instead.
    EXPECT_FALSE(items->state().swapOffered);
    EXPECT_EQ(items->state().note,
              QStringLiteral("Tally keeps selling prices in price lists, so sale prices are "
                             "empty; the purchase price is the opening rate."));
    EXPECT_EQ(items->state().rows.size(), 1);
}

} // namespace
} // namespace orvane
