/*
 * Turns an invoice or credit note into the JSON files for the e-invoice and e-way bill portals,
 * and lists what stands in the way of making them. The checks and the builders read the firm and
 * the party through the same helpers, so what was checked is what gets written. The builders check
 * nothing themselves: call the matching problems function first and build only when its list is
 * empty. Amounts are added up as whole paise and become rupees only on writing. The JSON is put
 * together as text, because the order of the keys is kept.
 */
#include "routes/portal_files.h"

#include "http/http_types.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

// A figure in paise, so that sums come out exact.
qint64 portalPaise(double figure)
{
    // Rounding matters because the product can fall just short: 19.99 * 100 is 1998.9999999999998
    // in a double, which gives 1999 here but 1998 if cut off.
    return std::llround(figure * 100);
}

QJsonValue portalMoney(qint64 paise)
{
    // The cast comes before the division, or whole-number division would lose the paise: 12345
    // becomes 123.45, not 123.
    return static_cast<double>(paise) / 100;
}

QByteArray portalEncoded(const QJsonValue &value)
{
    // A value on its own: wrapped in an array to encode, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // Takes off the first and last byte: ["Pune"] becomes "Pune" with its quotes and escapes in
    // place. This relies on the compact form, which puts no spaces or line breaks around the
    // brackets.
    return wrapped.mid(1, wrapped.size() - 2);
}

// A JSON object whose keys keep the order they are added in (QJsonObject sorts them).
class PortalObject
{
public:
    // Encodes a plain value; use raw for text that is already JSON, such as a nested object, which
    // add would turn into a quoted string.
    PortalObject &add(const char *key, const QJsonValue &value) { return raw(key, portalEncoded(value)); }
    // Puts the text in as it stands, so it must be complete JSON. The key is not escaped either.
    PortalObject &raw(const char *key, const QByteArray &json)
    {
        // The text starts as a lone brace, so a size above 1 means a member is already there and a
        // comma is due.
        if (m_text.size() > 1)
            m_text += ',';
        m_text += '"' + QByteArray(key) + "\":" + json;
        return *this;
    }
    // The closing brace goes on a copy, so members can still be added after a call.
    QByteArray text() const { return m_text + '}'; }

private:
    QByteArray m_text = "{";
};

QByteArray portalArray(const QList<QByteArray> &members)
{
    return '[' + members.join(',') + ']';
}

QString portalText(const QJsonObject &record, const char *key)
{
    // A missing value or one that is not a string reads as empty, so a PIN code stored as a JSON
    // number counts as missing.
    return record.value(s(key)).toString().trimmed();
}

// A day as the portals write it (dd/mm/yyyy), from a stored day (yyyy-MM-dd) or one typed either way; empty
// when it is neither.
QString portalDate(const QString &text)
{
    // Ten characters hold either form of a day and drop a time after it: "2024-03-05T10:30" gives
    // "05/03/2024".
    const QString day = text.trimmed().left(10);
    QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(day, s("dd/MM/yyyy"));
    return date.isValid() ? date.toString(s("dd/MM/yyyy")) : QString();
}

bool portalDigits(const QString &text)
{
    // The test for empty is needed because all_of is true for no characters at all.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// A firm or a party where the goods come from or go to.
struct PortalPlace
{
    QString gstin;
    QString name;
    QString address; // on one line
    QString city;
    QString pin;
    QString state; // two digits: the state code given, or the GSTIN's first two
};

// An address typed over several lines, on one line.
QString portalOneLine(const QString &address)
{
    QStringList parts;
    for (const QString &part : address.split(QLatin1Char('\n'))) {
        // Blank lines are dropped so that no doubled commas appear: "12 MG Road", an empty line
        // and " Pune " give "12 MG Road, Pune".
        if (!part.trimmed().isEmpty())
            parts << part.simplified();
    }
    return parts.join(s(", "));
}

// An address without the city and the PIN code at its end, which the portals take in fields of their own
// (a document keeps the party's address whole, with both added).
QString portalStreet(QString address, const QString &city, const QString &pin)
{
    const auto separator = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-');
    };
    // Trims the separators at the end, then cuts the part off if the address ends with it, in
    // capitals or not. An empty part only trims.
    const auto chopEnd = [&](const QString &part) {
        while (!address.isEmpty() && separator(address.back()))
            address.chop(1);
        if (part.isEmpty() || !address.endsWith(part, Qt::CaseInsensitive))
            return;
        // The part must stand as a word of its own: the character before it has to be a separator,
        // or the part has to be the whole address. The city "Pune" is therefore not cut out of
        // "Kalapune".
        const qsizetype before = address.size() - part.size() - 1;
        if (before < 0 || separator(address.at(before)))
            address.chop(part.size());
    };
    // The PIN code goes first because it stands last; the city is at the end only once it is gone.
    // "12 MG Road, Pune - 411001" becomes "12 MG Road, Pune - ", then "12 MG Road, ", and the last
    // call leaves "12 MG Road".
    chopEnd(pin);
    chopEnd(city);
    chopEnd(QString());
    return address;
}

