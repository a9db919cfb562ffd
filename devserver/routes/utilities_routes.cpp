/*
 * Looks after a firm's books: it compares stored figures and links with the records behind them,
 * corrects some on request, locks the books, opens a new company from the present one, lists setup
 * steps and changes items in bulk. A bulk change runs in shares: bulkItemSteps returns two
 * closures over one BulkChange, and each share notes the old values in the store's meta entries.
 * undoShare uses the notes to take back a failed change, and finishCutItemChanges to take back one
 * cut short. The latter takes back every note it finds, so it must not run while a bulk change is
 * under way.
 */
#include "routes/utilities_routes.h"

#include "routes/body_checks.h"
#include "routes/books_answers.h"
#include "store/collection_defs.h"
#include "books/document_rules.h"
#include "books/record_links.h"
#include "books/stock_figures.h"
#include "routes/body_checks.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/store.h"

#include <QHash>
#include <QSet>
#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>

namespace orvane::devserver {

namespace {

// The records a new year starts with, as they are now.
const QStringList kMasters {
    QStringLiteral("party-groups"),  QStringLiteral("parties"),         QStringLiteral("categories"),
    QStringLiteral("units"),         QStringLiteral("items"),           QStringLiteral("godowns"),
    QStringLiteral("bank-accounts"), QStringLiteral("loan-accounts"),   QStringLiteral("expense-categories"),
    QStringLiteral("expense-items"), QStringLiteral("ledger-accounts"), QStringLiteral("currencies")};

// A copied record opens with what it stands at now: `figure` becomes `opening`, dated the day before.
void openWith(QJsonObject &record, const QString &figure, const QString &opening, const QString &dateKey,
              const QString &openingDay)
{
    // A record without the figure keeps whatever opening and date it already has.
    if (!record.contains(figure))
        return;
    // With books that start on 2026-04-01, a balance of 500 gives an opening of 500 dated
    // 2026-03-31. The figure itself stays in the record.
    record.insert(opening, record.value(figure).toDouble());
    record.insert(dateKey, openingDay);
}

// Sums of doubles seldom agree to the last bit, so only a gap of more than half a paisa counts:
// 100 and 100.004 are the same here, 100 and 100.01 are not.
bool differs(double a, double b)
{
    return std::abs(a - b) > 0.005;
}

// A document in a foreign currency is kept with its figures in rupees and its own prices beside them. To
// be worked out again it goes back to what was sent: its own prices, its line discounts and charges in
// its own currency. Any document's bill discount goes back in the form it was sent in.
QJsonObject asSent(QJsonObject document)
{
    const double rate = document.value(QStringLiteral("exchangeRate")).toDouble();
    // Both a currency code and a rate above 0 are needed. Every division by the rate below depends
    // on this test, so a rate of 0 is never divided by.
    const bool foreign = !document.value(QStringLiteral("currencyCode")).toString().isEmpty() && rate > 0;
    // The bill discount goes back in the form it was given in: an amount, or a per cent.
    if (document.value(QStringLiteral("discountByAmount")).toBool()) {
        // With the per cent gone, the amount is the form left to work from. At a rate of 83, a
        // stored 830 goes back as 10.
        document.remove(QStringLiteral("discountPct"));
        if (foreign)
            document.insert(QStringLiteral("discountAmount"),
                            document.value(QStringLiteral("discountAmount")).toDouble() / rate);
    }
    // A document in rupees keeps its lines and charges as stored; only its bill discount may have
    // changed.
    if (!foreign)
        return document;
    QJsonArray lines;
    for (const QJsonValue &value : document.value(QStringLiteral("lines")).toArray()) {
        QJsonObject line = value.toObject();
        // A line without a price of its own currency keeps the price it has, undivided.
        if (line.contains(QStringLiteral("fxPrice")))
            line.insert(QStringLiteral("price"), line.value(QStringLiteral("fxPrice")));
        if (line.contains(QStringLiteral("discountAmount")))
            line.insert(QStringLiteral("discountAmount"),
                        line.value(QStringLiteral("discountAmount")).toDouble() / rate);
        lines.append(line);
    }
    document.insert(QStringLiteral("lines"), lines);
    QJsonArray charges;
    for (const QJsonValue &value : document.value(QStringLiteral("charges")).toArray()) {
        QJsonObject charge = value.toObject();
        // Written for every charge, so one without an amount gets 0.
        charge.insert(QStringLiteral("amount"), charge.value(QStringLiteral("amount")).toDouble() / rate);
        charges.append(charge);
    }
    document.insert(QStringLiteral("charges"), charges);
    return document;
}

QString twoPlaces(double value)
{
    return QString::number(value, 'f', 2);
}

QJsonObject issue(const QString &label, const QString &detail)
{
    return QJsonObject {{QStringLiteral("label"), label}, {QStringLiteral("detail"), detail}};
}

// An empty issue list means that nothing was found or, in a repairing run, that what was found has
// been corrected. `fixable` is only passed on to the answer; what gets repaired is decided in
// checks().
QJsonObject check(const QString &id, const QString &title, bool fixable, const QJsonArray &issues)
{
    return QJsonObject {{QStringLiteral("id"), id},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("fixable"), fixable},
                        {QStringLiteral("issues"), issues}};
}

// Falls back on the id, so that an issue about a document without a number still says which one it
// is.
QString documentLabel(const QJsonObject &document)
{
    const QString number = document.value(QStringLiteral("number")).toString();
    return number.isEmpty() ? document.value(QStringLiteral("id")).toString() : number;
}

} // namespace

