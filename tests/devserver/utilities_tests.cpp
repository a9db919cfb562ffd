/*
 * Drives a running development service through its routes and checks how it closes and reopens the
 * books, opens a new year's company, verifies and repairs stored figures, reports set-up steps and
 * updates items in bulk. The tests sign in through the fixture, send JSON with call() and judge
 * the status, error text or record that comes back. State lives in the service, so order matters:
 * records meant to lie inside a closed period are made first, then the books are closed, then the
 * refusals are tried. ClosedBooksTest adds tables of record kinds so that one loop can put them
 * all to the same rules, and VerifyTest turns on a test route that can spoil a stock figure on
 * purpose.
 */
#include "devserver_fixture.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace orvane::test {
namespace {

using UtilitiesTest = DevServerTest;

// Builds the smallest sale the tests need: no party and no lines, since here the date decides
// whether the service takes it.
QJsonObject sale(const QString &number, const QString &date)
{
    return {{QStringLiteral("type"), QStringLiteral("sale")},
            {QStringLiteral("number"), number},
            {QStringLiteral("invoiceDate"), date}};
}

// Closes the books up to 2026-03-31 and tries writes on both sides of that day. The lock includes
// the day itself: a sale of 2026-03-31 is refused and one of 2026-04-01 is taken. Reopening then
// lets through a deletion that was refused before.
TEST_F(UtilitiesTest, ClosedBooksRefuseEveryWriteDatedOnOrBeforeTheDateUntilReopened)
{
    const QString owner = ownerToken();
    // Has to be made while the books are still open, because a sale of 2026-03-20 would be refused
    // once they are closed. Its path is kept for the edit and the deletion tried later.
    const Answer early = call("POST", QStringLiteral("/invoices"), owner,
                              sale(QStringLiteral("L-1"), QStringLiteral("2026-03-20")));
    ASSERT_EQ(early.status, 201) << qPrintable(early.errorMessage());
    const QString earlyPath =
        QStringLiteral("/invoices/") + early.object().value(QStringLiteral("id")).toString();

    // Lies after the closing date, so when it is later moved to 2026-03-15 its stored date gives
    // no ground for a refusal and the new date alone must cause it.
    const Answer late = call("POST", QStringLiteral("/invoices"), owner,
                             sale(QStringLiteral("L-5"), QStringLiteral("2026-04-02")));
    ASSERT_EQ(late.status, 201);
    const QString latePath =
        QStringLiteral("/invoices/") + late.object().value(QStringLiteral("id")).toString();

    const Answer closed = call("POST", QStringLiteral("/utilities/close-books"), owner,
                               QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-31")}});
    ASSERT_EQ(closed.status, 200) << qPrintable(closed.errorMessage());
    // Reads the date back from the firm's record, which shows that closing the books is stored
    // there and not merely acknowledged.
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), owner)
                  .object()
                  .value(QStringLiteral("booksLockDate"))
                  .toString(),
              QStringLiteral("2026-03-31"));

    struct Write
    {
        const char *name;
        QByteArray method;
        QString path;
        QJsonObject body;
    };
    // Without a break the loop keeps the last product of the list; which one does not matter. The
    // assertion after it stops the test if there is none, as the adjustment path would otherwise
    // lack its id.
    QString productId;
    for (const QJsonValue &v : call("GET", QStringLiteral("/items"), owner).array()) {
        if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("product"))
            productId = v.toObject().value(QStringLiteral("id")).toString();
    }
    ASSERT_FALSE(productId.isEmpty());
    // An edit has two dates that count, and the table tries each alone. Moving L-1 from 2026-03-20
    // to 2026-04-05 is refused for the stored date, moving L-5 from 2026-04-02 to 2026-03-15 for
    // the new one. A deletion sends no date, so there the stored one decides.
    const Write refused[] = {
        {"aStockAdjustment", "POST", QStringLiteral("/items/") + productId + QStringLiteral("/adjust"),
         QJsonObject {{QStringLiteral("type"), QStringLiteral("add")},
                      {QStringLiteral("quantity"), 2},
                      {QStringLiteral("date"), QStringLiteral("2026-03-31")}}},
        {"aCashAdjustment", "POST", QStringLiteral("/fund-adjustments"),
         QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                      {QStringLiteral("amount"), 100},
                      {QStringLiteral("date"), QStringLiteral("2026-03-01")}}},
        {"aNewRecordOnTheDate", "POST", QStringLiteral("/invoices"),
         sale(QStringLiteral("L-2"), QStringLiteral("2026-03-31"))},
        {"movingAClosedRecordOutOfTheClosedYear", "PUT", earlyPath,
         sale(QStringLiteral("L-1"), QStringLiteral("2026-04-05"))},
        {"aNewRecordLongBefore", "POST", QStringLiteral("/invoices"),
         sale(QStringLiteral("L-3"), QStringLiteral("2025-12-01"))},
        {"deletingAClosedRecord", "DELETE", earlyPath, {}},
        {"movingAnOpenRecordIntoTheClosedYear", "PUT", latePath,
         sale(QStringLiteral("L-5"), QStringLiteral("2026-03-15"))},
    };
    // The entries share two records, so a write wrongly let through can upset later ones: were L-1
    // moved out to April, deleting it would no longer be refused. The name in each message tells
    // which entry failed first.
    for (const Write &w : refused) {
        const Answer answer = call(w.method, w.path, owner, w.body);
        EXPECT_EQ(answer.status, 400) << w.name;
        // The whole sentence is compared, including the date turned round for the reader:
        // 2026-03-31 was sent, 31/03/2026 is shown.
        EXPECT_EQ(answer.errorMessage(),
                  QStringLiteral(
                      "The books are closed up to 31/03/2026. Re-open them under Close Financial Year to "
                      "change anything dated on or before it."))
            << w.name;
    }
    // The loan comes from the demo data. The check for an empty list has to come before first(),
    // which needs an array with at least one element.
    const QJsonArray loans = call("GET", QStringLiteral("/loan-accounts"), owner).array();
    ASSERT_FALSE(loans.isEmpty());
    const Answer loanTxn = call("POST",
                                QStringLiteral("/loan-accounts/")
                                    + loans.first().toObject().value(QStringLiteral("id")).toString()
                                    + QStringLiteral("/transactions"),
                                owner,
                                QJsonObject {{QStringLiteral("kind"), QStringLiteral("increase")},
                                             {QStringLiteral("principal"), 500},
                                             {QStringLiteral("date"), QStringLiteral("2026-02-10")}});
    EXPECT_EQ(loanTxn.status, 400) << "a loan entry inside the closed year";
    // The first day after the lock, one day later than the refused sale L-2, marks the exact edge
    // of the closed period.
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   sale(QStringLiteral("L-4"), QStringLiteral("2026-04-01")))
                  .status,
              201);

    // The same body is accepted from the owner further down, so the 403 is due to the salesman's
    // role and not to the null date.
    EXPECT_EQ(call("POST", QStringLiteral("/utilities/close-books"), salesmanToken(),
                   QJsonObject {{QStringLiteral("date"), QJsonValue()}})
                  .status,
              403);
    // The day-first form that the error message shows is not taken as input; the route wants year,
    // month and day.
    EXPECT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QStringLiteral("31/03/2026")}})
                  .status,
              400);
    // A null date is the request to reopen. It is asserted because the two checks after it mean
    // nothing while the books are still closed.
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QJsonValue()}})
                  .status,
              200);
    // Once reopened, the firm's record has no such key at all, so a reader has to test for its
    // absence and not for an empty text.
    EXPECT_FALSE(
        call("GET", QStringLiteral("/firm"), owner).object().contains(QStringLiteral("booksLockDate")));
    // The very deletion refused under the lock now succeeds, which also shows that the earlier
    // attempts left the record in place.
    EXPECT_EQ(call("DELETE", earlyPath, owner).status, 200);
}

