/*
 * Plays an accounting program's XML server over HTTP, with the companies and their books held in
 * memory. handle() records a request, applies the knobs that force a failure, and passes the body
 * to importAnswer(), which changes the books, or exportAnswer(), which lists them; encode() then
 * turns the text into the bytes that are sent. Tests edit the same books through the add, alter
 * and remove methods. Both sides take change ids from nextAlterId(), so an export of what changed
 * since an id sees test edits and imports alike. Ledger amounts are kept with debits positive and
 * change sign on the wire.
 */
#include "fake_tally.h"

#include "support/loopback_listener.h"

#include <QDate>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvane::test {

namespace {

// The ampersand has to be replaced first. Done last, it would also hit the entities just written
// and turn "<" into "&amp;lt;".
QString esc(const QString &text)
{
    QString out = text;
    out.replace(u'&', u"&amp;"_s)
        .replace(u'<', u"&lt;"_s)
        .replace(u'>', u"&gt;"_s)
        .replace(u'"', u"&quot;"_s);
    return out;
}

// Mirrors esc() in reverse, with the ampersand last, so that "&amp;lt;" comes back as the text
// "&lt;" and not as "<".
QString unesc(const QString &text)
{
    QString out = text;
    out.replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    return out.replace(u"&amp;"_s, u"&"_s);
}

// Returns the first group of the first match. An empty result can mean no match or an empty
// capture, and "." does not cross a line break, so a value spread over lines is not found.
QString captured(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Puts the value in as it is, so callers must escape text that may hold markup characters.
QString tag(const QString &name, const QString &value)
{
    return u'<' + name + u'>' + value + u"</"_s + name + u'>';
}

// Fixed notation with two decimals, so 1234.5 gives "1234.50" and large sums do not switch to an
// exponent.
QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

// A small element tree of an import request.
struct Node
{
    QString name;
    QHash<QString, QString> attributes;
    QString text;
    // std::vector may be declared with Node as its element while Node is still incomplete, which
    // lets a node own its children by value.
    std::vector<Node> children;

    // Looks at direct children and takes the first of that name. A missing child and an empty one
    // both give an empty string.
    QString child(const QString &childName) const
    {
        for (const Node &node : children) {
            if (node.name == childName)
                return node.text.trimmed();
        }
        return {};
    }
};

// The reader must stand on the start tag of the element, since name and attributes belong to the
// current token and are lost with the next readNext(). A recursive call consumes the child's own
// end tag, so the end tag seen in this loop is that of this node. On a read error atEnd() turns
// true and the loop stops with what was read so far.
Node readNode(QXmlStreamReader &xml)
{
    Node node;
    node.name = xml.name().toString();
    for (const QXmlStreamAttribute &attribute : xml.attributes())
        node.attributes.insert(attribute.name().toString(), attribute.value().toString());
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            node.children.push_back(readNode(xml));
        else if (token == QXmlStreamReader::Characters)
            node.text += xml.text();
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
    return node;
}

// Finds VOUCHER elements at whatever depth the envelope puts them. readNode() consumes a voucher
// with its whole content, so the loop goes on behind its end tag.
std::vector<Node> vouchersOf(const QString &request)
{
    std::vector<Node> out;
    QXmlStreamReader xml(request);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"VOUCHER"_s)
            out.push_back(readNode(xml));
    }
    return out;
}

// Tally writes debits negative.
double debitOf(const QString &tallyAmount)
{
    return -tallyAmount.trimmed().toDouble();
}

} // namespace

FakeTally::FakeTally(QObject *parent, quint16 port)
    : QObject(parent)
    , m_listener(new LoopbackListener(
          [this](QTcpSocket *socket, const WireRequest &wire) { handle(socket, wire.method, wire.body); },
          port, this))
{
    // Read back from the listener, because a requested port of 0 leaves the choice to the system.
    m_port = m_listener->port();
}

FakeTally::~FakeTally() = default;

void FakeTally::close()
{
    m_listener->close();
}