PortalPlace portalPlaceOf(const QJsonObject &record, const char *addressKey, const QString &name)
{
    PortalPlace place;
    place.gstin = portalText(record, "gstin").toUpper();
    place.name = name;
    // The key is passed in because a firm keeps its address under "address" and a party under
    // "billingAddress".
    place.address = portalOneLine(record.value(s(addressKey)).toString());
    place.city = portalText(record, "city");
    place.pin = portalText(record, "pincode");
    place.state = portalText(record, "stateCode");
    // A code that lost its leading zero gets it back: "7" becomes "07".
    if (place.state.size() == 1 && portalDigits(place.state))
        place.state.prepend(QLatin1Char('0'));
    // When the code given is not two digits, the GSTIN decides: "MH" with a GSTIN starting with 27
    // gives "27".
    if (!(place.state.size() == 2 && portalDigits(place.state)) && place.gstin.size() >= 2
        && portalDigits(place.gstin.left(2)))
        place.state = place.gstin.left(2);
    // From here on the state is two digits or empty, so portalPlaceProblems need only test for
    // empty.
    if (!(place.state.size() == 2 && portalDigits(place.state)))
        place.state.clear();
    return place;
}

PortalPlace portalFirm(const PortalDocument &document)
{
    return portalPlaceOf(document.firm, "address", portalText(document.firm, "name"));
}

PortalPlace portalParty(const PortalDocument &document)
{
    // Without a party the fields come out empty instead of the read failing; the problems
    // functions report the missing party.
    const QJsonObject party = document.party.value_or(QJsonObject());
    // The name on the document wins over the one in the party's record, which may have changed
    // since.
    QString name = portalText(document.invoice, "partyName");
    if (name.isEmpty())
        name = portalText(party, "name");
    PortalPlace place = portalPlaceOf(party, "billingAddress", name);
    // The buyer is where the document was issued to: its own billing address first, the party's after.
    const QString issued = portalStreet(portalOneLine(document.invoice.value(s("billingAddress")).toString()),
                                        place.city, place.pin);
    // When nothing is left after the city and the PIN code are cut off, the address from the
    // party's record stays.
    if (!issued.isEmpty())
        place.address = issued;
    return place;
}

bool portalPinOk(const QString &pin)
{
    // A leading zero is refused, and it would not survive anyway, since the files write the PIN
    // code as a number.
    return pin.size() == 6 && portalDigits(pin) && pin.front() != QLatin1Char('0');
}

// What a place lacks for the portals, "Your firm" or "The party" first.
QStringList portalPlaceProblems(const PortalPlace &place, const QString &who, bool gstin)
{
    QStringList problems;
    // The flag is off for the party of an e-way bill, where a party without a GSTIN is written as
    // "URP".
    if (gstin && place.gstin.isEmpty())
        problems << who + s(" has no GSTIN.");
    if (place.address.isEmpty())
        problems << who + s(" has no address.");
    if (place.city.isEmpty())
        problems << who + s(" has no city.");
    if (!portalPinOk(place.pin))
        problems << who + s(" has no 6-digit PIN code.");
    if (place.state.isEmpty())
        problems << who + s(" has no state.");
    return problems;
}

