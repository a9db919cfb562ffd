/*
 * Drives the development server through its HTTP-style routes and checks the integrations: key
 * forms, messages, e-invoice and e-way bill files, payment links and the Google listing. Requests
 * go through call, and the status, error message or JSON in the returned Answer is compared with
 * what is expected. IntegrationRoutesTest holds the owner's token and the helpers that save keys
 * and make a simple invoice. EinvoiceFileTest builds on it with a complete firm, buyer and taxed
 * sale, then compares the exported files with the figures the server gave for that sale. Order
 * matters throughout, since the tests often assert a refusal first, then connect or fill in what
 * was missing and repeat the request.
 */
#include "devserver_fixture.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

class IntegrationRoutesTest : public DevServerTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is already in place
    // when DevServerTest::SetUp runs. Setting it in SetUp after the base call would be too late
    // for anything the base does with its limits there.
    IntegrationRoutesTest() { m_limits.integrationTestRoutes = true; }

    void SetUp() override
    {
        // The base is set up first and the token fetched after it. The helpers send this token
        // with their calls, so a derived fixture has to run this SetUp before it makes requests of
        // its own.
        DevServerTest::SetUp();
        owner = ownerToken();
    }

    // Fetches the list anew on each call, so the result reflects the latest save or removal. An id
    // that is not listed gives an empty object, whose missing fields then read as false or as
    // empty strings.
    QJsonObject provider(const QString &id)
    {
        for (const QJsonValue &v : call("GET", u"/integrations"_s, owner).array()) {
            if (v.toObject().value(u"provider"_s).toString() == id)
                return v.toObject();
        }
        return {};
    }

    // Returns the answer unchecked, because the tests use it both for saves that must succeed and
    // for refusals whose status or message they compare. The fields travel inside a "values"
    // object, and the provider is named by the path.
    Answer save(const QString &id, const QJsonObject &values)
    {
        return call("PUT", u"/integrations/"_s + id, owner, QJsonObject {{u"values"_s, values}});
    }

    void connectWhatsapp()
    {
        // ASSERT_EQ returns from the function it stands in, which is why this helper is void; a
        // failure ends the helper but not the test that called it. The token's last four
        // characters, 9876, are what the key form test looks for in the marker.
        ASSERT_EQ(save(u"whatsapp"_s,
                       {{u"phoneNumberId"_s, u"1234"_s}, {u"accessToken"_s, u"EAAG-secret-token-9876"_s}})
                      .status,
                  200);
    }

    // A party and a sale invoice of one line; `gstin` and `hsn` may be left empty.
    QString invoice(const QString &gstin, const QString &hsn, const QString &phone = u"9845012345"_s)
    {
        QJsonObject party {{u"name"_s, u"Kiran Stores"_s}, {u"phone"_s, phone}};
        // The address goes in together with the GSTIN, so an empty GSTIN gives a party with a name
        // and phone alone. That is the bare customer the e-invoice test needs for its list of
        // problems.
        if (!gstin.isEmpty()) {
            party.insert(u"gstin"_s, gstin);
            party.insert(u"billingAddress"_s, u"7 Market Yard"_s);
            party.insert(u"city"_s, u"Pune"_s);
            party.insert(u"pincode"_s, u"411037"_s);
        }
        // EXPECT is used rather than ASSERT because this function returns a QString, and the
        // ASSERT macros need a void function. After a failure the helper goes on and may return an
        // empty id, so the first failure reported is the one to look at.
        const Answer p = call("POST", u"/parties"_s, owner, party);
        EXPECT_EQ(p.status, 201);
        const QJsonObject line {{u"name"_s, u"Rice 25 kg"_s},
                                {u"quantity"_s, 1},
                                {u"price"_s, 1000},
                                {u"hsnCode"_s, hsn},
                                {u"amount"_s, 1000}};
        // Line amount and total are sent ready-made as 1000 and no GST rate is given, so the
        // payment link test can count on a balance of exactly 1000. The sale helper further down
        // sends no totals and leaves the sums to the server.
        const Answer i = call("POST", u"/invoices"_s, owner,
                              QJsonObject {{u"type"_s, u"sale"_s},
                                           {u"partyId"_s, p.object().value(u"id"_s)},
                                           {u"invoiceDate"_s, u"2026-12-01"_s},
                                           {u"lines"_s, QJsonArray {line}},
                                           {u"total"_s, 1000}});
        EXPECT_EQ(i.status, 201) << i.errorMessage().toStdString();
        return i.object().value(u"id"_s).toString();
    }

    // The owner's token, filled in SetUp and passed with the requests that are made with the
    // owner's rights.
    QString owner;
};

// ---- Key forms ----

TEST_F(IntegrationRoutesTest, SecretsAreKeptButOnlyAnsweredAsAMarker)
{
    const QStringList order {u"whatsapp"_s, u"sms"_s, u"einvoice"_s, u"razorpay"_s, u"google_profile"_s};
    QStringList listed;
    for (const QJsonValue &v : call("GET", u"/integrations"_s, owner).array())
        listed << v.toObject().value(u"provider"_s).toString();
    // Comparing whole lists checks the order as well as the names, so a provider that is added,
    // dropped or moved fails here until the expected list is changed too.
    EXPECT_EQ(listed, order);

    // No token is held at this point, so leaving it out is an error. Once one is stored, the empty
    // token sent further down is accepted; the two cases differ in what is already saved, not in
    // the form.
    EXPECT_EQ(save(u"whatsapp"_s, {{u"phoneNumberId"_s, u"1234"_s}}).errorMessage(),
              u"Access token is required"_s);
    connectWhatsapp();
    const Answer all = call("GET", u"/integrations"_s, owner);
    // The whole list is turned into text and searched, so the token would be found in whatever
    // provider or field it turned up, not just in the one where it is expected.
    EXPECT_FALSE(QJsonDocument(all.array()).toJson().contains("EAAG-secret-token-9876"));
    QJsonObject whatsapp = provider(u"whatsapp"_s);
    EXPECT_TRUE(whatsapp.value(u"connected"_s).toBool());
    // The fields are read by position: 0 is the phone number id and 1 the access token. Changing
    // the order of the form's fields breaks these checks even when the values are right.
    const QJsonObject token = whatsapp.value(u"fields"_s).toArray().at(1).toObject();
    EXPECT_EQ(token.value(u"stored"_s).toString(), u"••••9876"_s);
    // A secret is answered under "stored" with its last four characters, and the key "value" must
    // be absent altogether, not merely empty. The plain phone number id next to it does come back
    // in full under "value".
    EXPECT_FALSE(token.contains(u"value"_s));
    EXPECT_EQ(whatsapp.value(u"fields"_s).toArray().at(0).toObject().value(u"value"_s).toString(), u"1234"_s);

    // An empty secret keeps the one held; a new one replaces it.
    ASSERT_EQ(save(u"whatsapp"_s, {{u"phoneNumberId"_s, u"5678"_s}, {u"accessToken"_s, u""_s}}).status, 200);
    // The same save changed the phone number id to 5678 and sent an empty token. The marker still
    // ends in 9876, which shows that the empty string did not overwrite the secret.
    EXPECT_EQ(
        provider(u"whatsapp"_s).value(u"fields"_s).toArray().at(1).toObject().value(u"stored"_s).toString(),
        u"••••9876"_s);

    // All four fields are filled in, so the refusal comes from the environment's value alone:
    // "staging" is not among the choices, while "sandbox" is accepted in the e-invoice test below.
    EXPECT_EQ(save(u"einvoice"_s,
                   {{u"gstin"_s, u"27AAAAA0000A1Z5"_s},
                    {u"username"_s, u"u"_s},
                    {u"password"_s, u"p"_s},
                    {u"environment"_s, u"staging"_s}})
                  .errorMessage(),
              u"Choose Environment"_s);
    // The two refusals differ on purpose: google_profile is a listed provider that cannot be
    // connected by saving an empty form, hence 400, while an id that is not known at all gives
    // 404.
    EXPECT_EQ(save(u"google_profile"_s, {}).status, 400);
    EXPECT_EQ(save(u"nothing"_s, {}).status, 404);

    EXPECT_EQ(call("DELETE", u"/integrations/whatsapp"_s, owner).status, 204);
    EXPECT_FALSE(provider(u"whatsapp"_s).value(u"connected"_s).toBool());
    EXPECT_EQ(call("GET", u"/integrations"_s, salesmanToken()).status, 403);
}

