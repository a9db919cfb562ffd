/*
 * Checks the calls for provider settings, e-invoices and e-way bills, the Google profile, messages
 * and payment links. Each table row ties a call to its request and answer, and the tests after it
 * cover what happens when an answer is unreadable and how downloaded JSON files are named and laid
 * out. Many rows turn on how an empty argument is sent: some calls leave the key out, others send
 * an empty text or null. The e-invoice writes announce invoices before their answer is read, and a
 * payment link announces something only once it is paid.
 */
#include "data/repositories/integrations_repository.h"

#include "repository_harness.h"

#include <nlohmann/json.hpp>

namespace orvane::test {
namespace integrations_repository_cases {

using Repo = IntegrationsRepository;
using IntegrationsTable = RepoTable<Repo>;

// This answer is shared by the e-invoice read and by the writes for e-invoices, e-way bills and
// transport. Its irn is what makes hasIrn true in the Einvoice row.
const char *kInfo = R"({"einvoiceStatus":"generated","transport":{},"portalConnected":true,"irn":"IRN1",
    "einvoiceProblems":[],"ewayProblems":[]})";
const char *kIntegration =
    R"({"provider":"gsp","title":"GST portal","help":"","connected":true,"fields":[]})";
// The status "created" counts as unpaid; the row for a paid link supplies its own answer with the
// status "paid".
const char *kLink = R"({"id":"pl1","url":"https://pay.example/pl1","amount":500,"status":"created"})";
const QList<DataTopic> kInvoices {DataTopic::invoices};

// Only three fields are set. The others keep their defaults, which the SaveTransport row expects
// to be sent as explicit nulls and not left out.
Transport transport()
{
    Transport t;
    t.mode = QStringLiteral("road");
    t.vehicleNo = QStringLiteral("KA01AB1234");
    t.distanceKm = 120;
    return t;
}

