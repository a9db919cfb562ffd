// Malformed values from the server, fed through each record's reading and the row texts the lists build
// from it: reading either refuses with a JsonReadError (which the repositories turn into a message) or
// gives a record whose row texts come out without throwing, a date that is not one shown as sent.

#include "data/models/integrations.h"
#include "data/models/json_reader.h"
#include "data/models/stock.h"
#include "data/models/tally_records.h"
#include "data/models/tax_statement.h"
#include "data/models/utilities.h"
#include "features/reminders/reminder_texts.h"
#include "features/tally/tally_texts.h"
#include "shared/format.h"
#include "shared/report_cell.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// One record under test: JSON that reads well, and a function that reads such JSON and builds the
// texts. The test damages one top-level field of the good JSON at a time, so a field missing from
// it is never tried.
struct Sample
{
    const char *record;
    QJsonObject good;
    // The texts its lists show, all joined.
    std::function<QString(const QJsonObject &)> rowTexts;
};

// Joins the cells of all rows with a bar, so {a, b} and {c} give "a|b|c". Row borders are lost,
// which is enough for asking whether a text occurs somewhere.
QString joined(const TableExport &t)
{
    QStringList out;
    for (const QVariantList &row : t.rows)
        for (const QVariant &cell : row)
            out << cell.toString();
    return out.join(u'|');
}