// Every kind of dated record the books hold: its path, and a body of it dated `date`.
struct DatedKind
{
    // Goes into failure messages, and one test also finds the payment entry by this text, so
    // renaming "payment" here means changing that search too.
    const char *name;
    QString createPath;
    QString recordPath; // "<path>/" + the record's id
    // Takes the date as plain text and passes it on unchecked, so the tests can send days that do
    // not exist, odd separators or nothing at all.
    std::function<QJsonObject(const QString &date)> body;
    // The journal, the cash adjustment and the loan entry leave this out and get the default; the
    // sale, the payment and the expense name their own key. The tests also build the expected
    // error text from it, so it must match the key that body() writes.
    QString dateKey = QStringLiteral("date"); // the key of the date in the body
};

// A write that closed books must refuse.
struct RefusedWrite
{
    const char *what;
    QByteArray method;
    QString path;
    // Left empty for a deletion.
    QJsonObject body;
};

// Gives the closed-books tests a shared table of dated records and one way to check a refusal. A
// new kind added to the table is picked up by the loops of the tests that use it.
class ClosedBooksTest : public DevServerTest
{
protected:
    // One of each dated kind, as the owner `owner` writes them.
    QList<DatedKind> datedKinds(const QString &owner)
    {
        // An empty list gives an empty id instead of a call to first() on nothing; the check below
        // then reports it for the party and the loan together.
        const auto firstId = [&](const QString &path) {
            const QJsonArray all = call("GET", path, owner).array();
            return all.isEmpty() ? QString() : all.first().toObject().value(QStringLiteral("id")).toString();
        };
        const QString partyId = firstId(QStringLiteral("/parties"));
        const QString loanId = firstId(QStringLiteral("/loan-accounts"));
        const Answer category = call("POST", QStringLiteral("/expense-categories"), owner,
                                     QJsonObject {{QStringLiteral("name"), QStringLiteral("Rent")}});
        // GoogleTest's ASSERT macros work only in functions that return void, so the failure is
        // recorded by hand and an empty list goes back. Callers must therefore assert that the
        // list is not empty before they go on.
        if (partyId.isEmpty() || loanId.isEmpty() || category.status != 201) {
            ADD_FAILURE() << "the demo lacks a party, a loan or an expense category";
            return {};
        }

        // The body functions are called after this method has returned, so they hold the party and
        // category ids by value; references to these locals would dangle. Creating and editing can
        // use different paths: a loan entry is posted under its loan account but changed and
        // deleted under /loan-transactions/. The sale has to stay first, because one test takes
        // kinds[0] and expects its date key.
        return {
            {"sale", QStringLiteral("/invoices"), QStringLiteral("/invoices/"),
             [](const QString &date) {
                 // Sends no number, unlike sale(), so the many sales made from this body do not
                 // all claim the same one.
                 return QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                     {QStringLiteral("invoiceDate"), date}};
             },
             QStringLiteral("invoiceDate")},
            {"payment", QStringLiteral("/payments"), QStringLiteral("/payments/"),
             [=](const QString &date) {
                 return QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                     {QStringLiteral("partyId"), partyId},
                                     {QStringLiteral("amount"), 100},
                                     {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                     {QStringLiteral("paymentDate"), date}};
             },
             QStringLiteral("paymentDate")},
            {"expense", QStringLiteral("/expenses"), QStringLiteral("/expenses/"),
             [categoryId = idOf(category)](const QString &date) {
                 return QJsonObject {
                     {QStringLiteral("categoryId"), categoryId},
                     {QStringLiteral("expenseDate"), date},
                     {QStringLiteral("lines"),
                      QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Shop rent")},
                                               {QStringLiteral("quantity"), 1},
                                               {QStringLiteral("price"), 5000}}}}};
             },
             QStringLiteral("expenseDate")},
            {"journal", QStringLiteral("/journals"), QStringLiteral("/journals/"),
             [](const QString &date) {
                 // Builds one side of the entry, with `side` as the key of the amount. Used once
                 // for debit and once for credit, it gives 250 against 250, so the journal
                 // balances and a refusal cannot be put down to unequal sides.
                 const auto cash = [](const char *side) {
                     return QJsonObject {{QStringLiteral("moneyAccount"), QStringLiteral("cash")},
                                         {QLatin1String(side), 250}};
                 };
                 return QJsonObject {{QStringLiteral("date"), date},
                                     {QStringLiteral("lines"), QJsonArray {cash("debit"), cash("credit")}}};
             }},
            {"cashAdjustment", QStringLiteral("/fund-adjustments"), QStringLiteral("/fund-adjustments/"),
             [](const QString &date) {
                 return QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                                     {QStringLiteral("amount"), 100},
                                     {QStringLiteral("date"), date}};
             }},
            {"loanEntry", QStringLiteral("/loan-accounts/") + loanId + QStringLiteral("/transactions"),
             QStringLiteral("/loan-transactions/"),
             [](const QString &date) {
                 return QJsonObject {{QStringLiteral("kind"), QStringLiteral("increase")},
                                     {QStringLiteral("principal"), 500},
                                     {QStringLiteral("date"), date}};
             }},
        };
    }

    // Sends the writes in the order given and goes on after a failure, so one run shows all that
    // slipped through. The error code is checked beside the status because a 400 alone could also
    // come from a malformed body.
    void expectRefused(const char *kind, const QString &token, std::initializer_list<RefusedWrite> writes)
    {
        for (const RefusedWrite &w : writes) {
            const Answer answer = call(w.method, w.path, token, w.body);
            EXPECT_EQ(answer.status, 400) << kind << ", " << w.what;
            EXPECT_EQ(answer.errorCode(), QStringLiteral("books_closed")) << kind << ", " << w.what;
        }
    }
};