// ---- Messages ----

TEST_F(IntegrationRoutesTest, MessagesAreLoggedAndTheTestRangeFails)
{
    // The invoice is made with the default phone, 9845012345. It has to exist before the sends
    // below, one of which names no phone and must fall back on this number.
    const QString id = invoice(u"27AAAAA0000A1Z5"_s, u"1006"_s);
    const QJsonObject toTest {{u"channel"_s, u"whatsapp"_s}, {u"to"_s, u"+91 98450 12345"_s}};
    EXPECT_EQ(call("POST", u"/messages/test"_s, owner, toTest).status, 400) << "not connected yet";
    connectWhatsapp();
    EXPECT_EQ(call("POST", u"/messages/test"_s, owner, toTest).status, 200);
    // The connection works by now, so the 422 concerns the number itself: 99999 00001 lies in the
    // range the server treats as unreachable. The attempt is still logged, with the status
    // "failed".
    const Answer failed = call("POST", u"/messages/invoices/"_s + id, owner,
                               QJsonObject {{u"channel"_s, u"whatsapp"_s}, {u"phone"_s, u"99999 00001"_s}});
    EXPECT_EQ(failed.status, 422);
    EXPECT_EQ(failed.errorMessage(), u"This number is not on WhatsApp."_s);
    // Without a phone the party's own number is used.
    EXPECT_EQ(call("POST", u"/messages/invoices/"_s + id, owner, QJsonObject {{u"channel"_s, u"whatsapp"_s}})
                  .status,
              200);

    const QJsonArray log = call("GET", u"/messages"_s, owner).array();
    // Four sends were tried but three are logged: the test message, the failed invoice and the
    // sent invoice. The first attempt, refused with 400 for want of a connection, leaves no entry.
    ASSERT_EQ(log.size(), 3);
    QStringList seen;
    // Each entry is folded into one "kind:status:to" string, so a single lookup checks the three
    // values together, and looking them up with contains leaves the order of the log open. The
    // number appears as it was typed, with its spaces and +91, or as the party has it when none
    // was given.
    for (const QJsonValue &v : log) {
        const QJsonObject e = v.toObject();
        seen << e.value(u"kind"_s).toString() + u":"_s + e.value(u"status"_s).toString() + u":"_s
                + e.value(u"to"_s).toString();
    }
    EXPECT_TRUE(seen.contains(u"test:sent:+91 98450 12345"_s)) << seen.join(u' ').toStdString();
    EXPECT_TRUE(seen.contains(u"invoice:failed:99999 00001"_s));
    EXPECT_TRUE(seen.contains(u"invoice:sent:9845012345"_s));

    invoice(QString(), QString(), u"9999912345"_s); // a second customer, in the failing range
    const Answer bulk = call("POST", u"/messages/marketing"_s, owner,
                             QJsonObject {{u"channel"_s, u"whatsapp"_s}, {u"text"_s, u"Hello {customer}"_s}});
    ASSERT_EQ(bulk.status, 200);
    const int recipients = bulk.object().value(u"recipients"_s).toInt();
    // Two customers were made here, one reachable and one whose number starts with 99999. The
    // bound is a minimum, so other parties known to the server do not upset the test.
    EXPECT_GE(recipients, 2);
    // "sent" is a count while "failed" is a list, so the list's size is added to the count. The
    // sum must equal the recipients: nobody may be left out or counted twice.
    EXPECT_EQ(bulk.object().value(u"sent"_s).toInt() + bulk.object().value(u"failed"_s).toArray().size(),
              recipients);
    EXPECT_FALSE(bulk.object().value(u"failed"_s).toArray().isEmpty());
    // WhatsApp is still connected here, so the refusal shows that the connection is looked up for
    // the channel asked for and that one channel does not stand in for another.
    EXPECT_EQ(call("POST", u"/messages/marketing"_s, owner,
                   QJsonObject {{u"channel"_s, u"sms"_s}, {u"text"_s, u"x"_s}})
                  .status,
              400)
        << "SMS is not connected";
}

// ---- E-invoices ----

