/*
 * Exercises the role rules of the service through its request interface, covering what a salesman
 * may read or write, who may change a firm's logins, and how an e-mail that already has a login is
 * handled. The tests get a token for some person, send requests with call() and compare the status
 * and JSON answer, often reading the data back as the owner to see what was really stored. Three
 * of them run a table of cases through one loop. The expected list sizes count the demo data plus
 * what the test itself added, so a test must start from data that no other test has changed, and a
 * new row or request can shift a later count.
 */
#include "devserver_fixture.h"
#include "service/local_service.h"

#include <QJsonDocument>

namespace orvane::test {
namespace {

using RolesTest = DevServerTest;

// --- What a salesman may do
// ---------------------------------------------------------------------------------

TEST_F(RolesTest, SalesmanIsRefusedPurchasesMoneyAccountsReportsAndAdministration)
{
    const QString salesman = salesmanToken();
    // A body left as {} is a null QJsonValue, which is how the GET rows say that they send none.
    struct Case
    {
        QByteArray method;
        QString path;
        QJsonValue body;
    };
    // The same path can be open or closed depending on the type in the query or body, so the
    // purchase, debit_note, purchase_order and out rows name it explicitly. The write rows carry a
    // body because the refusal must come as 403 for the role, not as a complaint about the input.
    const Case refused[] = {
        {"GET", QStringLiteral("/invoices?type=purchase&from&to"), {}},
        {"POST", QStringLiteral("/invoices"),
         QJsonObject {{QStringLiteral("type"), QStringLiteral("purchase")}}},
        {"POST", QStringLiteral("/invoices"),
         QJsonObject {{QStringLiteral("type"), QStringLiteral("debit_note")}}},
        {"GET", QStringLiteral("/invoices/next-number?type=purchase_order"), {}},
        {"GET", QStringLiteral("/payments?type=out&from&to"), {}},
        {"GET", QStringLiteral("/expenses?categoryId=x"), {}},
        {"GET", QStringLiteral("/loan-accounts"), {}},
        {"GET", QStringLiteral("/journals"), {}},
        {"POST", QStringLiteral("/bank-accounts"),
         QJsonObject {{QStringLiteral("name"), QStringLiteral("Mine")}}},
        {"POST", QStringLiteral("/items"), QJsonObject {{QStringLiteral("name"), QStringLiteral("Pen")}}},
        {"GET", QStringLiteral("/users"), {}},
        {"POST", QStringLiteral("/users"),
         QJsonObject {{QStringLiteral("fullName"), QStringLiteral("X")},
                      {QStringLiteral("email"), QStringLiteral("x@y.in")},
                      {QStringLiteral("password"), QStringLiteral("password-1")},
                      {QStringLiteral("role"), QStringLiteral("admin")}}},
        {"PATCH", QStringLiteral("/firm"),
         QJsonObject {{QStringLiteral("name"), QStringLiteral("Mine now")}}},
        {"GET", QStringLiteral("/tax-statements/challans?kind=tds&taxYear=202425&quarter=Q1"), {}},
    };
    // The checks inside are EXPECT, so one wrongly permitted request does not hide the rows after
    // it; the trace adds method and path to a failure, for example "GET /journals".
    for (const Case &c : refused) {
        SCOPED_TRACE(qPrintable(QString::fromLatin1(c.method) + QLatin1Char(' ') + c.path));
        const Answer answer = call(c.method, c.path, salesman, c.body);
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.errorMessage(), QStringLiteral("You do not have permission to do that."));
    }
    // None of the refused writes changed anything.
    const QString owner = ownerToken();
    // The two refused invoice posts would show up here as a size of 1 or 2. The bank account list
    // is expected to hold 1, the account present from the start, and would hold 2 had "Mine" been
    // saved.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/bank-accounts"), owner).array().size(), 1);
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), owner).object().value(QStringLiteral("name")).toString(),
              QStringLiteral("Demo Traders"));
}