// Takes each kind through the same course: one record on either side of the date, closing, four
// refused writes, then an edit and a deletion on the open side that must still work. A second part
// does the same for cheques, whose deposit carries the day it is made and not a date from the
// request.
TEST_F(ClosedBooksTest, HoldEveryDatedRecordOnCreateEditAndDelete)
{
    const QString owner = ownerToken();
    const auto firstId = [&](const QString &path) {
        const QJsonArray all = call("GET", path, owner).array();
        return all.isEmpty() ? QString() : all.first().toObject().value(QStringLiteral("id")).toString();
    };
    const QList<DatedKind> kinds = datedKinds(owner);
    ASSERT_FALSE(kinds.isEmpty());

    // For each kind one record inside the year about to be closed and one after it.
    struct Made
    {
        QString closedPath;
        QString openPath;
    };
    // Runs parallel to `kinds`: made[i] holds the paths for kinds[i]. The assertions in the loop
    // end the test at the first failed creation, so the two lists cannot get out of step.
    QList<Made> made;
    for (const DatedKind &kind : kinds) {
        // Both are made before the books are closed. 2026-03-20 will fall inside the closed period
        // and 2026-04-02 outside it.
        const Answer closed = call("POST", kind.createPath, owner, kind.body(QStringLiteral("2026-03-20")));
        const Answer open = call("POST", kind.createPath, owner, kind.body(QStringLiteral("2026-04-02")));
        ASSERT_EQ(closed.status, 201) << kind.name << ": " << qPrintable(closed.errorMessage());
        ASSERT_EQ(open.status, 201) << kind.name << ": " << qPrintable(open.errorMessage());
        made.append({kind.recordPath + idOf(closed), kind.recordPath + idOf(open)});
    }
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-31")}})
                  .status,
              200);

    for (qsizetype i = 0; i < made.size(); ++i) {
        const DatedKind &kind = kinds[i];
        // The four writes cover both dates of an edit: the closed record going from 2026-03-20 to
        // 2026-04-05, and the open one from 2026-04-02 to 2026-03-15. Both records must come
        // through unchanged, as the checks after this use them again.
        expectRefused(
            kind.name, owner,
            {
                {"a new one on the date", "POST", kind.createPath, kind.body(QStringLiteral("2026-03-31"))},
                {"moving a closed one out", "PUT", made[i].closedPath,
                 kind.body(QStringLiteral("2026-04-05"))},
                {"moving an open one in", "PUT", made[i].openPath, kind.body(QStringLiteral("2026-03-15"))},
                {"deleting a closed one", "DELETE", made[i].closedPath, {}},
            });
        // Goes from 2026-04-02 to 2026-04-03, with both days after the lock, so closed books must
        // not stand in its way. The record is deleted only afterwards, since the edit needs it.
        const Answer edited = call("PUT", made[i].openPath, owner, kind.body(QStringLiteral("2026-04-03")));
        EXPECT_EQ(edited.status, 200) << kind.name << ": " << qPrintable(edited.errorMessage());
        EXPECT_EQ(call("DELETE", made[i].openPath, owner).status, 200) << kind.name;
        // Reading the closed record shows that the refused deletion really left it there and did
        // not remove it before answering with an error.
        EXPECT_EQ(call("GET", made[i].closedPath, owner).status, 200) << kind.name << ": still there";
    }

    // A cheque deposit is dated the day it is made: closing the books up to today holds it.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Compares the text through QLatin1String, as == on two char pointers would compare addresses.
    // The result is checked against end() before it is used.
    const auto payment = std::find_if(kinds.begin(), kinds.end(), [](const DatedKind &kind) {
        return QLatin1String(kind.name) == QLatin1String("payment");
    });
    ASSERT_NE(payment, kinds.end());
    // The payment's own body says cash; insert() replaces the value of a key that is already
    // there, so the rest of the body stays valid. The books are still closed up to 2026-03-31
    // here, so today has to be later than that for the payments to be taken.
    QJsonObject chequeBody = payment->body(today);
    chequeBody.insert(QStringLiteral("paymentMode"), QStringLiteral("cheque"));
    const QString cheque = idOf(call("POST", QStringLiteral("/payments"), owner, chequeBody));
    // Two cheques are needed because each tries a different step under the lock: the first is
    // deposited beforehand so that its reopening can be refused, the second is left alone so that
    // its deposit can be.
    const QString secondCheque = idOf(call("POST", QStringLiteral("/payments"), owner, chequeBody));
    ASSERT_FALSE(cheque.isEmpty());
    const QJsonObject toBank {{QStringLiteral("bankAccountId"), firstId(QStringLiteral("/bank-accounts"))}};
    const QString chequePath = QStringLiteral("/cheques/payment_in/") + cheque;
    ASSERT_EQ(call("POST", chequePath + QStringLiteral("/deposit"), owner, toBank).status, 200);
    // Moves the lock straight from 2026-03-31 to today, without reopening in between. It must come
    // after the first deposit, which it would otherwise refuse.
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), today}})
                  .status,
              200);
    EXPECT_EQ(call("POST", chequePath + QStringLiteral("/reopen"), owner).errorCode(),
              QStringLiteral("books_closed"));
    EXPECT_EQ(call("POST", QStringLiteral("/cheques/payment_in/") + secondCheque + QStringLiteral("/deposit"),
                   owner, toBank)
                  .errorCode(),
              QStringLiteral("books_closed"));
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QJsonValue()}})
                  .status,
              200);
    // The same request was refused a moment ago with the books closed, so the lock and not the
    // state of the cheque was in the way.
    EXPECT_EQ(call("POST", chequePath + QStringLiteral("/reopen"), owner).status, 200);
}