TEST_F(IntegrationRoutesTest, EinvoiceProblemsFilingRecordingAndCancelling)
{
    // With no GSTIN and no HSN code this invoice falls short in both party and line. The problems
    // are looked up by text and not counted, because others may be listed beside them, the firm's
    // own details not having been filled in yet.
    const QString bare = invoice(QString(), QString());
    const QJsonObject info = call("GET", u"/einvoice/"_s + bare, owner).object();
    const QStringList problems = info.value(u"einvoiceProblems"_s).toVariant().toStringList();
    EXPECT_TRUE(problems.contains(u"The party has no GSTIN."_s)) << problems.join(u" | ").toStdString();
    EXPECT_TRUE(problems.contains(u"Line 1 (Rice 25 kg) has no HSN code."_s))
        << problems.join(u" | ").toStdString();
    EXPECT_FALSE(info.value(u"portalConnected"_s).toBool());
    EXPECT_EQ(call("GET", u"/einvoice/"_s + bare + u"/einvoice-json"_s, owner).status, 400);

    // The firm's own GSTIN, address, city and PIN code count among the requirements, so they are
    // set before the complete invoice is tried. Without them the refusal below could come from the
    // firm's gaps and not from the missing portal connection.
    ASSERT_EQ(call("PATCH", u"/firm"_s, owner,
                   QJsonObject {{u"gstin"_s, u"27AAPFU0939F1ZV"_s},
                                {u"address"_s, u"12 MG Road"_s},
                                {u"city"_s, u"Pune"_s},
                                {u"pincode"_s, u"411001"_s}})
                  .status,
              200);
    const QString ready = invoice(u"27AAAAA0000A1Z5"_s, u"1006"_s);
    EXPECT_EQ(call("POST", u"/einvoice/"_s + ready + u"/generate"_s, owner).status, 400)
        << "portal not connected";
    ASSERT_EQ(save(u"einvoice"_s,
                   {{u"gstin"_s, u"27AAAAA0000A1Z5"_s},
                    {u"username"_s, u"u"_s},
                    {u"password"_s, u"p"_s},
                    {u"environment"_s, u"sandbox"_s}})
                  .status,
              200);
    const Answer generated = call("POST", u"/einvoice/"_s + ready + u"/generate"_s, owner);
    ASSERT_EQ(generated.status, 200);
    EXPECT_EQ(generated.object().value(u"einvoiceStatus"_s).toString(), u"generated"_s);
    EXPECT_EQ(generated.object().value(u"irn"_s).toString().size(), 64);

    const Answer cancelled =
        call("POST", u"/einvoice/"_s + ready + u"/cancel"_s, owner,
             QJsonObject {{u"reason"_s, u"2"_s}, {u"remark"_s, u"Cancelled"_s}, {u"onPortal"_s, true}});
    ASSERT_EQ(cancelled.status, 200);
    EXPECT_EQ(cancelled.object().value(u"einvoiceStatus"_s).toString(), u"cancelled"_s);
    // After cancelling, the key itself must be gone from the answer. An empty "irn" would fail
    // this check, so code reading the answer can take the key's presence to mean that a number is
    // held.
    EXPECT_FALSE(cancelled.object().contains(u"irn"_s));

    // A number can be entered by hand after a cancellation, and it is kept as given: "abc123" is
    // taken although a generated one has 64 characters. An empty number is refused with 400.
    const Answer recorded =
        call("POST", u"/einvoice/"_s + ready + u"/record"_s, owner, QJsonObject {{u"irn"_s, u"abc123"_s}});
    EXPECT_EQ(recorded.object().value(u"irn"_s).toString(), u"abc123"_s);
    EXPECT_EQ(
        call("POST", u"/einvoice/"_s + ready + u"/record"_s, owner, QJsonObject {{u"irn"_s, u""_s}}).status,
        400);
    // The document list shows the IRN.
    EXPECT_EQ(call("GET", u"/invoices/"_s + ready, owner).object().value(u"irn"_s).toString(), u"abc123"_s);

    // E-way bill: transport first, then the number.
    EXPECT_EQ(call("POST", u"/einvoice/"_s + ready + u"/eway/generate"_s, owner).status, 400);
    // The same generate request was refused just before with 400; the transport details are what
    // changes its outcome. The transporter id is sent as an explicit null, and with a road vehicle
    // and a distance given the list of e-way problems is still empty.
    const Answer moved = call("PUT", u"/einvoice/"_s + ready + u"/transport"_s, owner,
                              QJsonObject {{u"mode"_s, u"road"_s},
                                           {u"vehicleNo"_s, u"MH12AB1234"_s},
                                           {u"distanceKm"_s, 420},
                                           {u"transporterId"_s, QJsonValue()}});
    ASSERT_EQ(moved.status, 200);
    EXPECT_TRUE(moved.object().value(u"ewayProblems"_s).toArray().isEmpty());
    const Answer eway = call("POST", u"/einvoice/"_s + ready + u"/eway/generate"_s, owner);
    ASSERT_EQ(eway.status, 200);
    EXPECT_EQ(eway.object().value(u"ewayBillNo"_s).toString().size(), 12);

    // The file keeps the order it was written in.
    const Answer file = call("GET", u"/einvoice/"_s + ready + u"/einvoice-json"_s, owner);
    ASSERT_EQ(file.status, 200);
    EXPECT_TRUE(file.object().value(u"fileName"_s).toString().endsWith(u".json"_s));
    EXPECT_EQ(file.object().value(u"json"_s).toObject().value(u"Version"_s).toString(), u"1.1"_s);
}

// The files that leave for the portals: a firm and buyers with all the portal asks, and an invoice with line
// and bill discounts, three rates, cess, a charge and rounding.
class EinvoiceFileTest : public IntegrationRoutesTest
{
protected:
    // Completes the firm after the base fixture has its token. GoogleTest skips the test body when
    // SetUp fails fatally, so no file is compared for a firm that is only half filled in. The
    // state code 27 is what makes a sale local or interstate in the tests below.
    void SetUp() override
    {
        IntegrationRoutesTest::SetUp();
        ASSERT_EQ(call("PATCH", u"/firm"_s, owner,
                       QJsonObject {{u"gstin"_s, u"27AAPFU0939F1ZV"_s},
                                    {u"address"_s, u"12 MG Road, Camp"_s},
                                    {u"city"_s, u"Pune"_s},
                                    {u"pincode"_s, u"411001"_s},
                                    {u"stateCode"_s, u"27"_s}})
                      .status,
                  200);
    }

