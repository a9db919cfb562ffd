/*
 * Turns changes to invoices, payments, expenses and journals into jobs for Tally. A change is
 * judged by its vouchers: the one made from the record before is compared with the one made from
 * it after, and a difference either rewrites a job still waiting or queues a create, alter or
 * cancel. The voucher builders share one sign rule, debits positive and credits negative, with
 * amounts rounded to two decimals. Each job gets a random marker, and the target lookup later
 * searches the narrations of the company's vouchers for it.
 */
#include "routes/tally_outbox_feed.h"

#include "http/http_types.h"
#include "store/firms.h"
#include "store/store.h"
#include "store/tally_tables.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

#include <cmath>

namespace orvane::devserver {

// Named (not anonymous): the service is built in unity batches beside files with helpers of these names.
namespace outbox_feed {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// A missing key and a value that is not a string both read as empty, so the callers' isEmpty tests
// cover both.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Anything but a JSON number reads as 0, the text "12" included.
double figure(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toDouble();
}

// Two decimals, halves away from zero: 10.126 becomes 10.13. Sums are passed through here before
// they are compared with 0, as binary fractions would otherwise leave tiny remainders.
double rounded(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// A positive amount is a debit of the ledger, a negative one a credit.
QJsonObject entry(const QString &ledger, double amount)
{
    return QJsonObject {{s("ledger"), ledger}, {s("amount"), rounded(amount)}};
}

// The ledger the money moved on. No mode counts as cash; any other mode looks for the bank
// account's name, then its bank name, and ends at the plain "Bank" ledger when the account is not
// given, not found or has neither.
QString moneyLedger(Store &store, const QString &firmId, const QJsonObject &record)
{
    const QString mode = text(record, "paymentMode");
    if (mode.isEmpty() || mode == QLatin1String("cash"))
        return s("Cash");
    const QString bankId = text(record, "bankAccountId");
    if (!bankId.isEmpty()) {
        if (const auto bank = store.record(firmId, s("bank-accounts"), bankId)) {
            const QString name =
                text(*bank, "name").isEmpty() ? text(*bank, "bankName") : text(*bank, "name");
            if (!name.isEmpty())
                return name;
        }
    }
    return s("Bank");
}

// Number, party and narration are left out when empty rather than stored as empty text. The result
// depends on nothing but the arguments, with no time or random part, which lets `queue` compare
// two vouchers for equality. The date keeps its first ten characters: "2024-04-10T09:30:00"
// becomes "2024-04-10".
QJsonObject voucher(const char *type, const QString &date, const QString &number, const QString &party,
                    const QString &narration, const QJsonArray &entries, const QJsonArray &items = {})
{
    QJsonObject out {{s("voucherType"), s(type)},
                     {s("baseType"), s(type)},
                     {s("date"), date.left(10)},
                     {s("entries"), entries},
                     {s("items"), items}};
    if (!number.isEmpty())
        out.insert(s("number"), number);
    if (!party.isEmpty())
        out.insert(s("party"), party);
    if (!narration.trimmed().isEmpty())
        out.insert(s("narration"), narration.trimmed());
    return out;
}

// The stock lines of a sale or purchase: each line of one of the firm's products (a stock item in Tally; a
// service or a line typed in is none) with its quantity, unit, the rate its amount before tax comes to and
// that amount, on the sales or purchase ledger; `stock` is what they come to.
QJsonArray stockLines(Store &store, const QString &firmId, const QJsonObject &doc, bool sale, double &stock)
{
    QJsonArray items;
    stock = 0;
    for (const QJsonValue &value : doc.value(s("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        const QString itemId = text(line, "itemId");
        const auto item = itemId.isEmpty() ? std::nullopt : store.record(firmId, s("items"), itemId);
        const double quantity = figure(line, "quantity");
        // A quantity of 0 must not get past this line, as the rate below divides by it. A skipped
        // line adds nothing to `stock`, so its value stays in the remainder that invoiceVoucher
        // books on the ledger directly.
        if (!item || text(*item, "type") == QLatin1String("service") || !(quantity > 0))
            continue;
        // The amount is the exact figure and the rate follows from it: 100 for 3 pieces gives a
        // rate of 33.33, though 3 times that is 99.99.
        const double amount = rounded(figure(line, "taxableValue"));
        // For the name the item record comes before the line; for the unit the line comes first.
        const QString name =
            text(*item, "name").trimmed().isEmpty() ? text(line, "name") : text(*item, "name");
        const QString unit = text(line, "unit").isEmpty() ? text(*item, "unit") : text(line, "unit");
        items.append(QJsonObject {{s("item"), name},
                                  {s("qty"), quantity},
                                  {s("unit"), unit},
                                  {s("rate"), rounded(amount / quantity)},
                                  {s("amount"), amount},
                                  {s("ledger"), sale ? s("Sales") : s("Purchase")}});
        // Adds the rounded amounts, so that `stock` equals what the items of the voucher show.
        stock += amount;
    }
    return items;
}

// A sale is the party debited with the total; each tax, TCS and the round-off credited to its ledger; its
// stock lines credited to sales through the items, and the rest (services, lines typed in, charges) credited
// to sales. A purchase is the same the other way round.
QJsonObject invoiceVoucher(Store &store, const QString &firmId, const QJsonObject &doc, bool sale)
{
    // Flips each entry for a purchase. A sale of 118 with 9 CGST, 9 SGST and a stock line of 100
    // gives the party +118 and the taxes -9 each; 118 - 18 - 100 leaves 0, so the items alone
    // carry the sales.
    const double sign = sale ? 1 : -1;
    const double total = figure(doc, "total");
    // An invoice without a party name is booked against the Cash ledger.
    const QString party = text(doc, "partyName").trimmed().isEmpty() ? s("Cash") : text(doc, "partyName");
    QJsonArray entries {entry(party, sign * total)};
    double rest = total;
    const std::pair<const char *, const char *> taxes[] = {{"cgst", "CGST"},     {"sgst", "SGST"},
                                                           {"igst", "IGST"},     {"cess", "Cess"},
                                                           {"tcsAmount", "TCS"}, {"roundOff", "Round Off"}};
    for (const auto &[key, ledger] : taxes) {
        // The round-off can be negative: at -0.40 a sale of 100 debits that ledger 0.40, and the
        // rest grows to 100.40.
        const double amount = rounded(figure(doc, key));
        if (amount == 0)
            continue;
        entries.append(entry(s(ledger), -sign * amount));
        rest -= amount;
    }
    double stock = 0;
    const QJsonArray items = stockLines(store, firmId, doc, sale, stock);
    rest = rounded(rest - stock);
    // Without stock lines the entry is made even at 0, so the voucher still names its sales or
    // purchase ledger.
    if (rest != 0 || items.isEmpty())
        entries.append(entry(sale ? s("Sales") : s("Purchase"), -sign * rest));
    return voucher(sale ? "Sales" : "Purchase", text(doc, "invoiceDate"), text(doc, "number"), party,
                   text(doc, "description"), entries, items);
}

// The voucher Tally should hold for a record, none for a record Tally does not carry.
std::optional<QJsonObject> voucherOf(Store &store, const QString &firmId, const QString &collection,
                                     const std::optional<QJsonObject> &record)
{
    // No record stands for the time before it was created or after it was deleted.
    if (!record)
        return std::nullopt;
    const QJsonObject &r = *record;
    if (collection == QLatin1String("invoices")) {
        const QString type = text(r, "type");
        // Other invoice types have no voucher, so a change from a sale to one of them looks like a
        // deletion to `queue`.
        if (type != QLatin1String("sale") && type != QLatin1String("purchase"))
            return std::nullopt;
        return invoiceVoucher(store, firmId, r, type == QLatin1String("sale"));
    }
    if (collection == QLatin1String("payments")) {
        // Any type but "out" is money received. A receipt of 500 is +500 on the money ledger and
        // -500 on the party; a payment swaps the signs.
        const bool in = text(r, "type") != QLatin1String("out");
        const double amount = (in ? 1 : -1) * figure(r, "amount");
        const QString party = text(r, "partyName");
        return voucher(in ? "Receipt" : "Payment", text(r, "paymentDate"), text(r, "number"), party,
                       text(r, "description"),
                       QJsonArray {entry(moneyLedger(store, firmId, r), amount), entry(party, -amount)});
    }
    if (collection == QLatin1String("expenses")) {
        // The category is debited and the money ledger credited, without a party; an expense with
        // no category name goes to "Expenses".
        const double total = figure(r, "total");
        const QString category = text(r, "categoryName").isEmpty() ? s("Expenses") : text(r, "categoryName");
        return voucher("Payment", text(r, "date"), text(r, "number"), QString(), text(r, "description"),
                       QJsonArray {entry(category, total), entry(moneyLedger(store, firmId, r), -total)});
    }
    if (collection == QLatin1String("journals")) {
        QJsonArray entries;
        for (const QJsonValue &value : r.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            const QString ledger =
                text(line, "moneyAccount") == QLatin1String("cash") ? s("Cash") : text(line, "accountName");
            // Debit less credit gives the signed amount: a line crediting 250 becomes -250. A line
            // marked as cash goes to the Cash ledger whatever its account name says.
            entries.append(entry(ledger, figure(line, "debit") - figure(line, "credit")));
        }
        return voucher("Journal", text(r, "date"), text(r, "number"), QString(), text(r, "description"),
                       entries);
    }
    return std::nullopt;
}

// The company a firm mirrors, when it mirrors one that is still linked.
QString mirroredCompany(Store &store, const QString &firmId)
{
    // Empty text is the answer for an unknown firm, one not kept from Tally and one whose company
    // is no longer linked; callers test for it.
    const auto firm = Firms(store).firm(firmId);
    if (!firm || !firm->value(s("fromTally")).toBool())
        return {};
    const QString companyId = text(*firm, "tallyCompanyId");
    return TallyTables(store).companyLinked(companyId) ? companyId : QString();
}

QString insertJob(Store &store, const QString &companyId, const QString &action, const QJsonObject &voucher,
                  const std::optional<QString> &targetGuid)
{
    TallyTables::Job job;
    job.id = Store::newId();
    job.action = action;
    job.voucher = voucher;
    job.targetGuid = targetGuid;
    // A random 64-bit number in base 36 takes at most 13 characters, so a marker has up to 15, and
    // its length varies.
    job.marker = s("OV") + QString::number(QRandomGenerator::system()->generate64(), 36);
    job.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    TallyTables(store).insertJob(companyId, job);
    return job.id;
}

// Brings the queue in line with one change of a record; `before` is none for a new record and
// `after` none for a deleted one. At most one new job results, and a waiting job is reused where
// it can be, so several edits in a row reach Tally as one.
void queue(Store &store, const QString &firmId, const QString &collection,
           const std::optional<QJsonObject> &before, const std::optional<QJsonObject> &after)
{
    // A company that is not kept in step with Tally queues nothing: its vouchers are not even made.
    if (const auto firm = Firms(store).firm(firmId); !firm || !firm->value(s("fromTally")).toBool())
        return;
    // Both vouchers are made from the items and bank accounts as they stand now, so renaming an
    // item does not by itself make them differ.
    const std::optional<QJsonObject> was = voucherOf(store, firmId, collection, before);
    const std::optional<QJsonObject> is = voucherOf(store, firmId, collection, after);
    // An edit to a field no voucher carries ends here, as does a record of a kind that has none.
    if ((!was && !is) || was == is)
        return;
    const QString companyId = mirroredCompany(store, firmId);
    if (companyId.isEmpty())
        return;
    // One of the two is set at this point, because a voucher exists only for a record that does.
    const QString recordId = text(after ? *after : *before, "id");

    // The record's last job, when Tally has not been handed it yet, takes the change itself.
    TallyTables tally(store);
    const std::optional<TallyTables::Job> last = tally.lastJobOf(companyId, collection, recordId);
    // A job of this record has gone (or is going) to Tally.
    const bool tallyHasIt = tally.recordInTally(companyId, collection, recordId);
    if (last) {
        const QString &jobId = last->id;
        const QString &action = last->action;
        const QString &status = last->status;
        // A job that is being sent or was sent can no longer be rewritten, and a waiting cancel is
        // left as it is; both go on to a new job below.
        if (status != QLatin1String("sent") && status != QLatin1String("sending")
            && action != QLatin1String("cancel")) {
            if (is) {
                tally.replaceVoucher(jobId, *is);
                return;
            }
            // The record's voucher is gone, so the waiting job is pointless. If it was a create,
            // Tally has nothing to undo; after a waiting alter Tally may hold the older voucher,
            // so the code goes on to the cancel.
            tally.forgetJob(jobId);
            if (action == QLatin1String("create"))
                return;
        }
    }
    QString action;
    QJsonObject body;
    if (!is) {
        if (!tallyHasIt)
            return;
        // `was` has a value here, since the case of neither voucher returned above; it serves when
        // no voucher handed to Tally is on record.
        action = s("cancel");
        // Tally finds the voucher to cancel by the date, number and type it holds.
        body = tally.lastVoucherInTally(companyId, collection, recordId).value_or(*was);
    } else {
        // A record Tally has been handed before is altered, so that a second create does not
        // double the voucher.
        action = tallyHasIt ? s("alter") : s("create");
        body = *is;
    }
    // The guid of the voucher is not known here, so the job starts without a target; targetOf can
    // work it out from the markers.
    const QString jobId = insertJob(store, companyId, action, body, std::nullopt);
    // Ties the job to its record. Without this targetOf finds no origin for the job and answers
    // empty.
    tally.noteOrigin(jobId, companyId, collection, recordId);
}

// Finds the guid of the voucher a job is about, through the markers of the jobs sent for the same
// record. Empty when the job has no origin, nothing was sent, or no narration holds a marker.
QString targetOf(Store &store, const QString &companyId, const QString &jobId)
{
    TallyTables tally(store);
    const auto origin = tally.originOf(jobId);
    if (!origin)
        return {};
    QStringList wanted;
    // The brackets keep a short marker from matching inside a longer one that begins with it.
    for (const QString &marker : tally.sentMarkers(companyId, origin->first, origin->second))
        wanted.append(s("[") + marker + s("]"));
    if (wanted.isEmpty())
        return {};
    QString found;
    int foundAt = int(wanted.size());
    for (const auto &[guid, voucher] : tally.vouchers(companyId)) {
        const QString narration = voucher.value(s("narration")).toString();
        // The earlier marker in the list wins, whichever voucher comes first. With three markers,
        // a hit on index 2 leaves 0 and 1 to be tried on the remaining vouchers; a hit on 0 leaves
        // none, and the guid stands.
        for (int i = 0; i < foundAt; ++i) {
            if (narration.contains(wanted.at(i))) {
                found = guid;
                foundAt = i;
                break;
            }
        }
    }
    return found;
}

} // namespace outbox_feed

QString insertTallyJob(Store &store, const QString &companyId, const QString &action,
                       const QJsonObject &voucher, const std::optional<QString> &targetGuid)
{
    return outbox_feed::insertJob(store, companyId, action, voucher, targetGuid);
}

void queueTallyVoucher(Store &store, const QString &firmId, const QString &collection,
                       const std::optional<QJsonObject> &before, const std::optional<QJsonObject> &after)
{
    outbox_feed::queue(store, firmId, collection, before, after);
}

QString tallyTargetOf(Store &store, const QString &companyId, const QString &jobId)
{
    return outbox_feed::targetOf(store, companyId, jobId);
}

} // namespace orvane::devserver