// Guards the lock against dates that are hard to compare. As plain text, 2026/02/01 sorts after
// 2026-03-31, because "/" comes after "-", so a day in February could pass for one after the
// closing date. Such spellings must therefore be turned down for their form, before the lock is
// even in question.
TEST_F(ClosedBooksTest, TakeOnlyRealDaysWrittenYearMonthDaySoNoSpellingSlipsPastThem)
{
    const QString owner = ownerToken();
    const QList<DatedKind> kinds = datedKinds(owner);
    ASSERT_FALSE(kinds.isEmpty());
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-31")}})
                  .status,
              200);
    QString productId;
    for (const QJsonValue &v : call("GET", QStringLiteral("/items"), owner).array()) {
        if (v[QStringLiteral("type")].toString() == QLatin1String("product"))
            productId = v[QStringLiteral("id")].toString();
    }
    ASSERT_FALSE(productId.isEmpty());
    const QString sold = QStringLiteral("/items/") + productId;
    // Kept to compare at the end. Each spelling tries to add 2 pieces, so if all seven went
    // through the stock would be 14 higher.
    const double stockBefore = call("GET", sold, owner).object()[QStringLiteral("stockQty")].toDouble();

    // Days inside the closed year spelt otherwise, and days that do not exist.
    const QString spellings[] = {
        QStringLiteral("2026/02/01"),
        QStringLiteral("2026.02.01"),
        QStringLiteral("2026_02_01"),
        QStringLiteral("2026\u201002\u201001"),
        QStringLiteral("2026-2-01 "),
        QStringLiteral("2026-02-30"),
        QStringLiteral("\u0662\u0660\u0662\u0666-02-01"),
    };
    // The spellings are chosen to get past weaker checks. "2026-2-01 " has ten characters thanks
    // to its trailing blank, so counting the length is not enough; 2026-02-30 has the right shape
    // but no such day; two others use a Unicode hyphen and Arabic-Indic digits, which look like a
    // date or count as digits without being the plain characters.
    for (const QString &spelling : spellings) {
        for (const DatedKind &kind : kinds) {
            const Answer answer = call("POST", kind.createPath, owner, kind.body(spelling));
            EXPECT_EQ(answer.status, 400) << kind.name << ", " << qPrintable(spelling);
            // The message has to name the key that was sent, as in "paymentDate must be a date
            // (yyyy-MM-dd)." This also tells the refusal apart from the one for closed books,
            // which has the same status.
            EXPECT_EQ(qPrintable(answer.errorMessage()),
                      kind.dateKey.toStdString() + " must be a date (yyyy-MM-dd).")
                << kind.name << ", " << qPrintable(spelling);
        }
        // Stock adjustments are not in the table of kinds, so they are tried here with the same
        // spellings.
        const Answer adjusted = call("POST", sold + QStringLiteral("/adjust"), owner,
                                     QJsonObject {{QStringLiteral("type"), QStringLiteral("add")},
                                                  {QStringLiteral("quantity"), 2},
                                                  {QStringLiteral("date"), spelling}});
        EXPECT_EQ(adjusted.status, 400) << "stock adjustment, " << qPrintable(spelling);
        EXPECT_TRUE(adjusted.errorMessage().startsWith(QStringLiteral("date ")))
            << qPrintable(spelling) << ": " << qPrintable(adjusted.errorMessage());
    }
    // Left empty, a date would pass the lock and fall outside every period.
    for (const DatedKind &kind : kinds) {
        // Just the start of the message is fixed, the key and a blank, so the wording for an empty
        // date may differ from that for a misspelt one.
        const Answer answer = call("POST", kind.createPath, owner, kind.body(QString()));
        EXPECT_EQ(answer.status, 400) << kind.name << ", empty";
        EXPECT_TRUE(answer.errorMessage().startsWith(kind.dateKey + QLatin1Char(' ')))
            << kind.name << ": " << qPrintable(answer.errorMessage());
    }
    EXPECT_EQ(call("GET", sold, owner).object()[QStringLiteral("stockQty")].toDouble(), stockBefore);
    // The day lies after the closed period, so its spelling is the sole reason to refuse it. The
    // text also shows that a salesman gets the answer about the date and not one about
    // permissions.
    EXPECT_EQ(call("POST", kinds[0].createPath, salesmanToken(), kinds[0].body(QStringLiteral("2026/05/01")))
                  .errorMessage()
                  .toStdString(),
              "invoiceDate must be a date (yyyy-MM-dd).")
        << "a salesman's sale";

    // Written properly, a day after the closed year is taken.
    for (const DatedKind &kind : kinds) {
        // These are the bodies refused above with nothing but the date changed, which proves that
        // the date was what the service objected to.
        const Answer answer = call("POST", kind.createPath, owner, kind.body(QStringLiteral("2026-04-01")));
        EXPECT_EQ(answer.status, 201) << kind.name << ": " << qPrintable(answer.errorMessage());
    }
}