    // Starts from a complete buyer in state 29 and lays the given fields over it. A null removes
    // the field from the request, so {city: null} posts a party with no city at all, while any
    // other value, such as a PIN code of 56002, replaces the default.
    QString buyer(const QJsonObject &fields)
    {
        // The counter goes up before it is used, so the names run Buyer 1, Buyer 2 and so on.
        // Tests that make a buyer for each of their cases thus never reuse a name.
        QJsonObject party {{u"name"_s, QString(u"Buyer "_s + QString::number(++buyers))},
                           {u"gstin"_s, u"29AABCT1332L1ZT"_s},
                           {u"stateCode"_s, u"29"_s},
                           {u"billingAddress"_s, u"4 Residency Road"_s},
                           {u"city"_s, u"Bengaluru"_s},
                           {u"pincode"_s, u"560025"_s}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.value().isNull())
                party.remove(it.key());
            else
                party.insert(it.key(), it.value());
        }
        const Answer p = call("POST", u"/parties"_s, owner, party);
        EXPECT_EQ(p.status, 201) << p.errorMessage().toStdString();
        return idOf(p);
    }

    // Posts the sale without line amounts or totals and returns the server's own answer. Tests
    // compare the files with these computed figures, so the tax rules are not repeated here, and a
    // file that differs from its document is what fails.
    QJsonObject sale(const QString &partyId, const QString &stateOfSupply, const QJsonObject &more = {})
    {
        const auto line = [](const char *name, double qty, double price, double rate, const char *hsn,
                             const char *unit, const QJsonObject &extra = {}) {
            QJsonObject l {{u"name"_s, QString::fromUtf8(name)},
                           {u"quantity"_s, qty},
                           {u"price"_s, price},
                           {u"gstRate"_s, rate},
                           {u"hsnCode"_s, QString::fromLatin1(hsn)},
                           {u"unit"_s, QString::fromLatin1(unit)}};
            for (auto it = extra.begin(); it != extra.end(); ++it)
                l.insert(it.key(), it.value());
            return l;
        };
        // The lines come to 3 x 1250 less 10% = 3375.00, 24 x 100 less 37.50 = 2362.50, and
        // 999.99, before the bill discount and tax. They also differ in kind: "BAG" passes through
        // as a unit, "Bottle" has to become BTL, and the repair work has no unit and must be
        // marked as a service.
        QJsonObject body {
            {u"type"_s, u"sale"_s},
            {u"partyId"_s, partyId},
            {u"stateOfSupply"_s, stateOfSupply},
            {u"invoiceDate"_s, u"2026-12-17"_s},
            {u"lines"_s,
             QJsonArray {line("Basmati rice", 3, 1250, 5, "1006", "BAG", {{u"discountPct"_s, 10}}),
                         line("Cola 300 ml", 24, 100, 28, "22021010", "Bottle",
                              {{u"cessRate"_s, 12}, {u"discountAmount"_s, 37.5}}),
                         line("Repair work", 1, 999.99, 18, "998729", "")}},
            {u"discountAmount"_s, 123.45},
            {u"charges"_s, QJsonArray {QJsonObject {{u"name"_s, u"Freight"_s}, {u"amount"_s, 150}}}},
            {u"roundOff"_s, true}};
        // The extra fields go in last, so they can replace a default as well as add a new key.
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        const Answer made = call("POST", u"/invoices"_s, owner, body);
        EXPECT_EQ(made.status, 201) << made.errorMessage().toStdString();
        return made.object();
    }

    // The kind is the last part of the path, "einvoice-json" or "eway-json". When the request
    // fails the error message is reported and an empty object is returned, so the caller's
    // comparisons go on and fail too.
    QJsonObject file(const QString &id, const char *kind)
    {
        const Answer answer = call("GET", u"/einvoice/"_s + id + u"/"_s + QLatin1String(kind), owner);
        EXPECT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        return answer.object().value(u"json"_s).toObject();
    }

    // Rail is chosen with no vehicle number but with a transporter and a document, so the file has
    // to carry the code for rail, "2", and the document's date, turned round from 2026-12-18 to
    // 18/12/2026. An e-way file needs this step first.
    void giveTransport(const QString &id)
    {
        ASSERT_EQ(call("PUT", u"/einvoice/"_s + id + u"/transport"_s, owner,
                       QJsonObject {{u"mode"_s, u"rail"_s},
                                    {u"vehicleNo"_s, QJsonValue()},
                                    {u"transporterId"_s, u"27AAACR5055K1ZF"_s},
                                    {u"transporterName"_s, u"Rail Cargo"_s},
                                    {u"docNo"_s, u"RR-5521"_s},
                                    {u"docDate"_s, u"2026-12-18"_s},
                                    {u"distanceKm"_s, 842}})
                      .status,
                  200);
    }

    // A figure as a count of paise, so that sums compare exactly.
    static qint64 paise(const QJsonValue &value) { return qRound64(value.toDouble() * 100); }

    // Counts the buyers made in the running test. GoogleTest builds a new fixture object for each
    // test, so it starts again at 0.
    int buyers = 0;
};