// The owner first records a purchase so that there is something to hide. The salesman then makes a
// sale, takes a payment and adds a party, and the two invoice lists are compared at the end.
TEST_F(RolesTest, SalesmanSellsAndSeesOnlySaleSideDocuments)
{
    const QString owner = ownerToken();
    // This has to succeed before going on: without a stored purchase, the salesman's list of one
    // would prove nothing about filtering.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("purchase")}})
                  .status,
              201);
    const QString salesman = salesmanToken();
    const Answer sale =
        call("POST", QStringLiteral("/invoices"), salesman,
             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("lines"), linesComingTo(50)}});
    ASSERT_EQ(sale.status, 201);
    // The payment needs an existing party, taken from the first entry of the list the salesman
    // himself can read. It runs before "Walk-in" is added, so it relies on a party already in the
    // demo data.
    EXPECT_EQ(call("POST", QStringLiteral("/payments"), salesman,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                {QStringLiteral("partyId"),
                                 call("GET", QStringLiteral("/parties"), salesman)
                                     .array()[0]
                                     .toObject()
                                     .value(QStringLiteral("id"))}})
                  .status,
              201);
    EXPECT_EQ(call("POST", QStringLiteral("/parties"), salesman,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Walk-in")}})
                  .status,
              201);
    // Reading bank accounts and items is allowed although posting to either is refused in the test
    // above; the split is by method, not by path.
    EXPECT_EQ(call("GET", QStringLiteral("/bank-accounts"), salesman).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/items?type=all"), salesman).status, 200);

    // Asking without a type is not refused but filtered: the purchase is silently left out,
    // whereas asking for type=purchase outright gives 403.
    const QJsonArray seen = call("GET", QStringLiteral("/invoices"), salesman).array();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("sale"));
    // One purchase and one sale, which shows that the shorter list above came from the role and
    // not from a lost document.
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 2);
}

// --- Logins of the firm
// -------------------------------------------------------------------------------------

TEST_F(RolesTest, AdminsManageLoginsButNotTheOwnerOrThemselves)
{
    const QString owner = ownerToken();
    // The name is sent with blanks around it and must come back trimmed, " Meera " as "Meera".
    const Answer added = call("POST", QStringLiteral("/users"), owner,
                              QJsonObject {{QStringLiteral("fullName"), QStringLiteral(" Meera ")},
                                           {QStringLiteral("email"), QStringLiteral("meera@demo.local")},
                                           {QStringLiteral("password"), QStringLiteral("meera-password")},
                                           {QStringLiteral("role"), QStringLiteral("admin")}});
    ASSERT_EQ(added.status, 201);
    EXPECT_EQ(added.object().value(QStringLiteral("fullName")).toString(), QStringLiteral("Meera"));
    const QString meera = signIn(QStringLiteral("meera@demo.local"), QStringLiteral("meera-password"));
    const QString meeraId = added.object().value(QStringLiteral("id")).toString();
    // The sub claim of a token holds the user's id, which saves looking it up in the user list.
    const QString ownerId = tokenPayload(owner).value(QStringLiteral("sub")).toString();
    const QString salesmanId = tokenPayload(salesmanToken()).value(QStringLiteral("sub")).toString();

    // Meera is an admin, so these 403s come from whom she targets: the owner can be neither
    // demoted nor deleted by her, and she cannot change her own role.
    EXPECT_EQ(call("PATCH", QStringLiteral("/users/") + ownerId, meera,
                   QJsonObject {{QStringLiteral("role"), QStringLiteral("salesman")}})
                  .status,
              403);
    EXPECT_EQ(call("DELETE", QStringLiteral("/users/") + ownerId, meera).status, 403);
    EXPECT_EQ(call("PATCH", QStringLiteral("/users/") + meeraId, meera,
                   QJsonObject {{QStringLiteral("role"), QStringLiteral("salesman")}})
                  .status,
              403);
    // Here the target is allowed but the value is not, hence 400 instead of 403: owner is not a
    // role that can be handed out this way.
    EXPECT_EQ(call("PATCH", QStringLiteral("/users/") + salesmanId, meera,
                   QJsonObject {{QStringLiteral("role"), QStringLiteral("owner")}})
                  .status,
              400);

    const Answer promoted = call("PATCH", QStringLiteral("/users/") + salesmanId, meera,
                                 QJsonObject {{QStringLiteral("role"), QStringLiteral("accountant")}});
    ASSERT_EQ(promoted.status, 200);
    EXPECT_EQ(promoted.object().value(QStringLiteral("role")).toString(), QStringLiteral("accountant"));
    // The role counts from the next request on, without a new sign-in of the salesman.
    EXPECT_EQ(call("GET", QStringLiteral("/expenses"), salesmanToken()).status, 200);

    // Deleting Meera comes last because the requests above use her token. That token was issued
    // before the deletion and must now give 401, so the login is checked on the request and not
    // just at sign-in.
    EXPECT_EQ(call("DELETE", QStringLiteral("/users/") + meeraId, owner).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), meera).status, 401);
    // The owner and the former salesman remain.
    EXPECT_EQ(call("GET", QStringLiteral("/users"), owner).array().size(), 2);
}