// Every kind of record that opens with a figure: its path and the keys of the figure and its date.
struct OpeningKind
{
    const char *name;
    QString path;
    // The figure is money for parties, bank accounts and loans but a quantity for items.
    QString amountKey;
    QString dateKey;
};

// Under closed books an opening figure and its date are held while other fields stay free. A
// record that opens with zero has nothing to hold: it can be deleted even though its date is
// inside the closed period.
TEST_F(ClosedBooksTest, HoldOpeningFiguresButNotTheRestOfTheRecord)
{
    const QString owner = ownerToken();
    const OpeningKind kinds[] = {
        {"party", QStringLiteral("/parties"), QStringLiteral("openingBalance"),
         QStringLiteral("openingBalanceDate")},
        {"item", QStringLiteral("/items"), QStringLiteral("openingQty"), QStringLiteral("openingDate")},
        {"bankAccount", QStringLiteral("/bank-accounts"), QStringLiteral("openingBalance"),
         QStringLiteral("openingDate")},
        {"loanAccount", QStringLiteral("/loan-accounts"), QStringLiteral("openingBalance"),
         QStringLiteral("balanceDate")},
    };
    // Writes the figure and the date under the keys of the kind, so the item gets openingQty and
    // openingDate where the party gets openingBalance and openingBalanceDate. The callers put a
    // different word before each name to keep the records apart.
    const auto body = [](const OpeningKind &kind, const QString &name, double amount, const QString &date) {
        return QJsonObject {{QStringLiteral("name"), name}, {kind.amountKey, amount}, {kind.dateKey, date}};
    };
    struct Made
    {
        QString held; // opens with a figure inside the closed year
        QString empty; // dated inside it, opening with nothing
    };
    QList<Made> made;
    for (const OpeningKind &kind : kinds) {
        // The two records share the date 2026-03-20 and differ in the figure, 1000 against 0, so
        // any difference in how the lock treats them comes from the figure.
        const Answer held = call("POST", kind.path, owner,
                                 body(kind, QStringLiteral("Held ") + QLatin1String(kind.name), 1000,
                                      QStringLiteral("2026-03-20")));
        const Answer empty = call(
            "POST", kind.path, owner,
            body(kind, QStringLiteral("Empty ") + QLatin1String(kind.name), 0, QStringLiteral("2026-03-20")));
        ASSERT_EQ(held.status, 201) << kind.name << ": " << qPrintable(held.errorMessage());
        ASSERT_EQ(empty.status, 201) << kind.name << ": " << qPrintable(empty.errorMessage());
        made.append({kind.path + QLatin1Char('/') + idOf(held), kind.path + QLatin1Char('/') + idOf(empty)});
    }
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/close-books"), owner,
                   QJsonObject {{QStringLiteral("date"), QStringLiteral("2026-03-31")}})
                  .status,
              200);

    for (qsizetype i = 0; i < made.size(); ++i) {
        const OpeningKind &kind = kinds[i];
        // Each PATCH sends a single key, so the service has to judge it together with what is
        // stored. {amount: 1200} carries no date and is refused for the stored 2026-03-20; the new
        // date 2026-04-05 would be open by itself but takes 1000 out of the closed period; 75
        // would put a figure where there was none.
        expectRefused(
            kind.name, owner,
            {
                {"a new one opening on the date", "POST", kind.path,
                 body(kind, QStringLiteral("New ") + QLatin1String(kind.name), 50,
                      QStringLiteral("2026-03-31"))},
                {"changing a closed opening", "PATCH", made[i].held, QJsonObject {{kind.amountKey, 1200}}},
                {"moving a closed opening out", "PATCH", made[i].held,
                 QJsonObject {{kind.dateKey, QStringLiteral("2026-04-05")}}},
                {"giving a closed date an opening", "PATCH", made[i].empty,
                 QJsonObject {{kind.amountKey, 75}}},
                {"deleting a record with a closed opening", "DELETE", made[i].held, {}},
            });
        const Answer renamed =
            call("PATCH", made[i].held, owner,
                 QJsonObject {{QStringLiteral("name"),
                               QJsonValue(QStringLiteral("Renamed ") + QLatin1String(kind.name))}});
        EXPECT_EQ(renamed.status, 200) << kind.name << ": " << qPrintable(renamed.errorMessage());
        // Still 1000 and not the refused 1200, so neither the rename nor the refused change
        // touched the opening.
        EXPECT_EQ(renamed.object().value(kind.amountKey).toDouble(), 1000) << kind.name;
        // The same figure of 50 was refused for 2026-03-31; one day later it is taken.
        const Answer later = call("POST", kind.path, owner,
                                  body(kind, QStringLiteral("Later ") + QLatin1String(kind.name), 50,
                                       QStringLiteral("2026-04-01")));
        EXPECT_EQ(later.status, 201) << kind.name << ": " << qPrintable(later.errorMessage());
        // Would be refused if the attempt to give it an opening of 75 had been stored after all.
        EXPECT_EQ(call("DELETE", made[i].empty, owner).status, 200) << kind.name;
    }
}

