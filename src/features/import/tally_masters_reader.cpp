/*
 * Turns the GROUP, LEDGER and STOCKITEM records of a Tally masters export into a party table and
 * an item table. parseTallyMasters feeds the text to a TallyScanner in pieces, and the scanner
 * passes the records to MastersReader::record. Groups fill a map from child to parent, stock items
 * go straight into their table, and ledgers wait in a list, because a ledger's group may stand
 * later in the file. finish() walks each waiting ledger up the map and either keeps it as a party
 * or counts it as skipped. It moves the result out, so it is called once, after the last record.
 */
#include "features/import/tally_masters_reader.h"

#include "core/api_exception.h"
#include "data/tally/tally_exception.h"
#include "data/tally/tally_node.h"
#include "data/tally/tally_scanner.h"
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Stops the walk up the groups when their parents form a loop (A under B, B under A), which would
// otherwise never end.
constexpr int kGroupWalkLimit = 20;
constexpr qsizetype kPiece = 256 * 1024; // text handed to the scanner at a time

// The first element of that name below `node`, in document order.
const TallyNode *firstBelow(const TallyNode &node, QStringView name)
{
    // Depth first: a child's whole subtree is searched before its next sibling.
    for (const TallyNode &child : node.children) {
        if (child.name == name)
            return &child;
        if (const TallyNode *found = firstBelow(child, name))
            return found;
    }
    return nullptr;
}

const TallyNode *lastBelow(const TallyNode &node, QStringView name)
{
    const TallyNode *last = nullptr;
    node.forEachBelow(name, [&](const TallyNode &found) { last = &found; });
    return last;
}

QString textOf(const TallyNode &node, QStringView name)
{
    return _text(firstBelow(node, name));
}

QString nameOf(const TallyNode &node)
{
    const QString attribute = node.attribute(u"NAME"_s).trimmed();
    return attribute.isEmpty() ? textOf(node, u"NAME"_s) : attribute;
}

// Whole numbers without decimals, anything else with two.
QString numberText(double value)
{
    // 1500.0 gives "1500" and 12.5 gives "12.50". The 1e15 bound keeps the cast within qint64;
    // larger values are written with two decimals.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString digitsAndPlus(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'+')
            out.append(c);
    }
    return out;
}

struct PendingParty
{
    QString parent; // lower-cased
    QStringList row;
};

class MastersReader
{
public:
    void record(const TallyNode &node)
    {
        // Groups alone do not count. A ledger does even if it is skipped later, so a file without
        // customers or suppliers gives a count in `skipped`, not the error in finish().
        m_sawRecord = m_sawRecord || node.name != u"GROUP"_s;
        // The last branch takes whatever is neither group nor ledger, so another element name
        // given to the scanner in parseTallyMasters needs its own branch here.
        if (node.name == u"GROUP"_s)
            group(node);
        else if (node.name == u"LEDGER"_s)
            ledger(node);
        else
            stockItem(node);
    }

    TallyData finish()
    {
        if (!m_sawRecord) {
            throw FormatError(u"No ledgers or stock items found. In Tally use Display → List of Accounts → "
                              u"Export (XML), or Gateway → Export → Masters."_s);
        }
        for (PendingParty &party : m_parties) {
            if (underDebtorsOrCreditors(party.parent))
                m_data.parties.append(std::move(party.row));
            else
                ++m_data.skipped;
        }
        return std::move(m_data);
    }

private:
    void group(const TallyNode &node)
    {
        const QString name = nameOf(node);
        // A group given twice keeps the parent of its last record. A top group is stored with an
        // empty parent, which ends the walk.
        if (!name.isEmpty())
            m_parents.insert(name.toLower(), textOf(node, u"PARENT"_s).toLower());
    }

    // The name is tested before its parent is looked up, so a ledger directly under Sundry Debtors
    // passes even when the file lists no groups. With "north zone" stored under "sundry debtors",
    // the first turn moves up and the second matches. An unknown group gives an empty name and so
    // false. `name` must be lower-cased, as the keys are.
    bool underDebtorsOrCreditors(QString name) const
    {
        for (int looked = 0; looked < kGroupWalkLimit && !name.isEmpty(); ++looked) {
            if (name == u"sundry debtors"_s || name == u"sundry creditors"_s)
                return true;
            name = m_parents.value(name);
        }
        return false;
    }