QStringList portalLineProblems(const QJsonObject &invoice)
{
    QStringList problems;
    int line = 0;
    for (const QJsonValue &value : invoice.value(s("lines")).toArray()) {
        // Counted from 1, so a message names the same line number as the item has in the files.
        ++line;
        const QJsonObject l = value.toObject();
        const QString hsn = portalText(l, "hsnCode");
        const QString named = s("Line ") + QString::number(line) + s(" (") + portalText(l, "name") + s(")");
        // The digits matter for the e-way bill too, which writes the code as a number and would
        // turn other text into 0.
        if (hsn.isEmpty())
            problems << named + s(" has no HSN code.");
        else if (!portalDigits(hsn) || (hsn.size() != 4 && hsn.size() != 6 && hsn.size() != 8))
            problems << named + s(" has an HSN code that is not 4, 6 or 8 digits.");
    }
    // Also reached when "lines" is missing or not an array, since toArray then gives an empty one.
    if (line == 0)
        problems << s("The invoice has no items.");
    return problems;
}

// The portals' unit codes: a unit as typed, or its common spellings; anything else is "OTH" (others).
QString portalUnit(const QString &unit)
{
    static const QStringList codes {
        s("BAG"), s("BAL"), s("BDL"), s("BKL"), s("BOU"), s("BOX"), s("BTL"), s("BUN"), s("CAN"),
        s("CBM"), s("CCM"), s("CMS"), s("CTN"), s("DOZ"), s("DRM"), s("GGK"), s("GMS"), s("GRS"),
        s("GYD"), s("KGS"), s("KLR"), s("KME"), s("LTR"), s("MLT"), s("MTR"), s("MTS"), s("NOS"),
        s("OTH"), s("PAC"), s("PCS"), s("PRS"), s("QTL"), s("ROL"), s("SET"), s("SQF"), s("SQM"),
        s("SQY"), s("TBS"), s("TGM"), s("THD"), s("TON"), s("TUB"), s("UGS"), s("UNT"), s("YDS")};
    static const QHash<QString, QString> spellings {
        {s("BAGS"), s("BAG")},     {s("BOTTLE"), s("BTL")}, {s("BOTTLES"), s("BTL")},
        {s("BOXES"), s("BOX")},    {s("BUNDLE"), s("BDL")}, {s("CARTON"), s("CTN")},
        {s("CM"), s("CMS")},       {s("DOZEN"), s("DOZ")},  {s("DZ"), s("DOZ")},
        {s("G"), s("GMS")},        {s("GM"), s("GMS")},     {s("GRAM"), s("GMS")},
        {s("GRAMS"), s("GMS")},    {s("KG"), s("KGS")},     {s("KILO"), s("KGS")},
        {s("KILOGRAM"), s("KGS")}, {s("L"), s("LTR")},      {s("LITRE"), s("LTR")},
        {s("LITER"), s("LTR")},    {s("LT"), s("LTR")},     {s("M"), s("MTR")},
        {s("METER"), s("MTR")},    {s("METRE"), s("MTR")},  {s("ML"), s("MLT")},
        {s("NO"), s("NOS")},       {s("NUMBER"), s("NOS")}, {s("NUMBERS"), s("NOS")},
        {s("PACK"), s("PAC")},     {s("PACKET"), s("PAC")}, {s("PAIR"), s("PRS")},
        {s("PC"), s("PCS")},       {s("PIECE"), s("PCS")},  {s("PIECES"), s("PCS")},
        {s("QUINTAL"), s("QTL")},  {s("ROLL"), s("ROL")},   {s("SETS"), s("SET")},
        {s("SQFT"), s("SQF")},     {s("TONNE"), s("TON")},  {s("UNIT"), s("UNT")},
        {s("UNITS"), s("UNT")}};
    // Capitals and no full stops, to match the tables: "Kgs." is found as the code "KGS", while
    // "sq.ft" becomes "SQFT" and is then respelled "SQF". New entries in either table must be in
    // capitals, or they are not found. An empty unit ends up as "OTH".
    const QString typed = unit.trimmed().toUpper().remove(QLatin1Char('.'));
    if (codes.contains(typed))
        return typed;
    return spellings.value(typed, s("OTH"));
}