UtilitiesRoutes::UtilitiesRoutes(Store &store, bool testRoutes)
    : m_store(store)
    , m_testRoutes(testRoutes)
{ }

// Runs the checks with repair off, so the store is only read.
Reply UtilitiesRoutes::verify(const Request &, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    return Reply {200, QJsonObject {{QStringLiteral("checks"), checks(caller.firmId, false)}}};
}

// What was repaired is not in the answer. Wrong totals and broken links still are, since checks()
// only reports those.
Reply UtilitiesRoutes::verifyAndFix(const Request &, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    return Reply {200, QJsonObject {{QStringLiteral("checks"), checks(caller.firmId, true)}}};
}

// Writes the quantity without a stock movement, so for a product the stock check then reports a
// figure its entries do not explain. Unless the routes were set up with testRoutes, the answer is
// not found, whoever asks.
Reply UtilitiesRoutes::setStockByHand(const Request &request, const Caller &caller)
{
    if (!m_testRoutes)
        throwNotFound();
    const QJsonObject body = request.bodyObject();
    auto item = m_store.record(caller.firmId, QStringLiteral("items"),
                               body.value(QStringLiteral("itemId")).toString());
    if (!item)
        throwNotFound();
    item->insert(QStringLiteral("stockQty"), body.value(QStringLiteral("stockQty")).toDouble());
    m_store.updateRecord(caller.firmId, QStringLiteral("items"), *item);
    return Reply {200, *item};
}

Reply UtilitiesRoutes::setup(const Request &, const Caller &caller)
{
    return Reply {200, QJsonObject {{QStringLiteral("steps"), setupSteps(caller.firmId)}}};
}

// A date locks the books up to that day; a null or absent date opens them again.
Reply UtilitiesRoutes::closeBooks(const Request &request, const Caller &caller)
{
    if (caller.master || !caller.isAdmin())
        throwForbidden();
    const QJsonValue date = request.bodyObject().value(QStringLiteral("date"));
    // The result is dereferenced at once, so the caller's firm must exist.
    QJsonObject firm = *Firms(m_store).firm(caller.firmId);
    if (date.isNull() || date.isUndefined()) {
        firm.remove(QStringLiteral("booksLockDate"));
    } else {
        const QDate day = businessDay(date.toString());
        // A value that is no string, such as a number, reads as empty text. Its type is tested as
        // well, so the refusal does not depend on what businessDay makes of that.
        if (!date.isString() || !day.isValid())
            throwBadRequest(QStringLiteral("Pick the date to close the books up to."));
        firm.insert(QStringLiteral("booksLockDate"), day.toString(Qt::ISODate));
    }
    Firms(m_store).saveFirm(firm);
    // The key is in the answer either way, with null when the books are open.
    return Reply {200,
                  QJsonObject {{QStringLiteral("booksLockDate"),
                                firm.value(QStringLiteral("booksLockDate")).isString()
                                    ? firm.value(QStringLiteral("booksLockDate"))
                                    : QJsonValue()}}};
}

