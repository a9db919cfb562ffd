/*
 * Checks how JSON is read into the records for integrations, e-invoices, messages, payment links
 * and team positions. The tests read a well-formed object with the type's fromJson and compare the
 * members, then use altered copies to pin which keys are required, which wrong types fail and what
 * path a failure names. The base objects stay unchanged, so the copies do not affect one another.
 * Transport is also written back with toJson, where the exact text counts.
 */
#include "data/models/integrations.h"
#include "data/models/team_location.h"
#include "record_check.h"

#include <QJsonArray>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// The three fields cover the ways options can arrive: left out for phoneId, null for token and a
// list for lang. The checks index them by position, so a new field belongs at the end, and the
// size check must change with it.
const char *const kIntegration = R"({
  "provider": "whatsapp", "title": "WhatsApp Business", "help": "Send invoices from your number.",
  "connected": true, "info": {"email": "owner@sharma.in", "location": "Karol Bagh"},
  "fields": [
    {"key": "phoneId", "label": "Phone number id", "secret": false, "required": true, "value": "1098"},
    {"key": "token", "label": "Access token", "secret": true, "required": true, "help": "From Meta",
     "stored": "••••9f2a", "options": null},
    {"key": "lang", "label": "Language", "secret": false, "required": false, "options": ["en", "hi"]}
  ]
})";

const char *const kEinvoice = R"({
  "einvoiceStatus": "generated", "irn": "a3f9", "ackNo": "1124", "ewayBillNo": null, "ewayValidUpto": null,
  "transport": {"mode": "road", "vehicleNo": "DL01AB1234", "distanceKm": 120.7},
  "einvoiceProblems": [], "ewayProblems": ["Vehicle number is missing"], "portalConnected": false
})";

const char *const kMember = R"({
  "userId": "u-7", "fullName": "Ravi Kumar", "role": "salesman", "latitude": 28.6519, "longitude": 77.1909,
  "accuracy": 12.5, "recordedAt": "2026-06-02T05:15:00Z", "context": "sale", "pointsToday": 14,
  "salesToday": 3, "paymentsToday": 1, "zone": "Karol Bagh market", "distanceKmToday": 18.4
})";

// --- Integrations ---

TEST(IntegrationRecords, IntegrationReadsFieldsAndInfo)
{
    const QJsonObject full = jsonObject(kIntegration);
    const Integration integration = Integration::fromJson(full);
    EXPECT_EQ(integration.email, u"owner@sharma.in"_s);
    EXPECT_EQ(integration.location, u"Karol Bagh"_s);
    ASSERT_EQ(integration.fields.size(), 3);
    EXPECT_EQ(integration.fields[0].value, u"1098"_s);
    EXPECT_EQ(integration.fields[0].options, std::nullopt); // free text
    EXPECT_EQ(integration.fields[1].options, std::nullopt);
    // The token object has no value key at all, and an absent value has to compare equal to an
    // empty string. What the reader does carry over is the shortened text in stored.
    EXPECT_EQ(integration.fields[1].value, QString()); // a secret comes back empty
    EXPECT_EQ(integration.fields[1].stored, u"••••9f2a"_s);
    EXPECT_EQ(integration.fields[2].options, QStringList({u"en"_s, u"hi"_s}));

    for (const QJsonValue &info : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        const Integration none = Integration::fromJson(with(full, u"info"_s, info));
        EXPECT_EQ(none.email, std::nullopt);
        EXPECT_EQ(none.location, std::nullopt);
    }
    const Integration onlyLocation =
        Integration::fromJson(with(full, u"info"_s, jsonObject(R"({"location": "Karol Bagh"})")));
    EXPECT_EQ(onlyLocation.email, std::nullopt);
    EXPECT_EQ(onlyLocation.location, u"Karol Bagh"_s);

    expectRequired<Integration>(full, {u"provider"_s, u"title"_s, u"help"_s, u"connected"_s, u"fields"_s});
    expectWrongTypeFails<Integration>(full, {u"connected"_s, u"fields"_s, u"info"_s});
    EXPECT_EQ(failurePath<Integration>(with(full, u"info"_s, jsonObject(R"({"email": 5})"))),
              u"info.email"_s);

    QJsonArray fields = full.value(u"fields"_s).toArray();
    // The array is a copy, so full stays intact. The number 2 sits at index 1 of the third field's
    // options, and the path has to carry both indexes: fields[2].options[1].
    fields[2] = with(fields[2].toObject(), u"options"_s, QJsonArray {u"en"_s, 2});
    EXPECT_EQ(failurePath<Integration>(with(full, u"fields"_s, fields)), u"fields[2].options[1]"_s);
    // The element still holds the bad options from the step above, so two things are now wrong
    // with it. The expected path is the missing secret, which means secret must be checked before
    // options; swapping those reads would change this result.
    fields[2] = without(fields[2].toObject(), u"secret"_s);
    EXPECT_EQ(failurePath<Integration>(with(full, u"fields"_s, fields)), u"fields[2].secret"_s);
    EXPECT_NE(Integration::fromJson(with(full, u"connected"_s, false)), integration);
}