const std::vector<RepoCase<Repo>> kCases = {
    {"Integrations", "GET", "/integrations", "", std::nullopt, listOf({kIntegration}),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.integrations()).first().connected);
     }},
    {"SaveAnswersTheWholeList", "PUT", "/integrations/gsp", "",
     parse(R"({"values":{"user":"asha","key":"k1"}})"), listOf({kIntegration}),
     [](Repo &r) {
         // QMap iterates in key order, so "key" comes before "user". The expected body is a parsed
         // JSON object, where the order of members makes no difference.
         const QMap<QString, QString> values {{QStringLiteral("user"), QStringLiteral("asha")},
                                              {QStringLiteral("key"), QStringLiteral("k1")}};
         // Saving one provider answers with the list of integrations, so the result is a list even
         // though a single provider was changed.
         EXPECT_EQ(runTask(r.save(QStringLiteral("gsp"), values)).size(), 1);
     }},
    {"Disconnect", "DELETE", "/integrations/gsp", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.disconnect(QStringLiteral("gsp")));
     }},
    {"TestMessage", "POST", "/messages/test", "", parse(R"({"channel":"sms","to":"9845012345"})"),
     parse("{}"),
     [](Repo &r) {
         runTask(r.testMessage(QStringLiteral("sms"), QStringLiteral("9845012345")));
     }},
    {"WebhookUrl", "GET", "/online-payments/webhook-url", "", std::nullopt,
     parse(R"({"url":"https://h.example/w"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.webhookUrl()), QStringLiteral("https://h.example/w"));
     }},
    {"Einvoice", "GET", "/einvoice/i1", "", std::nullopt, parse(kInfo),
     [](Repo &r) {
         // The IRN is found in the answer's irn field, so this also checks that the field reaches
         // the parsed object.
         EXPECT_TRUE(runTask(r.einvoice(QStringLiteral("i1"))).hasIrn());
     }},
    {"GenerateEinvoice", "POST", "/einvoice/i1/generate", "", std::nullopt, parse(kInfo),
     [](Repo &r) { runTask(r.generateEinvoice(QStringLiteral("i1"))); }, kInvoices},
    {"RecordIrnWithoutAcknowledgement", "POST", "/einvoice/i1/record", "", parse(R"({"irn":"IRN1"})"),
     parse(kInfo),
     [](Repo &r) {
         // Empty acknowledgement values are left out of the body altogether; the next row shows
         // both keys appearing once they have text.
         runTask(r.recordIrn(QStringLiteral("i1"), QStringLiteral("IRN1"), QString(), QString()));
     },
     kInvoices},
    {"RecordIrnWithAcknowledgement", "POST", "/einvoice/i1/record", "",
     parse(R"({"irn":"IRN1","ackNo":"A7","ackDate":"2024-04-02"})"), parse(kInfo),
     [](Repo &r) {
         runTask(r.recordIrn(QStringLiteral("i1"), QStringLiteral("IRN1"), QStringLiteral("A7"),
                             QStringLiteral("2024-04-02")));
     },
     kInvoices},
    {"CancelEinvoice", "POST", "/einvoice/i1/cancel", "",
     parse(R"({"reason":"2","remark":"Wrong rate","onPortal":true})"), parse(kInfo),
     [](Repo &r) {
         // The reason travels as the text "2", not as a number, and the last argument becomes the
         // onPortal flag.
         runTask(
             r.cancelEinvoice(QStringLiteral("i1"), QStringLiteral("2"), QStringLiteral("Wrong rate"), true));
     },
     kInvoices},
    {"EinvoiceJsonNameIsMadeSafe", "GET", "/einvoice/i1/einvoice-json", "", std::nullopt,
     parse(R"({"fileName":"..\\..\\AppData\\evil.json","json":{"Version":"1.1"}})"),
     [](Repo &r) {
         // The doubled backslashes are JSON escapes, so the name arrives as
         // ..\..\AppData\evil.json. Only the part after the last backslash is kept, which leaves
         // evil.json.
         const JsonFile file = runTask(r.einvoiceJson(QStringLiteral("i1")));
         EXPECT_EQ(file.fileName, QStringLiteral("evil.json"));
         // The json member is returned on its own, without the fileName that came beside it.
         EXPECT_EQ(file.json, parse(R"({"Version":"1.1"})"));
     }},
    {"GenerateEway", "POST", "/einvoice/i1/eway/generate", "", std::nullopt, parse(kInfo),
     [](Repo &r) { runTask(r.generateEway(QStringLiteral("i1"))); }, kInvoices},
    {"RecordEway", "POST", "/einvoice/i1/eway/record", "", parse(R"({"no":"EWB123"})"), parse(kInfo),
     [](Repo &r) { runTask(r.recordEway(QStringLiteral("i1"), QStringLiteral("EWB123"))); }, kInvoices},
    {"EwayJson", "GET", "/einvoice/i1/eway-json", "", std::nullopt,
     parse(R"({"fileName":"ewb.json","json":[1]})"),
     [](Repo &r) {
         // A name that already ends in .json is not given a second ending, and the json member may
         // be an array as well as an object.
         EXPECT_EQ(runTask(r.ewayJson(QStringLiteral("i1"))).fileName, QStringLiteral("ewb.json"));
     }},
    {"SaveTransport", "PUT", "/einvoice/i1/transport", "",
     parse(R"({"mode":"road","transporterId":null,"transporterName":null,"docNo":null,"docDate":null,
        "vehicleNo":"KA01AB1234","distanceKm":120})"),
     parse(kInfo), [](Repo &r) { runTask(r.saveTransport(QStringLiteral("i1"), transport())); }, kInvoices},
    {"GoogleAuthUrl", "GET", "/google-profile/auth-url", "", std::nullopt,
     parse(R"({"url":"https://accounts.example"})"),
     [](Repo &r) {
         runTask(r.googleAuthUrl());
     }},
    {"GoogleLocations", "GET", "/google-profile/locations", "", std::nullopt,
     listOf({R"({"account":"acc","location":"loc","title":"Asha Stores"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.googleLocations()).size(), 1);
     }},
    {"ChooseGoogleLocation", "POST", "/google-profile/location", "",
     parse(R"({"account":"acc","location":"loc","title":"Asha Stores"})"), parse("{}"),
     [](Repo &r) {
         // The fourth field is empty and has no key in the expected body, unlike the unset
         // transport fields, which go out as null.
         runTask(r.chooseGoogleLocation(GoogleLocation {QStringLiteral("acc"), QStringLiteral("loc"),
                                                        QStringLiteral("Asha Stores"), std::nullopt}));
     }},
    {"GoogleProfile", "GET", "/google-profile/profile", "", std::nullopt, parse(R"({"title":"Asha Stores"})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.googleProfile()).title, QStringLiteral("Asha Stores"));
     }},
    {"SaveGoogleProfile", "PUT", "/google-profile/profile", "",
     parse(R"({"description":"Soaps","website":""})"), parse("{}"),
     [](Repo &r) {
         // An empty website is sent as an empty text, not dropped, so the server can tell that the
         // field was cleared.
         runTask(r.saveGoogleProfile(QStringLiteral("Soaps"), QString()));
     }},
    {"GoogleReviews", "GET", "/google-profile/reviews", "", std::nullopt,
     parse(R"({"total":0,"reviews":[]})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.googleReviews()).total, 0);
     }},
    {"ReplyToReview", "POST", "/google-profile/reviews/reply", "",
     parse(R"({"reviewId":"rv1","comment":"Thanks"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.replyToReview(QStringLiteral("rv1"), QStringLiteral("Thanks")));
     }},
    {"GooglePostWithoutLink", "POST", "/google-profile/posts", "", parse(R"({"summary":"Sale today"})"),
     parse("{}"),
     [](Repo &r) {
         // Here an empty link means no link, and its key is left out of the body.
         runTask(r.googlePost(QStringLiteral("Sale today"), QString()));
     }},
    {"Marketing", "POST", "/messages/marketing", "", parse(R"({"channel":"whatsapp","text":"Hi"})"),
     parse(
         R"({"recipients":3,"sent":1,"failed":[{"name":"Ravi","error":"No number"},{"name":"Vik","error":"Blocked"}]})"),
     [](Repo &r) {
         // Each failed entry is turned into one line of name, colon and error, in the order of the
         // answer. With 3 recipients and 1 sent, the two failures make up the rest.
         const MarketingResult result =
             runTask(r.marketing(QStringLiteral("whatsapp"), QStringLiteral("Hi")));
         EXPECT_EQ(
             result,
             (MarketingResult {3, 1, {QStringLiteral("Ravi: No number"), QStringLiteral("Vik: Blocked")}}));
     }},
    {"SendInvoiceWithEmptyPhoneSendsNoPhone", "POST", "/messages/invoices/i1", "",
     parse(R"({"channel":"sms"})"), parse("{}"),
     [](Repo &r) {
         // An empty phone is treated as no phone, so the body carries only the channel.
         runTask(r.sendInvoice(QStringLiteral("i1"), QStringLiteral("sms"), QString()));
     }},
    {"SendPaymentWithPhone", "POST", "/messages/payments/pay1", "",
     parse(R"({"channel":"sms","phone":"98450"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.sendPayment(QStringLiteral("pay1"), QStringLiteral("sms"), QStringLiteral("98450")));
     }},
    {"SendReminderWithoutPhone", "POST", "/messages/reminders", "",
     parse(R"({"partyId":"p1","amount":1250.5,"channel":"whatsapp"})"), parse("{}"),
     [](Repo &r) {
         // The phone is optional here, and nullopt leaves its key out just as an empty text does
         // for sendInvoice. The amount stays a number with its fraction.
         runTask(r.sendReminder(QStringLiteral("p1"), 1250.5, QStringLiteral("whatsapp"), std::nullopt));
     }},
    {"Messages", "GET", "/messages", "", std::nullopt,
     listOf(
         {R"({"channel":"sms","kind":"invoice","to":"98450","body":"Bill","createdAt":"2024-04-01T10:00:00Z"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.messages()).size(), 1);
     }},
    {"CreatePaymentLink", "POST", "/online-payments/invoices/i1/link", "", std::nullopt, parse(kLink),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.createPaymentLink(QStringLiteral("i1"))).id, QStringLiteral("pl1"));
     }},
    {"RefreshUnpaidLinkAnnouncesNothing", "POST", "/online-payments/links/pl1/refresh", "", std::nullopt,
     parse(kLink),
     [](Repo &r) {
         // Refreshing is a POST, but while the link is unpaid nothing else has changed, so no
         // topics are listed. When the status comes back as "paid", the next row expects payments
         // and then invoices.
         EXPECT_FALSE(runTask(r.refreshPaymentLink(QStringLiteral("pl1"))).paid());
     }},
    {"RefreshPaidLinkAnnouncesPaymentsThenInvoices",
     "POST",
     "/online-payments/links/pl1/refresh",
     "",
     std::nullopt,
     parse(R"({"id":"pl1","url":"u","amount":500,"status":"paid"})"),
     [](Repo &r) { EXPECT_TRUE(runTask(r.refreshPaymentLink(QStringLiteral("pl1"))).paid()); },
     {DataTopic::payments, DataTopic::invoices}},
};

