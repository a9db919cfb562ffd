/*
 * Drives the service's Tally routes over HTTP and checks what the answers, and once the database
 * file, then hold. A test links a Tally company by its guid and reports a sync done, and that
 * reply names the mirror firm. Work inside the mirror needs a token switched to it, so link,
 * sync-done and switch must come in that order, each using an id from the step before. Invoices
 * made in the mirror come out as jobs in the linked company's outbox, where they are claimed,
 * reported, retried or deleted.
 */
#include "devserver_fixture.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// GET here lists the linked companies of the token's firm and POST links one; path() builds the
// routes below a single company from it.
const QString kCompanies = u"/tally/companies"_s;

// The fields the upload accepts as a voucher. The date is the same for each, so two vouchers
// differ only by guid and alterId; an object with none of these fields is answered with 400.
QJsonObject voucher(const QString &guid, int alterId)
{
    return QJsonObject {{u"guid"_s, guid}, {u"alterId"_s, alterId}, {u"date"_s, u"2024-04-01"_s}};
}

// A job for the seeding route with empty entries and items. Two calls give equal bodies, so
// whatever tells two seeded jobs apart was added by the service.
QJsonObject saleJob()
{
    return QJsonObject {{u"action"_s, u"create"_s},
                        {u"voucher"_s,
                         QJsonObject {{u"voucherType"_s, u"Sales"_s},
                                      {u"baseType"_s, u"Sales"_s},
                                      {u"date"_s, u"2024-04-01"_s},
                                      {u"entries"_s, QJsonArray {}},
                                      {u"items"_s, QJsonArray {}}}}};
}

// The outbox with jobs claimable again after 200 ms and the seeding route on.
class TallyRoutesTest : public DevServerTest
{
protected:
    // GoogleTest builds the fixture before it runs SetUp, so limits changed in the constructor are
    // in place by then.
    TallyRoutesTest()
    {
        m_limits.tally.reclaimAfterMs = 200;
        m_limits.tally.testRoutes = true;
    }

    // Returns the id of the company linked under this guid, whether the link is new (201) or was
    // there already (200). The check is an EXPECT because an ASSERT cannot be used in a function
    // that returns a value: after a refusal the test goes on with whatever id the answer held,
    // possibly an empty one. A test that must tell 201 from 200 posts to kCompanies itself.
    QString link(const QString &token, const QString &guid = u"G-1"_s)
    {
        const Answer linked =
            call("POST", kCompanies, token, QJsonObject {{u"guid"_s, guid}, {u"name"_s, u"Asha"_s}});
        EXPECT_TRUE(linked.status == 200 || linked.status == 201) << linked.status;
        return linked.object().value(u"id"_s).toString();
    }

    // The rest brings its own leading slash, as path("7", "/vouchers") gives
    // "/tally/companies/7/vouchers"; an empty rest addresses the company itself, for reading or
    // deleting the link.
    QString path(const QString &company, const QString &rest) { return kCompanies + u'/' + company + rest; }
};

TEST_F(TallyRoutesTest, LinkIsByGuidAndVouchersByGuid)
{
    const QString owner = ownerToken();
    const QString company = link(owner);
    // The same guid a second time gives back the first id, and the list still has one entry.
    EXPECT_EQ(link(owner), company);
    EXPECT_EQ(call("GET", kCompanies, owner).array().size(), 1);

    // Two vouchers with guids of their own, so the count after the first upload is 2, and after
    // the second it is 2 again because the guids are known.
    const QJsonObject batch {{u"vouchers"_s, QJsonArray {voucher(u"a"_s, 1), voucher(u"b"_s, 2)}}};
    EXPECT_EQ(
        call("POST", path(company, u"/vouchers"_s), owner, batch).object().value(u"voucherCount"_s).toInt(),
        2);
    // A failed run uploads the same batch again: nothing doubles.
    EXPECT_EQ(
        call("POST", path(company, u"/vouchers"_s), owner, batch).object().value(u"voucherCount"_s).toInt(),
        2);
    // Prune takes the guids to keep, not those to drop: of a and b only b is named, so one voucher
    // is left.
    const Answer pruned = call("POST", path(company, u"/vouchers/prune"_s), owner,
                               QJsonObject {{u"keep"_s, QJsonArray {u"b"_s}}});
    EXPECT_EQ(pruned.object().value(u"voucherCount"_s).toInt(), 1);
    // A voucher without its fields fails the request with 400.
    EXPECT_EQ(call("POST", path(company, u"/vouchers"_s), owner,
                   QJsonObject {{u"vouchers"_s, QJsonArray {QJsonObject {}}}})
                  .status,
              400);

    // The error is 1200 characters long and comes back from the list with 1000: a long text is
    // cut, and the report itself still succeeds with 200.
    const Answer failed = call("POST", path(company, u"/sync-failed"_s), owner,
                               QJsonObject {{u"error"_s, QString(1200, u'x')}});
    EXPECT_EQ(failed.status, 200);
    EXPECT_EQ(
        call("GET", kCompanies, owner).array().first().toObject().value(u"lastSyncError"_s).toString().size(),
        1000);
}