// The e-invoice file had the parties as GSTIN and name only, lines without unit, taxable value, tax or cess,
// the total alone and the date as 2026-12-17: the portal refused it. It follows the portal's format in every
// field it requires, with the document's figures to the paisa, within the state and across states alike.
TEST_F(EinvoiceFileTest, TheEinvoiceFileCarriesThePartiesLinesAndFiguresOfTheDocument)
{
    struct Case
    {
        const char *name;
        QString stateOfSupply;
        bool interState;
    };
    // The buyer is in state 29 in both cases and just the place of supply changes. With the firm
    // in 27, supply to 27 is local and bears CGST and SGST, and supply to 29 bears IGST, so the
    // buyer's own state must not decide the tax.
    const Case cases[] = {{"within the state", u"27"_s, false}, {"across states", u"29"_s, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString partyId = buyer({});
        const QJsonObject invoice = sale(partyId, c.stateOfSupply);
        // These two are conditions for the rest to mean anything. A sale with the wrong kind of
        // tax, or with no cess, would let many of the comparisons below pass as zero against zero.
        ASSERT_EQ(invoice.value(u"interState"_s).toBool(), c.interState);
        ASSERT_GT(paise(invoice.value(u"cess"_s)), 0);
        const QJsonObject json = file(invoice[u"id"_s].toString(), "einvoice-json");

        EXPECT_EQ(json[u"Version"_s].toString(), u"1.1"_s);
        const QJsonObject tran = json[u"TranDtls"_s].toObject();
        EXPECT_EQ(tran[u"TaxSch"_s].toString(), u"GST"_s);
        EXPECT_EQ(tran[u"SupTyp"_s].toString(), u"B2B"_s);
        EXPECT_EQ(tran[u"RegRev"_s].toString(), u"N"_s);
        EXPECT_EQ(tran[u"IgstOnIntra"_s].toString(), u"N"_s);
        const QJsonObject doc = json[u"DocDtls"_s].toObject();
        EXPECT_EQ(doc[u"Typ"_s].toString(), u"INV"_s);
        EXPECT_EQ(doc[u"No"_s].toString(), invoice[u"number"_s].toString());
        EXPECT_EQ(doc[u"Dt"_s].toString(), u"17/12/2026"_s);

        const QJsonObject seller = json[u"SellerDtls"_s].toObject();
        EXPECT_EQ(seller[u"Gstin"_s].toString(), u"27AAPFU0939F1ZV"_s);
        EXPECT_EQ(seller[u"LglNm"_s].toString(), u"Demo Traders"_s);
        EXPECT_EQ(seller[u"Addr1"_s].toString(), u"12 MG Road, Camp"_s);
        EXPECT_EQ(seller[u"Loc"_s].toString(), u"Pune"_s);
        // The PIN code is read as a JSON number and the state code as a string. toInt gives 0 for
        // a string, so a PIN code written in quotes would fail here.
        EXPECT_EQ(seller[u"Pin"_s].toInt(), 411001);
        EXPECT_EQ(seller[u"Stcd"_s].toString(), u"27"_s);
        const QJsonObject buyerDetails = json[u"BuyerDtls"_s].toObject();
        EXPECT_EQ(buyerDetails[u"Gstin"_s].toString(), u"29AABCT1332L1ZT"_s);
        EXPECT_EQ(buyerDetails[u"LglNm"_s].toString(), invoice[u"partyName"_s].toString());
        EXPECT_EQ(buyerDetails[u"Pos"_s].toString(), c.stateOfSupply);
        EXPECT_EQ(buyerDetails[u"Addr1"_s].toString(), u"4 Residency Road"_s);
        EXPECT_EQ(buyerDetails[u"Loc"_s].toString(), u"Bengaluru"_s);
        EXPECT_EQ(buyerDetails[u"Pin"_s].toInt(), 560025);
        EXPECT_EQ(buyerDetails[u"Stcd"_s].toString(), u"29"_s);

        // Each line: its unit in the portal's codes, its figures as the document has them, and the portal's
        // own sums holding (gross less discount is the taxable value; the taxable value, tax and cess the
        // line's value).
        const QJsonArray items = json[u"ItemList"_s].toArray();
        const QJsonArray lines = invoice[u"lines"_s].toArray();
        // Fatal on purpose: the loop uses its index on the document's lines and on the two
        // expected lists of three, so a different number of items must stop the test before
        // anything is read past the end.
        ASSERT_EQ(items.size(), 3);
        const QStringList units {u"BAG"_s, u"BTL"_s, u"OTH"_s};
        const QStringList services {u"N"_s, u"N"_s, u"Y"_s};
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QJsonObject item = items[i].toObject();
            const QJsonObject line = lines[i].toObject();
            EXPECT_EQ(item[u"SlNo"_s].toString(), QString::number(i + 1));
            EXPECT_EQ(item[u"PrdDesc"_s].toString(), line[u"name"_s].toString());
            EXPECT_EQ(item[u"IsServc"_s].toString(), services[i]);
            EXPECT_EQ(item[u"HsnCd"_s].toString(), line[u"hsnCode"_s].toString());
            EXPECT_EQ(item[u"Qty"_s].toDouble(), line[u"quantity"_s].toDouble());
            EXPECT_EQ(item[u"Unit"_s].toString(), units[i]);
            // Amounts are compared in whole paise because doubles seldom hold them exactly: 999.99
            // times 100 may land a hair off 99999, and rounding brings it back. Adding the doubles
            // themselves could make correct sums look unequal.
            EXPECT_EQ(paise(item[u"AssAmt"_s]), paise(line[u"taxableValue"_s]));
            EXPECT_EQ(paise(item[u"TotAmt"_s]) - paise(item[u"Discount"_s]), paise(item[u"AssAmt"_s]));
            EXPECT_EQ(paise(item[u"UnitPrice"_s]), paise(line[u"price"_s]));
            EXPECT_EQ(item[u"GstRt"_s].toDouble(), line[u"gstRate"_s].toDouble());
            EXPECT_EQ(paise(item[u"CgstAmt"_s]), paise(line[u"cgst"_s]));
            EXPECT_EQ(paise(item[u"SgstAmt"_s]), paise(line[u"sgst"_s]));
            EXPECT_EQ(paise(item[u"IgstAmt"_s]), paise(line[u"igst"_s]));
            EXPECT_EQ(item[u"CesRt"_s].toDouble(), line[u"cessRate"_s].toDouble());
            EXPECT_EQ(paise(item[u"CesAmt"_s]), paise(line[u"cess"_s]));
            EXPECT_EQ(paise(item[u"CesNonAdvlAmt"_s]), 0);
            EXPECT_EQ(paise(item[u"TotItemVal"_s]), paise(line[u"amount"_s]));
            EXPECT_EQ(paise(item[u"TotItemVal"_s]),
                      paise(item[u"AssAmt"_s]) + paise(item[u"CgstAmt"_s]) + paise(item[u"SgstAmt"_s])
                          + paise(item[u"IgstAmt"_s]) + paise(item[u"CesAmt"_s]));
            // Compares two truths: IGST must be above zero across states and must not be within
            // the state. This works for all three lines because none of them has a rate of zero.
            EXPECT_EQ(c.interState, paise(item[u"IgstAmt"_s]) > 0);
        }

        const QJsonObject values = json[u"ValDtls"_s].toObject();
        EXPECT_EQ(paise(values[u"AssVal"_s]), paise(invoice[u"taxableAmount"_s]));
        EXPECT_EQ(paise(values[u"CgstVal"_s]), paise(invoice[u"cgst"_s]));
        EXPECT_EQ(paise(values[u"SgstVal"_s]), paise(invoice[u"sgst"_s]));
        EXPECT_EQ(paise(values[u"IgstVal"_s]), paise(invoice[u"igst"_s]));
        EXPECT_EQ(paise(values[u"CesVal"_s]), paise(invoice[u"cess"_s]));
        // The freight of 150 rupees as paise. It must appear among the other charges, since the
        // three items hold the goods and the service and not the freight.
        EXPECT_EQ(paise(values[u"OthChrg"_s]), 15000);
        EXPECT_EQ(paise(values[u"RndOffAmt"_s]), paise(invoice[u"roundOff"_s]));
        EXPECT_EQ(paise(values[u"TotInvVal"_s]), paise(invoice[u"total"_s]));
        // The parts must add up to the total within the file itself, not just agree with the
        // document one by one. The rounding is added with its sign, so it may raise or lower the
        // total, and the discount is taken off at the end.
        EXPECT_EQ(paise(values[u"TotInvVal"_s]),
                  paise(values[u"AssVal"_s]) + paise(values[u"CgstVal"_s]) + paise(values[u"SgstVal"_s])
                      + paise(values[u"IgstVal"_s]) + paise(values[u"CesVal"_s]) + paise(values[u"OthChrg"_s])
                      + paise(values[u"RndOffAmt"_s]) - paise(values[u"Discount"_s]));
    }
}