QList<Sample> samples()
{
    const QJsonObject voucher {{u"voucherType"_s, u"Sales"_s}, {u"baseType"_s, u"Sales"_s},
                               {u"date"_s, u"2024-04-20"_s},   {u"number"_s, u"S-1"_s},
                               {u"entries"_s, QJsonArray {}},  {u"items"_s, QJsonArray {}}};
    const QJsonObject outboxRow {
        {u"id"_s, u"j1"_s},      {u"action"_s, u"create"_s}, {u"status"_s, u"failed"_s},
        {u"voucher"_s, voucher}, {u"total"_s, 118.0},        {u"error"_s, u"Bad date"_s},
        {u"marker"_s, u"m1"_s},  {u"attempts"_s, 1},         {u"createdAt"_s, u"2025-06-02T10:00:00Z"_s}};
    const auto outboxTexts = [](const QJsonObject &json) -> QString {
        const TallyOutboxRow row = TallyOutboxRow::fromJson(json);
        return TallyTexts::waitingTitle(row) + TallyTexts::waitingDetail(row);
    };
    return {
        {"TallyOutboxRow", outboxRow, outboxTexts},
        {"TallyOutboxRow.voucher", voucher,
         [outboxRow, outboxTexts](const QJsonObject &json) -> QString {
             // The voucher has a sample of its own because the test skips fields that hold
             // objects; its fields are damaged here and put back into an otherwise good outbox
             // row. Both captures are copies, as this function is called after samples() has
             // returned and its locals are gone.
             QJsonObject row = outboxRow;
             row.insert(u"voucher"_s, json);
             return outboxTexts(row);
         }},
        {"PaymentReminder",
         {{u"partyId"_s, u"p1"_s},
          {u"name"_s, u"Ravi"_s},
          {u"balance"_s, 500.0},
          {u"overdueAmount"_s, 200.0},
          {u"invoices"_s, 2},
          {u"oldestDue"_s, u"2025-03-05"_s},
          {u"daysOverdue"_s, 12}},
         [](const QJsonObject &json) -> QString {
             const PaymentReminder r = PaymentReminder::fromJson(json);
             // The exported table is read along with the screen texts, so a value that breaks only
             // the export is caught too. An absent owed line counts as empty text.
             return paymentRowSubtitle(r) + owedLine(r).value_or(QString()) + paymentMessage(r, u"Firm"_s)
                 + joined(paymentExport({r}));
         }},
        {"ServiceReminder",
         {{u"id"_s, u"s1"_s},
          {u"itemName"_s, u"AC service"_s},
          {u"invoiceId"_s, u"i1"_s},
          {u"invoiceNumber"_s, u"INV-1"_s},
          {u"soldOn"_s, u"2025-01-05"_s},
          {u"partyName"_s, u"Ravi"_s},
          {u"dueDate"_s, u"2025-07-05"_s},
          {u"daysLeft"_s, -3}},
         [](const QJsonObject &json) -> QString {
             const ServiceReminder r = ServiceReminder::fromJson(json);
             return serviceTitle(r) + serviceSubtitle(r) + daysLeftText(r.daysLeft)
                 + serviceMessage(r, u"Firm"_s) + joined(serviceExport({r}));
         }},
        {"ItemBatch",
         {{u"batchNo"_s, u"B1"_s}, {u"quantity"_s, 2.0}, {u"expiryDate"_s, u"2027-01-31"_s}},
         [](const QJsonObject &json) -> QString {
             const ItemBatch b = ItemBatch::fromJson(json);
             return b.batchNo + qty(b.quantity) + displayDateOr(b.expiryDate);
         }},
        {"TaxChallan",
         {{u"id"_s, u"c1"_s},
          {u"kind"_s, u"tds"_s},
          {u"taxYear"_s, u"202425"_s},
          {u"quarter"_s, u"Q1"_s},
          {u"bsrCode"_s, u"0510001"_s},
          {u"challanNo"_s, u"00012"_s},
          {u"depositDate"_s, u"2024-07-05"_s},
          {u"tax"_s, 100.0},
          {u"interest"_s, 0.0},
          {u"fee"_s, 0.0},
          {u"other"_s, 0.0}},
         [](const QJsonObject &json) -> QString {
             const TaxChallan c = TaxChallan::fromJson(json);
             return displayDateOr(c.depositDate) + money(c.tax) + money(c.interest);
         }},
        {"MessageEntry",
         {{u"channel"_s, u"sms"_s},
          {u"kind"_s, u"reminder"_s},
          {u"to"_s, u"98110"_s},
          {u"body"_s, u"Hi"_s},
          {u"status"_s, u"sent"_s},
          {u"createdAt"_s, u"2025-06-02T10:00:00Z"_s}},
         [](const QJsonObject &json) -> QString {
             const MessageEntry m = MessageEntry::fromJson(json);
             // The day shown is the local one: 2025-06-02T10:00:00Z is already 3 June at UTC+14.
             // The text sent therefore need not appear here as it does for plain dates.
             return displayDateOr(isoDate(m.createdAt.toLocalTime())) + m.to + m.body;
         }},
    };
}

// What is put in place of a good value, by what the good value is.
QList<std::pair<const char *, QJsonValue>> badValuesFor(const QJsonValue &good)
{
    // These four fit neither a text nor a number field, so they are tried on both.
    QList<std::pair<const char *, QJsonValue>> out {
        {"null", QJsonValue()}, {"an object", QJsonObject {}}, {"a list", QJsonArray {1}}, {"true", true}};
    if (good.isString()) {
        // The dates fail in different ways: 31/12/2024 is a real day in the wrong order,
        // 2025-02-30 has the right shape but no such day. A plain text field such as a name may
        // accept them all.
        out << std::pair {"a number", QJsonValue(12)} << std::pair {"empty text", QJsonValue(u""_s)}
            << std::pair {"a day first", QJsonValue(u"31/12/2024"_s)}
            << std::pair {"no such day", QJsonValue(u"2025-02-30"_s)}
            << std::pair {"words", QJsonValue(u"next week"_s)};
    } else {
        // Not each of these is wrong for each field: 2.5 is an ordinary amount but no whole count.
        // The test accepts either outcome, a refusal or texts, so one list serves both.
        out << std::pair {"text", QJsonValue(u"12"_s)} << std::pair {"huge", QJsonValue(1e300)}
            << std::pair {"tiny", QJsonValue(-1e300)} << std::pair {"a fraction", QJsonValue(2.5)}
            << std::pair {"the largest", QJsonValue(std::numeric_limits<double>::max())};
    }
    return out;
}