// Masters and vouchers share one counter per company, and altMstId and altVchId keep the last id
// given to each kind. After addCompany() the counter is 3: a new ledger gets 4 and sets altMstId,
// and a sale after it gets 5 and sets altVchId, while altMstId stays 4.
qint64 FakeTally::nextAlterId(FakeTallyCompany &company, bool master)
{
    const qint64 id = ++company.lastAlterId;
    (master ? company.altMstId : company.altVchId) = id;
    return id;
}

// The returned reference points into m_companies, and adding another company may move the
// elements, so use it before the next call.
FakeTallyCompany &FakeTally::addCompany(const QString &name, const QString &guid, const QString &booksFrom)
{
    FakeTallyCompany company;
    company.name = name;
    company.guid = guid;
    company.booksFrom = booksFrom;
    for (const char *group : {"Sundry Debtors", "Sundry Creditors", "Sales Accounts", "Purchase Accounts",
                              "Cash-in-Hand", "Current Assets", "Duties & Taxes"})
        company.groups.append({QString::fromLatin1(group), u"Primary"_s});
    for (const char *type :
         {"Sales", "Purchase", "Journal", "Receipt", "Payment", "Contra", "Credit Note", "Debit Note"})
        company.voucherTypes.append({QString::fromLatin1(type), u"Primary"_s});
    company.ledgers.append(FakeTallyLedger {u"Sales"_s, u"Sales Accounts"_s, 0, {}, {}});
    company.ledgers.append(FakeTallyLedger {u"Purchase"_s, u"Purchase Accounts"_s, 0, {}, {}});
    company.ledgers.append(FakeTallyLedger {u"Cash"_s, u"Cash-in-Hand"_s, 0, {}, {}});
    // The three ledgers above were appended without nextAlterId(), so the counters are set by hand
    // to count one id for each of them.
    company.lastAlterId = company.altMstId = 3;
    m_companies.append(company);
    return m_companies.last();
}

// The name must match exactly, including case. The pointer stays valid until m_companies changes.
FakeTallyCompany *FakeTally::company(const QString &name)
{
    for (FakeTallyCompany &company : m_companies) {
        if (company.name == name)
            return &company;
    }
    return nullptr;
}

// Takes a master id, so a client that compares ALTMSTID with the value it last saw notices the new
// ledger.
void FakeTally::addLedger(const QString &companyName, const FakeTallyLedger &ledger)
{
    FakeTallyCompany *c = company(companyName);
    c->ledgers.append(ledger);
    nextAlterId(*c, true);
}

void FakeTally::addStockItem(const QString &companyName, const FakeTallyStockItem &item)
{
    FakeTallyCompany *c = company(companyName);
    c->stockItems.append(item);
    nextAlterId(*c, true);
}

// Books a sale straight into the company, without the ledger check that an import goes through.
// The returned guid is the handle for alterVoucher() and removeVoucher().
QString FakeTally::addSale(const QString &companyName, const QString &isoDate, const QString &number,
                           const QString &party, double amount, const QString &narration)
{
    FakeTallyCompany *c = company(companyName);
    FakeTallyVoucher voucher;
    voucher.guid = u"fake-guid-"_s + QString::number(++m_guidCounter);
    voucher.alterId = nextAlterId(*c, false);
    voucher.masterId = ++c->lastMasterId;
    // Dates are kept as yyyyMMdd, so "2024-04-01" becomes "20240401", the form in which exports
    // compare and write them.
    voucher.date = QString(isoDate).remove(u'-');
    voucher.type = u"Sales"_s;
    voucher.number = number;
    voucher.party = party;
    voucher.narration = narration;
    // The party is debited and Sales credited with the same sum, so the two lines add up to zero.
    voucher.entries = {FakeTallyLine {party, amount}, FakeTallyLine {u"Sales"_s, -amount}};
    c->vouchers.append(voucher);
    return voucher.guid;
}

void FakeTally::alterVoucher(const QString &companyName, const QString &guid, const QString &narration)
{
    FakeTallyCompany *c = company(companyName);
    for (FakeTallyVoucher &voucher : c->vouchers) {
        if (voucher.guid == guid) {
            voucher.narration = narration;
            // The fresh id puts the voucher above the id a client last saw, so an export of
            // changes lists it again.
            voucher.alterId = nextAlterId(*c, false);
        }
    }
}