    void ledger(const TallyNode &node)
    {
        const QString name = nameOf(node);
        // The first ledger of a name wins, whatever its case; nameless and repeated ones are
        // dropped without adding to `skipped`.
        if (name.isEmpty() || m_ledgerNames.contains(name.toLower()))
            return;
        m_ledgerNames.insert(name.toLower());
        QString phone = textOf(node, u"LEDGERMOBILE"_s);
        if (phone.isEmpty())
            phone = textOf(node, u"LEDGERPHONE"_s);
        QString gstin = textOf(node, u"PARTYGSTIN"_s);
        if (gstin.isEmpty())
            gstin = textOf(node, u"GSTIN"_s);
        gstin = gstin.toUpper();
        QString state = textOf(node, u"LEDSTATENAME"_s);
        // A GSTIN begins with its state code, so one starting with "27" gives "27" when no state
        // is named.
        if (state.isEmpty() && gstin.size() >= 2)
            state = gstin.left(2);
        QStringList address;
        node.forEachBelow(u"ADDRESS"_s, [&](const TallyNode &line) {
            const QString text = _text(&line);
            if (!text.isEmpty())
                address.append(text);
        });
        const TallyAmount opening = _tallyAmount(textOf(node, u"OPENINGBALANCE"_s));
        // "-12,500.00" arrives as 12500 with debit set and becomes "12500" and "receive"; a credit
        // becomes "pay", and a zero balance has no side.
        const QString balanceType =
            opening.amount == 0 ? QString() : (opening.debit ? u"receive"_s : u"pay"_s);
        // The cells must keep the order of partyImportSpec().columns, which is the table's heading
        // row.
        m_parties.append({textOf(node, u"PARENT"_s).toLower(),
                          {name, digitsAndPlus(phone), textOf(node, u"EMAIL"_s), gstin, _stateCode(state),
                           address.join(u", "_s), numberText(opening.amount), balanceType}});
    }

    void stockItem(const TallyNode &node)
    {
        const QString name = nameOf(node);
        if (name.isEmpty() || m_itemNames.contains(name.toLower()))
            return;
        m_itemNames.insert(name.toLower());
        const double quantity = _tallyAmount(textOf(node, u"OPENINGBALANCE"_s)).amount;
        double rate = 0;
        {
            static const QRegularExpression number(u"[0-9.]+"_s);
            // The rate stands before the slash: "1,250.00/Nos" is cut to "1,250.00", loses its
            // comma and reads as 1250. A text like "1.2.3" matches but does not convert, which
            // leaves 0.
            QString text = textOf(node, u"OPENINGRATE"_s).section(u'/', 0, 0);
            text.remove(u',');
            if (const QRegularExpressionMatch m = number.match(text); m.hasMatch()) {
                bool ok = false;
                const double value = m.captured().toDouble(&ok);
                rate = ok ? value : 0;
            }
        }
        // Falls back to opening value over quantity, 5000 for 10 pieces giving 500; the quantity
        // check keeps zero out of the division.
        if (rate == 0 && quantity > 0)
            rate = _tallyAmount(textOf(node, u"OPENINGVALUE"_s)).amount / quantity;

        // Of several GST blocks the last counts, for the HSN code and the rate alike. With none,
        // the HSN code is looked for in the whole item and the GST rate stays empty.
        const TallyNode *details = lastBelow(node, u"GSTDETAILS.LIST"_s);
        const QString hsn = textOf(details ? *details : node, u"HSNCODE"_s);
        QString gstRate;
        if (details) {
            details->forEachBelow(u"RATEDETAILS.LIST"_s, [&](const TallyNode &entry) {
                QString text = textOf(entry, u"GSTRATE"_s);
                text.remove(u'%');
                bool ok = false;
                const double value = text.trimmed().toDouble(&ok);
                // "18%" reads as 18 once its sign is gone. Only the IGST head is taken, and the
                // last readable one stands.
                if (ok && textOf(entry, u"GSTRATEDUTYHEAD"_s).toUpper() == u"IGST"_s)
                    gstRate = numberText(value);
            });
        }
        static const QRegularExpression hsnForm(u"^[0-9]{4,8}$"_s);
        const QString category = textOf(node, u"PARENT"_s);
        // The cells must keep the order of itemImportSpec().columns. A parent of "Primary" gives
        // no category, and a zero rate is left blank while a zero quantity is written as "0".
        m_data.items.append({name, u"product"_s, QString(), hsnForm.match(hsn).hasMatch() ? hsn : QString(),
                             textOf(node, u"BASEUNITS"_s).toUpper(),
                             category.compare(u"primary"_s, Qt::CaseInsensitive) == 0 ? QString() : category,
                             QString(), rate == 0 ? QString() : numberText(rate), gstRate,
                             numberText(quantity), QString()});
    }