// Two kinds of refusal: another business gets 404, as if the company did not exist, and an empty
// list of its own, while a salesman of the firm is turned away from the list by his role with 403.
TEST_F(TallyRoutesTest, CompaniesBelongToTheirFirmAndNotToSalesmen)
{
    const QString company = link(ownerToken());
    const QString other = registerBusiness(u"tally-other@example.com"_s);
    EXPECT_EQ(call("POST", path(company, u"/outbox/claim"_s), other).status, 404);
    EXPECT_EQ(call("GET", kCompanies, other).array().size(), 0);
    EXPECT_EQ(call("GET", kCompanies, salesmanToken()).status, 403);
}

TEST_F(TallyRoutesTest, TheMirrorFirmSeesTheLinkedCompaniesOfItsAccountAndLinksNoSecondCopy)
{
    const QString owner = ownerToken();
    const QString company = link(owner);
    // The reply to a finished sync carries the id of the mirror firm. Everything after this works
    // inside that firm, hence the ASSERTs, which end the test when there is none.
    const Answer synced = call("POST", path(company, u"/sync-done"_s), owner,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString mirror = synced.object().value(u"mirrorFirmId"_s).toString();
    ASSERT_FALSE(mirror.isEmpty());

    // Switching gives a new token for the other firm and leaves the old one usable, so the owner's
    // token below still acts in the owner's firm while inMirror acts in the mirror.
    const QString inMirror = call("POST", u"/auth/switch-firm"_s, owner, QJsonObject {{u"firmId"_s, mirror}})
                                 .object()
                                 .value(u"accessToken"_s)
                                 .toString();
    ASSERT_FALSE(inMirror.isEmpty());
    // Companies tells the mirror from the firm it mirrors.
    EXPECT_EQ(call("GET", u"/firm"_s, inMirror).object().value(u"name"_s).toString(), u"Asha (Tally)"_s);
    const QJsonArray listed = call("GET", kCompanies, inMirror).array();
    // The mirror has no link of its own: it lists the one made in the owner's firm, under the same
    // id.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().toObject().value(u"id"_s).toString(), company);
    EXPECT_EQ(link(inMirror), company); // the same company, not a link of its own mirror
    EXPECT_EQ(call("GET", kCompanies, owner).array().size(), 1);
    // Syncing from the mirror firm keeps the one mirror.
    EXPECT_EQ(call("POST", path(company, u"/sync-done"_s), inMirror,
                   QJsonObject {{u"altMstId"_s, 2}, {u"altVchId"_s, 2}, {u"syncedAlterId"_s, 2}})
                  .object()
                  .value(u"mirrorFirmId"_s)
                  .toString(),
              mirror);
}

// A sale of stock items made in the mirror firm went to Tally as an accounting voucher, its goods credited to
// Sales with no item lines, so Tally's stock never moved: the voucher carries each product's line.
TEST_F(TallyRoutesTest, ASaleOrPurchaseOfStockItemsGoesToTallyWithItsItemLines)
{
    // The invoices are made with the mirror's token and the outbox is read with the owner's, as
    // the link, and with it the outbox, belongs to the owner's firm.
    const QString owner = ownerToken();
    const QString company = link(owner);
    const QString mirror = call("POST", path(company, u"/sync-done"_s), owner,
                                QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}})
                               .object()
                               .value(u"mirrorFirmId"_s)
                               .toString();
    const QString inMirror = switchFirm(owner, mirror);
    ASSERT_FALSE(inMirror.isEmpty());
    // Creates a record in the mirror firm and returns its id. A refusal is recorded with the
    // service's message, and the test carries on with the id idOf finds in that answer.
    const auto made = [&](const QString &collection, const QJsonObject &body) {
        const Answer answer = call("POST", u"/"_s + collection, inMirror, body);
        EXPECT_EQ(answer.status, 201) << qPrintable(answer.errorMessage());
        return idOf(answer);
    };
    const QString party = made(u"parties"_s, QJsonObject {{u"name"_s, u"Sharma Traders"_s}});
    // A product, by default of the item's type, against the service made next; only the product
    // may turn into an item line.
    const QString rice = made(
        u"items"_s, QJsonObject {{u"name"_s, u"Basmati Rice"_s}, {u"unit"_s, u"KG"_s}, {u"gstRate"_s, 5}});
    const QString repair =
        made(u"items"_s, QJsonObject {{u"name"_s, u"Repair"_s}, {u"type"_s, u"service"_s}});
    // One line of each kind: the product at 2.5 x 80 = 200, a service at 30, and a line of 20 with
    // no itemId at all. The last two make up the 50 expected on the ledger, and the 200 belongs to
    // the item line.
    const QJsonArray lines {
        QJsonObject {{u"itemId"_s, rice},
                     {u"name"_s, u"Basmati Rice"_s},
                     {u"unit"_s, u"KG"_s},
                     {u"quantity"_s, 2.5},
                     {u"price"_s, 80},
                     {u"gstRate"_s, 5}},
        QJsonObject {{u"itemId"_s, repair}, {u"name"_s, u"Repair"_s}, {u"quantity"_s, 1}, {u"price"_s, 30}},
        QJsonObject {{u"name"_s, u"Typed in"_s}, {u"quantity"_s, 1}, {u"price"_s, 20}}};

    // The same invoice lines in both directions. The ledger's name and the sign change with the
    // type, while the item line's own amount stays positive.
    struct Case
    {
        QString type, ledger;
        double itemsSign; // a sale's goods are credited, a purchase's debited
    };
    for (const Case &c : {Case {u"sale"_s, u"Sales"_s, -1}, Case {u"purchase"_s, u"Purchase"_s, 1}}) {
        SCOPED_TRACE(c.type.toStdString());
        made(u"invoices"_s,
             QJsonObject {{u"type"_s, c.type},
                          {u"partyId"_s, party},
                          {u"invoiceDate"_s, u"2026-05-04"_s},
                          {u"lines"_s, lines}});
        // In the second round the outbox still holds the sale's job beside the purchase's, so the
        // voucher is picked by its baseType and not by position.
        const QJsonArray jobs = call("GET", path(company, u"/outbox"_s), owner).array();
        QJsonObject voucher;
        // With no matching job the voucher stays empty, and the ASSERT after the loop stops the
        // test before it reads items from nothing.
        for (const QJsonValue &job : jobs) {
            if (job[u"voucher"_s][u"baseType"_s].toString()
                == (c.type == u"sale"_s ? u"Sales"_s : u"Purchase"_s))
                voucher = job[u"voucher"_s].toObject();
        }
        ASSERT_FALSE(voucher.isEmpty());
        const QJsonArray items = voucher.value(u"items"_s).toArray();
        ASSERT_EQ(items.size(), 1) << "only the product is a stock item";
        // The whole object is compared, so an extra key fails as surely as a missing one. The
        // amount is quantity times price, 2.5 x 80 = 200, without the 5% tax.
        EXPECT_EQ(items[0].toObject(),
                  (QJsonObject {{u"item"_s, u"Basmati Rice"_s},
                                {u"qty"_s, 2.5},
                                {u"unit"_s, u"KG"_s},
                                {u"rate"_s, 80},
                                {u"amount"_s, 200},
                                {u"ledger"_s, c.ledger}}));
        // The service and the line typed in stay on the ledger, and the voucher balances with its goods.
        double entries = 0, onLedger = 0;
        // Two sums in one pass: all entries, for the balance, and those on the Sales or Purchase
        // ledger, for the lines that are not stock items.
        for (const QJsonValue &e : voucher.value(u"entries"_s).toArray()) {
            entries += e[u"amount"_s].toDouble();
            if (e[u"ledger"_s].toString() == c.ledger)
                onLedger += e[u"amount"_s].toDouble();
        }
        // The service's 30 and the typed line's 20 are credited on a sale, giving -50, and debited
        // on a purchase, giving 50.
        EXPECT_DOUBLE_EQ(onLedger, c.itemsSign * 50);
        // The goods' 200 sits in the item line and not in the entries. For a sale the entries must
        // therefore add up to 200, and 200 - 200 = 0; for a purchase they add up to -200. The
        // tolerance is for sums of fractions.
        EXPECT_NEAR(entries + c.itemsSign * 200, 0, 0.001);
    }
}