TEST(IntegrationRecords, EinvoiceAndTransport)
{
    const QJsonObject full = jsonObject(kEinvoice);
    const EinvoiceInfo info = EinvoiceInfo::fromJson(full);
    EXPECT_TRUE(info.hasIrn());
    EXPECT_EQ(info.transport.distanceKm, 120); // cut toward zero
    EXPECT_EQ(info.transport.transporterId, std::nullopt);
    EXPECT_EQ(info.ewayProblems, QStringList {u"Vehicle number is missing"_s});
    EXPECT_TRUE(info.einvoiceProblems.isEmpty());

    // The irn stays a3f9 in each round, so the status alone decides. Generated with a capital
    // letter does not count either, so the comparison is case-sensitive.
    for (const char16_t *status : {u"cancelled", u"Generated", u"none"})
        EXPECT_FALSE(
            EinvoiceInfo::fromJson(with(full, u"einvoiceStatus"_s, QString::fromUtf16(status))).hasIrn());

    expectRequired<EinvoiceInfo>(full,
                                 {u"einvoiceStatus"_s, u"transport"_s, u"einvoiceProblems"_s,
                                  u"ewayProblems"_s, u"portalConnected"_s});
    expectWrongTypeFails<EinvoiceInfo>(full, {u"irn"_s, u"transport"_s, u"ewayProblems"_s});
    EXPECT_EQ(failurePath<EinvoiceInfo>(with(full, u"transport"_s, jsonObject(R"({"distanceKm": "far"})"))),
              u"transport.distanceKm"_s);

    // An empty transport object is accepted and reads as a default Transport, while leaving the
    // transport key out fails.
    const EinvoiceInfo noTransport = EinvoiceInfo::fromJson(with(full, u"transport"_s, QJsonObject()));
    EXPECT_EQ(noTransport.transport, Transport {});
    // Compares text, so key order counts. A plain nlohmann::json object sorts its keys and would
    // put distanceKm first; toJson has to keep the order that starts with mode. Unset values are
    // written as null and not left out.
    EXPECT_EQ(noTransport.transport.toJson().dump(),
              R"({"mode":null,"transporterId":null,"transporterName":null,"docNo":null,"docDate":null,)"
              R"("vehicleNo":null,"distanceKm":null})");

    Transport typed;
    typed.mode = u"road"_s;
    typed.docDate = u"2026-06-02"_s;
    typed.distanceKm = 42;
    EXPECT_EQ(typed.toJson().dump(),
              R"({"mode":"road","transporterId":null,"transporterName":null,"docNo":null,)"
              R"("docDate":"2026-06-02","vehicleNo":null,"distanceKm":42})");
}

TEST(IntegrationRecords, GoogleListing)
{
    // A null website and keys that are absent both read as empty strings here, not as unset
    // optionals, unlike the address of GoogleLocation below.
    EXPECT_EQ(GoogleProfileInfo::fromJson(jsonObject(R"({"title": "Sharma Traders", "website": null})")),
              (GoogleProfileInfo {u"Sharma Traders"_s, QString(), QString(), QString()}));

    const QJsonObject location =
        jsonObject(R"({"account": "accounts/1", "location": "locations/9", "title": "Shop"})");
    EXPECT_EQ(GoogleLocation::fromJson(location).address, std::nullopt);
    expectRequired<GoogleLocation>(location, {u"account"_s, u"location"_s, u"title"_s});

    const QJsonObject reviews = jsonObject(R"({"average": 4.6, "total": 27.0, "reviews": [
        {"id": "r1", "name": "Anil", "stars": 5, "comment": "Quick delivery", "reply": "Thank you!"},
        {"id": "r2", "name": "Meena", "stars": 4}]})");
    const GoogleReviews read = GoogleReviews::fromJson(reviews);
    EXPECT_EQ(read.total, 27);
    ASSERT_EQ(read.reviews.size(), 2);
    // The second review has neither comment nor reply, and the two are treated differently: a
    // missing comment becomes an empty string, while a missing reply stays unset, so no reply can
    // be told from an empty one.
    EXPECT_EQ(read.reviews[1].comment, QString());
    EXPECT_EQ(read.reviews[1].reply, std::nullopt);
    EXPECT_EQ(GoogleReviews::fromJson(without(reviews, u"average"_s)).average, std::nullopt);
    expectRequired<GoogleReviews>(reviews, {u"total"_s, u"reviews"_s});
    EXPECT_EQ(
        failurePath<GoogleReviews>(with(reviews, u"reviews"_s, QJsonArray {jsonObject(R"({"id": "r3"})")})),
        u"reviews[0].name"_s);
}