// Only the firm, its members and the collections in kMasters go over. Invoices, payments and
// movements stay behind, and what they came to is carried by the opening figures.
Reply UtilitiesRoutes::newYear(const Request &request, const Caller &caller)
{
    if (caller.master || !caller.isAdmin())
        throwForbidden();
    const QJsonObject body = request.bodyObject();
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    // Counted after trimming, so a name made of spaces is refused.
    if (name.size() < 2)
        throwBadRequest(QStringLiteral("Enter a name for the new company."));
    const QString startText = body.value(QStringLiteral("startDate")).toString();
    const QDate start = businessDay(startText);
    if (!start.isValid())
        throwBadRequest(QStringLiteral("Pick the date the new books start on."));
    const QString openingDay = start.addDays(-1).toString(Qt::ISODate);

    // The new firm starts as a copy, so whatever is not set or removed below, such as its
    // settings, goes over unchanged. The new id makes it a separate firm when saved.
    QJsonObject firm = *Firms(m_store).firm(caller.firmId);
    const QString firmId = Store::newId();
    firm.insert(QStringLiteral("id"), firmId);
    firm.insert(QStringLiteral("name"), name);
    firm.insert(QStringLiteral("booksStartDate"), start.toString(Qt::ISODate));
    // A copied lock date would carry the old company's closing over to the new books.
    firm.remove(QStringLiteral("booksLockDate"));
    firm.remove(QStringLiteral("fromTally"));

    // Every write request runs in one transaction: a failure part-way leaves no half-made company.
    {
        // The firm is saved first, before any role or record is stored under its id.
        Firms(m_store).saveFirm(firm);
        for (const MemberRow &member : Firms(m_store).membersOf(caller.firmId))
            Firms(m_store).setRole(firmId, member.userId, member.role);
        // Set after the loop, so that the caller ends as owner whatever role was copied for them;
        // the answer below says "owner" too.
        Firms(m_store).setRole(firmId, caller.userId, QStringLiteral("owner"));
        for (const QString &collection : kMasters) {
            // Each record is a copy, so the old company's own stays as it is. It is passed on with
            // the id it had, by which other copied masters may name it.
            for (QJsonObject record : m_store.records(caller.firmId, collection)) {
                if (collection == QLatin1String("parties")) {
                    // Parties keep the opening day under openingBalanceDate; items, bank accounts
                    // and loan accounts use openingDate.
                    openWith(record, QStringLiteral("balance"), QStringLiteral("openingBalance"),
                             QStringLiteral("openingBalanceDate"), openingDay);
                } else if (collection == QLatin1String("items")) {
                    // Movements are not copied, so the opening has to carry the whole stock: 12 on
                    // hand becomes an openingQty of 12, and the stock check then finds 12 + 0.
                    openWith(record, QStringLiteral("stockQty"), QStringLiteral("openingQty"),
                             QStringLiteral("openingDate"), openingDay);
                } else if (collection == QLatin1String("bank-accounts")
                           || collection == QLatin1String("loan-accounts")) {
                    openWith(record, QStringLiteral("balance"), QStringLiteral("openingBalance"),
                             QStringLiteral("openingDate"), openingDay);
                }
                // Collections without a branch above, such as units, go over unchanged.
                m_store.insertRecord(firmId, collection, record);
            }
        }
    }
    return Reply {201,
                  QJsonObject {{QStringLiteral("id"), firmId},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("role"), QStringLiteral("owner")},
                               {QStringLiteral("current"), false}}};
}