// Takes the voucher out of the book, whereas an imported cancellation keeps it with a flag. The id
// drawn here moves ALTVCHID, but no voucher carries it, so an export of changes has nothing to
// show for the removal; it can be seen by comparing the full list of ids.
void FakeTally::removeVoucher(const QString &companyName, const QString &guid)
{
    FakeTallyCompany *c = company(companyName);
    c->vouchers.removeIf([&guid](const FakeTallyVoucher &v) { return v.guid == guid; });
    nextAlterId(*c, false);
}

QList<FakeTallyVoucher> FakeTally::liveVouchers(const QString &companyName) const
{
    QList<FakeTallyVoucher> out;
    for (const FakeTallyCompany &c : m_companies) {
        if (c.name != companyName)
            continue;
        for (const FakeTallyVoucher &voucher : c.vouchers) {
            if (!voucher.cancelled)
                out.append(voucher);
        }
    }
    return out;
}

// For exports the collection is the ID text of the request, for imports it is "Import", and for a
// GET it is empty.
QList<FakeTallyRequest> FakeTally::requestsFor(const QString &collection) const
{
    QList<FakeTallyRequest> out;
    for (const FakeTallyRequest &request : m_requests) {
        if (request.collection == collection)
            out.append(request);
    }
    return out;
}

void FakeTally::handle(QTcpSocket *socket, const QByteArray &method, const QByteArray &body)
{
    FakeTallyRequest request {method, QString::fromUtf8(body), {}};
    const bool isImport = request.body.contains(u"<TALLYREQUEST>Import Data</TALLYREQUEST>"_s);
    if (method == "POST")
        request.collection = isImport ? u"Import"_s : captured(request.body, u"<ID>(.*?)</ID>"_s);
    // Recorded before the knobs are looked at, so a test also finds the requests that get no
    // answer.
    m_requests.append(request);
    // A negative value turns this off. With 2, the first two requests are answered and the third
    // is recorded but left open.
    if (m_knobs.silentAfter >= 0 && m_answered >= m_knobs.silentAfter)
        return;
    ++m_answered;

    QString answer;
    bool applied = false;
    // The order matters: a GET gets its greeting whatever error is set, and a forced error comes
    // before the import, so the books stay unchanged in that case.
    if (method == "GET")
        answer = u"<RESPONSE>TallyPrime Server is Running</RESPONSE>"_s;
    else if (m_knobs.error == Error::LineError)
        answer = u"<ENVELOPE><HEADER/><BODY><DATA><LINEERROR>Could not set 'SVCurrentCompany'\nto the company"
                 u"</LINEERROR></DATA></BODY></ENVELOPE>"_s;
    else if (m_knobs.error == Error::ErrorMsg)
        answer = u"<ENVELOPE><LINEERROR>  </LINEERROR><ERRORMSG>Unknown company</ERRORMSG></ENVELOPE>"_s;
    else if (m_knobs.error == Error::ResponseRoot)
        answer = u"<RESPONSE>Unknown Request, cannot be processed</RESPONSE>"_s;
    else if (isImport)
        answer = importAnswer(request.body, &applied);
    else
        answer = exportAnswer(request.body);

    // Needs a real change to the books: an import that was refused, or that cancelled, altered and
    // created nothing, is still answered.
    if (isImport && applied && m_knobs.dropAfterImport) {
        socket->abort(); // the voucher is in the book, the answer is lost
        return;
    }
    const int status = m_knobs.status;
    QByteArray payload = encode(answer);
    // Holds copies of the status and the encoded bytes, so a delayed answer is not affected by
    // knobs changed in the meantime.
    auto reply = [socket, status, payload] {
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        // The length is that of the encoded bytes and not of the text, which differ for UTF-16 and
        // for non-ASCII characters in UTF-8.
        out += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(payload.size()) + "\r\nConnection: keep-alive\r\n\r\n" + payload;
        socket->write(out);
    };
    // The socket is the timer's context object, so the reply is dropped if the socket is destroyed
    // before the delay ends.
    if (m_knobs.delayMs > 0)
        QTimer::singleShot(m_knobs.delayMs, socket, reply);
    else
        reply();
}