    TallyData m_data {{partyImportSpec().columns}, {itemImportSpec().columns}, 0};
    QHash<QString, QString> m_parents; // lower-cased group -> lower-cased parent
    QList<PendingParty> m_parties; // judged once every group is known
    QSet<QString> m_ledgerNames;
    QSet<QString> m_itemNames;
    bool m_sawRecord = false;
};

} // namespace

QString _text(const TallyNode *element)
{
    return element ? element->text.simplified() : QString();
}

namespace {

bool isAsciiSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The amount of a plain ASCII text: an optional minus, digits with commas and an optional fraction, then
// an optional "Dr" or "Cr"; a zero amount when the text does not start that way.
TallyAmount asciiAmount(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n && isAsciiSpace(text[at]))
        ++at;
    const bool minus = at < n && text[at] == u'-';
    if (minus) {
        ++at;
        while (at < n && isAsciiSpace(text[at]))
            ++at;
    }
    const qsizetype start = at;
    // Remembered so that trailing commas stay outside the number: "500," ends after "500".
    qsizetype lastDigit = -1;
    while (at < n && (isAsciiDigit(text[at]) || text[at] == u',')) {
        if (isAsciiDigit(text[at]))
            lastDigit = at;
        ++at;
    }
    qsizetype end = 0; // one past the number
    // A point counts only with a digit after it: ".5" is 0.5, while "12." stops at 12.
    if (at + 1 < n && text[at] == u'.' && isAsciiDigit(text[at + 1])) {
        end = at + 1;
        while (end < n && isAsciiDigit(text[end]))
            ++end;
    } else if (lastDigit >= 0) {
        end = lastDigit + 1;
    } else {
        return TallyAmount {};
    }
    QString digits = text.mid(start, end - start).toString();
    digits.remove(u',');
    at = end;
    while (at < n && isAsciiSpace(text[at]))
        ++at;
    // The minus means debit until a suffix overrules it: "1,250.50 Dr" is a debit of 1250.5, "-500
    // Cr" a credit of 500.
    bool debit = minus;
    if (at + 1 < n && (text[at + 1] == u'r' || text[at + 1] == u'R')) {
        const QChar c = text[at];
        if (c == u'd' || c == u'D')
            debit = true;
        else if (c == u'c' || c == u'C')
            debit = false;
    }
    return TallyAmount {std::fabs(digits.toDouble()), debit};
}

} // namespace

// ASCII text goes to the hand-written scan, the rest to the pattern below. Both read the same
// form, so a change to one must be made in the other.
TallyAmount _tallyAmount(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        return asciiAmount(text);
    static const QRegularExpression form(u"^\\s*(-)?\\s*([0-9,]*\\.?[0-9]+)\\s*(dr|cr)?"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    QString digits = m.captured(2);
    digits.remove(u',');
    const QString suffix = m.captured(3).toLower();
    const bool debit = suffix.isEmpty() ? m.capturedLength(1) > 0 : suffix == u"dr"_s;
    return {std::fabs(digits.toDouble()), debit};
}

TallyData parseTallyMasters(const QString &text)
{
    MastersReader reader;
    TallyScanner scanner({u"GROUP"_s, u"LEDGER"_s, u"STOCKITEM"_s},
                         [&](const TallyNode &node) { reader.record(node); });
    // The pieces are views into `text`, not copies, and mid() shortens the last one. A record may
    // straddle two of them.
    for (qsizetype at = 0; at < text.size(); at += kPiece)
        scanner.add(QStringView(text).mid(at, kPiece));
    try {
        scanner.finish();
    } catch (const TallyException &) {
        // Only a file that is not XML fails here; an error text Tally put in the file is not the import's
        // business, the records read stand.
        const QString why = scanner.xmlError();
        if (!why.isEmpty())
            throw FormatError(u"That file is not valid XML ("_s + why + u")."_s);
    }
    return reader.finish();
}

} // namespace orvane