// Works through stock, links, and then totals and balances document by document. With `repair`,
// stock quantities and balances are written back and left out of the issues; links and totals are
// only ever reported.
QJsonArray UtilitiesRoutes::checks(const QString &firmId, bool repair)
{
    // Stock: what the opening quantity and every movement since add up to.
    QHash<QString, double> moved;
    // One pass adds the movements up by item, so the loop below needs no search of its own for
    // each. The sum is added to the opening, so a movement out has to be stored as a negative
    // quantity.
    for (const QJsonObject &movement : m_store.records(firmId, QStringLiteral("stock-movements")))
        moved[movement.value(QStringLiteral("itemId")).toString()] +=
            movement.value(QStringLiteral("quantity")).toDouble();
    QJsonArray stockIssues;
    for (QJsonObject item : m_store.records(firmId, QStringLiteral("items"))) {
        // Items of any other type, such as services, are not held to a stock figure.
        if (item.value(QStringLiteral("type")).toString() != QLatin1String("product"))
            continue;
        // An opening of 10 with movements of 5 and -3 gives 12. An item without movements reads 0
        // from the hash and must still stand at its opening.
        const double expected = item.value(QStringLiteral("openingQty")).toDouble()
            + moved.value(item.value(QStringLiteral("id")).toString());
        const double stored = item.value(QStringLiteral("stockQty")).toDouble();
        if (!differs(stored, expected))
            continue;
        if (repair) {
            item.insert(QStringLiteral("stockQty"), expected);
            // Comes after the new quantity is set, so that the figures that hang on it follow the
            // corrected one.
            refreshStockFigures(item);
            m_store.updateRecord(firmId, QStringLiteral("items"), item);
            continue;
        }
        stockIssues.append(issue(item.value(QStringLiteral("name")).toString(),
                                 QStringLiteral("Stock shows %1 but its entries add up to %2.")
                                     .arg(twoPlaces(stored), twoPlaces(expected))));
    }

    // Every link of every record: the record it names must be there. Each naming collection is read once.
    QHash<QString, QSet<QString>> known;
    // The reference points into `known` and may not outlast the next collection added there, so it
    // is used at once and not kept. A collection without records is remembered as an empty set and
    // not read again.
    const auto idsOf = [&](const QString &collection) -> const QSet<QString> & {
        auto found = known.find(collection);
        if (found == known.end()) {
            const QStringList ids = m_store.idsInFirm(firmId, collection);
            found = known.insert(collection, QSet<QString>(ids.cbegin(), ids.cend()));
        }
        return *found;
    };
    // Gives " (Bolt)" with its leading space, or nothing at all, so it can be put straight behind
    // a sentence.
    const auto nameOf = [](const QJsonObject &o, const char *key) {
        const QString name = o.value(QLatin1String(key)).toString().trimmed();
        return name.isEmpty() ? QString() : QStringLiteral(" (") + name + QLatin1Char(')');
    };
    // Words a user can find the record by: a document's number, a payment's direction and number,
    // a movement's date, otherwise the name, and the id when there is no name.
    const auto labelOf = [](const QString &collection, const QJsonObject &record) -> QString {
        if (collection == QLatin1String("invoices"))
            return documentLabel(record);
        if (collection == QLatin1String("payments"))
            return (record.value(QStringLiteral("type")).toString() == QLatin1String("out")
                        ? QStringLiteral("Payment-Out ")
                        : QStringLiteral("Payment-In "))
                + documentLabel(record);
        if (collection == QLatin1String("stock-movements"))
            return QStringLiteral("Stock entry of ")
                + QDate::fromString(record.value(QStringLiteral("date")).toString(), Qt::ISODate)
                      .toString(QStringLiteral("dd/MM/yyyy"));
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        return name.isEmpty() ? QStringLiteral("Record ") + record.value(QStringLiteral("id")).toString()
                              : name;
    };
    QJsonArray missingIssues;
    // Links held in a document's lines are walked one by one instead of through link.ids, so that
    // the issue can give the line's number and the name kept in it.
    const auto checkLinks = [&](const QString &collection, const QJsonObject &record) {
        for (const RecordLink &link : linksOutOf(collection)) {
            if (link.list == QLatin1String("lines")) {
                const QJsonArray lines = record.value(link.list).toArray();
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const QString id = lines[i].toObject().value(link.key).toString();
                    // An empty id means that the line names nothing, which is no issue. The
                    // collection to look in is asked of the link for this record, as it may depend
                    // on the record.
                    if (!id.isEmpty() && !idsOf(link.named(record)).contains(id))
                        missingIssues.append(
                            issue(labelOf(collection, record),
                                  QStringLiteral("Line %1 names a").arg(i + 1)
                                      + (link.what.startsWith(QLatin1Char('i')) ? QStringLiteral("n ")
                                                                                : QStringLiteral(" "))
                                      + link.what + QStringLiteral(" that no longer exists")
                                      + nameOf(lines[i].toObject(), "name") + QLatin1Char('.')));
                }
                // The lines are done; the loop below is for links held outside them.
                continue;
            }
            for (const QString &id : link.ids(record)) {
                if (idsOf(link.named(record)).contains(id))
                    continue;
                const QString article =
                    QString(link.what).startsWith(QLatin1Char('i')) || link.what.startsWith(QLatin1Char('a'))
                    ? QStringLiteral("an ")
                    : QStringLiteral("a ");
                // The party's own record is gone, so its name can only come from the copy kept
                // beside the id. Other links get no name.
                missingIssues.append(issue(
                    labelOf(collection, record),
                    QStringLiteral("Names ") + article + link.what + QStringLiteral(" that no longer exists")
                        + (link.key == QLatin1String("partyId") ? nameOf(record, "partyName") : QString())
                        + QLatin1Char('.')));
            }
        }
    };
    QStringList naming;
    // A collection with several links is listed once. Otherwise its records would be gone through,
    // and their issues reported, once for each link.
    for (const RecordLink &link : recordLinks()) {
        if (!naming.contains(link.from))
            naming.append(link.from);
    }
    // The documents are read once, for their links and for their figures below.
    const QList<QJsonObject> documents = m_store.records(firmId, QStringLiteral("invoices"));
    for (const QString &collection : naming) {
        // The firm is a single record and no collection, so it is fetched through Firms.
        if (collection == QLatin1String("firm"))
            checkLinks(collection, *Firms(m_store).firm(firmId));
        else if (collection == QLatin1String("invoices"))
            for (const QJsonObject &document : documents)
                checkLinks(collection, document);
        else
            for (const QJsonObject &record : m_store.records(firmId, collection))
                checkLinks(collection, record);
    }

    // Documents: the total against the lines, and the balance against what was received.
    QJsonArray totalIssues;
    QJsonArray balanceIssues;
    DocumentRules rules(m_store);
    for (QJsonObject document : documents) {
        // Looks at the document as stored, before it is worked out again. The same document can
        // therefore give an issue for a tax head and another for its total.
        if (const std::optional<DocumentRules::HeadGap> gap = DocumentRules::taxHeadGap(document))
            totalIssues.append(issue(
                documentLabel(document),
                QStringLiteral("%1 is %2 but its lines come to %3.")
                    .arg(gap->head == QLatin1String("cess") ? QStringLiteral("Cess") : gap->head.toUpper(),
                         twoPlaces(gap->kept), twoPlaces(gap->lines))));
        // Without lines there is nothing to work a total from, so only the balance is looked at.
        if (!document.value(QStringLiteral("lines")).toArray().isEmpty()) {
            // Only this copy is worked out. It serves for the comparison and is not stored, even
            // when repairing.
            QJsonObject worked = asSent(document);
            try {
                rules.work(firmId, worked);
                const double stored = document.value(QStringLiteral("total")).toDouble();
                const double expected = worked.value(QStringLiteral("total")).toDouble();
                if (differs(stored, expected))
                    totalIssues.append(issue(documentLabel(document),
                                             QStringLiteral("Total is %1 but its lines come to %2.")
                                                 .arg(twoPlaces(stored), twoPlaces(expected))));
            } catch (const BooksRefusal &refusal) {
                // A document the rules refuse becomes an issue with the refusal's own words, so
                // that it does not end the check of the others.
                totalIssues.append(issue(documentLabel(document), refusal.message()));
            } catch (const HttpError &error) {
                totalIssues.append(issue(documentLabel(document), error.message()));
            }
        }
        // Without this test a document that keeps no balance would read as 0 and could be reported
        // for it.
        if (!document.contains(QStringLiteral("balance")))
            continue;
        QJsonObject settled = document;
        // Works the balance out afresh on a copy, so `document` still has the stored one to
        // compare with.
        DocumentRules::settle(settled);
        const double stored = document.value(QStringLiteral("balance")).toDouble();
        const double expected = settled.value(QStringLiteral("balance")).toDouble();
        if (!differs(stored, expected))
            continue;
        if (repair) {
            // Stores the settled copy and not `worked`, so a recalculated total does not slip in
            // with the balance.
            m_store.updateRecord(firmId, QStringLiteral("invoices"), settled);
            continue;
        }
        balanceIssues.append(issue(documentLabel(document),
                                   QStringLiteral("Balance shows %1 but the amounts received leave %2.")
                                       .arg(twoPlaces(stored), twoPlaces(expected))));
    }
    // The two checks marked true are those with a repair branch above. Nothing ties the flags to
    // the branches, so a change to one needs the other changed too.
    return QJsonArray {
        check(QStringLiteral("stock"), QStringLiteral("Stock matches its entries"), true, stockIssues),
        check(QStringLiteral("balances"), QStringLiteral("Amounts received and balances"), true,
              balanceIssues),
        check(QStringLiteral("totals"), QStringLiteral("Document totals match their lines"), false,
              totalIssues),
        check(QStringLiteral("references"), QStringLiteral("Entries name records that exist"), false,
              missingIssues)};
}

