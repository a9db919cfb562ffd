#include "devserver_fixture.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

class IntegrationRoutesTest : public DevServerTest
{
protected:
    IntegrationRoutesTest() { m_limits.integrationTestRoutes = true; }

    void SetUp() override
    {
        DevServerTest::SetUp();
        owner = ownerToken();
    }

    QJsonObject provider(const QString &id)
    {
        for (const QJsonValue &v : call("GET", u"/integrations"_s, owner).array()) {
            if (v.toObject().value(u"provider"_s).toString() == id)
                return v.toObject();
        }
        return {};
    }

    Answer save(const QString &id, const QJsonObject &values)
    {
        return call("PUT", u"/integrations/"_s + id, owner, QJsonObject {{u"values"_s, values}});
    }

    void connectWhatsapp()
    {
        ASSERT_EQ(save(u"whatsapp"_s,
                       {{u"phoneNumberId"_s, u"1234"_s}, {u"accessToken"_s, u"EAAG-secret-token-9876"_s}})
                      .status,
                  200);
    }

    // A party and a sale invoice of one line; `gstin` and `hsn` may be left empty.
    QString invoice(const QString &gstin, const QString &hsn, const QString &phone = u"9845012345"_s)
    {
        QJsonObject party {{u"name"_s, u"Kiran Stores"_s}, {u"phone"_s, phone}};
        if (!gstin.isEmpty())
            party.insert(u"gstin"_s, gstin);
        const Answer p = call("POST", u"/parties"_s, owner, party);
        EXPECT_EQ(p.status, 201);
        const QJsonObject line {{u"name"_s, u"Rice 25 kg"_s},
                                {u"quantity"_s, 1},
                                {u"price"_s, 1000},
                                {u"hsnCode"_s, hsn},
                                {u"amount"_s, 1000}};
        const Answer i = call("POST", u"/invoices"_s, owner,
                              QJsonObject {{u"type"_s, u"sale"_s},
                                           {u"partyId"_s, p.object().value(u"id"_s)},
                                           {u"invoiceDate"_s, u"2026-12-01"_s},
                                           {u"lines"_s, QJsonArray {line}},
                                           {u"total"_s, 1000}});
        EXPECT_EQ(i.status, 201) << i.errorMessage().toStdString();
        return i.object().value(u"id"_s).toString();
    }

    QString owner;
};

// ---- Key forms ----

TEST_F(IntegrationRoutesTest, SecretsAreKeptButOnlyAnsweredAsAMarker)
{
    const QStringList order {u"whatsapp"_s, u"sms"_s, u"einvoice"_s, u"razorpay"_s, u"google_profile"_s};
    QStringList listed;
    for (const QJsonValue &v : call("GET", u"/integrations"_s, owner).array())
        listed << v.toObject().value(u"provider"_s).toString();
    EXPECT_EQ(listed, order);

    EXPECT_EQ(save(u"whatsapp"_s, {{u"phoneNumberId"_s, u"1234"_s}}).errorMessage(),
              u"Access token is required"_s);
    connectWhatsapp();
    const Answer all = call("GET", u"/integrations"_s, owner);
    EXPECT_FALSE(QJsonDocument(all.array()).toJson().contains("EAAG-secret-token-9876"));
    QJsonObject whatsapp = provider(u"whatsapp"_s);
    EXPECT_TRUE(whatsapp.value(u"connected"_s).toBool());
    const QJsonObject token = whatsapp.value(u"fields"_s).toArray().at(1).toObject();
    EXPECT_EQ(token.value(u"stored"_s).toString(), u"••••9876"_s);
    EXPECT_FALSE(token.contains(u"value"_s));
    EXPECT_EQ(whatsapp.value(u"fields"_s).toArray().at(0).toObject().value(u"value"_s).toString(), u"1234"_s);

    // An empty secret keeps the one held; a new one replaces it.
    ASSERT_EQ(save(u"whatsapp"_s, {{u"phoneNumberId"_s, u"5678"_s}, {u"accessToken"_s, u""_s}}).status, 200);
    EXPECT_EQ(
        provider(u"whatsapp"_s).value(u"fields"_s).toArray().at(1).toObject().value(u"stored"_s).toString(),
        u"••••9876"_s);

    EXPECT_EQ(save(u"einvoice"_s,
                   {{u"gstin"_s, u"27AAAAA0000A1Z5"_s},
                    {u"username"_s, u"u"_s},
                    {u"password"_s, u"p"_s},
                    {u"environment"_s, u"staging"_s}})
                  .errorMessage(),
              u"Choose Environment"_s);
    EXPECT_EQ(save(u"google_profile"_s, {}).status, 400);
    EXPECT_EQ(save(u"nothing"_s, {}).status, 404);

    EXPECT_EQ(call("DELETE", u"/integrations/whatsapp"_s, owner).status, 204);
    EXPECT_FALSE(provider(u"whatsapp"_s).value(u"connected"_s).toBool());
    EXPECT_EQ(call("GET", u"/integrations"_s, salesmanToken()).status, 403);
}

// ---- Messages ----