// One line's figures as the e-invoice puts them: the gross before discounts (without tax) and the line's
// discounts, whose difference is its taxable value.
struct PortalLine
{
    double unitPrice = 0;
    qint64 gross = 0;
    qint64 discount = 0;
    qint64 taxable = 0;
    qint64 cgst = 0;
    qint64 sgst = 0;
    qint64 igst = 0;
    qint64 cess = 0;
    qint64 amount = 0;
};

PortalLine portalLineOf(const QJsonObject &line, bool pricesIncludeTax)
{
    // The taxable value and the taxes are taken as stored, not worked out again; only the price
    // before tax and the gross are derived.
    PortalLine f;
    const double quantity = line.value(s("quantity")).toDouble();
    double price = line.value(s("price")).toDouble();
    if (pricesIncludeTax) {
        const double rates = line.value(s("gstRate")).toDouble() + line.value(s("cessRate")).toDouble();
        // GST and cess are both charged on the same base, so their rates are added before
        // dividing: a price of 118 at 18% GST and no cess is 118 / 1.18 = 100.
        price /= 1 + rates / 100;
    }
    // Rounded to three places for writing only; the gross below uses the unrounded price.
    f.unitPrice = std::round(price * 1000) / 1000;
    f.taxable = portalPaise(line.value(s("taxableValue")).toDouble());
    // The gross is never below the taxable value, so the discount cannot turn negative. Two at 100
    // with 180 taxable give 20000 and a discount of 2000 paise; three at 33.33 with 100 taxable
    // would give 9999, so 10000 is used and the discount is 0.
    f.gross = std::max(portalPaise(quantity * price), f.taxable);
    f.discount = f.gross - f.taxable;
    f.cgst = portalPaise(line.value(s("cgst")).toDouble());
    f.sgst = portalPaise(line.value(s("sgst")).toDouble());
    f.igst = portalPaise(line.value(s("igst")).toDouble());
    f.cess = portalPaise(line.value(s("cess")).toDouble());
    f.amount = f.taxable + f.cgst + f.sgst + f.igst + f.cess;
    return f;
}

// The address on one line as the portals take it: two parts of at most 100 characters, broken at a space.
std::pair<QString, QString> portalAddress(const QString &address)
{
    if (address.size() <= 100)
        return {address, QString()};
    // The search runs backwards from index 100, so a space exactly there still leaves a full 100
    // characters in the first part. With no space to break at, the text is cut at 100. What does
    // not fit in the second part is dropped.
    qsizetype cut = address.lastIndexOf(QLatin1Char(' '), 100);
    if (cut <= 0)
        cut = 100;
    return {address.left(cut).trimmed(), address.mid(cut).trimmed().left(100)};
}

bool portalInterState(const QJsonObject &invoice)
{
    return invoice.value(s("interState")).toBool();
}

QString portalSupplyState(const PortalDocument &document, const PortalPlace &buyer)
{
    // The document's own state of supply counts when it is two digits; otherwise the buyer's state
    // is used, which may itself be empty.
    const QString given = portalText(document.invoice, "stateOfSupply");
    return given.size() == 2 && portalDigits(given) ? given : buyer.state;
}

const char *portalTransportCode(const QString &mode)
{
    if (mode == QLatin1String("rail"))
        return "2";
    if (mode == QLatin1String("air"))
        return "3";
    if (mode == QLatin1String("ship"))
        return "4";
    // Every other mode, an empty one included, goes as road.
    return "1";
}

} // namespace

QStringList einvoiceFileProblems(const PortalDocument &document)
{
    // Collects every problem found instead of stopping at the first, so the user can mend them in
    // one go. An empty list means the file can be made.
    QStringList problems;
    const QString type = portalText(document.invoice, "type");
    if (type != QLatin1String("sale") && type != QLatin1String("credit_note"))
        problems << s("Only sale invoices and credit notes can be e-invoiced.");
    problems << portalPlaceProblems(portalFirm(document), s("Your firm"), true);
    // Without a party a single message is enough; checking an empty place would add one for each
    // of its fields.
    if (!document.party) {
        problems << s("The party has no GSTIN.");
    } else {
        problems << portalPlaceProblems(portalParty(document), s("The party"), true);
    }
    problems << portalLineProblems(document.invoice);
    return problems;
}