// No progress is stored: each `done` is read off the records as they are now, so deleting the only
// party opens its step again.
QJsonArray UtilitiesRoutes::setupSteps(const QString &firmId)
{
    const QJsonObject firm = *Firms(m_store).firm(firmId);
    const auto has = [&](const QString &collection) {
        return !m_store.records(firmId, collection).isEmpty();
    };
    bool sold = false;
    // Only a sale counts; a firm with nothing but purchases still has the last step open.
    for (const QJsonObject &document : m_store.records(firmId, QStringLiteral("invoices")))
        sold = sold || document.value(QStringLiteral("type")).toString() == QLatin1String("sale");
    // One of the three is enough to close the step, though its hint names them all.
    const bool details = !firm.value(QStringLiteral("gstin")).toString().isEmpty()
        || !firm.value(QStringLiteral("phone")).toString().isEmpty()
        || !firm.value(QStringLiteral("address")).toString().isEmpty();
    const auto step = [](const char *id, const char *title, const char *hint, const char *route, bool done) {
        return QJsonObject {{QStringLiteral("id"), QString::fromLatin1(id)},
                            {QStringLiteral("title"), QString::fromUtf8(title)},
                            {QStringLiteral("hint"), QString::fromUtf8(hint)},
                            {QStringLiteral("route"), QString::fromLatin1(route)},
                            {QStringLiteral("done"), done}};
    };
    return QJsonArray {
        step("company", "Add your business details", "GSTIN, address and phone appear on every invoice.",
             "/company", details),
        step("party", "Add your first party", "Customers and suppliers you sell to and buy from.", "/parties",
             has(QStringLiteral("parties"))),
        step("item", "Add your first item", "Products and services with their prices and tax rates.",
             "/items", has(QStringLiteral("items"))),
        step("bank", "Add a bank account", "Payments by cheque or transfer go to a bank account.",
             "/bank-accounts", has(QStringLiteral("bank-accounts"))),
        step("invoice", "Make your first sale invoice", "Bill a customer and share the invoice.",
             "/sale-invoices/new", sold)};
}