// Two Tally companies of the same name each get a mirror that Companies tells apart.
TEST_F(TallyRoutesTest, MirrorsOfSameNamedTallyCompaniesHaveNamesOfTheirOwn)
{
    const QString owner = ownerToken();
    QStringList names;
    // link() sends the name Asha both times, so the guid alone makes these two companies.
    for (const QString &guid : {u"G-1"_s, u"G-2"_s}) {
        const Answer synced = call("POST", path(link(owner, guid), u"/sync-done"_s), owner,
                                   QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
        ASSERT_EQ(synced.status, 200);
        const QString mirror = synced.object().value(u"mirrorFirmId"_s).toString();
        // Each name is read from inside its own mirror, with a token switched to it, and kept in
        // the order of linking.
        names << call("GET", u"/firm"_s, switchFirm(owner, mirror)).object().value(u"name"_s).toString();
    }
    // The first mirror keeps the plain name and the second gets a number, so the order of the list
    // matters to this check.
    EXPECT_EQ(names, (QStringList {u"Asha (Tally)"_s, u"Asha (Tally, 2)"_s})) << qPrintable(names.join(u'|'));
}

// Follows two jobs through the outbox. The first is claimed and reported sent; the second is
// claimed, left unreported until its claim lapses, claimed again, reported failed, retried,
// claimed once more and then deleted.
TEST_F(TallyRoutesTest, ClaimsCountAttemptsAndHandOutUnreportedJobsAgainLater)
{
    const QString owner = ownerToken();
    const QString company = link(owner);
    ASSERT_EQ(call("POST", path(company, u"/outbox/seed"_s), owner,
                   QJsonObject {{u"jobs"_s, QJsonArray {saleJob(), saleJob()}}})
                  .status,
              201);
    // One claim hands out both waiting jobs and counts the attempt at once, so attempts is 1
    // before any result is reported.
    const QJsonArray first = call("POST", path(company, u"/outbox/claim"_s), owner).array();
    ASSERT_EQ(first.size(), 2);
    const QJsonObject job = first[0].toObject();
    EXPECT_EQ(job.value(u"attempts"_s).toInt(), 1);
    // The two seeded bodies are equal, so the marker is what tells their vouchers apart.
    EXPECT_NE(job.value(u"marker"_s).toString(), first[1].toObject().value(u"marker"_s).toString());
    // Holds only within 200 ms of the claim above, after which the jobs are claimable again;
    // nothing slow belongs between the two.
    EXPECT_TRUE(
        call("POST", path(company, u"/outbox/claim"_s), owner).array().isEmpty()); // both are being sent

    // The result goes to the job's own id. The second report of the same job gets 409 even though
    // it says the same as the first.
    const QString done = path(company, u"/outbox/"_s) + job.value(u"id"_s).toString() + u"/result"_s;
    EXPECT_EQ(call("POST", done, owner, QJsonObject {{u"ok"_s, true}, {u"masterId"_s, u"512"_s}}).status,
              200);
    EXPECT_EQ(call("POST", done, owner, QJsonObject {{u"ok"_s, true}}).status, 409); // reported once

    // The job not reported is handed out again once its claim has lapsed (200 ms in these tests).
    QJsonArray again;
    // The 30 seconds only bound the wait on a slow machine. The loop asks every 10 ms and ends
    // with the first claim that hands something out.
    const QDeadlineTimer lapse(30000);
    while ((again = call("POST", path(company, u"/outbox/claim"_s), owner).array()).isEmpty()
           && !lapse.hasExpired())
        QThread::msleep(10);
    // Only the unreported job comes back, as the other was reported sent. Its attempts stand at 2,
    // so the empty claims made while waiting were not counted.
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].toObject().value(u"attempts"_s).toInt(), 2);

    // The job's address without a suffix: the result and the retry are posted below it, and DELETE
    // goes to it as it is.
    const QString refused = path(company, u"/outbox/"_s) + again[0].toObject().value(u"id"_s).toString();
    // The answer to this report is not looked at; the list read next shows whether the failure was
    // stored with its text.
    call("POST", refused + u"/result"_s, owner,
         QJsonObject {{u"ok"_s, false}, {u"error"_s, u"Tally refused the voucher."_s}});
    // Unsent takes in failed jobs and leaves out the one reported sent, which is why one of the
    // two is listed.
    const QJsonArray unsent = call("GET", path(company, u"/outbox?status=unsent"_s), owner).array();
    ASSERT_EQ(unsent.size(), 1);
    EXPECT_EQ(unsent[0].toObject().value(u"status"_s).toString(), u"failed"_s);
    EXPECT_EQ(unsent[0].toObject().value(u"error"_s).toString(), u"Tally refused the voucher."_s);
    EXPECT_EQ(call("POST", refused + u"/retry"_s, owner).status, 200);
    // After the retry the failed job can be claimed again, so at the DELETE that follows it is out
    // on a claim; deleting it works all the same and leaves nothing unsent.
    EXPECT_EQ(call("POST", path(company, u"/outbox/claim"_s), owner).array().size(), 1);
    EXPECT_EQ(call("DELETE", refused, owner).status, 200);
    EXPECT_TRUE(call("GET", path(company, u"/outbox?status=unsent"_s), owner).array().isEmpty());
}

