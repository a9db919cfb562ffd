/*
 * Covers tax challans, statements and deductor settings, the tax calendar, and a group of small
 * service records: attachments, stored files, reminders, setup steps, checks, drive status and
 * backups. A typical test reads a complete sample, then removes or replaces single keys to
 * establish which are required, which have a default and which path a failure reports. Equality is
 * tested by changing one key and comparing with the first read, since some records leave a field
 * out of it. The deductor is the exception in both respects: it is read with fromSettings and also
 * written back.
 */
#include "data/models/tax_statement.h"
#include "data/models/utilities.h"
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

const char *const kChallan = R"({
  "id": "ch-1", "kind": "tds", "taxYear": "202627", "quarter": "Q1", "bsrCode": "0510308", "challanNo": "00123",
  "depositDate": "2026-07-07", "tax": 15400, "interest": 0, "fee": 200, "other": 0
})";

// deductees is written as 12.0 to show that a whole number in decimal form is accepted as a count.
const char *const kStatement = R"({
  "form": "140", "deductees": 12.0, "tax": 15400, "deposited": 15400, "problems": [],
  "warnings": ["PAN of Mehta Contractors is not verified"], "fileName": "TDS_Q1_202627.txt", "file": "^FH^..."
})";

// --- Challans and statements ---

TEST(TaxRecords, ChallanAndStatement)
{
    const QJsonObject challan = jsonObject(kChallan);
    EXPECT_DOUBLE_EQ(TaxChallan::fromJson(challan).fee, 200);
    // Passing the sample's own keys makes every one of them required, so a key added to the sample
    // is checked without touching this line. The zeros in interest and other also show that 0 is
    // not taken for a missing value.
    expectRequired<TaxChallan>(challan, challan.keys());
    expectWrongTypeFails<TaxChallan>(challan, {u"tax"_s, u"taxYear"_s});

    const QJsonObject full = jsonObject(kStatement);
    const TaxStatement statement = TaxStatement::fromJson(full);
    EXPECT_EQ(statement.deductees, 12);
    EXPECT_EQ(statement.warnings.size(), 1);
    EXPECT_EQ(TaxStatement::fromJson(without(full, u"file"_s)).file, std::nullopt);
    // The file text takes part in equality here, unlike the content of a StoredFile further down.
    EXPECT_NE(TaxStatement::fromJson(without(full, u"file"_s)), statement);
    expectRequired<TaxStatement>(
        full,
        {u"form"_s, u"deductees"_s, u"tax"_s, u"deposited"_s, u"problems"_s, u"warnings"_s, u"fileName"_s});
    expectWrongTypeFails<TaxStatement>(full, {u"deductees"_s, u"file"_s, u"problems"_s});
    // A list of texts is checked element by element, and the path gives the index of the one that
    // is not a text.
    EXPECT_EQ(failurePath<TaxStatement>(with(full, u"problems"_s, QJsonArray {3})), u"problems[0]"_s);
}

// --- Deductor details in the firm's settings ---

TEST(TaxRecords, DeductorDefaultsAndSettings)
{
    // Settings without any deductor keys must give the same record as a default-constructed one,
    // so the defaults have a single meaning wherever they come from.
    const Deductor defaults = Deductor::fromSettings(QJsonObject());
    EXPECT_EQ(defaults, Deductor {});
    EXPECT_EQ(defaults.deductorType, u"K"_s);
    EXPECT_EQ(defaults.tdsDefaultSection, u"1031"_s);
    EXPECT_EQ(defaults.responsibleName, QString());
    // Null counts as missing and brings back the default, and keys belonging to other settings are
    // ignored.
    EXPECT_EQ(Deductor::fromSettings(jsonObject(R"({"deductorType": null, "gstEnabled": true})")),
              Deductor {});

    // Mixes values that are present, empty and missing. The missing tdsDefaultSection takes its
    // default, while the empty tcsDefaultCode is kept as an empty text.
    const Deductor read =
        Deductor::fromSettings(jsonObject(R"({"deductorType": "A", "responsiblePan": "abcpe1234f",
        "responsibleName": " Asha Sharma ", "tcsDefaultCode": "", "tdsPreviousToken": "123456789012345"})"));
    EXPECT_EQ(read.deductorType, u"A"_s);
    EXPECT_EQ(read.responsiblePan, u"abcpe1234f"_s); // kept as typed until written
    EXPECT_EQ(read.tdsDefaultSection, u"1031"_s);
    // Written out because failurePath calls fromJson, while this type is read through
    // fromSettings. The ADD_FAILURE is needed: without it the test would pass when nothing is
    // thrown.
    try {
        Deductor::fromSettings(jsonObject(R"({"responsibleMobile": 9811000111})"));
        ADD_FAILURE() << "a number where a text belongs must fail";
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.path(), u"responsibleMobile"_s);
    }

    // Writing puts the PAN in upper case but leaves the spaces around the name alone. Every field
    // is written, so defaults and empty texts become explicit values in the settings.
    EXPECT_EQ(read.toSettings().dump(),
              R"({"deductorType":"A","responsibleName":" Asha Sharma ","responsibleDesignation":"",)"
              R"("responsiblePan":"ABCPE1234F","responsibleMobile":"","responsibleEmail":"",)"
              R"("tdsDefaultSection":"1031","tcsDefaultCode":"","tdsPreviousToken":"123456789012345",)"
              R"("tcsPreviousToken":""})");
}