namespace {

// The notes of a bulk change under way, one a share: what the share changed, as it was before.
const QString kItemChanges = QStringLiteral("item-changes:");
// What a bulk change sets on an item.
const char *const kChangedKeys[] = {"salePrice", "purchasePrice", "gstRate", "minStock", "updatedAt"};

// Sets `change` on `item`, refusing it (naming the item `name`) when a figure is out of bounds.
void applyChange(QJsonObject &item, const QJsonObject &change, const QString &name)
{
    // Gives back a null value for an optional figure that was left out, which the callers below
    // tell apart with isDouble.
    const auto amount = [&](const QString &key, bool required) {
        const QJsonValue value = change.value(key);
        if ((value.isNull() || value.isUndefined()) && !required)
            return QJsonValue();
        // A number sent as text is refused too. The test for a finite number is needed because
        // infinity is not below 0.
        if (!value.isDouble() || value.toDouble() < 0 || !std::isfinite(value.toDouble()))
            throwBadRequest(name + QStringLiteral(": ") + key
                            + QStringLiteral(" must be a number of 0 or more."));
        if (value.toDouble() > kMaxFigure)
            throwBadRequest(name + QStringLiteral(": ") + key + QStringLiteral(" is out of range."));
        return value;
    };
    // The figures go in one after another, so a refusal further down leaves `item` partly changed.
    // Callers must store it only after this function has returned.
    item.insert(QStringLiteral("salePrice"), amount(QStringLiteral("salePrice"), true));
    item.insert(QStringLiteral("purchasePrice"), amount(QStringLiteral("purchasePrice"), true));
    const QJsonValue rate = amount(QStringLiteral("gstRate"), false);
    if (rate.isDouble() && rate.toDouble() > 100)
        throwBadRequest(name + QStringLiteral(": gstRate must be at most 100."));
    // Leaving the rate out, or sending null, clears it instead of keeping the old one, so an entry
    // has to carry every figure the item is to keep. A rate of 0 is a figure and is stored.
    // minStock below works the same way.
    if (rate.isDouble())
        item.insert(QStringLiteral("gstRate"), rate);
    else
        item.remove(QStringLiteral("gstRate"));
    const QJsonValue minimum = amount(QStringLiteral("minStock"), false);
    if (minimum.isDouble())
        item.insert(QStringLiteral("minStock"), minimum);
    else
        item.remove(QStringLiteral("minStock"));
    // Runs after minStock has been set or removed, so that the refreshed figures see the new
    // minimum.
    refreshStockFigures(item);
    item.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

// Puts back what the share noted under `key` had changed, and forgets the note.
void takeBackItemChanges(Store &store, const QString &key)
{
    const std::optional<QByteArray> note = store.meta(key);
    store.removeMeta(key);
    if (!note)
        return;
    const QJsonObject noted = QJsonDocument::fromJson(*note).object();
    const QString firmId = noted.value(QStringLiteral("firmId")).toString();
    for (const QJsonValue &entry : noted.value(QStringLiteral("items")).toArray()) {
        const QJsonObject before = entry.toObject();
        // An item deleted since has nothing to restore and is passed over, so that the rest of the
        // share still goes back.
        auto item =
            store.record(firmId, QStringLiteral("items"), before.value(QStringLiteral("id")).toString());
        if (!item)
            continue;
        // Only these keys are put back, on the item as it is now, so stock that moved after the
        // change is kept.
        for (const char *key : kChangedKeys) {
            const QString name = QLatin1String(key);
            // A key the item did not have is absent from the note, so it is removed again and not
            // set to null.
            if (before.value(name).isNull() || before.value(name).isUndefined())
                item->remove(name);
            else
                item->insert(name, before.value(name));
        }
        refreshStockFigures(*item);
        store.updateRecord(firmId, QStringLiteral("items"), *item);
    }
}

// How far one bulk change has come. Both closures hold it by shared pointer, so it outlives
// bulkItemSteps and carries the count from share to share.
struct BulkChange
{
    QString firmId;
    QJsonArray changes;
    qsizetype next = 0; // the first change not yet stored
    int shares = 0; // the notes made, numbered from 0
    QString notes; // the notes' keys without their numbers
};

} // namespace

// Checks the whole list before it returns and stores nothing itself. Items change only when
// steps.next is called: an empty result asks for another call, a Reply ends the work.
Steps UtilitiesRoutes::bulkItemSteps(const Request &request, const Caller &caller)
{
    if (caller.isSalesman())
        throwForbidden();
    const QJsonValue list = request.bodyObject().value(QStringLiteral("items"));
    if (!list.isArray())
        throwBadRequest(QStringLiteral("items must be a list."));
    auto work = std::make_shared<BulkChange>();
    work->firmId = caller.firmId;
    work->changes = list.toArray();
    // The new id keeps the notes of two changes apart, while the common prefix lets
    // finishCutItemChanges find them all.
    work->notes = kItemChanges + Store::newId() + QLatin1Char(':');
    // Every figure is checked before any is stored, so that a bad entry stores nothing; only a refused one
    // looks its item up, for the name its refusal gives.
    for (const QJsonValue &entry : std::as_const(work->changes)) {
        const QJsonObject change = entry.toObject();
        // The limits do not depend on the item, so an empty object is enough to test the figures
        // on.
        QJsonObject unnamed;
        try {
            applyChange(unnamed, change, QString());
        } catch (const HttpError &) {
            auto item = m_store.record(caller.firmId, QStringLiteral("items"),
                                       change.value(QStringLiteral("id")).toString());
            if (!item)
                throwBadRequest(QStringLiteral("An item in the list does not exist."));
            // The same change is normally refused again here, now with the item's name in front.
            // The bare throw is reached only if it is not, and then passes the first refusal on.
            applyChange(*item, change, item->value(QStringLiteral("name")).toString());
            throw;
        }
    }
    // Then the items are changed a share at a time, each share noting what it changed as it was, so that a
    // change that fails (an item deleted meanwhile) or is cut short by a stop is taken back whole: all or
    // none, as one write of them all was. Each item is read afresh in its share, so that what other writes
    // changed of it in between (its stock) stays.
    Steps steps;
    steps.next = [this, work]() -> std::optional<Reply> {
        // A list of 150 entries takes three calls, of 64, 64 and 22 items, with notes numbered 0,
        // 1 and 2.
        constexpr qsizetype kItemsPerShare = 64;
        const qsizetype end = std::min(work->next + kItemsPerShare, work->changes.size());
        QJsonArray before;
        for (; work->next < end; ++work->next) {
            const QJsonObject change = work->changes.at(work->next).toObject();
            auto item = m_store.record(work->firmId, QStringLiteral("items"),
                                       change.value(QStringLiteral("id")).toString());
            // The first pass looks up refused entries only, so an unknown id among good figures
            // first shows here, perhaps after earlier shares were stored.
            if (!item)
                throwBadRequest(QStringLiteral("An item in the list does not exist."));
            // Read before applyChange overwrites the values. A key the item lacks gives an
            // undefined value, which QJsonObject does not keep, so the note lacks it as well.
            QJsonObject was {{QStringLiteral("id"), item->value(QStringLiteral("id"))}};
            for (const char *key : kChangedKeys)
                was.insert(QLatin1String(key), item->value(QLatin1String(key)));
            before.append(was);
            applyChange(*item, change, item->value(QStringLiteral("name")).toString());
            m_store.updateRecord(work->firmId, QStringLiteral("items"), *item);
        }
        // Written once the whole share has been changed, with the firm's id, because the note may
        // be read back without this BulkChange. An empty list leaves no note.
        if (!before.isEmpty())
            m_store.setMeta(work->notes + QString::number(work->shares++),
                            QJsonDocument(QJsonObject {{QStringLiteral("firmId"), work->firmId},
                                                       {QStringLiteral("items"), before}})
                                .toJson(QJsonDocument::Compact));
        if (work->next < work->changes.size())
            return std::nullopt;
        // All items are stored, so the notes have to go: finishCutItemChanges would take one left
        // behind for a change cut short and undo it.
        for (int share = 0; share < work->shares; ++share)
            m_store.removeMeta(work->notes + QString::number(share));
        // Counts the entries of the list; an empty list comes here on the first call and answers
        // 0.
        return Reply {200, QJsonObject {{QStringLiteral("updated"), qint64(work->changes.size())}}};
    };
    // Takes back one share a call and gives true once none is left. The count drops before it is
    // used, so three notes go 2, 1, 0 and the fourth call gives true. Going backwards matters: a
    // later share's note may hold values that an earlier share had set.
    steps.undoShare = [this, work] {
        if (work->shares == 0)
            return true;
        takeBackItemChanges(m_store, work->notes + QString::number(--work->shares));
        return false;
    };
    return steps;
}

// Finds changes by their notes alone, since the BulkChange that made them is gone by then. A note
// still in the store means that its change neither finished nor was taken back.
void UtilitiesRoutes::finishCutItemChanges(Store &store)
{
    const QStringList keys = store.metaKeys(kItemChanges);
    if (keys.isEmpty())
        return;
    // All notes are taken back in one transaction, so items and notes change together.
    store.begin();
    try {
        for (const QString &key : keys)
            takeBackItemChanges(store, key);
        store.commit();
    } catch (...) {
        // The rollback also brings back the notes already removed, so a later run finds them
        // again. The error is passed on to the caller.
        store.rollback();
        throw;
    }
}

} // namespace orvane::devserver