// The e-way bill file held only the transport boxes, the mode as "road" and an empty IRN: it carries the
// document, the two parties, the items and the values, with the format's codes.
TEST_F(EinvoiceFileTest, TheEwayBillFileCarriesTheDocumentPartiesItemsAndValues)
{
    struct Case
    {
        const char *name;
        QString stateOfSupply;
        bool interState;
    };
    const Case cases[] = {{"within the state", u"27"_s, false}, {"across states", u"29"_s, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject invoice = sale(buyer({}), c.stateOfSupply);
        const QString id = invoice[u"id"_s].toString();
        // The transport has to be saved before the file is asked for; without it the e-way bill is
        // not given and the helper would return an empty object.
        giveTransport(id);
        const QJsonObject json = file(id, "eway-json");
        const QJsonArray bills = json[u"billLists"_s].toArray();
        ASSERT_EQ(bills.size(), 1);
        const QJsonObject bill = bills[0].toObject();
        EXPECT_EQ(bill[u"supplyType"_s].toString(), u"O"_s);
        EXPECT_EQ(bill[u"subSupplyType"_s].toString(), u"1"_s);
        EXPECT_EQ(bill[u"docType"_s].toString(), u"INV"_s);
        EXPECT_EQ(bill[u"docNo"_s].toString(), invoice[u"number"_s].toString());
        EXPECT_EQ(bill[u"docDate"_s].toString(), u"17/12/2026"_s);
        EXPECT_EQ(bill[u"fromGstin"_s].toString(), u"27AAPFU0939F1ZV"_s);
        EXPECT_EQ(bill[u"fromTrdName"_s].toString(), u"Demo Traders"_s);
        EXPECT_EQ(bill[u"fromAddr1"_s].toString(), u"12 MG Road, Camp"_s);
        EXPECT_EQ(bill[u"fromPlace"_s].toString(), u"Pune"_s);
        EXPECT_EQ(bill[u"fromPincode"_s].toInt(), 411001);
        // Here the state codes are numbers, while the e-invoice file has them as strings, so the
        // two formats cannot share one way of writing a party.
        EXPECT_EQ(bill[u"fromStateCode"_s].toInt(), 27);
        EXPECT_EQ(bill[u"actFromStateCode"_s].toInt(), 27);
        EXPECT_EQ(bill[u"toGstin"_s].toString(), u"29AABCT1332L1ZT"_s);
        EXPECT_EQ(bill[u"toTrdName"_s].toString(), invoice[u"partyName"_s].toString());
        EXPECT_EQ(bill[u"toAddr1"_s].toString(), u"4 Residency Road"_s);
        EXPECT_EQ(bill[u"toPlace"_s].toString(), u"Bengaluru"_s);
        EXPECT_EQ(bill[u"toPincode"_s].toInt(), 560025);
        // The buyer's state, and the state the goods go to (the place of supply).
        EXPECT_EQ(bill[u"toStateCode"_s].toInt(), 29);
        // In the local case the two codes part: the buyer is registered in 29 but the goods go to
        // 27. Filling both from the buyer's address would pass across states and fail here.
        EXPECT_EQ(bill[u"actToStateCode"_s].toInt(), c.stateOfSupply.toInt());
        EXPECT_EQ(bill[u"transactionType"_s].toInt(), 1);
        EXPECT_EQ(paise(bill[u"totalValue"_s]), paise(invoice[u"taxableAmount"_s]));
        EXPECT_EQ(paise(bill[u"cgstValue"_s]), paise(invoice[u"cgst"_s]));
        EXPECT_EQ(paise(bill[u"sgstValue"_s]), paise(invoice[u"sgst"_s]));
        EXPECT_EQ(paise(bill[u"igstValue"_s]), paise(invoice[u"igst"_s]));
        EXPECT_EQ(paise(bill[u"cessValue"_s]), paise(invoice[u"cess"_s]));
        EXPECT_EQ(paise(bill[u"totInvValue"_s]), paise(invoice[u"total"_s]));
        // This sum has no rounding and no discount of its own. Set beside the e-invoice sum, which
        // has the same taxable value, taxes and total, it means that OthValue and
        // cessNonAdvolValue together carry the charge plus the rounding less the discount.
        EXPECT_EQ(paise(bill[u"totInvValue"_s]),
                  paise(bill[u"totalValue"_s]) + paise(bill[u"cgstValue"_s]) + paise(bill[u"sgstValue"_s])
                      + paise(bill[u"igstValue"_s]) + paise(bill[u"cessValue"_s])
                      + paise(bill[u"cessNonAdvolValue"_s]) + paise(bill[u"OthValue"_s]));
        EXPECT_EQ(bill[u"transMode"_s].toString(), u"2"_s);
        // The distance is saved as the number 842 and must leave as a string, since toString gives
        // an empty string for a JSON number.
        EXPECT_EQ(bill[u"transDistance"_s].toString(), u"842"_s);
        EXPECT_EQ(bill[u"transporterId"_s].toString(), u"27AAACR5055K1ZF"_s);
        EXPECT_EQ(bill[u"transporterName"_s].toString(), u"Rail Cargo"_s);
        EXPECT_EQ(bill[u"transDocNo"_s].toString(), u"RR-5521"_s);
        EXPECT_EQ(bill[u"transDocDate"_s].toString(), u"18/12/2026"_s);
        EXPECT_EQ(bill[u"vehicleType"_s].toString(), u"R"_s);

        const QJsonArray items = bill[u"itemList"_s].toArray();
        const QJsonArray lines = invoice[u"lines"_s].toArray();
        ASSERT_EQ(items.size(), 3);
        qint64 taxable = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const QJsonObject item = items[i].toObject();
            const QJsonObject line = lines[i].toObject();
            EXPECT_EQ(item[u"itemNo"_s].toInt(), i + 1);
            EXPECT_EQ(item[u"productName"_s].toString(), line[u"name"_s].toString());
            // The document holds the HSN code as text and this format wants a number, so
            // "22021010" must arrive as 22021010. toInteger reads it as a 64-bit value.
            EXPECT_EQ(item[u"hsnCode"_s].toInteger(), line[u"hsnCode"_s].toString().toLongLong());
            EXPECT_EQ(item[u"quantity"_s].toDouble(), line[u"quantity"_s].toDouble());
            // The extra parentheses are needed: the preprocessor does not treat braces as
            // grouping, so the commas in the list would otherwise split it into more macro
            // arguments.
            EXPECT_EQ(item[u"qtyUnit"_s].toString(), (QStringList {u"BAG"_s, u"BTL"_s, u"OTH"_s}[i]));
            EXPECT_EQ(paise(item[u"taxableAmount"_s]), paise(line[u"taxableValue"_s]));
            const double rate = line[u"gstRate"_s].toDouble();
            // The rate goes wholly to IGST across states and is halved within the state: 28
            // becomes 14 and 14, and 5 becomes 2.5 and 2.5. These halves are exact in a double, so
            // they can be compared without rounding.
            EXPECT_EQ(item[u"igstRate"_s].toDouble(), c.interState ? rate : 0);
            EXPECT_EQ(item[u"cgstRate"_s].toDouble(), c.interState ? 0 : rate / 2);
            EXPECT_EQ(item[u"sgstRate"_s].toDouble(), c.interState ? 0 : rate / 2);
            EXPECT_EQ(item[u"cessRate"_s].toDouble(), line[u"cessRate"_s].toDouble());
            taxable += paise(item[u"taxableAmount"_s]);
        }
        // Adds up the items' taxable amounts to check the bill's header against its own lines, so
        // that a figure rounded differently in one of the two places shows.
        EXPECT_EQ(taxable, paise(bill[u"totalValue"_s]));
    }
}