ORVANE_REPOSITORY_TABLE(IntegrationsTable, kCases);

// An empty array cannot be read as e-invoice details, so the call throws. The topic has still gone
// out, because the server has accepted the write by then and other views may be out of date.
TEST(IntegrationsRepositoryReads, EinvoiceWriteAnnouncesBeforeItReadsTheAnswer)
{
    Harness h;
    h.service.on("POST", QStringLiteral("/einvoice/i1/generate"), FakeAnswer::json(parse("[]")));
    IntegrationsRepository repo(h.api, h.bus);
    EXPECT_ANY_THROW(runTask(repo.generateEinvoice(QStringLiteral("i1"))));
    EXPECT_EQ(h.topics, QList<DataTopic> {DataTopic::invoices});
}

TEST(IntegrationsRepositoryReads, JsonFileWithoutNameOrWithNullJsonFails)
{
    Harness h;
    IntegrationsRepository repo(h.api, h.bus);
    // The json value is fine here and only the name is missing, which is enough to fail the read.
    h.service.on("GET", QStringLiteral("/einvoice/i1/eway-json"), FakeAnswer::json(parse(R"({"json":{}})")));
    EXPECT_THROW(runTask(repo.ewayJson(QStringLiteral("i1"))), JsonReadError);
    // Now the name is present but json is null; null is refused just like a missing value.
    h.service.on("GET", QStringLiteral("/einvoice/i1/eway-json"),
                 FakeAnswer::json(parse(R"({"fileName":"a","json":null})")));
    EXPECT_THROW(runTask(repo.ewayJson(QStringLiteral("i1"))), JsonReadError);
}

} // namespace integrations_repository_cases
} // namespace orvane::test