// Checks the hand-over between two companies: what a party owes or an item has in stock today
// becomes its opening figure in the new one, while the invoices stay behind.
TEST_F(UtilitiesTest, ANewYearIsANewCompanyOpeningWithTodaysBalancesAndStock)
{
    const QString owner = ownerToken();
    const QJsonArray parties = call("GET", QStringLiteral("/parties"), owner).array();
    const QJsonArray items = call("GET", QStringLiteral("/items"), owner).array();
    ASSERT_FALSE(parties.isEmpty());
    // The start date is the one accepted below, so the name is at fault: without its blanks it is
    // the single letter x.
    EXPECT_EQ(call("POST", QStringLiteral("/utilities/new-year"), owner,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral(" x ")},
                                {QStringLiteral("startDate"), QStringLiteral("2026-04-01")}})
                  .status,
              400);
    const Answer made = call("POST", QStringLiteral("/utilities/new-year"), owner,
                             QJsonObject {{QStringLiteral("name"), QStringLiteral(" Demo 2026-27 ")},
                                          {QStringLiteral("startDate"), QStringLiteral("2026-04-01")}});
    ASSERT_EQ(made.status, 201) << qPrintable(made.errorMessage());
    // The blanks around the name were cut before it was stored.
    EXPECT_EQ(made.object().value(QStringLiteral("name")).toString(), QStringLiteral("Demo 2026-27"));
    // A token belongs to one firm, so the new company is read with the token this switch returns.
    // The lists fetched above with `owner` are those of the old company.
    const QString inNew =
        call("POST", QStringLiteral("/auth/switch-firm"), owner,
             QJsonObject {{QStringLiteral("firmId"), made.object().value(QStringLiteral("id"))}})
            .object()
            .value(QStringLiteral("accessToken"))
            .toString();
    ASSERT_FALSE(inNew.isEmpty());
    EXPECT_TRUE(call("GET", QStringLiteral("/invoices"), inNew).array().isEmpty());
    const QJsonArray newParties = call("GET", QStringLiteral("/parties"), inNew).array();
    ASSERT_EQ(newParties.size(), parties.size());
    // Pairs the parties by position, which relies on both companies listing them in the same
    // order. The sizes are asserted first, so newParties[i] is in range.
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const QJsonObject before = parties[i].toObject();
        const QJsonObject after = newParties[i].toObject();
        EXPECT_EQ(after.value(QStringLiteral("openingBalance")).toDouble(),
                  before.value(QStringLiteral("balance")).toDouble());
        // The opening is dated the day before the start: a year from 2026-04-01 opens with the
        // balances of 2026-03-31.
        EXPECT_EQ(after.value(QStringLiteral("openingBalanceDate")).toString(), QStringLiteral("2026-03-31"));
    }
    const QJsonArray newItems = call("GET", QStringLiteral("/items"), inNew).array();
    ASSERT_EQ(newItems.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(newItems[i].toObject().value(QStringLiteral("openingQty")).toDouble(),
                  items[i].toObject().value(QStringLiteral("stockQty")).toDouble());
}

class VerifyTest : public DevServerTest
{
public:
    // GoogleTest constructs the fixture before it calls SetUp(), so the switch is already on when
    // set-up begins. Without it the route that changes a stock figure answers 404.
    VerifyTest() { m_limits.utilityTestRoutes = true; }

    QJsonArray issuesOf(const QJsonObject &answer, const QString &id)
    {
        for (const QJsonValue &check : answer.value(QStringLiteral("checks")).toArray()) {
            if (check.toObject().value(QStringLiteral("id")).toString() == id)
                return check.toObject().value(QStringLiteral("issues")).toArray();
        }
        // A missing check must count as a failure, because the empty array returned here would
        // otherwise read as "no issues" and let a test pass.
        ADD_FAILURE() << "no check " << qPrintable(id);
        return {};
    }
};

// Follows one fault from start to end: nothing wrong at first, a stock figure put out by 5, one
// issue reported, the repair, and the old figure back.
TEST_F(VerifyTest, ABrokenStockFigureIsFoundOnceAndFixed)
{
    const QString owner = ownerToken();
    // The starting point has to be without issues, or the single one expected later could not be
    // traced to the change made here.
    const QJsonObject clean = call("GET", QStringLiteral("/utilities/verify"), owner).object();
    for (const QJsonValue &check : clean.value(QStringLiteral("checks")).toArray())
        EXPECT_TRUE(check.toObject().value(QStringLiteral("issues")).toArray().isEmpty())
            << qPrintable(check.toObject().value(QStringLiteral("id")).toString()) << ": the demo adds up";

    QJsonObject product;
    for (const QJsonValue &item : call("GET", QStringLiteral("/items"), owner).array()) {
        if (item.toObject().value(QStringLiteral("type")).toString() == QLatin1String("product")) {
            product = item.toObject();
            break;
        }
    }
    ASSERT_FALSE(product.isEmpty());
    const double right = product.value(QStringLiteral("stockQty")).toDouble();
    // Changes the item's stock figure without an adjustment to account for it. If the item had 40,
    // it now claims 45 while its entries still come to 40.
    ASSERT_EQ(call("POST", QStringLiteral("/utilities/test/stock"), owner,
                   QJsonObject {{QStringLiteral("itemId"), product.value(QStringLiteral("id"))},
                                {QStringLiteral("stockQty"), right + 5}})
                  .status,
              200);

    const QJsonArray found =
        issuesOf(call("GET", QStringLiteral("/utilities/verify"), owner).object(), QStringLiteral("stock"));
    // One fault must give one issue, labelled with the item's name so that the user can find it.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toObject().value(QStringLiteral("label")), product.value(QStringLiteral("name")));

    // The repair answers in the same form as the verification, so issuesOf() can read both.
    const QJsonObject fixed = call("POST", QStringLiteral("/utilities/verify/fix"), owner).object();
    EXPECT_TRUE(issuesOf(fixed, QStringLiteral("stock")).isEmpty());
    const QString path = QStringLiteral("/items/") + product.value(QStringLiteral("id")).toString();
    // Reads the item itself instead of relying on the repair's own report. The comparison allows
    // for tiny rounding differences, as the figure has been worked out anew.
    EXPECT_DOUBLE_EQ(call("GET", path, owner).object().value(QStringLiteral("stockQty")).toDouble(), right);
    EXPECT_EQ(call("GET", QStringLiteral("/utilities/verify"), salesmanToken()).status, 403);
}