// What the firm or the buyer lacks for the files is listed among the problems, and the files are not given
// until it is filled in.
TEST_F(EinvoiceFileTest, WhatTheFirmOrTheBuyerLacksIsListedAndNoFileIsGivenWithout)
{
    struct Case
    {
        const char *name;
        QJsonObject firm; // fields of the firm to clear
        QJsonObject party; // fields of the buyer, null to leave out
        QString problem;
    };
    // Each row takes away or spoils a single field of an otherwise complete sale, and so expects a
    // single message. The last row has a PIN code that is present but five digits long, which must
    // be reported in the same words as a missing one.
    const Case cases[] = {
        {"the firm's address", {{u"address"_s, QJsonValue()}}, {}, u"Your firm has no address."_s},
        {"the firm's city", {{u"city"_s, QJsonValue()}}, {}, u"Your firm has no city."_s},
        {"the firm's PIN code", {{u"pincode"_s, QJsonValue()}}, {}, u"Your firm has no 6-digit PIN code."_s},
        {"the firm's GSTIN", {{u"gstin"_s, QJsonValue()}}, {}, u"Your firm has no GSTIN."_s},
        {"the buyer's address", {}, {{u"billingAddress"_s, QJsonValue()}}, u"The party has no address."_s},
        {"the buyer's city", {}, {{u"city"_s, QJsonValue()}}, u"The party has no city."_s},
        {"the buyer's PIN code", {}, {{u"pincode"_s, QJsonValue()}}, u"The party has no 6-digit PIN code."_s},
        {"a PIN code of five digits",
         {},
         {{u"pincode"_s, u"56002"_s}},
         u"The party has no 6-digit PIN code."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sale is made while the firm is still complete and the firm's field is cleared
        // afterwards. The problem must show all the same, so the check has to look at the firm as
        // it stands now and not as it was when the invoice was made.
        const QJsonObject invoice = sale(buyer(c.party), u"29"_s);
        const QString id = invoice[u"id"_s].toString();
        // The transport is filled in so that the e-way list can be compared exactly; otherwise the
        // missing transport could stand beside the one problem the row is about.
        giveTransport(id);
        QJsonObject restore;
        if (!c.firm.isEmpty()) {
            const QJsonObject firm = call("GET", u"/firm"_s, owner).object();
            // The present values are read before they are cleared, and just for the fields this
            // row touches. The rows share one firm, so without putting them back at the end the
            // next row would report this row's gap as well as its own.
            for (auto it = c.firm.begin(); it != c.firm.end(); ++it)
                restore.insert(it.key(), firm.value(it.key()));
            ASSERT_EQ(call("PATCH", u"/firm"_s, owner, c.firm).status, 200);
        }
        const QJsonObject info = call("GET", u"/einvoice/"_s + id, owner).object();
        // The lists are compared whole, so an extra problem fails the row just as a missing one
        // does, and both files must name the same gap.
        EXPECT_EQ(info[u"einvoiceProblems"_s].toVariant().toStringList(), QStringList {c.problem});
        EXPECT_EQ(info[u"ewayProblems"_s].toVariant().toStringList(), QStringList {c.problem});
        const Answer einvoice = call("GET", u"/einvoice/"_s + id + u"/einvoice-json"_s, owner);
        EXPECT_EQ(einvoice.status, 400);
        EXPECT_EQ(einvoice.errorMessage(), c.problem);
        EXPECT_EQ(call("GET", u"/einvoice/"_s + id + u"/eway-json"_s, owner).status, 400);
        if (!restore.isEmpty()) {
            ASSERT_EQ(call("PATCH", u"/firm"_s, owner, restore).status, 200);
        }
    }
}

// The buyer's address is the one the document was issued to: an address typed on the invoice for a party
// that has none is not asked for again, and the files carry the document's address, without the city and
// PIN code that have fields of their own.
TEST_F(EinvoiceFileTest, TheBuyersAddressIsTheDocumentsFirstThenThePartys)
{
    struct Case
    {
        const char *name;
        QJsonObject party; // fields of the buyer, null to leave out
        // Undefined stands for "send no such key", which differs from null, a value that could be
        // sent. The row that uses it leaves the server to take over the party's address.
        QJsonValue billingAddress; // what the document names, undefined for none
        QString addr1;
    };
    // The rows go through the order of choice: the document's address when the party has none, the
    // document's over the party's, and the party's when the document names none. In the second,
    // the line break must become a comma and a space, giving "22 Church Street, Shivajinagar".
    const Case cases[] = {
        {"typed on the document, the party has none",
         {{u"billingAddress"_s, QJsonValue()}},
         u"9 Brigade Road"_s,
         u"9 Brigade Road"_s},
        {"the document's own over the party's",
         {},
         u"22 Church Street\nShivajinagar"_s,
         u"22 Church Street, Shivajinagar"_s},
        {"the document's copy of the party's, city and PIN added",
         {},
         QJsonValue(QJsonValue::Undefined),
         u"4 Residency Road"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject more;
        if (!c.billingAddress.isUndefined())
            more.insert(u"billingAddress"_s, c.billingAddress);
        const QString id = sale(buyer(c.party), u"29"_s, more)[u"id"_s].toString();
        giveTransport(id);
        const QJsonObject info = call("GET", u"/einvoice/"_s + id, owner).object();
        EXPECT_EQ(info[u"einvoiceProblems"_s].toArray(), QJsonArray {});
        EXPECT_EQ(info[u"ewayProblems"_s].toArray(), QJsonArray {});
        const QJsonObject buyerDetails = file(id, "einvoice-json")[u"BuyerDtls"_s].toObject();
        // The street must come without the city and PIN code, which are checked in Loc and Pin
        // next. In the last row that means exactly "4 Residency Road", whatever the document's
        // copy had added to it.
        EXPECT_EQ(buyerDetails[u"Addr1"_s].toString(), c.addr1);
        EXPECT_EQ(buyerDetails[u"Loc"_s].toString(), u"Bengaluru"_s);
        EXPECT_EQ(buyerDetails[u"Pin"_s].toInt(), 560025);
        const QJsonObject bill = file(id, "eway-json")[u"billLists"_s].toArray().at(0).toObject();
        EXPECT_EQ(bill[u"toAddr1"_s].toString(), c.addr1);
    }
}

// ---- Payment links ----

TEST_F(IntegrationRoutesTest, APaidLinkRecordsAPaymentInOnce)
{
    // The simple invoice has no buyer details beyond name and phone and a total of 1000, which is
    // also the amount the link must ask for.
    const QString id = invoice(QString(), QString());
    const QString path = u"/online-payments/invoices/"_s + id + u"/link"_s;
    EXPECT_EQ(call("POST", path, owner).status, 400) << "no gateway yet";
    ASSERT_EQ(
        save(u"razorpay"_s, {{u"keyId"_s, u"rzp_test_1"_s}, {u"keySecret"_s, u"s3cret-key-value"_s}}).status,
        200);
    const QJsonObject link = call("POST", path, owner).object();
    EXPECT_EQ(link.value(u"amount"_s).toDouble(), 1000);
    // Asking again while the link is open must give back the same id. A second link for one
    // invoice would let the customer pay it twice.
    EXPECT_EQ(call("POST", path, owner).object().value(u"id"_s), link.value(u"id"_s))
        << "the same link again";
    const QString refresh = u"/online-payments/links/"_s + link.value(u"id"_s).toString() + u"/refresh"_s;
    // A refresh before any payment leaves the status at "created". This is the baseline for the
    // change to "paid" after the test payment.
    EXPECT_EQ(call("POST", refresh, owner).object().value(u"status"_s).toString(), u"created"_s);

    ASSERT_EQ(
        call("POST", u"/online-payments/links/"_s + link.value(u"id"_s).toString() + u"/test-pay"_s, owner)
            .status,
        200);
    // The status is refreshed twice after the payment on purpose: the second must find the payment
    // already recorded and add nothing, which the count of payments below confirms.
    EXPECT_EQ(call("POST", refresh, owner).object().value(u"status"_s).toString(), u"paid"_s);
    EXPECT_EQ(call("POST", refresh, owner).object().value(u"status"_s).toString(), u"paid"_s);
    const QJsonObject paid = call("GET", u"/invoices/"_s + id, owner).object();
    EXPECT_EQ(paid.value(u"balance"_s).toDouble(), 0);
    EXPECT_EQ(call("GET", u"/parties/"_s + paid.value(u"partyId"_s).toString(), owner)
                  .object()
                  .value(u"balance"_s)
                  .toDouble(),
              0)
        << "the party owes nothing once its only invoice is paid";
    int payments = 0;
    // Looks through the allocations of all incoming payments and adds 1 for each that names this
    // invoice, the comparison counting as 0 or 1. A payment recorded once more by the second
    // refresh would make it 2, even if the balance still read 0.
    for (const QJsonValue &p : call("GET", u"/payments?type=in"_s, owner).array()) {
        for (const QJsonValue &a : p.toObject().value(u"allocations"_s).toArray())
            payments += a.toObject().value(u"invoiceId"_s).toString() == id;
    }
    EXPECT_EQ(payments, 1);
    // A salesman kept to his own documents neither reaches nor refreshes the link of the owner's invoice.
    const QString salesman = salesmanToken();
    // The answer is 404 and not 403, so a salesman is not told that the owner's invoice or link
    // exists. The path and the link id are the same ones that worked for the owner above.
    EXPECT_EQ(call("POST", path, salesman).status, 404);
    EXPECT_EQ(call("POST", refresh, salesman).status, 404);
    EXPECT_TRUE(call("GET", u"/online-payments/webhook-url"_s, owner)
                    .object()
                    .value(u"url"_s)
                    .toString()
                    .startsWith(u"https://"_s));
}

// ---- Google listing ----

TEST_F(IntegrationRoutesTest, GoogleListingOnceConnected)
{
    // The locations need a connection, but the address for signing in must be available without
    // one, since it is the way to get connected.
    EXPECT_EQ(call("GET", u"/google-profile/locations"_s, owner).status, 400);
    EXPECT_TRUE(call("GET", u"/google-profile/auth-url"_s, owner)
                    .object()
                    .value(u"url"_s)
                    .toString()
                    .startsWith(u"https://accounts.google.com/"_s));
    ASSERT_EQ(call("POST", u"/google-profile/test-connect"_s, owner).status, 200);
    EXPECT_TRUE(provider(u"google_profile"_s).value(u"connected"_s).toBool());
    const QJsonArray locations = call("GET", u"/google-profile/locations"_s, owner).array();
    // Fatal, because first() must not be called on an empty array, and the location sent next is
    // taken from there.
    ASSERT_FALSE(locations.isEmpty());
    // The location is sent back just as the list gave it, and its title must then show in the
    // provider's info, so the choice is read from the integrations list and not merely from the
    // status.
    ASSERT_EQ(call("POST", u"/google-profile/location"_s, owner, locations.first()).status, 200);
    EXPECT_EQ(provider(u"google_profile"_s).value(u"info"_s).toObject().value(u"location"_s),
              locations.first().toObject().value(u"title"_s));
    ASSERT_EQ(call("POST", u"/google-profile/reviews/reply"_s, owner,
                   QJsonObject {{u"reviewId"_s, u"r3"_s}, {u"comment"_s, u"Sorry to hear that."_s}})
                  .status,
              200);
    const QJsonObject reviews = call("GET", u"/google-profile/reviews"_s, owner).object();
    // The reply is looked for at index 2, where the review r3 is expected, the third in the list.
    // The match therefore depends on the order of the reviews as well as on the id.
    EXPECT_EQ(reviews.value(u"reviews"_s).toArray().at(2).toObject().value(u"reply"_s).toString(),
              u"Sorry to hear that."_s);
    // A summary of two blanks is refused like an empty one, so the text must be trimmed before it
    // is checked.
    EXPECT_EQ(call("POST", u"/google-profile/posts"_s, owner, QJsonObject {{u"summary"_s, u"  "_s}}).status,
              400);
    // The listing is removed by the same route as the key-based providers, although it was
    // connected by a route of its own.
    EXPECT_EQ(call("DELETE", u"/integrations/google_profile"_s, owner).status, 204);
    EXPECT_FALSE(provider(u"google_profile"_s).value(u"connected"_s).toBool());
}

} // namespace
} // namespace orvane::test
