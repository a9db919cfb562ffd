/*
 * Turns parsed Tally answers into the app's records: companies, ledgers, stock items and vouchers.
 * The list parsers walk the document one element at a time, skip elements lacking their name or
 * GUID, and fill fields from child elements through the value helpers. Those helpers are lenient:
 * text that doesn't fit gives null, zero or an empty string instead of an error. Ledger and entry
 * amounts come out positive for debits. The parent maps from parseParents are needed before
 * parseLedgers and parseVouchers, which climb them with rootOf.
 */
#include "data/tally/tally_readers.h"

#include "data/models/money.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Narrower than QChar::isDigit, which also accepts digits of other scripts; numberValue casts
// these characters to char and relies on them being ASCII.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

qsizetype skipSpaces(QStringView text, qsizetype i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

// The match of [\d,]*\.?\d+ starting exactly at `from`: its end, or -1.
qsizetype numberEnd(QStringView text, qsizetype from)
{
    qsizetype run = from;
    // Remembering the last digit gives trailing commas back: "12," ends after the 2, and a lone
    // "," is no number at all.
    qsizetype lastDigit = -1;
    while (run < text.size() && (isAsciiDigit(text[run]) || text[run] == u',')) {
        if (isAsciiDigit(text[run]))
            lastDigit = run;
        ++run;
    }
    // A point belongs to the number only when a digit follows it, so "12." ends before the point
    // while ".5" is accepted whole.
    if (run + 1 < text.size() && text[run] == u'.' && isAsciiDigit(text[run + 1])) {
        qsizetype end = run + 1;
        while (end < text.size() && isAsciiDigit(text[end]))
            ++end;
        return end;
    }
    return lastDigit >= 0 ? lastDigit + 1 : -1;
}

double numberValue(QStringView digits)
{
    // Commas are dropped wherever they stand, so Indian grouping works: "1,20,000.50" gives
    // 120000.5. from_chars ignores the locale, and leaves the value at 0 when the number is out of
    // range.
    std::string plain;
    plain.reserve(digits.size());
    for (QChar c : digits) {
        if (c != u',')
            plain.push_back(char(c.unicode()));
    }
    double value = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return value;
}

// The sign is kept apart because debitPositive ignores it when a Dr or Cr suffix is present. `end`
// is the position just past the digits, where a unit or suffix is looked for.
struct SignedNumber
{
    double value = 0; // without the sign
    bool negative = false;
    qsizetype end = 0;
};

// ^\s*(-?)\s*([\d,]*\.?\d+)
std::optional<SignedNumber> leadingNumber(QStringView text)
{
    // The number must open the text, apart from spaces and a minus sign: "- 12 Nos" gives 12,
    // negative, with end at 4, while "Nos 12" gives null.
    qsizetype i = skipSpaces(text, 0);
    SignedNumber out;
    if (i < text.size() && text[i] == u'-') {
        out.negative = true;
        i = skipSpaces(text, i + 1);
    }
    const qsizetype end = numberEnd(text, i);
    if (end < 0)
        return std::nullopt;
    out.value = numberValue(text.mid(i, end - i));
    out.end = end;
    return out;
}

// Null when the text isn't wholly an integer or doesn't fit in qint64; the callers here turn that
// into 0.
std::optional<qint64> integerOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The length counts UTF-16 code units, not characters.
QString cap(const QString &text, qsizetype length)
{
    return text.size() > length ? text.left(length) : text;
}

// Makes an absent element and a blank one look the same to users of the record: both become null.
std::optional<QString> orNull(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool yes(const QString &text)
{
    return text.trimmed().toLower() == u"yes"_s;
}

// The NAME attribute when present and not empty, else the text of child NAME.
QString nameOf(const TallyNode &element)
{
    const QString attribute = element.attribute(u"NAME").trimmed();
    return attribute.isEmpty() ? element.childText(u"NAME") : attribute;
}

// The direct children named `a` when there is one, else those named `b`.
std::vector<const TallyNode *> lists(const TallyNode &element, QStringView a, QStringView b)
{
    // The two names are not mixed, so an element that carries both lists isn't read twice. The
    // pointers refer into `element` and must not outlive it.
    std::vector<const TallyNode *> out;
    for (const TallyNode &child : element.children) {
        if (child.name == a)
            out.push_back(&child);
    }
    if (!out.empty())
        return out;
    for (const TallyNode &child : element.children) {
        if (child.name == b)
            out.push_back(&child);
    }
    return out;
}

std::optional<qint64> creditDaysText(QStringView text)
{
    // Accepts a day count with or without the word: "30", "30 Days" and "45day" pass. "30 Months"
    // and "1-Apr-2024" give null, because nothing but spaces may follow the count and its word.
    qsizetype i = skipSpaces(text, 0);
    const qsizetype start = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    if (i == start)
        return std::nullopt;
    const QStringView digits = text.mid(start, i - start);
    i = skipSpaces(text, i);
    if (text.mid(i, 3).compare(u"day", Qt::CaseInsensitive) == 0) {
        i += 3;
        if (i < text.size() && (text[i] == u's' || text[i] == u'S'))
            ++i;
    }
    if (skipSpaces(text, i) != text.size())
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Value helpers --------------------------------------------------------------------------------------------

std::optional<QString> isoFromTally(const QString &text)
{
    // "20240401" becomes "2024-04-01". Only the shape is checked, eight ASCII digits, not whether
    // the month and day exist.
    const QString t = text.trimmed();
    if (t.size() != 8)
        return std::nullopt;
    for (QChar c : t) {
        if (!isAsciiDigit(c))
            return std::nullopt;
    }
    return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
}

double magnitude(QStringView text)
{
    // Takes the first number found anywhere and ignores any sign before it: "-1,200.50" gives
    // 1200.5. In "Rs. 50" the point is tried first, starts no number, and the search goes on to
    // 50. Text without a number gives 0.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isAsciiDigit(c) && c != u',' && c != u'.')
            continue;
        const qsizetype end = numberEnd(text, i);
        if (end >= 0)
            return numberValue(text.mid(i, end - i));
    }
    return 0;
}

TallyQuantity quantity(QStringView text)
{
    const std::optional<SignedNumber> number = leadingNumber(text);
    if (!number)
        return {};
    TallyQuantity out;
    // Unlike magnitude, this keeps the sign, which later decides the sign of a stock value.
    out.value = number->negative ? -number->value : number->value;
    qsizetype i = skipSpaces(text, number->end);
    const qsizetype start = i;
    // The unit ends at a space, a digit or "=", so "-5 Nos = 10 Kg" gives -5 and "Nos"; the second
    // measure is ignored. Without a unit the string is empty.
    while (i < text.size() && !isAsciiDigit(text[i]) && !isSpace(text[i]) && text[i] != u'=')
        ++i;
    out.unit = text.mid(start, i - start).toString();
    return out;
}

double debitPositive(QStringView text)
{
    const std::optional<SignedNumber> number = leadingNumber(text);
    if (!number)
        return 0;
    // A suffix outranks the sign: "500.00 Dr" gives 500 and "500.00 Cr" gives -500, with or
    // without a minus. Without one, "-500.00" gives 500 and "500.00" gives -500. Text that doesn't
    // start with a number has already given 0.
    const QStringView suffix = text.mid(skipSpaces(text, number->end), 2);
    if (suffix.compare(u"dr", Qt::CaseInsensitive) == 0)
        return number->value;
    if (suffix.compare(u"cr", Qt::CaseInsensitive) == 0)
        return -number->value;
    // Without a suffix Tally writes debits with a minus sign.
    return number->negative ? number->value : -number->value;
}

std::optional<qint64> creditDays(const TallyNode *element)
{
    // Null is allowed so that callers can pass the result of child() straight in. The element's
    // text comes first, and its P attribute is tried only when the text is no day count.
    if (!element)
        return std::nullopt;
    if (auto days = creditDaysText(element->text))
        return days;
    return creditDaysText(element->attribute(u"P"));
}

double _valueFor(QStringView text, double quantity)
{
    // The sign comes from the quantity alone, since magnitude drops the one in the text: "-1,000"
    // with a quantity of 5 gives 1000, and with -5 gives -1000.
    const double value = magnitude(text);
    return quantity < 0 ? -value : value;
}

double _sum(const QList<TallyEntry> &entries)
{
    double total = 0;
    for (const TallyEntry &entry : entries)
        total += entry.amount;
    return total;
}

// Trees ----------------------------------------------------------------------------------------------------

const QSet<QString> &ledgerStopGroups()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. rootOf stops at these names even when they have parents of their own.
    static const QSet<QString> groups {
        u"Sundry Debtors"_s,     u"Sundry Creditors"_s,  u"Bank Accounts"_s,
        u"Bank OD A/c"_s,        u"Cash-in-Hand"_s,      u"Duties & Taxes"_s,
        u"Stock-in-Hand"_s,      u"Deposits (Asset)"_s,  u"Loans & Advances (Asset)"_s,
        u"Provisions"_s,         u"Secured Loans"_s,     u"Unsecured Loans"_s,
        u"Reserves & Surplus"_s, u"Sales Accounts"_s,    u"Purchase Accounts"_s,
        u"Direct Expenses"_s,    u"Indirect Expenses"_s, u"Direct Incomes"_s,
        u"Indirect Incomes"_s};
    return groups;
}

QString rootOf(const QString &name, const TallyParents &parents, const QSet<QString> &stopAt)
{
    // Climbs from the name towards the top. With North under Sundry Debtors under Current Assets,
    // the result is Sundry Debtors if that is in stopAt, else Current Assets. A name missing from
    // the map is its own root, and an empty name stays empty.
    QString current = name;
    QSet<QString> visited;
    while (!current.isEmpty()) {
        // The visited set ends a loop in the parents: A under B under A returns A instead of
        // running forever.
        if (visited.contains(current) || stopAt.contains(current))
            return current;
        visited.insert(current);
        const QString parent = parents.value(current);
        // "Primary" marks the top of the tree and isn't returned as a root; the last name below it
        // is.
        if (parent.isEmpty() || parent.compare(u"Primary"_s, Qt::CaseInsensitive) == 0)
            return current;
        current = parent;
    }
    return current;
}

TallyParents parseParents(const TallyDocument &document, const QString &tag)
{
    TallyParents out;
    document.forEach(tag, [&out](const TallyNode &element) {
        const QString name = nameOf(element);
        // An element without a parent is stored with an empty one, which rootOf reads as the top.
        // A later element of the same name replaces the earlier.
        if (!name.isEmpty())
            out.insert(name, element.childText(u"PARENT"));
    });
    return out;
}

// Companies and release ------------------------------------------------------------------------------------

QList<TallyCompanyInfo> parseCompanies(const TallyDocument &document)
{
    QList<TallyCompanyInfo> out;
    document.forEach(u"COMPANY"_s, [&out](const TallyNode &element) {
        TallyCompanyInfo info;
        info.name = nameOf(element);
        if (info.name.isEmpty())
            return;
        const QString guid = element.childText(u"GUID");
        // The name stands in for a missing GUID, so the id of a listed company is not empty.
        info.guid = guid.isEmpty() ? info.name : guid;
        info.booksFrom = isoFromTally(element.childText(u"BOOKSFROM"));
        // STARTINGFROM is used when BOOKSFROM is absent or isn't an eight-digit date.
        if (!info.booksFrom)
            info.booksFrom = isoFromTally(element.childText(u"STARTINGFROM"));
        info.dataPath = orNull(element.childText(u"DESTINATION"));
        info.altMstId = integerOf(element.childText(u"ALTMSTID")).value_or(0);
        info.altVchId = integerOf(element.childText(u"ALTVCHID")).value_or(0);
        out.append(std::move(info));
    });
    return out;
}

std::optional<QString> parseVersion(const TallyDocument &document)
{
    std::optional<QString> release;
    document.forEach(u"JQRELEASE"_s, [&release](const TallyNode &element) {
        // The first JQRELEASE decides, even when it is blank; the result is then null, not the
        // next element's text.
        if (!release)
            release = element.text.trimmed();
    });
    if (!release || release->isEmpty())
        return std::nullopt;
    return u"TallyPrime "_s + *release;
}

// Ledgers --------------------------------------------------------------------------------------------------

namespace {

TallyLedger ledgerOf(const TallyNode &element, const QString &name, const TallyParents &groupParents)
{
    TallyLedger ledger;
    ledger.name = name;
    ledger.parent = element.childText(u"PARENT");
    // The climb starts at the parent, not at the ledger's own name, because groupParents is keyed
    // by group. A ledger without a parent gets an empty primary group.
    ledger.primaryGroup = rootOf(ledger.parent, groupParents, ledgerStopGroups());
    ledger.openingBalance = debitPositive(element.childText(u"OPENINGBALANCE"));
    QString gstin = element.childText(u"PARTYGSTIN");
    // The ledger's direct field wins; only when it is blank is the whole subtree searched for a
    // nested one. The state below follows the same order.
    if (gstin.isEmpty())
        gstin = element.deepText(u"GSTIN");
    ledger.gstin = orNull(cap(gstin, 20));
    QString phone = element.childText(u"LEDGERMOBILE");
    if (phone.isEmpty())
        phone = element.childText(u"LEDGERPHONE");
    ledger.phone = orNull(cap(phone, 60));
    ledger.email = orNull(cap(element.childText(u"EMAIL"), 200));
    QString state = element.childText(u"LEDSTATENAME");
    if (state.isEmpty())
        state = element.deepText(u"STATE");
    ledger.state = orNull(cap(state, 80));
    QStringList lines;
    // ADDRESS elements are gathered at any depth, in document order. The check for repeats keeps a
    // line that appears in more than one address block from being joined twice.
    element.forEachBelow(u"ADDRESS", [&lines](const TallyNode &address) {
        const QString line = address.text.trimmed();
        if (!line.isEmpty() && !lines.contains(line))
            lines.append(line);
    });
    ledger.address = orNull(cap(lines.join(u", "_s), 1000));
    ledger.pincode = orNull(cap(element.deepText(u"PINCODE"), 20));
    ledger.creditDays = creditDays(element.child(u"BILLCREDITPERIOD"));
    // Opening bills are read from direct children only, and one without a name is skipped. Its
    // amount follows the same debit-positive rule as the ledger's opening balance.
    for (const TallyNode &bill : element.children) {
        if (bill.name != u"BILLALLOCATIONS.LIST")
            continue;
        const QString billName = bill.childText(u"NAME");
        if (billName.isEmpty())
            continue;
        TallyOpeningBill opening;
        opening.name = billName;
        opening.date = isoFromTally(bill.childText(u"BILLDATE"));
        opening.creditDays = creditDays(bill.child(u"BILLCREDITPERIOD"));
        opening.amount = debitPositive(bill.childText(u"OPENINGBALANCE"));
        ledger.openingBills.append(std::move(opening));
    }
    return ledger;
}

} // namespace

QList<TallyLedger> parseLedgers(const TallyDocument &document, const TallyParents &groupParents)
{
    QList<TallyLedger> out;
    document.forEach(u"LEDGER"_s, [&](const TallyNode &element) {
        const QString name = nameOf(element);
        if (!name.isEmpty())
            out.append(ledgerOf(element, name, groupParents));
    });
    return out;
}

// Stock ----------------------------------------------------------------------------------------------------

namespace {

std::optional<double> decimalOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

TallyStockItem stockItemOf(const TallyNode &element, const QString &name)
{
    TallyStockItem item;
    const TallyQuantity opening = quantity(element.childText(u"OPENINGBALANCE"));
    const TallyQuantity closing = quantity(element.childText(u"CLOSINGBALANCE"));
    const TallyNode *gst = nullptr;
    // Each match overwrites the pointer, so the last GSTDETAILS.LIST in document order is used. It
    // points into `element`, which outlives this function's use of it.
    element.forEachBelow(u"GSTDETAILS.LIST", [&gst](const TallyNode &details) { gst = &details; });
    if (gst) {
        gst->forEachBelow(u"RATEDETAILS.LIST", [&item](const TallyNode &rate) {
            // Only the IGST row sets the rate. If there are several, the last one decides, even
            // when its rate can't be read.
            if (rate.childText(u"GSTRATEDUTYHEAD").toUpper() == u"IGST"_s)
                item.gstRate = decimalOf(rate.childText(u"GSTRATE"));
        });
    }
    // The code from the chosen GST details is preferred; a blank one falls back to the first
    // filled HSNCODE anywhere in the item.
    QString hsn = gst ? gst->deepText(u"HSNCODE") : QString();
    if (hsn.isEmpty())
        hsn = element.deepText(u"HSNCODE");
    item.hsn = orNull(cap(hsn, 20));
    item.name = name;
    item.parent = element.childText(u"PARENT");
    const QString baseUnits = element.childText(u"BASEUNITS");
    // Without BASEUNITS the unit comes from the opening quantity, so "10 Nos" supplies "Nos".
    item.unit = cap(baseUnits.isEmpty() ? opening.unit : baseUnits, 40);
    item.openingQty = opening.value;
    item.closingQty = closing.value;
    item.openingValue = _valueFor(element.childText(u"OPENINGVALUE"), opening.value);
    item.closingValue = _valueFor(element.childText(u"CLOSINGVALUE"), closing.value);
    return item;
}

} // namespace

QList<TallyStockItem> parseStockItems(const TallyDocument &document)
{
    QList<TallyStockItem> out;
    document.forEach(u"STOCKITEM"_s, [&out](const TallyNode &element) {
        const QString name = nameOf(element);
        if (!name.isEmpty())
            out.append(stockItemOf(element, name));
    });
    return out;
}

double parseStockValue(const TallyDocument &document)
{
    double total = 0;
    document.forEach(u"STOCKITEM"_s, [&total](const TallyNode &element) {
        const double value = magnitude(element.childText(u"CLOSINGVALUE"));
        // Stock with a negative quantity lowers the total: 1,000.00 for "5 Nos" and 200.00 for "-2
        // Nos" add up to 800. Rounding waits until the end, so per-item rounding can't build up.
        total += quantity(element.childText(u"CLOSINGBALANCE")).value < 0 ? -value : value;
    });
    return roundMoney(total);
}

// Vouchers -------------------------------------------------------------------------------------------------

QList<TallyVoucherStub> parseVoucherStubs(const TallyDocument &document)
{
    QList<TallyVoucherStub> out;
    document.forEach(u"VOUCHER"_s, [&out](const TallyNode &element) {
        const QString guid = element.childText(u"GUID");
        if (guid.isEmpty())
            return;
        // A stub needs only a GUID. Its alter id falls back to 0 and its date may be null, whereas
        // voucherOf drops a voucher without a readable date.
        out.append(TallyVoucherStub {guid, integerOf(element.childText(u"ALTERID")).value_or(0),
                                     isoFromTally(element.childText(u"DATE"))});
    });
    return out;
}

std::optional<TallyVoucher> voucherOf(const TallyNode &element, const TallyParents &voucherTypeParents)
{
    TallyVoucher voucher;
    voucher.guid = element.childText(u"GUID");
    const std::optional<QString> date = isoFromTally(element.childText(u"DATE"));
    if (voucher.guid.isEmpty() || !date)
        return std::nullopt;
    voucher.date = *date;
    QString type = element.childText(u"VOUCHERTYPENAME");
    if (type.isEmpty())
        type = element.attribute(u"VCHTYPE");

    // Both spellings of each list are supported, and the ALL form wins when present.
    const std::vector<const TallyNode *> ledgerLists =
        lists(element, u"ALLLEDGERENTRIES.LIST", u"LEDGERENTRIES.LIST");
    const std::vector<const TallyNode *> inventoryLists =
        lists(element, u"ALLINVENTORYENTRIES.LIST", u"INVENTORYENTRIES.LIST");

    QList<TallyEntry> ledgerEntries;
    for (const TallyNode *entry : ledgerLists) {
        const QString ledger = entry->childText(u"LEDGERNAME");
        if (!ledger.isEmpty())
            ledgerEntries.append(TallyEntry {ledger, debitPositive(entry->childText(u"AMOUNT"))});
    }
    // Item lines post to ledgers through their allocations. These are collected apart from the
    // ledger entries so that the balance test below can compare the two sets.
    QList<TallyEntry> allocationEntries;
    for (const TallyNode *line : inventoryLists) {
        for (const TallyNode &allocation : line->children) {
            if (allocation.name != u"ACCOUNTINGALLOCATIONS.LIST")
                continue;
            const QString ledger = allocation.childText(u"LEDGERNAME");
            if (!ledger.isEmpty())
                allocationEntries.append(TallyEntry {ledger, debitPositive(allocation.childText(u"AMOUNT"))});
        }
    }
    // An invoice whose ledger entries balance on their own repeats its sales or purchase lines in the
    // allocations: keep the ledger entries alone then.
    QList<TallyEntry> entries = ledgerEntries + allocationEntries;
    // With entries of 118, -100 and -18, the ledger side sums to 0 and a repeated -100 allocation
    // would unbalance it, so the allocations are dropped. With only 118 and -18 it sums to 100,
    // the -100 allocation completes it, and both are kept. The 0.5 margin absorbs rounding; if
    // neither set balances, both stay.
    if (!allocationEntries.isEmpty() && std::abs(_sum(entries)) > 0.5 && std::abs(_sum(ledgerEntries)) <= 0.5)
        entries = ledgerEntries;
    // Rounded only after the test, which therefore works on the amounts as Tally gave them.
    for (TallyEntry &entry : entries)
        entry.amount = roundMoney(entry.amount);
    voucher.entries = std::move(entries);

    // Bills come from the ledger lists whichever entries were kept above. A blank type is stored
    // as "New Ref".
    for (const TallyNode *entry : ledgerLists) {
        const QString ledger = entry->childText(u"LEDGERNAME");
        for (const TallyNode &bill : entry->children) {
            if (bill.name != u"BILLALLOCATIONS.LIST")
                continue;
            TallyBillAllocation allocation;
            allocation.ledger = ledger;
            allocation.name = cap(bill.childText(u"NAME"), 200);
            const QString billType = cap(bill.childText(u"BILLTYPE"), 40);
            allocation.type = billType.isEmpty() ? u"New Ref"_s : billType;
            allocation.creditDays = creditDays(bill.child(u"BILLCREDITPERIOD"));
            allocation.amount = debitPositive(bill.childText(u"AMOUNT"));
            voucher.bills.append(std::move(allocation));
        }
    }

    for (const TallyNode *line : inventoryLists) {
        const QString item = line->childText(u"STOCKITEMNAME");
        if (item.isEmpty())
            continue;
        QString qtyText = line->childText(u"ACTUALQTY");
        if (qtyText.isEmpty())
            qtyText = line->childText(u"BILLEDQTY");
        const TallyQuantity qty = quantity(qtyText);
        // Quantity, rate and amount are stored without a sign, so the direction of an item has to
        // be taken from the voucher's entries. A rate such as "20.00/Nos" is read as 20.
        voucher.items.append(TallyInventoryLine {item, std::abs(qty.value), cap(qty.unit, 40),
                                                 magnitude(line->childText(u"RATE")),
                                                 magnitude(line->childText(u"AMOUNT"))});
    }

    voucher.alterId = integerOf(element.childText(u"ALTERID")).value_or(0);
    voucher.voucherType = cap(type, 200);
    // The uncapped type is looked up, because a shortened name might not match its key in the map.
    // A custom type filed under Sales gets "Sales" here, while voucherType keeps its own name.
    voucher.baseType = cap(rootOf(type, voucherTypeParents), 60);
    voucher.number = orNull(cap(element.childText(u"VOUCHERNUMBER"), 100));
    voucher.party = orNull(cap(element.childText(u"PARTYLEDGERNAME"), 200));
    voucher.reference = orNull(cap(element.childText(u"REFERENCE"), 200));
    voucher.narration = orNull(cap(element.childText(u"NARRATION"), 4000));
    // Cancelled and optional vouchers are returned with these flags set, not left out, so whoever
    // totals the list must check them.
    voucher.cancelled = yes(element.childText(u"ISCANCELLED"));
    voucher.optional = yes(element.childText(u"ISOPTIONAL"));
    return voucher;
}

QList<TallyVoucher> parseVouchers(const TallyDocument &document, const TallyParents &voucherTypeParents)
{
    QList<TallyVoucher> out;
    document.forEach(u"VOUCHER"_s, [&](const TallyNode &element) {
        // A voucher without a GUID or a readable date is skipped, and the rest are still read.
        if (std::optional<TallyVoucher> voucher = voucherOf(element, voucherTypeParents))
            out.append(std::move(*voucher));
    });
    return out;
}

} // namespace orvane