QByteArray FakeTally::encode(const QString &text) const
{
    switch (m_knobs.encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom: {
        QByteArray out = m_knobs.encoding == Encoding::Utf16LeBom ? QByteArray("\xFF\xFE", 2) : QByteArray();
        // Writes the low byte first, so "A" becomes the bytes 41 00. A QChar is one UTF-16 unit,
        // so a character outside the basic plane goes out as its two surrogates in order.
        for (QChar c : text) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
        return out;
    }
    }
    return {};
}

// The reference is added after escaping, or its ampersand would be escaped too. XML 1.0 does not
// allow this control character even as a reference, so a strict parser rejects the answer and the
// client has to deal with it first.
QString FakeTally::name(const QString &text) const
{
    return m_knobs.controlReferences ? esc(text) + u"&#4;"_s : esc(text);
}

// Reads its parameters from the request by pattern, and one that is missing stays empty, which the
// filters below take as "no limit". The release and company lists are answered first because they
// need no current company.
QString FakeTally::exportAnswer(const QString &request)
{
    const QString id = captured(request, u"<ID>(.*?)</ID>"_s);
    const QString companyName = unesc(captured(request, u"<SVCURRENTCOMPANY>(.*?)</SVCURRENTCOMPANY>"_s));
    const QString from = captured(request, u"<SVFROMDATE[^>]*>(\\d{8})</SVFROMDATE>"_s);
    const QString to = captured(request, u"<SVTODATE[^>]*>(\\d{8})</SVTODATE>"_s);
    // The pattern is matched against the raw request, so it looks for the operator in its escaped
    // form.
    const QString changed = captured(request, u"\\$AlterID &gt; (-?\\d+)</SYSTEM>"_s);
    const bool hasMarker = request.contains(u"<FILTER>JQHasMarker</FILTER>"_s);
    const QString marker = unesc(captured(request, u"\\$Narration Contains \"(.*?)\"</SYSTEM>"_s));

    QString body;
    if (id == u"JQInfo"_s)
        return u"<ENVELOPE><JQINFOOBJ><JQRELEASE>7.0</JQRELEASE></JQINFOOBJ></ENVELOPE>"_s;
    if (id == u"JQCompanies"_s) {
        for (const FakeTallyCompany &c : std::as_const(m_companies))
            body += u"<COMPANY NAME=\""_s + esc(c.name) + u"\">"_s + tag(u"NAME"_s, name(c.name))
                + tag(u"GUID"_s, esc(c.guid)) + tag(u"BOOKSFROM"_s, c.booksFrom)
                + tag(u"ALTMSTID"_s, QString::number(c.altMstId))
                + tag(u"ALTVCHID"_s, QString::number(c.altVchId)) + u"</COMPANY>"_s;
        return u"<ENVELOPE><BODY><DATA><COLLECTION>"_s + body + u"</COLLECTION></DATA></BODY></ENVELOPE>"_s;
    }
    const FakeTallyCompany *c = company(companyName);
    if (!c)
        return u"<ENVELOPE><LINEERROR>Could not set 'SVCurrentCompany' to '"_s + esc(companyName)
            + u"'</LINEERROR></ENVELOPE>"_s;
    // Dates in yyyyMMdd form sort as text in calendar order, so plain string comparison works.
    // Both ends belong to the period: with a "to" of 20240430, a voucher of that day is listed.
    const auto inPeriod = [&from, &to](const QString &date) {
        return (from.isEmpty() || date >= from) && (to.isEmpty() || date <= to);
    };
    if (id == u"JQGroups"_s || id == u"JQVoucherTypes"_s) {
        const bool groups = id == u"JQGroups"_s;
        const QString element = groups ? u"GROUP"_s : u"VOUCHERTYPE"_s;
        for (const auto &[node, parent] : groups ? c->groups : c->voucherTypes)
            body += u'<' + element + u" NAME=\""_s + esc(node) + u"\">"_s + tag(u"PARENT"_s, esc(parent))
                + u"</"_s + element + u'>';
    } else if (id == u"JQLedgers"_s) {
        // An opening debit of 500 is kept as 500 and written as "-500.00".
        for (const FakeTallyLedger &l : c->ledgers)
            body += u"<LEDGER NAME=\""_s + esc(l.name) + u"\">"_s + tag(u"PARENT"_s, esc(l.parent))
                + tag(u"OPENINGBALANCE"_s, amountText(-l.opening)) + tag(u"LEDGERMOBILE"_s, esc(l.phone))
                + tag(u"PARTYGSTIN"_s, esc(l.gstin)) + u"</LEDGER>"_s;
    } else if (id == u"JQStockItems"_s || id == u"JQStockValue"_s) {
        for (const FakeTallyStockItem &s : c->stockItems)
            body += u"<STOCKITEM NAME=\""_s + esc(s.name) + u"\">"_s + tag(u"PARENT"_s, esc(s.parent))
                + tag(u"BASEUNITS"_s, esc(s.unit))
                + tag(u"CLOSINGBALANCE"_s, QString::number(s.closingQty) + u' ' + esc(s.unit))
                + tag(u"CLOSINGVALUE"_s, amountText(-s.closingValue)) + u"</STOCKITEM>"_s;
    } else if (id == u"JQVoucherIds"_s || id == u"JQVouchers"_s || id == u"JQMarker"_s) {
        for (const FakeTallyVoucher &v : c->vouchers) {
            // The id given is the last one the client has seen, so it is left out itself: with 5,
            // the vouchers from 6 upwards are listed.
            if (!inPeriod(v.date) || (!changed.isEmpty() && v.alterId <= changed.toLongLong()))
                continue;
            if (hasMarker && !v.narration.contains(marker))
                continue;
            body += u"<VOUCHER VCHTYPE=\""_s + esc(v.type) + u"\">"_s + tag(u"GUID"_s, esc(v.guid))
                + tag(u"ALTERID"_s, QString::number(v.alterId))
                + tag(u"MASTERID"_s, QString::number(v.masterId)) + tag(u"DATE"_s, v.date);
            // The id list stops at the identifying fields, which keeps it small enough to compare
            // a whole book. The other two collections add the content, including cancelled
            // vouchers with ISCANCELLED set to Yes.
            if (id != u"JQVoucherIds"_s) {
                body += tag(u"VOUCHERTYPENAME"_s, esc(v.type)) + tag(u"VOUCHERNUMBER"_s, esc(v.number))
                    + tag(u"PARTYLEDGERNAME"_s, esc(v.party)) + tag(u"NARRATION"_s, esc(v.narration))
                    + tag(u"ISCANCELLED"_s, v.cancelled ? u"Yes"_s : u"No"_s) + tag(u"ISOPTIONAL"_s, u"No"_s);
                for (const FakeTallyLine &line : v.entries)
                    body += u"<ALLLEDGERENTRIES.LIST>"_s + tag(u"LEDGERNAME"_s, esc(line.ledger))
                        + tag(u"AMOUNT"_s, amountText(-line.amount)) + u"</ALLLEDGERENTRIES.LIST>"_s;
                // Item amounts are written with the sign they are kept with, unlike the ledger
                // lines above.
                for (const FakeTallyItemLine &item : v.items)
                    body += u"<ALLINVENTORYENTRIES.LIST>"_s + tag(u"STOCKITEMNAME"_s, esc(item.item))
                        + tag(u"ACTUALQTY"_s, u' ' + QString::number(item.qty) + u' ' + esc(item.unit))
                        + tag(u"RATE"_s, amountText(item.rate) + u'/' + esc(item.unit))
                        + tag(u"AMOUNT"_s, amountText(item.amount)) + u"</ALLINVENTORYENTRIES.LIST>"_s;
            }
            body += u"</VOUCHER>"_s;
        }
    } else {
        return u"<RESPONSE>Unknown Request, cannot be processed</RESPONSE>"_s;
    }
    return u"<ENVELOPE><BODY><DATA><COLLECTION>"_s + body + u"</COLLECTION></DATA></BODY></ENVELOPE>"_s;
}