TEST(IntegrationRecords, MessagesAndPaymentLinks)
{
    const QJsonObject message = jsonObject(R"({"channel": "sms", "kind": "invoice", "to": "+919811000111",
        "body": "Dear Anil, your invoice S-101 is ready.", "status": "sent", "createdAt": "2026-06-02T09:00:00Z",
        "partyName": "Anil Stores"})");
    const MessageEntry sent = MessageEntry::fromJson(message);
    EXPECT_TRUE(sent.sent);
    // The text is in UTC, marked by its Z, and the reader hands out local time. The check is on
    // the time spec, so it holds in whatever zone the tests run.
    EXPECT_EQ(sent.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(MessageEntry::fromJson(without(message, u"status"_s)).sent);
    EXPECT_FALSE(MessageEntry::fromJson(with(message, u"status"_s, u"failed"_s)).sent);
    expectRequired<MessageEntry>(message, {u"channel"_s, u"kind"_s, u"to"_s, u"body"_s, u"createdAt"_s});

    const QJsonObject link = jsonObject(R"({"id": "pl-1", "url": "https://pay.example/pl-1", "amount": 1180.5,
                                           "status": "paid"})");
    EXPECT_TRUE(PaymentLink::fromJson(link).paid());
    // Matching is exact: PAID in capitals does not count as paid.
    EXPECT_FALSE(PaymentLink::fromJson(with(link, u"status"_s, u"PAID"_s)).paid());
    EXPECT_DOUBLE_EQ(PaymentLink::fromJson(link).amount, 1180.5);
    expectRequired<PaymentLink>(link, {u"id"_s, u"url"_s, u"amount"_s, u"status"_s});
}

// --- Team locations ---

TEST(TeamLocationRecords, MemberWithAndWithoutAPosition)
{
    const QJsonObject full = jsonObject(kMember);
    const TeamMemberLocation member = TeamMemberLocation::fromJson(full);
    EXPECT_DOUBLE_EQ(member.latitude.value(), 28.6519);
    // QDateTime compares instants, so the UTC value built here equals the local one that was read,
    // in whatever zone the tests run. That is why the time spec needs a check of its own.
    EXPECT_EQ(member.recordedAt, QDateTime(QDate(2026, 6, 2), QTime(5, 15), QTimeZone::utc()));
    EXPECT_EQ(member.recordedAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(member.salesToday, 3);

    // Only the three required keys are given, plus a null count. The result has to equal a record
    // made from those three values, so null and absent keys leave the other members at their
    // defaults.
    const TeamMemberLocation never = TeamMemberLocation::fromJson(
        jsonObject(R"({"userId": "u-8", "fullName": "Neha", "role": "accountant", "pointsToday": null})"));
    EXPECT_EQ(never, (TeamMemberLocation {u"u-8"_s, u"Neha"_s, u"accountant"_s}));

    expectRequired<TeamMemberLocation>(full, {u"userId"_s, u"fullName"_s, u"role"_s});
    expectWrongTypeFails<TeamMemberLocation>(
        full, {u"latitude"_s, u"recordedAt"_s, u"pointsToday"_s, u"distanceKmToday"_s, u"zone"_s});
}

TEST(TeamLocationRecords, TrailDayAndZones)
{
    const QJsonObject point =
        jsonObject(R"({"latitude": 28.65, "longitude": 77.19, "recordedAt": "2026-06-02T05:15:00Z",
                                            "context": "payment", "ref": "pay-17"})");
    EXPECT_EQ(TrailPoint::fromJson(point).accuracy, std::nullopt);
    expectRequired<TrailPoint>(point, {u"latitude"_s, u"longitude"_s, u"recordedAt"_s, u"context"_s});

    const QJsonObject day = jsonObject(R"({"distanceKm": 18.4, "visits": [
        {"zone": "Market", "from": "2026-06-02T04:00:00Z", "to": "2026-06-02T05:30:00+05:30"}]})");
    const DaySummary summary = DaySummary::fromJson(day);
    ASSERT_EQ(summary.visits.size(), 1);
    EXPECT_EQ(summary.visits[0].from.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(summary.visits[0].from, QDateTime(QDate(2026, 6, 2), QTime(4, 0), QTimeZone::utc()));
    // 05:30 at an offset of +05:30 is 00:00 UTC on the same day, so the offset in the text has to
    // be applied and not dropped.
    EXPECT_EQ(summary.visits[0].to, QDateTime(QDate(2026, 6, 2), QTime(0, 0), QTimeZone::utc()));
    EXPECT_TRUE(DaySummary::fromJson(with(day, u"visits"_s, QJsonArray())).visits.isEmpty());
    expectRequired<DaySummary>(day, {u"distanceKm"_s, u"visits"_s});
    EXPECT_EQ(
        failurePath<DaySummary>(with(day, u"visits"_s, QJsonArray {jsonObject(R"({"zone": "Market"})")})),
        u"visits[0].from"_s);

    const QJsonObject zone =
        jsonObject(R"({"id": "z-1", "name": "Warehouse", "latitude": 28.7, "longitude": 77.1,
                                           "radiusM": 150.9})");
    // The radius is cut to a whole number: 150.9 becomes 150, where rounding would give 151.
    EXPECT_EQ(Geofence::fromJson(zone), (Geofence {u"z-1"_s, u"Warehouse"_s, 28.7, 77.1, 150}));
    expectRequired<Geofence>(zone, {u"id"_s, u"name"_s, u"latitude"_s, u"longitude"_s, u"radiusM"_s});
}

} // namespace
} // namespace orvane