TEST_F(VerifyTest, AForeignCurrencyDocumentIsCheckedInItsOwnPrices)
{
    // Kept in rupees with its dollar prices beside them: worked out again from the dollars, not twice over.
    const QString owner = ownerToken();
    const QString party = call("GET", QStringLiteral("/parties"), owner)
                              .array()
                              .at(0)
                              .toObject()
                              .value(QStringLiteral("id"))
                              .toString();
    // In dollars the line comes to 10 × 12.5 = 125, less 5 is 120, and the freight of 2 makes 122.
    // With no tax, that is 122 × 83.25 = 10156.5 rupees.
    const QJsonObject line {{QStringLiteral("name"), QStringLiteral("Export carton")},
                            {QStringLiteral("quantity"), 10},
                            {QStringLiteral("price"), 12.5},
                            {QStringLiteral("gstRate"), 0},
                            {QStringLiteral("discountAmount"), 5}};
    const QJsonObject body {{QStringLiteral("type"), QStringLiteral("sale")},
                            {QStringLiteral("partyId"), party},
                            {QStringLiteral("invoiceDate"), QStringLiteral("2026-12-10")},
                            {QStringLiteral("currencyCode"), QStringLiteral("USD")},
                            {QStringLiteral("exchangeRate"), 83.25},
                            {QStringLiteral("lines"), QJsonArray {line}},
                            {QStringLiteral("charges"),
                             QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Freight")},
                                                      {QStringLiteral("amount"), 2}}}}};
    const Answer saved = call("POST", QStringLiteral("/invoices"), owner, body);
    ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    // Lies well between the two readings, 122 in dollars and about 10156 in rupees, so it shows
    // which one is stored without fixing the rounding. Applying the rate a second time would give
    // some 845,000, which the check of the totals would then report.
    ASSERT_GT(saved.object().value(QStringLiteral("total")).toDouble(), 1000) << "kept in rupees";
    EXPECT_TRUE(
        issuesOf(call("GET", QStringLiteral("/utilities/verify"), owner).object(), QStringLiteral("totals"))
            .isEmpty());
}

// A party or an item gone from under its entries (a deletion the service once let through, an old backup):
// the entries that still name it are reported, each with what it names.
TEST_F(VerifyTest, EntriesNamingAPartyOrItemNoLongerKeptAreReported)
{
    const QString owner = ownerToken();
    // Returns the created record, so it cannot use ASSERT; a failed creation is recorded with its
    // path and the test goes on.
    const auto made = [&](const char *path, const QJsonObject &body) {
        const Answer answer = call("POST", QString::fromLatin1(path), owner, body);
        EXPECT_EQ(answer.status, 201) << path << ": " << answer.errorMessage().toStdString();
        return answer.object();
    };
    const QJsonObject party = made("/parties", {{QStringLiteral("name"), QStringLiteral("Gone Buyer")}});
    const QJsonObject item = made("/items",
                                  {{QStringLiteral("type"), QStringLiteral("product")},
                                   {QStringLiteral("name"), QStringLiteral("Gone Widget")},
                                   {QStringLiteral("openingQty"), 10}});
    // Names both the party and the item, so this one document will lose two things at once. The
    // line also carries the item's name, which the report can still show after the item is gone.
    QJsonObject sold = sale(QStringLiteral("GW-1"), QStringLiteral("2026-05-04"));
    sold.insert(QStringLiteral("partyId"), party.value(QStringLiteral("id")));
    sold.insert(QStringLiteral("lines"),
                QJsonArray {QJsonObject {{QStringLiteral("itemId"), item.value(QStringLiteral("id"))},
                                         {QStringLiteral("name"), QStringLiteral("Gone Widget")},
                                         {QStringLiteral("quantity"), 2},
                                         {QStringLiteral("price"), 100}}});
    made("/invoices", sold);
    // The answer is kept because the service gives the payment its number, and the expected text
    // below needs it.
    const QJsonObject paid = made("/payments",
                                  {{QStringLiteral("type"), QStringLiteral("in")},
                                   {QStringLiteral("partyId"), party.value(QStringLiteral("id"))},
                                   {QStringLiteral("paymentDate"), QStringLiteral("2026-05-05")},
                                   {QStringLiteral("amount"), 50},
                                   {QStringLiteral("paymentMode"), QStringLiteral("cash")}});
    // An item on no document goes with its own stock entries: nothing is left naming it.
    const QJsonObject brief = made("/items",
                                   {{QStringLiteral("type"), QStringLiteral("product")},
                                    {QStringLiteral("name"), QStringLiteral("Brief Widget")}});
    const QString briefPath = QStringLiteral("/items/") + brief.value(QStringLiteral("id")).toString();
    // Gives the item a stock entry of its own, so that its deletion has something to take along;
    // without one the check that follows would prove nothing.
    made(qPrintable(briefPath + QStringLiteral("/adjust")),
         {{QStringLiteral("type"), QStringLiteral("add")}, {QStringLiteral("quantity"), 3}});
    ASSERT_EQ(call("DELETE", briefPath, owner).status, 200);
    // Nothing may be reported before the rows are removed by hand, so that the issues found later
    // all stem from that removal.
    EXPECT_TRUE(issuesOf(call("GET", QStringLiteral("/utilities/verify"), owner).object(),
                         QStringLiteral("references"))
                    .isEmpty());

    // The rows are removed straight from the database file, past the service's own rules on
    // deletion, and the service is stopped while that happens. It is started again before the next
    // request.
    stopService();
    {
        // The connection has a name of its own, which leaves Qt's default one alone. The block
        // ends before removeDatabase() because Qt requires that no database or query object still
        // uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("verify-gone"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM records WHERE id IN (:party, :item)"));
        query.bindValue(QStringLiteral(":party"), party.value(QStringLiteral("id")).toString());
        query.bindValue(QStringLiteral(":item"), item.value(QStringLiteral("id")).toString());
        EXPECT_TRUE(query.exec());
        // Parties and items share one table, so a single statement removes one row of each. Any
        // other number would mean that the state to be reported was not reached.
        EXPECT_EQ(query.numRowsAffected(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("verify-gone"));
    startService();

    QStringList found;
    for (const QJsonValue &issue : issuesOf(call("GET", QStringLiteral("/utilities/verify"), owner).object(),
                                            QStringLiteral("references")))
        found << issue.toObject().value(QStringLiteral("label")).toString() + QStringLiteral(" — ")
                + issue.toObject().value(QStringLiteral("detail")).toString();
    // Makes the comparison independent of the order in which issues are reported; the expected
    // list is written in sorted order.
    found.sort();
    // The invoice gives two issues, one for its line and one for its party, the payment gives one,
    // and the stock entry made by the sale gives the last. That entry is labelled with the sale's
    // date, 2026-05-04 turned to 04/05/2026, and has no name to show in brackets.
    EXPECT_EQ(
        found,
        (QStringList {QStringLiteral("GW-1 — Line 1 names an item that no longer exists (Gone Widget)."),
                      QStringLiteral("GW-1 — Names a party that no longer exists (Gone Buyer)."),
                      QStringLiteral("Payment-In ") + paid.value(QStringLiteral("number")).toString()
                          + QStringLiteral(" — Names a party that no longer exists (Gone Buyer)."),
                      QStringLiteral("Stock entry of 04/05/2026 — Names an item that no longer exists.")}));
}

TEST_F(UtilitiesTest, TheSetUpStepsFollowWhatTheFirmHas)
{
    const QString owner = ownerToken();
    // Asks the service anew each time, so it sees the effect of what was deleted or added since.
    // An unknown id is a failure, as the false returned for it would satisfy a test that expects a
    // step not to be done.
    const auto doneOf = [&](const QString &id) {
        for (const QJsonValue &step : call("GET", QStringLiteral("/utilities/setup"), owner)
                                          .object()
                                          .value(QStringLiteral("steps"))
                                          .toArray()) {
            if (step.toObject().value(QStringLiteral("id")).toString() == id)
                return step.toObject().value(QStringLiteral("done")).toBool();
        }
        ADD_FAILURE() << "no step " << qPrintable(id);
        return false;
    };
    EXPECT_TRUE(doneOf(QStringLiteral("party"))); // the demo has parties
    // Removes the sales and leaves documents of other types, so the step must go by sales. The
    // list is fetched once before the loop, so deleting does not disturb the iteration.
    for (const QJsonValue &document : call("GET", QStringLiteral("/invoices"), owner).array()) {
        if (document.toObject().value(QStringLiteral("type")).toString() == QLatin1String("sale")) {
            EXPECT_EQ(call("DELETE",
                           QStringLiteral("/invoices/")
                               + document.toObject().value(QStringLiteral("id")).toString(),
                           owner)
                          .status,
                      200);
        }
    }
    EXPECT_FALSE(doneOf(QStringLiteral("invoice")));
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   sale(QStringLiteral("S-1"), QStringLiteral("2026-04-02")))
                  .status,
              201);
    // The step went from not done to done with one new sale, so it follows the records and is not
    // a mark set once.
    EXPECT_TRUE(doneOf(QStringLiteral("invoice")));
}