// An existing login joins a company only when it already works with the caller; anyone else's e-mail is
// refused in words that name no one, and the login keeps its password.
TEST_F(RolesTest, AnEMailWithALoginElsewhereIsAddedOnlyBySomeoneWhoWorksWithIt)
{
    const QString owner = ownerToken();
    // The owner opens a second company and switches to it, giving a token of the same person that
    // acts for the branch. The salesman does not belong to the branch yet.
    const QString branch = call("POST", QStringLiteral("/firms"), owner,
                                QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Branch Two")},
                                             {QStringLiteral("stateCode"), QStringLiteral("27")}})
                               .object()
                               .value(QStringLiteral("id"))
                               .toString();
    const QString inBranch = switchFirm(owner, branch);
    const QString stranger = registerBusiness(QStringLiteral("other@shop.in"));

    struct Case
    {
        const char *name;
        QString token;
        QString email;
        int status;
        // Not compared for the 409 rows, which leave it empty.
        QString fullName; // of the answer when added
    };
    // The upper-case address must be recognised as the salesman's login, so letter case may not
    // matter in the lookup. In the third row the answer carries the stored "Demo Salesman" and not
    // the "Typed Name" that was sent, since the existing login is reused; a new e-mail takes the
    // typed name.
    const Case cases[] = {
        {"another business adds the demo salesman", stranger, QStringLiteral("SALES@demo.local"), 409, {}},
        {"another business adds the master", stranger, kMaster, 409, {}},
        {"the owner adds his salesman to his second company", inBranch, kSalesman, 201,
         QStringLiteral("Demo Salesman")},
        {"another business adds a new e-mail", stranger, QStringLiteral("new@shop.in"), 201,
         QStringLiteral("Typed Name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            call("POST", QStringLiteral("/users"), c.token,
                 QJsonObject {{QStringLiteral("fullName"), QStringLiteral("Typed Name")},
                              {QStringLiteral("email"), c.email},
                              {QStringLiteral("password"), QStringLiteral("ignored-password")},
                              {QStringLiteral("role"), QStringLiteral("accountant")}});
        EXPECT_EQ(answer.status, c.status);
        if (c.status == 409) {
            // The whole answer is turned into text so that a name in any field is caught, not just
            // one in the message.
            const QString text = QString::fromUtf8(QJsonDocument(answer.object()).toJson());
            EXPECT_EQ(answer.errorMessage(),
                      QStringLiteral("That e-mail already has a login with another "
                                     "business. Use another e-mail address."));
            EXPECT_FALSE(text.contains(QStringLiteral("Sales"), Qt::CaseInsensitive));
            EXPECT_FALSE(text.contains(QStringLiteral("Demo"), Qt::CaseInsensitive));
            EXPECT_FALSE(text.contains(QStringLiteral("Master"), Qt::CaseInsensitive));
        } else {
            EXPECT_EQ(answer.object().value(QStringLiteral("fullName")).toString(), c.fullName);
        }
    }
    // Nobody's password changed and the stranger's company lists only its owner and the new login.
    EXPECT_FALSE(salesmanToken().isEmpty());
    EXPECT_EQ(call("GET", QStringLiteral("/users"), stranger).array().size(), 2);
}

// Whether an e-mail is new or taken, the request must cost one password hashing. Hashing is slow
// on purpose, so a refusal that skipped it would come back noticeably sooner than an acceptance.
TEST_F(RolesTest, ATakenEMailCostsTheSameHashingAsANewOne)
{
    const QString owner = ownerToken();
    const QString stranger = registerBusiness(QStringLiteral("other@shop.in"));
    struct Case
    {
        const char *name;
        QString path;
        QString token;
        QString email;
        int status;
    };
    // The two paths succeed with different codes, 200 for a registration and 201 for an added
    // login. The last two rows separate an e-mail known in another business from one already in
    // the caller's own; both end in 409.
    const Case cases[] = {
        {"registration, new e-mail", QStringLiteral("/auth/register"), {}, QStringLiteral("a@new.in"), 200},
        {"registration, taken e-mail", QStringLiteral("/auth/register"), {}, kSalesman, 409},
        {"adding a login, new e-mail", QStringLiteral("/users"), stranger, QStringLiteral("b@new.in"), 201},
        {"adding a login, taken elsewhere", QStringLiteral("/users"), stranger, kSalesman, 409},
        {"adding a login, already here", QStringLiteral("/users"), owner, kSalesman, 409},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read right before the request, after the sign-ins and the registration above, so that
        // their hashing is not counted.
        const qint64 before = m_service->passwordJobs();
        const Answer answer =
            call("POST", c.path, c.token,
                 QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Shop")},
                              {QStringLiteral("stateCode"), QStringLiteral("27")},
                              {QStringLiteral("fullName"), QStringLiteral("Ravi")},
                              {QStringLiteral("email"), c.email},
                              {QStringLiteral("password"), QStringLiteral("long-enough-pw")},
                              {QStringLiteral("role"), QStringLiteral("accountant")}});
        EXPECT_EQ(answer.status, c.status);
        // Exactly one: 0 would mean a shortcut for taken addresses, 2 an extra hashing on some
        // path. The difference is used because the counter keeps growing from row to row.
        EXPECT_EQ(m_service->passwordJobs() - before, 1);
    }
}

} // namespace
} // namespace orvane::test