// Runs on the plain fixture, whose limits do not switch the seeding route on, so link() and path()
// are not at hand and the requests are spelled out. The company does exist, so the 404 is about
// the route and not about the id.
TEST_F(DevServerTest, TallySeedingRouteIsOffUnlessAskedFor)
{
    const QString owner = ownerToken();
    const QString company =
        call("POST", kCompanies, owner, QJsonObject {{u"guid"_s, u"G"_s}, {u"name"_s, u"A"_s}})
            .object()
            .value(u"id"_s)
            .toString();
    EXPECT_EQ(call("POST", kCompanies + u"/"_s + company + u"/outbox/seed"_s, owner,
                   QJsonObject {{u"jobs"_s, QJsonArray {saleJob()}}})
                  .status,
              404);
}

// Another business's link of the same Tally company is its own: neither refused nor shown anything of the
// first link, its vouchers or its mirror.
TEST_F(TallyRoutesTest, OneBusinesssTallyLinkNeitherBlocksNorRevealsAnothersOfTheSameCompany)
{
    const QString owner = ownerToken();
    const QString company = link(owner, u"G-ONE"_s);
    // Gives the first link a voucher count of 2 and, with the sync below, a mirror, so that there
    // is something that could show up in the other business's link.
    ASSERT_EQ(call("POST", path(company, u"/vouchers"_s), owner,
                   QJsonObject {{u"vouchers"_s, QJsonArray {voucher(u"a"_s, 1), voucher(u"b"_s, 2)}}})
                  .status,
              200);
    const Answer synced = call("POST", path(company, u"/sync-done"_s), owner,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString ownersMirror = synced.object().value(u"mirrorFirmId"_s).toString();

    const QString other = registerBusiness(u"tally-elsewhere@example.com"_s);
    // Posted directly and not through link(), since only 201 proves that a new link was made;
    // link() would also take the 200 of an existing one.
    const Answer linked =
        call("POST", kCompanies, other, QJsonObject {{u"guid"_s, u"G-ONE"_s}, {u"name"_s, u"Asha"_s}});
    ASSERT_EQ(linked.status, 201) << qPrintable(linked.errorMessage());
    const QJsonObject own = linked.object();
    // A link of its own starts from nothing: another id, no vouchers and no mirror until its own
    // sync is done.
    EXPECT_NE(own[u"id"_s].toString(), company);
    EXPECT_EQ(own[u"voucherCount"_s].toInt(), 0);
    EXPECT_TRUE(own[u"mirrorFirmId"_s].isNull());
    EXPECT_EQ(call("GET", kCompanies, other).array().size(), 1);
    // Its own sync makes its own mirror, whose name owes nothing to another business's companies.
    const Answer ownSync =
        call("POST", path(own[u"id"_s].toString(), u"/sync-done"_s), other,
             QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(ownSync.status, 200);
    EXPECT_NE(ownSync.object().value(u"mirrorFirmId"_s).toString(), ownersMirror);
    EXPECT_EQ(call("GET", path(company, QString()), other).status, 404);

    // The first firm's link stands as it was.
    const QJsonArray mine = call("GET", kCompanies, owner).array();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0][u"id"_s].toString(), company);
    EXPECT_EQ(mine[0][u"voucherCount"_s].toInt(), 2);
    EXPECT_EQ(mine[0][u"mirrorFirmId"_s].toString(), ownersMirror);
    // Two links now share this guid, and the owner still gets back the one of his own firm.
    EXPECT_EQ(link(owner, u"G-ONE"_s), company);
}