TEST_F(UtilitiesTest, ABulkUpdateStoresEveryChangeOrNone)
{
    const QString owner = ownerToken();
    const QJsonArray items = call("GET", QStringLiteral("/items"), owner).array();
    ASSERT_GE(items.size(), 2);
    const QString first = items[0].toObject().value(QStringLiteral("id")).toString();
    const QString second = items[1].toObject().value(QStringLiteral("id")).toString();
    // Prices and minimum are QJsonValue so that a null can be sent as well as a number. The
    // parameter `sale` hides the function of that name inside this lambda.
    const auto change = [](const QString &id, QJsonValue sale, QJsonValue minimum) {
        return QJsonObject {{QStringLiteral("id"), id},
                            {QStringLiteral("salePrice"), sale},
                            {QStringLiteral("purchasePrice"), 10},
                            {QStringLiteral("gstRate"), 7},
                            {QStringLiteral("minStock"), minimum}};
    };
    // The second entry is bad: nothing is stored.
    const Answer refused =
        call("PATCH", QStringLiteral("/items/bulk"), owner,
             QJsonObject {{QStringLiteral("items"),
                           QJsonArray {change(first, 99, 3), change(second, -1, QJsonValue())}}});
    EXPECT_EQ(refused.status, 400);
    // The first entry was valid by itself and came before the bad one, yet its price is still the
    // old one and not 99. The update must therefore be all or nothing, not stored entry by entry
    // until one fails.
    EXPECT_EQ(
        call("GET", QStringLiteral("/items/") + first, owner).object().value(QStringLiteral("salePrice")),
        items[0].toObject().value(QStringLiteral("salePrice")));

    // The same two items again with the second price put right, 20 in place of -1, so both entries
    // can be stored.
    const Answer done =
        call("PATCH", QStringLiteral("/items/bulk"), owner,
             QJsonObject {{QStringLiteral("items"),
                           QJsonArray {change(first, 1250.5, 3), change(second, 20, QJsonValue())}}});
    ASSERT_EQ(done.status, 200) << qPrintable(done.errorMessage());
    const QJsonObject a = call("GET", QStringLiteral("/items/") + first, owner).object();
    EXPECT_EQ(a.value(QStringLiteral("salePrice")).toDouble(), 1250.5);
    EXPECT_EQ(a.value(QStringLiteral("gstRate")).toDouble(), 7);
    EXPECT_EQ(a.value(QStringLiteral("minStock")).toDouble(), 3);
    // A null minimum leaves the key out of the item altogether, which differs from a minimum of 0.
    EXPECT_FALSE(
        call("GET", QStringLiteral("/items/") + second, owner).object().contains(QStringLiteral("minStock")));
    EXPECT_EQ(call("PATCH", QStringLiteral("/items/bulk"), salesmanToken(),
                   QJsonObject {{QStringLiteral("items"), QJsonArray {}}})
                  .status,
              403);
}

// Runs on the plain fixture, which does not turn the route on as VerifyTest does. The caller is
// the owner, so the 404 means that the route is absent and not that it is forbidden.
TEST_F(UtilitiesTest, TheStockTestRouteIsOffUnlessAsked)
{
    EXPECT_EQ(call("POST", QStringLiteral("/utilities/test/stock"), ownerToken(), QJsonObject {}).status,
              404);
}

} // namespace
} // namespace orvane::test