// Vouchers are taken one by one: a refused one adds to the errors while the others stay in the
// book. `applied` is set once something was created, altered or cancelled, and is otherwise left
// as the caller set it.
QString FakeTally::importAnswer(const QString &request, bool *applied)
{
    qint64 created = 0, altered = 0, cancelled = 0, errors = 0, lastVchId = 0;
    QStringList lineErrors;
    const QString companyName = unesc(captured(request, u"<SVCURRENTCOMPANY>(.*?)</SVCURRENTCOMPANY>"_s));
    FakeTallyCompany *c = company(companyName);
    const ImportReply mode = m_knobs.importReply;
    if (!c) {
        lineErrors.append(u"Could not set 'SVCurrentCompany' to '"_s + esc(companyName) + u"'"_s);
        errors = 1;
    } else if (mode == ImportReply::CreatedZero) {
        // takes nothing and says nothing
    } else if (mode == ImportReply::Errors) {
        // Reports a failure by its count alone, without a line that explains it.
        errors = 1;
    } else {
        for (const Node &node : vouchersOf(request)) {
            const QString action = node.attributes.value(u"ACTION"_s);
            if (action == u"Cancel"_s) {
                // A cancellation names its voucher by date, number and type and not by guid. The
                // date comes as "1-Apr-2024" and is turned into "20240401" to match the stored
                // form.
                const QDate date = QDate::fromString(node.attributes.value(u"DATE"_s), u"d-MMM-yyyy"_s);
                const QString number = node.attributes.value(u"TAGVALUE"_s);
                bool found = false;
                for (FakeTallyVoucher &v : c->vouchers) {
                    // Cancelled vouchers are skipped, so cancelling the same voucher twice ends in
                    // the "does not exist" error.
                    if (!v.cancelled && v.number == number && v.date == date.toString(u"yyyyMMdd"_s)
                        && v.type == node.attributes.value(u"VCHTYPE"_s)) {
                        v.cancelled = true;
                        v.alterId = nextAlterId(*c, false);
                        found = true;
                        break;
                    }
                }
                if (found) {
                    ++cancelled;
                    *applied = true;
                } else {
                    // tag() does not escape, so the text has to be valid XML already, with the
                    // number escaped on its own.
                    lineErrors.append(u"Voucher &apos;"_s + esc(number) + u"&apos; does not exist!"_s);
                    ++errors;
                }
                continue;
            }
            // Built completely before the books are touched, so that a voucher refused below uses
            // up no id.
            FakeTallyVoucher voucher;
            voucher.date = node.child(u"DATE"_s);
            voucher.type = node.child(u"VOUCHERTYPENAME"_s);
            voucher.number = node.child(u"VOUCHERNUMBER"_s);
            voucher.party = node.child(u"PARTYLEDGERNAME"_s);
            voucher.narration = node.child(u"NARRATION"_s);
            QStringList missing;
            const auto known = [c](const QString &ledger) {
                for (const FakeTallyLedger &l : c->ledgers) {
                    if (l.name == ledger)
                        return true;
                }
                return false;
            };
            for (const Node &entry : node.children) {
                if (entry.name == u"ALLLEDGERENTRIES.LIST"_s || entry.name == u"LEDGERENTRIES.LIST"_s) {
                    voucher.entries.append(
                        FakeTallyLine {entry.child(u"LEDGERNAME"_s), debitOf(entry.child(u"AMOUNT"_s))});
                } else if (entry.name == u"ALLINVENTORYENTRIES.LIST"_s) {
                    FakeTallyItemLine item;
                    item.item = entry.child(u"STOCKITEMNAME"_s);
                    // Splits a quantity such as " 3 pcs" into "3" and "pcs". value() gives an
                    // empty string for a missing part, so an absent quantity becomes 0 with no
                    // unit.
                    const QStringList qty = entry.child(u"ACTUALQTY"_s).split(u' ', Qt::SkipEmptyParts);
                    item.qty = qty.value(0).toDouble();
                    item.unit = qty.value(1);
                    // Keeps the part before the slash: "250.00/pcs" gives 250.
                    item.rate = entry.child(u"RATE"_s).section(u'/', 0, 0).toDouble();
                    // The sign is dropped here because the debit or credit side is taken from the
                    // allocation below.
                    item.amount = std::abs(entry.child(u"AMOUNT"_s).toDouble());
                    for (const Node &allocation : entry.children) {
                        if (allocation.name == u"ACCOUNTINGALLOCATIONS.LIST"_s) {
                            item.ledger = allocation.child(u"LEDGERNAME"_s);
                            // An item's ledger posting sits inside the item, so it is lifted into
                            // the voucher's entries. There it is checked against the known ledgers
                            // and exported like a direct ledger line.
                            voucher.entries.append(
                                FakeTallyLine {item.ledger, debitOf(allocation.child(u"AMOUNT"_s))});
                        }
                    }
                    voucher.items.append(item);
                }
            }
            for (const FakeTallyLine &line : std::as_const(voucher.entries)) {
                if (!known(line.ledger) && !missing.contains(line.ledger))
                    missing.append(line.ledger);
            }
            // One unknown ledger refuses the whole voucher. Two of them give two error lines but
            // raise the error count by one, as the count is per voucher.
            if (!missing.isEmpty()) {
                for (const QString &ledger : std::as_const(missing))
                    lineErrors.append(u"Ledger &apos;"_s + esc(ledger) + u"&apos; does not exist!"_s);
                ++errors;
                continue;
            }
            if (action == u"Alter"_s) {
                const QString target = node.attributes.value(u"REMOTEID"_s);
                bool found = false;
                for (FakeTallyVoucher &v : c->vouchers) {
                    if (v.guid == target) {
                        // The voucher is replaced as a whole, so fields the request leaves out do
                        // not keep their old values. The guid and master id are carried over to
                        // keep its identity, and the new change id makes it show up in an export
                        // of changes.
                        voucher.guid = v.guid;
                        voucher.masterId = v.masterId;
                        voucher.alterId = nextAlterId(*c, false);
                        v = voucher;
                        found = true;
                        lastVchId = v.masterId;
                    }
                }
                if (found) {
                    ++altered;
                    *applied = true;
                } else {
                    lineErrors.append(u"Voucher to alter was not found"_s);
                    ++errors;
                }
                continue;
            }
            // Reached for an action other than Cancel or Alter, including none. The guid counter
            // is shared with addSale() and runs across companies, while the master id counts
            // within the company.
            voucher.guid = u"fake-guid-"_s + QString::number(++m_guidCounter);
            voucher.alterId = nextAlterId(*c, false);
            voucher.masterId = ++c->lastMasterId;
            lastVchId = voucher.masterId;
            c->vouchers.append(voucher);
            ++created;
            *applied = true;
        }
        // The vouchers are already in the book at this point, so the client sees a created count
        // above zero next to an error line and has to decide which one counts.
        if (mode == ImportReply::CreatedWithLineError && created > 0)
            lineErrors.append(u"Voucher totals do not match! Dr: 100.00 Cr: 90.00"_s);
    }
    QString out = u"<RESPONSE>"_s;
    for (const QString &line : std::as_const(lineErrors))
        out += tag(u"LINEERROR"_s, line);
    // LASTVCHID carries the master id of the last voucher created or altered, and stays 0 when
    // there was none; a cancellation does not set it.
    out += tag(u"CREATED"_s, QString::number(created)) + tag(u"ALTERED"_s, QString::number(altered))
        + tag(u"DELETED"_s, u"0"_s) + tag(u"LASTVCHID"_s, QString::number(lastVchId))
        + tag(u"LASTMID"_s, u"0"_s) + tag(u"COMBINED"_s, u"0"_s) + tag(u"IGNORED"_s, u"0"_s)
        + tag(u"ERRORS"_s, QString::number(errors)) + tag(u"CANCELLED"_s, QString::number(cancelled))
        + tag(u"EXCEPTIONS"_s, u"0"_s) + u"</RESPONSE>"_s;
    return out;
}

} // namespace orvane::test

#include "moc_fake_tally.cpp"