namespace orvane::test {
namespace integrations_repository_cases {

// The answer is raw text because a QJsonObject sorts its keys: building it that way would put
// DocDtls before Version and lose the order being tested.
TEST(IntegrationsRepositoryReads, JsonFilesKeepTheServersOrderAndAreNamedAsJson)
{
    Harness h;
    IntegrationsRepository repo(h.api, h.bus);
    h.service.on(
        "GET", QStringLiteral("/einvoice/i1/einvoice-json"),
        FakeAnswer::raw(R"({"fileName":"INV-7","json":{"Version":"1.1","DocDtls":{"No":"7","Dt":"x"}}})", 200,
                        "application/json"));
    const JsonFile file = runTask(repo.einvoiceJson(QStringLiteral("i1")));
    // A name without an ending gets .json added, so INV-7 becomes INV-7.json.
    EXPECT_EQ(file.fileName, QStringLiteral("INV-7.json"));
    // The indented bytes use two spaces per level and keep No before Dt. Sorted keys would swap
    // them, so this text must come from an order-keeping parse.
    EXPECT_EQ(
        file.indented,
        QByteArray(
            "{\n  \"Version\": \"1.1\",\n  \"DocDtls\": {\n    \"No\": \"7\",\n    \"Dt\": \"x\"\n  }\n}"));
}

} // namespace integrations_repository_cases
} // namespace orvane::test