TEST(RowTexts, MalformedValuesAreRefusedOrShownNeverThrownThroughTheView)
{
    for (const Sample &sample : samples()) {
        // The undamaged JSON must pass first, or a later failure would say nothing about the
        // damaged field. Being fatal, this ends the whole test, including the samples still to
        // come.
        ASSERT_NO_THROW(sample.rowTexts(sample.good)) << sample.record;
        for (auto it = sample.good.begin(); it != sample.good.end(); ++it) {
            if (it.value().isObject() || it.value().isArray())
                continue;
            for (const auto &[what, bad] : badValuesFor(it.value())) {
                QJsonObject json = sample.good;
                // Replaces the value in a fresh copy, so exactly one field is bad at a time and
                // the name built below points to the cause.
                json.insert(it.key(), bad);
                const std::string where =
                    std::string(sample.record) + "." + it.key().toStdString() + " = " + what;
                QString texts;
                try {
                    texts = sample.rowTexts(json);
                } catch (const JsonReadError &) {
                    continue; // refused: the repository shows the reading error
                } catch (const std::exception &e) {
                    // Records the failure and goes on, so one run lists every field and value that
                    // throws something else.
                    ADD_FAILURE() << where << " threw " << e.what();
                    continue;
                }
                // Applies to keys containing "date" in any case: date, dueDate, expiryDate and
                // depositDate. Such a text, if accepted, must be shown unchanged. oldestDue,
                // soldOn and createdAt do not match and are checked only for not throwing.
                if (bad.isString() && it.key().contains(u"Date"_s, Qt::CaseInsensitive)
                    && !bad.toString().isEmpty()) {
                    EXPECT_TRUE(texts.contains(bad.toString())) << where << ": " << texts.toStdString();
                }
            }
        }
    }
}

TEST(RowTexts, ACountBeyondEveryWholeNumberIsRefused)
{
    // Index 2 is PaymentReminder, after the two outbox samples; a sample inserted before it would
    // shift this. The JSON is copied because the list is a temporary.
    QJsonObject json = samples().at(2).good;
    // 9223372036854775808 is 2^63, one more than the largest qint64. A double cannot hold 2^63 - 1
    // and rounds it to 2^63, so a check against the converted maximum must exclude that value
    // itself.
    for (const double huge : {1e300, -1e19, 9223372036854775808.0}) {
        json.insert(u"daysOverdue"_s, huge);
        EXPECT_THROW(PaymentReminder::fromJson(json), JsonReadError) << huge;
    }
    // The lower end is different: -2^63 is exact as a double and is the smallest qint64, so it
    // must be read and not refused.
    json.insert(u"daysOverdue"_s, -9223372036854775808.0);
    EXPECT_EQ(PaymentReminder::fromJson(json).daysOverdue, std::numeric_limits<qint64>::min());
}

TEST(RowTexts, ReportCellsShowEveryKindOfValue)
{
    const QJsonValue values[] = {QJsonValue(), u"31/12/2024"_s,           u"2025-02-30"_s,   1e300, -0.0,
                                 u"abc"_s,     QJsonObject {{u"a"_s, 1}}, QJsonArray {1, 2}, true};
    // Crosses six column types with nine values, 54 cells, so each type also meets kinds it was
    // not meant for, such as a list in a money column.
    for (const char *type : {"money", "qty", "number", "date", "text", "percent"})
        for (const QJsonValue &v : values) {
            EXPECT_NO_THROW(reportCell(v, QString::fromLatin1(type))) << type;
        }
    EXPECT_EQ(reportCell(u"31/12/2024"_s, u"date"_s), u"31/12/2024"_s);
}

} // namespace
} // namespace orvane