TEST(TaxRecords, QuartersAndYears)
{
    // The first and last day of each quarter are given, so a shift of a single day at any boundary
    // fails. The year runs from April, which puts January to March in Q4.
    const QList<std::pair<QDate, QString>> quarters = {
        {QDate(2026, 4, 1), u"Q1"_s},  {QDate(2026, 6, 30), u"Q1"_s}, {QDate(2026, 7, 1), u"Q2"_s},
        {QDate(2026, 9, 30), u"Q2"_s}, {QDate(2026, 10, 1), u"Q3"_s}, {QDate(2026, 12, 31), u"Q3"_s},
        {QDate(2027, 1, 1), u"Q4"_s},  {QDate(2027, 3, 31), u"Q4"_s}};
    for (const auto &[date, quarter] : quarters)
        EXPECT_EQ(quarterOfDate(date), quarter) << date.toString(Qt::ISODate).toStdString();

    // The year begins on 1 April: 31 March 2025 still belongs to the year starting in 2024 and
    // gives 202425, one day later gives 202526. The second part is the end year modulo 100, padded
    // to two digits, so 2099 gives 209900.
    const QList<std::pair<QDate, QString>> years = {{QDate(2025, 3, 31), u"202425"_s},
                                                    {QDate(2025, 4, 1), u"202526"_s},
                                                    {QDate(2024, 4, 1), u"202425"_s},
                                                    {QDate(2099, 4, 1), u"209900"_s},
                                                    {QDate(2100, 1, 15), u"209900"_s}};
    for (const auto &[date, year] : years)
        EXPECT_EQ(taxYearOf(date), year) << date.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(taxYearLabel(u"202425"_s), u"2024-25"_s);
    // The label keeps both digits of the end year, so the turn of the century reads "2099-00" and
    // not "2099-0".
    EXPECT_EQ(taxYearLabel(taxYearOf(QDate(2099, 12, 1))), u"2099-00"_s);
}

// --- Files ---

TEST(UtilityRecords, AttachmentsAndStoredFiles)
{
    const QJsonObject attachment = jsonObject(R"({"id": "at-1", "fileId": "f-1", "name": "bill.pdf",
                                                 "mimeType": "application/pdf", "size": 20480.0})");
    EXPECT_EQ(Attachment::fromJson(attachment).size, 20480);
    expectRequired<Attachment>(attachment, attachment.keys());

    const QJsonObject file =
        jsonObject(R"({"id": "f-1", "name": "logo.png", "mimeType": "image/png", "size": 5,
                                           "dataBase64": "aGVsbG8="})");
    const StoredFile stored = StoredFile::fromJson(file);
    // The content is held decoded, as bytes, not as the base64 text that was received.
    EXPECT_EQ(stored.content, QByteArray("hello"));
    // A missing key and a null both mean that no content was sent, which is distinct from an empty
    // file.
    EXPECT_EQ(StoredFile::fromJson(without(file, u"dataBase64"_s)).content, std::nullopt);
    EXPECT_EQ(StoredFile::fromJson(with(file, u"dataBase64"_s, QJsonValue::Null)).content, std::nullopt);
    EXPECT_EQ(StoredFile::fromJson(with(file, u"dataBase64"_s, u"d29ybGQ="_s)), stored); // content left out
    // Size does count in equality, so two reads of one file differ when the details change but not
    // when just the content does.
    EXPECT_NE(StoredFile::fromJson(with(file, u"size"_s, 6)), stored);
    expectRequired<StoredFile>(file, {u"id"_s, u"name"_s, u"mimeType"_s, u"size"_s});
    EXPECT_EQ(failurePath<StoredFile>(with(file, u"dataBase64"_s, 42)), u"dataBase64"_s);
    // Decoding is strict: text with characters outside the base64 alphabet fails the read under
    // its key instead of yielding partial bytes.
    EXPECT_EQ(failurePath<StoredFile>(with(file, u"dataBase64"_s, u"not base64!"_s)), u"dataBase64"_s);
}

// --- Reminders, setup, verification and backups ---