QStringList ewayFileProblems(const PortalDocument &document, const QJsonObject &transport)
{
    QStringList problems = portalPlaceProblems(portalFirm(document), s("Your firm"), true);
    if (!document.party)
        problems << s("The document has no party.");
    else
        problems << portalPlaceProblems(portalParty(document), s("The party"), false);
    problems << portalLineProblems(document.invoice);
    const auto blank = [&transport](const char *key) {
        // A missing value, one that is not a string and one of spaces alone all count as blank.
        return transport.value(s(key)).toString().trimmed().isEmpty();
    };
    // Either one will do; only when both are blank is it a problem.
    if (blank("vehicleNo") && blank("transporterId"))
        problems << s("Enter the vehicle number or the transporter's GSTIN.");
    // A missing distance, or one stored as text, reads as 0 and is caught here as well.
    if (transport.value(s("distanceKm")).toDouble() <= 0)
        problems << s("Enter the distance.");
    // The date may be left out. One that cannot be read must be reported, because portalDate would
    // quietly put an empty date in the file.
    if (!blank("docDate") && portalDate(transport.value(s("docDate")).toString()).isEmpty())
        problems << s("Enter the transport doc date as yyyy-mm-dd.");
    return problems;
}

QByteArray einvoiceFile(const PortalDocument &document)
{
    const QJsonObject &invoice = document.invoice;
    const PortalPlace seller = portalFirm(document);
    const PortalPlace buyer = portalParty(document);
    // A party's details; the buyer's carry the place of supply after its name.
    const auto details = [](const PortalPlace &place, const QString &portalSupplyState) {
        // The second address line is left out when there is none, unlike in the e-way bill, which
        // writes it empty.
        const auto [addr1, addr2] = portalAddress(place.address);
        PortalObject out;
        out.add("Gstin", place.gstin).add("LglNm", place.name.left(100));
        // The seller is passed an empty state, which keeps this key out of its details.
        if (!portalSupplyState.isEmpty())
            out.add("Pos", portalSupplyState);
        out.add("Addr1", addr1);
        if (!addr2.isEmpty())
            out.add("Addr2", addr2);
        out.add("Loc", place.city.left(50)).add("Pin", place.pin.toInt()).add("Stcd", place.state);
        return out.text();
    };

    const bool pricesIncludeTax = invoice.value(s("pricesIncludeTax")).toBool();
    QList<QByteArray> items;
    // Totals are summed from the items' rounded paise, so that they agree with the figures listed
    // per item.
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0;
    for (const QJsonValue &value : invoice.value(s("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        const PortalLine f = portalLineOf(line, pricesIncludeTax);
        const QString hsn = portalText(line, "hsnCode");
        // Codes starting with 99 are those of services. For other codes the item itself is asked,
        // provided the document brings the function for it; calling an empty one would throw.
        const bool service = hsn.startsWith(s("99"))
            || (document.isService && document.isService(line.value(s("itemId")).toString()));
        // The size is read before the new item is appended, so numbering starts at 1.
        items << PortalObject()
                     .add("SlNo", QString::number(items.size() + 1))
                     .add("PrdDesc", portalText(line, "name").left(300))
                     .add("IsServc", service ? s("Y") : s("N"))
                     .add("HsnCd", hsn)
                     .add("Qty", line.value(s("quantity")).toDouble())
                     .add("Unit", portalUnit(portalText(line, "unit")))
                     .add("UnitPrice", f.unitPrice)
                     .add("TotAmt", portalMoney(f.gross))
                     .add("Discount", portalMoney(f.discount))
                     .add("AssAmt", portalMoney(f.taxable))
                     .add("GstRt", line.value(s("gstRate")).toDouble())
                     .add("IgstAmt", portalMoney(f.igst))
                     .add("CgstAmt", portalMoney(f.cgst))
                     .add("SgstAmt", portalMoney(f.sgst))
                     .add("CesRt", line.value(s("cessRate")).toDouble())
                     .add("CesAmt", portalMoney(f.cess))
                     .add("CesNonAdvlAmt", 0)
                     .add("TotItemVal", portalMoney(f.amount))
                     .text();
        taxable += f.taxable;
        cgst += f.cgst;
        sgst += f.sgst;
        igst += f.igst;
        cess += f.cess;
    }
    // Additional charges and TCS are other charges; what the total rounds off closes the sum.
    const qint64 other = portalPaise(invoice.value(s("chargesTotal")).toDouble())
        + portalPaise(invoice.value(s("tcsAmount")).toDouble());
    const qint64 total = portalPaise(invoice.value(s("total")).toDouble());
    // May be negative: parts of 1180.40 with a total of 1180 give 118000 - 118040 = -40 paise,
    // written as -0.4. It takes up any difference between the stored total and its parts.
    const qint64 roundOff = total - (taxable + cgst + sgst + igst + cess + other);

    const QString type = portalText(invoice, "type");
    // The nested objects are JSON text already and so go in through raw. The discount for the
    // whole document is 0 because the items already carry theirs, and the taxable total is net of
    // them.
    return PortalObject()
        .add("Version", s("1.1"))
        .raw("TranDtls",
             PortalObject()
                 .add("TaxSch", s("GST"))
                 .add("SupTyp", s("B2B"))
                 .add("RegRev", s("N"))
                 .add("IgstOnIntra", s("N"))
                 .text())
        .raw("DocDtls",
             PortalObject()
                 .add("Typ", type == QLatin1String("credit_note") ? s("CRN") : s("INV"))
                 .add("No", portalText(invoice, "number"))
                 .add("Dt", portalDate(portalText(invoice, "invoiceDate")))
                 .text())
        .raw("SellerDtls", details(seller, QString()))
        .raw("BuyerDtls", details(buyer, portalSupplyState(document, buyer)))
        .raw("ItemList", portalArray(items))
        .raw("ValDtls",
             PortalObject()
                 .add("AssVal", portalMoney(taxable))
                 .add("CgstVal", portalMoney(cgst))
                 .add("SgstVal", portalMoney(sgst))
                 .add("IgstVal", portalMoney(igst))
                 .add("CesVal", portalMoney(cess))
                 .add("StCesVal", 0)
                 .add("Discount", 0)
                 .add("OthChrg", portalMoney(other))
                 .add("RndOffAmt", portalMoney(roundOff))
                 .add("TotInvVal", portalMoney(total))
                 .text())
        .text();
}

QByteArray ewayFile(const PortalDocument &document, const QJsonObject &transport)
{
    const QJsonObject &invoice = document.invoice;
    const bool interState = portalInterState(invoice);
    // A credit note brings the goods back: from the party to the firm, a sales return.
    const bool returned = portalText(invoice, "type") == QLatin1String("credit_note");
    // The firm stays the one that files the bill in both directions; only the from and to sides
    // below trade places.
    const PortalPlace firm = portalFirm(document);
    const PortalPlace party = portalParty(document);
    const QString supplied = portalSupplyState(document, party);
    const PortalPlace &from = returned ? party : firm;
    const PortalPlace &to = returned ? firm : party;

    QList<QByteArray> items;
    // Starting below zero lets a first line with a taxable value of 0 still set the main HSN code.
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, cess = 0, largest = -1;
    QString mainHsn;
    for (const QJsonValue &value : invoice.value(s("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        const PortalLine f = portalLineOf(line, invoice.value(s("pricesIncludeTax")).toBool());
        // Within a state the rate is split in halves, across states it goes whole to IGST: 18
        // gives 9 and 9, or 18 alone. The invoice's interState flag decides, not the two state
        // codes.
        const double rate = line.value(s("gstRate")).toDouble();
        const QString hsn = portalText(line, "hsnCode");
        items << PortalObject()
                     .add("itemNo", items.size() + 1)
                     .add("productName", portalText(line, "name").left(100))
                     .add("productDesc", portalText(line, "name").left(100))
                     .add("hsnCode", hsn.toLongLong())
                     .add("quantity", line.value(s("quantity")).toDouble())
                     .add("qtyUnit", portalUnit(portalText(line, "unit")))
                     .add("taxableAmount", portalMoney(f.taxable))
                     .add("sgstRate", interState ? 0.0 : rate / 2)
                     .add("cgstRate", interState ? 0.0 : rate / 2)
                     .add("igstRate", interState ? rate : 0.0)
                     .add("cessRate", line.value(s("cessRate")).toDouble())
                     .add("cessNonadvol", 0)
                     .text();
        // The main HSN code is that of the line with the largest taxable value; among equals the
        // first one stays.
        if (f.taxable > largest) {
            largest = f.taxable;
            mainHsn = hsn;
        }
        taxable += f.taxable;
        cgst += f.cgst;
        sgst += f.sgst;
        igst += f.igst;
        cess += f.cess;
    }
    const qint64 total = portalPaise(invoice.value(s("total")).toDouble());
    const QString mode = transport.value(s("mode")).toString();
    QString vehicle = transport.value(s("vehicleNo")).toString().toUpper();
    // The number goes in without spaces and hyphens: "mh 12-ab 1234" becomes "MH12AB1234".
    vehicle.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    const auto place = [](PortalObject &bill, const char *side, const PortalPlace &p,
                          const QString &actualState) {
        // The side, "from" or "to", is the start of most keys, as in "fromGstin"; the actual
        // state's key does not follow that pattern and is picked by comparing.
        const QByteArray key(side);
        const auto [addr1, addr2] = portalAddress(p.address);
        // The built keys are temporaries that last until the end of this chained statement, which
        // is long enough because raw copies each one into its text.
        bill.add(QByteArray(key + "Gstin").constData(), p.gstin.isEmpty() ? s("URP") : p.gstin)
            .add(QByteArray(key + "TrdName").constData(), p.name.left(100))
            .add(QByteArray(key + "Addr1").constData(), addr1)
            .add(QByteArray(key + "Addr2").constData(), addr2)
            .add(QByteArray(key + "Place").constData(), p.city.left(50))
            .add(QByteArray(key + "Pincode").constData(), p.pin.toInt())
            .add(QByteArray(key + "StateCode").constData(), p.state.toInt())
            .add(key == "from" ? "actFromStateCode" : "actToStateCode", actualState.toInt());
    };
    PortalObject bill;
    bill.add("userGstin", firm.gstin)
        .add("supplyType", returned ? s("I") : s("O"))
        .add("subSupplyType", returned ? s("7") : s("1"))
        .add("subSupplyDesc", QString())
        .add("docType", returned ? s("CNT") : s("INV"))
        .add("docNo", portalText(invoice, "number"))
        .add("docDate", portalDate(portalText(invoice, "invoiceDate")));
    // The two sides are added between the document's fields and the totals to keep the order of
    // the keys, which is why the chain is broken here.
    place(bill, "from", from, from.state);
    // On a sale the goods may go to another state than the buyer's, so the state of supply is
    // given as the actual one. On a return they come to the firm's own state.
    place(bill, "to", to, returned ? to.state : supplied);
    // OthValue is all that the total holds beyond the taxable value and taxes: charges, TCS and
    // rounding together, which the e-invoice lists apart. A total of 1190 with 1000 taxable and
    // 180 tax gives 10.
    bill.add("transactionType", 1)
        .add("totalValue", portalMoney(taxable))
        .add("cgstValue", portalMoney(cgst))
        .add("sgstValue", portalMoney(sgst))
        .add("igstValue", portalMoney(igst))
        .add("cessValue", portalMoney(cess))
        .add("cessNonAdvolValue", 0)
        .add("OthValue", portalMoney(total - (taxable + cgst + sgst + igst + cess)))
        .add("totInvValue", portalMoney(total))
        .add("transMode", QString::fromLatin1(portalTransportCode(mode)))
        .add("transDistance", QString::number(transport.value(s("distanceKm")).toInteger()))
        .add("transporterName", transport.value(s("transporterName")).toString().trimmed())
        .add("transporterId", transport.value(s("transporterId")).toString().trimmed().toUpper())
        .add("transDocNo", transport.value(s("docNo")).toString().trimmed())
        .add("transDocDate", portalDate(transport.value(s("docDate")).toString()))
        .add("vehicleNo", vehicle)
        .add("vehicleType", s("R"))
        .add("mainHsnCode", mainHsn.toLongLong())
        .raw("itemList", portalArray(items));
    // The file's outer object takes a list of bills, so the single bill is wrapped in an array.
    return PortalObject().add("version", s("1.0.0621")).raw("billLists", portalArray({bill.text()})).text();
}

} // namespace orvane::devserver