TEST_F(IntegrationRoutesTest, MessagesAreLoggedAndTheTestRangeFails)
{
    const QString id = invoice(u"27AAAAA0000A1Z5"_s, u"1006"_s);
    const QJsonObject toTest {{u"channel"_s, u"whatsapp"_s}, {u"to"_s, u"+91 98450 12345"_s}};
    EXPECT_EQ(call("POST", u"/messages/test"_s, owner, toTest).status, 400) << "not connected yet";
    connectWhatsapp();
    EXPECT_EQ(call("POST", u"/messages/test"_s, owner, toTest).status, 200);
    const Answer failed = call("POST", u"/messages/invoices/"_s + id, owner,
                               QJsonObject {{u"channel"_s, u"whatsapp"_s}, {u"phone"_s, u"99999 00001"_s}});
    EXPECT_EQ(failed.status, 422);
    EXPECT_EQ(failed.errorMessage(), u"This number is not on WhatsApp."_s);
    // Without a phone the party's own number is used.
    EXPECT_EQ(call("POST", u"/messages/invoices/"_s + id, owner, QJsonObject {{u"channel"_s, u"whatsapp"_s}})
                  .status,
              200);

    const QJsonArray log = call("GET", u"/messages"_s, owner).array();
    ASSERT_EQ(log.size(), 3);
    QStringList seen;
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
    EXPECT_GE(recipients, 2);
    EXPECT_EQ(bulk.object().value(u"sent"_s).toInt() + bulk.object().value(u"failed"_s).toArray().size(),
              recipients);
    EXPECT_FALSE(bulk.object().value(u"failed"_s).toArray().isEmpty());
    EXPECT_EQ(call("POST", u"/messages/marketing"_s, owner,
                   QJsonObject {{u"channel"_s, u"sms"_s}, {u"text"_s, u"x"_s}})
                  .status,
              400)
        << "SMS is not connected";
}

// ---- E-invoices ----

TEST_F(IntegrationRoutesTest, EinvoiceProblemsFilingRecordingAndCancelling)
{
    const QString bare = invoice(QString(), QString());
    const QJsonObject info = call("GET", u"/einvoice/"_s + bare, owner).object();
    const QStringList problems = info.value(u"einvoiceProblems"_s).toVariant().toStringList();
    EXPECT_EQ(problems.size(), 2) << problems.join(u" | ").toStdString();
    EXPECT_FALSE(info.value(u"portalConnected"_s).toBool());
    EXPECT_EQ(call("GET", u"/einvoice/"_s + bare + u"/einvoice-json"_s, owner).status, 400);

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
    EXPECT_FALSE(cancelled.object().contains(u"irn"_s));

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

// ---- Payment links ----

TEST_F(IntegrationRoutesTest, APaidLinkRecordsAPaymentInOnce)
{
    const QString id = invoice(QString(), QString());
    const QString path = u"/online-payments/invoices/"_s + id + u"/link"_s;
    EXPECT_EQ(call("POST", path, owner).status, 400) << "no gateway yet";
    ASSERT_EQ(
        save(u"razorpay"_s, {{u"keyId"_s, u"rzp_test_1"_s}, {u"keySecret"_s, u"s3cret-key-value"_s}}).status,
        200);
    const QJsonObject link = call("POST", path, owner).object();
    EXPECT_EQ(link.value(u"amount"_s).toDouble(), 1000);
    EXPECT_EQ(call("POST", path, owner).object().value(u"id"_s), link.value(u"id"_s))
        << "the same link again";
    const QString refresh = u"/online-payments/links/"_s + link.value(u"id"_s).toString() + u"/refresh"_s;
    EXPECT_EQ(call("POST", refresh, owner).object().value(u"status"_s).toString(), u"created"_s);

    ASSERT_EQ(
        call("POST", u"/online-payments/links/"_s + link.value(u"id"_s).toString() + u"/test-pay"_s, owner)
            .status,
        200);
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
    for (const QJsonValue &p : call("GET", u"/payments?type=in"_s, owner).array()) {
        for (const QJsonValue &a : p.toObject().value(u"allocations"_s).toArray())
            payments += a.toObject().value(u"invoiceId"_s).toString() == id;
    }
    EXPECT_EQ(payments, 1);
    // A salesman kept to his own documents neither reaches nor refreshes the link of the owner's invoice.
    const QString salesman = salesmanToken();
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
    EXPECT_EQ(call("GET", u"/google-profile/locations"_s, owner).status, 400);
    EXPECT_TRUE(call("GET", u"/google-profile/auth-url"_s, owner)
                    .object()
                    .value(u"url"_s)
                    .toString()
                    .startsWith(u"https://accounts.google.com/"_s));
    ASSERT_EQ(call("POST", u"/google-profile/test-connect"_s, owner).status, 200);
    EXPECT_TRUE(provider(u"google_profile"_s).value(u"connected"_s).toBool());
    const QJsonArray locations = call("GET", u"/google-profile/locations"_s, owner).array();
    ASSERT_FALSE(locations.isEmpty());
    ASSERT_EQ(call("POST", u"/google-profile/location"_s, owner, locations.first()).status, 200);
    EXPECT_EQ(provider(u"google_profile"_s).value(u"info"_s).toObject().value(u"location"_s),
              locations.first().toObject().value(u"title"_s));
    ASSERT_EQ(call("POST", u"/google-profile/reviews/reply"_s, owner,
                   QJsonObject {{u"reviewId"_s, u"r3"_s}, {u"comment"_s, u"Sorry to hear that."_s}})
                  .status,
              200);
    const QJsonObject reviews = call("GET", u"/google-profile/reviews"_s, owner).object();
    EXPECT_EQ(reviews.value(u"reviews"_s).toArray().at(2).toObject().value(u"reply"_s).toString(),
              u"Sorry to hear that."_s);
    EXPECT_EQ(call("POST", u"/google-profile/posts"_s, owner, QJsonObject {{u"summary"_s, u"  "_s}}).status,
              400);
    EXPECT_EQ(call("DELETE", u"/integrations/google_profile"_s, owner).status, 204);
    EXPECT_FALSE(provider(u"google_profile"_s).value(u"connected"_s).toBool());
}

} // namespace
} // namespace orvane::test