TEST(UtilityRecords, Reminders)
{
    const QJsonObject due =
        jsonObject(R"({"partyId": "p-1", "name": "Anil Stores", "phone": null, "balance": 25000,
        "overdueAmount": 18000, "invoices": 3, "oldestDue": "2026-04-15", "daysOverdue": 48})");
    const PaymentReminder reminder = PaymentReminder::fromJson(due);
    EXPECT_EQ(reminder.phone, std::nullopt);
    EXPECT_EQ(reminder.invoices, 3);
    expectRequired<PaymentReminder>(due,
                                    {u"partyId"_s, u"name"_s, u"balance"_s, u"overdueAmount"_s, u"invoices"_s,
                                     u"oldestDue"_s, u"daysOverdue"_s});

    const QJsonObject service = jsonObject(R"({"id": "sr-1", "itemName": "AC service", "invoiceId": "inv-9",
        "invoiceNumber": "S-90", "soldOn": "2026-01-10", "partyName": "Meena", "phone": "+919811000222",
        "dueDate": "2026-06-29", "daysLeft": -3})");
    EXPECT_EQ(ServiceReminder::fromJson(service).daysLeft, -3);
    // Zero is a proper value for a service due today, and negative numbers such as -3 are days
    // past the due date; neither may be mistaken for a missing key.
    EXPECT_EQ(ServiceReminder::fromJson(with(service, u"daysLeft"_s, 0)).daysLeft, 0);
    // phone is taken out of the key list because it is the optional one; the sample itself still
    // contains it.
    expectRequired<ServiceReminder>(service, without(service, u"phone"_s).keys());
}

TEST(UtilityRecords, SetupVerificationDriveAndBackups)
{
    const QJsonObject step =
        jsonObject(R"({"id": "bank", "title": "Add a bank account", "hint": "For UPI and cheques",
                                           "route": "/bank-accounts", "done": false})");
    expectRequired<SetupStep>(step, step.keys());
    // A text is not converted to a boolean, not even one that reads like an answer.
    EXPECT_EQ(failurePath<SetupStep>(with(step, u"done"_s, u"no"_s)), u"done"_s);

    const QJsonObject check =
        jsonObject(R"({"id": "stock", "title": "Stock matches movements", "fixable": true,
        "issues": [{"label": "Steel bolt M8", "detail": "Stock 430 but movements give 428"}]})");
    const VerifyCheck verify = VerifyCheck::fromJson(check);
    // ok() follows from the issues: one entry makes it false and an empty list makes it true,
    // whatever fixable says. The issues key itself is still required, so a reply without it cannot
    // pass as a check that found nothing.
    EXPECT_FALSE(verify.ok());
    EXPECT_EQ(verify.issues[0].detail, u"Stock 430 but movements give 428"_s);
    EXPECT_TRUE(VerifyCheck::fromJson(with(check, u"issues"_s, QJsonArray())).ok());
    expectRequired<VerifyCheck>(check, check.keys());
    EXPECT_EQ(
        failurePath<VerifyCheck>(with(check, u"issues"_s, QJsonArray {jsonObject(R"({"label": "x"})")})),
        u"issues[0].detail"_s);

    // An empty reply is valid and means neither configured nor connected, with no email.
    EXPECT_EQ(DriveStatus::fromJson(QJsonObject()), (DriveStatus {false, false, std::nullopt}));
    EXPECT_EQ(
        DriveStatus::fromJson(jsonObject(R"({"configured": true, "connected": true, "email": "a@b.in"})")),
        (DriveStatus {true, true, u"a@b.in"_s}));

    const QJsonObject backup = jsonObject(R"({"id": "bk-1", "fileName": "sharma-backup-2026-06-01.json",
        "size": 1048576, "kind": "auto", "createdAt": "2026-06-01T20:30:00Z", "driveError": "Quota exceeded"})");
    const ServerBackup read = ServerBackup::fromJson(backup);
    // The sample has no onDrive key, so this pins its default of false; the last check sets it to
    // true to prove that it counts in equality.
    EXPECT_FALSE(read.onDrive);
    // Checked apart from the instant, since the comparison with the UTC value would also hold if
    // the time had not been converted to local.
    EXPECT_EQ(read.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read.createdAt, QDateTime(QDate(2026, 6, 1), QTime(20, 30), QTimeZone::utc()));
    expectRequired<ServerBackup>(backup, {u"id"_s, u"fileName"_s, u"size"_s, u"kind"_s, u"createdAt"_s});
    EXPECT_EQ(failurePath<ServerBackup>(with(backup, u"createdAt"_s, u"last night"_s)), u"createdAt"_s);
    EXPECT_NE(ServerBackup::fromJson(with(backup, u"onDrive"_s, true)), read);
}

} // namespace
} // namespace orvane
