/*
 * Turns the server's JSON answers into plain value records, and words the note about links a
 * restore left out. Each fromJson wraps its object in a JsonReader and copies fields out by key,
 * so no state passes between calls. Reading file bytes is strict and throws on bad Base64, while
 * droppedLinksOf is lenient and skips entries it cannot use. The list it builds is what
 * droppedLinksNote turns into a sentence.
 */
#include "data/models/utilities.h"

#include "data/models/json_reader.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orvane {

Attachment Attachment::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The values fill the struct by position, so this order must match the field order in the
    // header; two swapped texts would still compile.
    return {j.text(u"id"_s), j.text(u"fileId"_s), j.text(u"name"_s), j.text(u"mimeType"_s),
            j.integer(u"size"_s)};
}

StoredFile StoredFile::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    StoredFile r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    r.mimeType = j.text(u"mimeType"_s);
    r.size = j.integer(u"size"_s);
    // Content stays unset when the answer carries no bytes, which is different from a present but
    // empty array.
    if (const auto encoded = j.optText(u"dataBase64"_s)) {
        // Without the abort flag Qt skips characters outside the Base64 alphabet and returns
        // damaged bytes instead of an error.
        auto decoded =
            QByteArray::fromBase64Encoding(encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw JsonReadError(u"dataBase64"_s, u"expected Base64 text"_s);
        r.content = std::move(*decoded);
    }
    return r;
}

bool StoredFile::operator==(const StoredFile &o) const
{
    // A record read without its bytes equals the same one read with them, so a change in content
    // alone goes unnoticed.
    return std::tie(id, name, mimeType, size) == std::tie(o.id, o.name, o.mimeType, o.size);
}

PaymentReminder PaymentReminder::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    PaymentReminder r;
    r.partyId = j.text(u"partyId"_s);
    r.name = j.text(u"name"_s);
    r.phone = j.optText(u"phone"_s);
    r.balance = j.number(u"balance"_s);
    r.overdueAmount = j.number(u"overdueAmount"_s);
    r.invoices = j.integer(u"invoices"_s);
    r.oldestDue = j.text(u"oldestDue"_s);
    r.daysOverdue = j.integer(u"daysOverdue"_s);
    return r;
}

ServiceReminder ServiceReminder::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    ServiceReminder r;
    r.id = j.text(u"id"_s);
    r.itemName = j.text(u"itemName"_s);
    r.invoiceId = j.text(u"invoiceId"_s);
    r.invoiceNumber = j.text(u"invoiceNumber"_s);
    r.soldOn = j.text(u"soldOn"_s);
    r.partyName = j.text(u"partyName"_s);
    r.phone = j.optText(u"phone"_s);
    r.dueDate = j.text(u"dueDate"_s);
    r.daysLeft = j.integer(u"daysLeft"_s);
    return r;
}

SetupStep SetupStep::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"title"_s), j.text(u"hint"_s), j.text(u"route"_s), j.flag(u"done"_s)};
}

VerifyIssue VerifyIssue::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"label"_s), j.text(u"detail"_s)};
}

VerifyCheck VerifyCheck::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"title"_s), j.flag(u"fixable"_s), j.list<VerifyIssue>(u"issues"_s)};
}

DriveStatus DriveStatus::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.flagOr(u"configured"_s, false), j.flagOr(u"connected"_s, false), j.optText(u"email"_s)};
}

ServerBackup ServerBackup::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    ServerBackup r;
    r.id = j.text(u"id"_s);
    r.fileName = j.text(u"fileName"_s);
    r.size = j.integer(u"size"_s);
    r.kind = j.text(u"kind"_s);
    r.createdAt = j.time(u"createdAt"_s);
    r.onDrive = j.flagOr(u"onDrive"_s, false);
    r.driveError = j.optText(u"driveError"_s);
    return r;
}

QList<DroppedLink> droppedLinksOf(const QJsonObject &answer)
{
    QList<DroppedLink> out;
    // Ids may come as text or number, so 42 becomes "42"; any other type gives an empty text.
    const auto text = [](const QJsonValue &value) {
        if (value.isDouble())
            return QString::number(value.toDouble());
        return value.toString();
    };
    // toArray gives an empty array when the key is missing or holds something else, so the loop
    // then does not run.
    for (const QJsonValue &entry : answer.value(u"dropped"_s).toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject link = entry.toObject();
        DroppedLink d {text(link.value(u"table"_s)), text(link.value(u"id"_s)), text(link.value(u"field"_s)),
                       text(link.value(u"named"_s))};
        // A table or a field is enough to keep an entry; an id or named value alone is not.
        if (d.table.isEmpty() && d.field.isEmpty())
            continue;
        out.append(std::move(d));
    }
    return out;
}

QString droppedLinksNote(const QList<DroppedLink> &dropped)
{
    if (dropped.isEmpty())
        return {};
    constexpr qsizetype kNamed = 3;
    QStringList named;
    for (qsizetype i = 0; i < std::min(dropped.size(), kNamed); ++i) {
        const DroppedLink &d = dropped.at(i);
        // Gives, for example, "invoices 42 (lines.itemId → 7)"; trimming removes the stray space
        // when the table or the id is empty.
        named << QString(d.table + u' ' + d.id).trimmed() + u" ("_s + d.field + u" → "_s + d.named + u')';
    }
    // Five links read "A, B, C and 2 more", three "A, B and C", two "A and B". The early return
    // for an empty list is what makes first() valid in the last branch.
    QString list;
    if (dropped.size() > kNamed)
        list = named.join(u", "_s) + u" and "_s + QString::number(dropped.size() - kNamed) + u" more"_s;
    else if (named.size() > 1)
        list = named.mid(0, named.size() - 1).join(u", "_s) + u" and "_s + named.last();
    else
        list = named.first();
    if (dropped.size() == 1)
        return u"1 link to a record the backup did not hold was dropped: "_s + list + u'.';
    return QString::number(dropped.size()) + u" links to records the backup did not hold were dropped: "_s
        + list + u'.';
}

} // namespace orvane
