/*
 * Reads the records for outside services from JSON: connectable integrations and their form
 * fields, e-invoice and e-way bill state, Google profile and reviews, sent messages and payment
 * links. Larger records are composed from smaller ones, each with its own fromJson. Transport
 * details are the one record here that is also written back. Status texts are turned into
 * yes-or-no answers by exact comparison.
 */
#include "data/models/integrations.h"

#include "data/models/json_reader.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

IntegrationField IntegrationField::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    IntegrationField r;
    r.key = j.text(u"key"_s);
    r.label = j.text(u"label"_s);
    r.secret = j.flag(u"secret"_s);
    r.required = j.flag(u"required"_s);
    r.help = j.optText(u"help"_s);
    // The options are assigned just when the key is there, so a field without them keeps the value
    // it was created with.
    if (j.has(u"options"_s))
        r.options = j.textList(u"options"_s);
    // A missing value becomes empty text, while the stored one below stays optional and can be
    // told apart from an empty one.
    r.value = j.textOr(u"value"_s, QString());
    r.stored = j.optText(u"stored"_s);
    return r;
}

Integration Integration::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Integration r;
    r.provider = j.text(u"provider"_s);
    r.title = j.text(u"title"_s);
    r.help = j.text(u"help"_s);
    r.connected = j.flag(u"connected"_s);
    r.fields = j.list<IntegrationField>(u"fields"_s);
    // Both details sit in the nested info object but are kept on the integration itself. The
    // callback writes to the local record by reference, so it has to run before that record is
    // returned.
    j.optWithin(u"info"_s, [&r](const JsonReader &info) {
        r.email = info.optText(u"email"_s);
        r.location = info.optText(u"location"_s);
    });
    return r;
}

Transport Transport::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Transport r;
    r.mode = j.optText(u"mode"_s);
    r.transporterId = j.optText(u"transporterId"_s);
    r.transporterName = j.optText(u"transporterName"_s);
    r.docNo = j.optText(u"docNo"_s);
    r.docDate = j.optText(u"docDate"_s);
    r.vehicleNo = j.optText(u"vehicleNo"_s);
    r.distanceKm = j.optInteger(u"distanceKm"_s);
    return r;
}

OrderedJson Transport::toJson() const
{
    // These are the same seven keys that fromJson reads, so a new transport field has to be added
    // in both places. Absent values are still passed on under their keys instead of being skipped.
    return OrderedJson::object({{"mode", jsonText(mode)},
                                {"transporterId", jsonText(transporterId)},
                                {"transporterName", jsonText(transporterName)},
                                {"docNo", jsonText(docNo)},
                                {"docDate", jsonText(docDate)},
                                {"vehicleNo", jsonText(vehicleNo)},
                                {"distanceKm", jsonInteger(distanceKm)}});
}

EinvoiceInfo EinvoiceInfo::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    EinvoiceInfo r;
    r.einvoiceStatus = j.text(u"einvoiceStatus"_s);
    r.irn = j.optText(u"irn"_s);
    r.ackNo = j.optText(u"ackNo"_s);
    r.ewayBillNo = j.optText(u"ewayBillNo"_s);
    r.ewayValidUpto = j.optText(u"ewayValidUpto"_s);
    r.transport = j.record<Transport>(u"transport"_s);
    r.einvoiceProblems = j.requiredTextList(u"einvoiceProblems"_s);
    r.ewayProblems = j.requiredTextList(u"ewayProblems"_s);
    r.portalConnected = j.flag(u"portalConnected"_s);
    return r;
}

bool EinvoiceInfo::hasIrn() const
{
    // Decided by the status alone; the irn field is not looked at, so a status of any other text
    // gives false even when an irn is present.
    return einvoiceStatus == u"generated"_s;
}

GoogleProfileInfo GoogleProfileInfo::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // All four are texts filled in by position, so a changed order would compile and put them in
    // the wrong fields.
    return {j.textOr(u"title"_s, QString()), j.textOr(u"description"_s, QString()),
            j.textOr(u"website"_s, QString()), j.textOr(u"phone"_s, QString())};
}

GoogleLocation GoogleLocation::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"account"_s), j.text(u"location"_s), j.text(u"title"_s), j.optText(u"address"_s)};
}

GoogleReview GoogleReview::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.integer(u"stars"_s), j.textOr(u"comment"_s, QString()),
            j.optText(u"reply"_s)};
}

GoogleReviews GoogleReviews::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The average is optional, which keeps a profile without one distinct from an average of 0.
    return {j.optNumber(u"average"_s), j.integer(u"total"_s), j.list<GoogleReview>(u"reviews"_s)};
}

MessageEntry MessageEntry::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    MessageEntry r;
    r.channel = j.text(u"channel"_s);
    r.kind = j.text(u"kind"_s);
    r.to = j.text(u"to"_s);
    r.body = j.text(u"body"_s);
    // Just the exact text "sent" counts: "failed", "Sent" or no status at all gives false, and the
    // original text is not kept.
    r.sent = j.optText(u"status"_s) == u"sent"_s;
    r.error = j.optText(u"error"_s);
    r.createdAt = j.time(u"createdAt"_s);
    r.partyName = j.optText(u"partyName"_s);
    return r;
}

PaymentLink PaymentLink::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"url"_s), j.number(u"amount"_s), j.text(u"status"_s)};
}

bool PaymentLink::paid() const
{
    // Worked out from the status on each call, so it cannot disagree with the stored text. The
    // comparison is case-sensitive.
    return status == u"paid"_s;
}

} // namespace orvane