// One Tally company is kept by one of a login's companies: a restored copy of the company that links it, or
// another company of the same login, opened while Tally has it open, is refused the link (naming the company
// that keeps it) rather than made a second mirror that would post the same vouchers into Tally again. Once
// the first company stops showing it from Tally, the other may take it.
TEST_F(TallyRoutesTest, ATallyCompanyLinkedInOneOfALoginsCompaniesIsRefusedInItsOthers)
{
    const QString owner = ownerToken();
    const QString company = link(owner, u"demo-traders-guid"_s);
    const Answer synced = call("POST", path(company, u"/sync-done"_s), owner,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString ownersMirror = synced.object().value(u"mirrorFirmId"_s).toString();
    ASSERT_FALSE(ownersMirror.isEmpty());

    // Taken after the link and its sync, so the restored copy comes from a company that already
    // keeps the Tally company.
    const Answer backup = call("GET", u"/backup"_s, owner);
    ASSERT_EQ(backup.status, 200);
    const Answer restored =
        call("POST", u"/firms/restore"_s, owner, QJsonObject {{u"backup"_s, backup.object()}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const Answer branch = call("POST", u"/firms"_s, owner,
                               QJsonObject {{u"firmName"_s, u"Branch Shop"_s}, {u"stateCode"_s, u"27"_s}});
    ASSERT_EQ(branch.status, 201) << qPrintable(branch.errorMessage());
    // Counts the login's firms afresh at each call. The first count is taken once the copy, the
    // branch and the mirror exist, so an equal count after the refusals means that no further
    // mirror was made.
    const auto firmCount = [&] {
        return call("GET", u"/firms"_s, owner).array().size();
    };
    const qsizetype firms = firmCount();

    // The tokens are fetched while the array is filled, each switched to its firm before the loop
    // starts.
    const struct
    {
        const char *name;
        QString token;
    } others[] = {{"a restored copy", switchFirm(owner, idOf(restored))},
                  {"another company of the same login", switchFirm(owner, idOf(branch))}};
    for (const auto &other : others) {
        SCOPED_TRACE(other.name);
        const Answer linked =
            call("POST", kCompanies, other.token,
                 QJsonObject {{u"guid"_s, u"demo-traders-guid"_s}, {u"name"_s, u"Demo Traders"_s}});
        // The refusal is a conflict, not a missing right, and it leaves the refused firm's own
        // list empty.
        EXPECT_EQ(linked.status, 409);
        EXPECT_TRUE(linked.errorMessage().contains(u"Demo Traders"_s)) << qPrintable(linked.errorMessage());
        EXPECT_EQ(call("GET", kCompanies, other.token).array().size(), 0);
    }
    EXPECT_EQ(firmCount(), firms);
    const QJsonArray mine = call("GET", kCompanies, owner).array();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0][u"mirrorFirmId"_s].toString(), ownersMirror);

    // Deleting the company's link is what frees the guid: the same request from the restored copy,
    // refused with 409 in the loop, is answered with 201 afterwards.
    ASSERT_EQ(call("DELETE", path(company, QString()), owner).status, 200);
    const QString inCopy = switchFirm(owner, idOf(restored));
    EXPECT_EQ(call("POST", kCompanies, inCopy,
                   QJsonObject {{u"guid"_s, u"demo-traders-guid"_s}, {u"name"_s, u"Demo Traders"_s}})
                  .status,
              201);
}

// Uses a second firm so that a firm remains after the deletion. The login has three firms at its
// fullest, the first one, the branch and the branch's mirror, and only the first is left at the
// end.
TEST_F(TallyRoutesTest, DeletingACompanyTakesItsTallyLinkAndMirrorFirmWithIt)
{
    const QString owner = ownerToken();
    const Answer branch = call("POST", u"/firms"_s, owner,
                               QJsonObject {{u"firmName"_s, u"Branch Shop"_s}, {u"stateCode"_s, u"27"_s}});
    ASSERT_EQ(branch.status, 201) << qPrintable(branch.errorMessage());
    const QString inBranch = call("POST", u"/auth/switch-firm"_s, owner, QJsonObject {{u"firmId"_s, idOf(branch)}})
                                 .object()
                                 .value(u"accessToken"_s)
                                 .toString();
    // Linked with the branch's token, so both the link and the mirror made by the sync hang on the
    // branch.
    const QString company = link(inBranch, u"G-BRANCH"_s);
    const Answer synced = call("POST", path(company, u"/sync-done"_s), inBranch,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString mirror = synced.object().value(u"mirrorFirmId"_s).toString();
    ASSERT_FALSE(mirror.isEmpty());
    // Reads the list anew at each call, with the owner's token, which belongs to the firm that
    // stays.
    const auto firmIds = [&] {
        QStringList ids;
        for (const QJsonValue &firm : call("GET", u"/firms"_s, owner).array())
            ids << firm[u"id"_s].toString();
        return ids;
    };
    ASSERT_TRUE(firmIds().contains(mirror));
    // A sale in the mirror waits in the outbox, with the record it came from noted beside it.
    const QString inMirror = call("POST", u"/auth/switch-firm"_s, owner, QJsonObject {{u"firmId"_s, mirror}})
                                 .object()
                                 .value(u"accessToken"_s)
                                 .toString();
    const Answer party =
        call("POST", u"/parties"_s, inMirror, QJsonObject {{u"name"_s, u"Sharma Traders"_s}});
    ASSERT_EQ(party.status, 201) << qPrintable(party.errorMessage());
    // A typed-in line needs no item in the mirror; the sale still becomes a job in the outbox.
    const Answer sale = call(
        "POST", u"/invoices"_s, inMirror,
        QJsonObject {
            {u"type"_s, u"sale"_s},
            {u"partyId"_s, idOf(party)},
            {u"invoiceDate"_s, u"2026-05-04"_s},
            {u"lines"_s,
             QJsonArray {QJsonObject {{u"name"_s, u"Typed in"_s}, {u"quantity"_s, 1}, {u"price"_s, 20}}}}});
    ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());
    // Without a waiting job the empty tables checked below would prove nothing.
    ASSERT_FALSE(call("GET", path(company, u"/outbox"_s), inBranch).array().isEmpty());

    ASSERT_EQ(call("DELETE", u"/firms/"_s + idOf(branch), owner, QJsonObject {{u"name"_s, u"Branch Shop"_s}}).status,
              200);
    EXPECT_FALSE(firmIds().contains(mirror)) << "the mirror firm went with its company";
    // One firm left means that the branch and its mirror both went.
    EXPECT_EQ(firmIds().size(), 1);
    // Nothing of the link is left in the file: its outbox, nor what each job came from.
    for (const char *table : {"tally_companies", "tally_outbox", "tally_outbox_origin"}) {
        SCOPED_TRACE(table);
        // Counts whole tables in the database file, which works because the test made a single
        // link and nothing else fills them.
        EXPECT_EQ(countIn(databasePath(), u"SELECT COUNT(*) FROM "_s + QLatin1String(table)), 0);
    }

    // What an earlier version's deletion left behind goes at the next start.
    stopService();
    {
        // The connection and its query live in a block of their own: Qt wants both gone before
        // removeDatabase() drops the connection's name. The service is stopped meanwhile, as the
        // clean-up being tested happens at its start.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"left-origins"_s);
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Names a job and a link that no longer have rows, the other tables having just been
        // counted as empty.
        ASSERT_TRUE(query.exec(u"INSERT INTO tally_outbox_origin (job_id, company_id, collection, record_id) "
                               "VALUES ('job-of-a-gone-link', 'gone-link', 'invoices', 'gone-sale')"_s));
    }
    QSqlDatabase::removeDatabase(u"left-origins"_s);
    startService();
    EXPECT_EQ(countIn(databasePath(), u"SELECT COUNT(*) FROM tally_outbox_origin"_s), 0);
}


// The removal is made in the company with the owner's token, and its effect is read in the mirror.
TEST_F(TallyRoutesTest, AMemberRemovedFromTheCompanyLosesItsMirrorFirmToo)
{
    const QString owner = ownerToken();
    // The user's id is the sub claim of his own token, the same id that the member list gives.
    const QString salesmanId = tokenPayload(salesmanToken()).value(u"sub"_s).toString();
    const QString company = link(owner);
    const Answer synced = call("POST", path(company, u"/sync-done"_s), owner,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString inMirror =
        call("POST", u"/auth/switch-firm"_s, owner,
             QJsonObject {{u"firmId"_s, synced.object().value(u"mirrorFirmId"_s).toString()}})
            .object()
            .value(u"accessToken"_s)
            .toString();
    const auto mirrorMembers = [&] {
        QStringList ids;
        for (const QJsonValue &member : call("GET", u"/users"_s, inMirror).array())
            ids << member[u"id"_s].toString();
        return ids;
    };
    // The sync gave the mirror the company's members; without this check the absence tested at the
    // end could hold from the start.
    ASSERT_TRUE(mirrorMembers().contains(salesmanId));

    ASSERT_EQ(call("DELETE", u"/users/"_s + salesmanId, owner).status, 200);
    EXPECT_FALSE(mirrorMembers().contains(salesmanId));
}

// A demoted admin stayed admin in the mirror firms: a member's role is the company's, in its mirrors too.
TEST_F(TallyRoutesTest, AMembersRoleChangesInTheMirrorFirmsToo)
{
    const QString owner = ownerToken();
    const QString salesmanId = tokenPayload(salesmanToken()).value(u"sub"_s).toString();
    const Answer synced = call("POST", path(link(owner), u"/sync-done"_s), owner,
                               QJsonObject {{u"altMstId"_s, 1}, {u"altVchId"_s, 1}, {u"syncedAlterId"_s, 1}});
    ASSERT_EQ(synced.status, 200);
    const QString mirror = synced.object().value(u"mirrorFirmId"_s).toString();
    const QString inMirror = switchFirm(owner, mirror);
    // The salesman's role as the mirror's member list gives it. An empty string means that he is
    // no member, which matches none of the roles compared.
    const auto roleInMirror = [&] {
        for (const QJsonValue &member : call("GET", u"/users"_s, inMirror).array()) {
            if (member[u"id"_s].toString() == salesmanId)
                return member[u"role"_s].toString();
        }
        return QString();
    };
    ASSERT_EQ(roleInMirror(), u"salesman"_s);
    // Each change is made in the company and read in the mirror straight after. The round ends on
    // salesman, which the 403 below depends on.
    for (const QString &role : {u"admin"_s, u"accountant"_s, u"salesman"_s}) {
        ASSERT_EQ(call("PATCH", u"/users/"_s + salesmanId, owner, QJsonObject {{u"role"_s, role}}).status,
                  200);
        EXPECT_EQ(roleInMirror(), role);
    }
    // Signed in to the mirror, he has the company's role there: a salesman gets no Tally companies.
    const QString hisMirror = switchFirm(salesmanToken(), mirror);
    ASSERT_FALSE(hisMirror.isEmpty());
    EXPECT_EQ(call("GET", kCompanies, hisMirror).status, 403);
}

} // namespace
} // namespace orvane::test
