/*
 * Builds the XML text of each request as a plain string. The per-object functions pick the fields,
 * the collection id and the object type, fill in the options through two small helpers, and leave
 * the envelope to one shared builder; the marker search edits the builder's result, and the
 * release request is a fixed text. Company names and markers are escaped on the way in, while ids,
 * types, field names and dates go in as given, so callers have to supply those in the right form.
 * The two checks at the end let a caller test a marker and a date beforehand.
 */
#include "data/tally/tally_requests.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvane {

QString _esc(const QString &text)
{
    QString out = text;
    // The ampersand has to go first, because the later steps add ampersands of their own: "A<B"
    // becomes "A&lt;B", but in the reverse order it would end as "A&amp;lt;B".
    out.replace(u'&', u"&amp;"_s);
    out.replace(u'<', u"&lt;"_s);
    out.replace(u'>', u"&gt;"_s);
    out.replace(u'"', u"&quot;"_s);
    return out;
}

QString tallyDate(const QString &isoDate)
{
    QString out = isoDate;
    out.remove(u'-');
    return out;
}

// The id is written twice, in the header as the collection to export and in the inline definition
// as its NAME. The two must match for Tally to export the collection defined here.
QString collectionRequest(const QStringList &fields, const QString &id, const QString &type,
                          const TallyCollectionOptions &options)
{
    QString out = u"<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST>"
                  u"<TYPE>Collection</TYPE><ID>"_s;
    out += id;
    out += u"</ID></HEADER><BODY><DESC><STATICVARIABLES>"
           u"<SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"_s;
    // An unset option leaves its whole element out; nothing empty is sent in its place.
    if (options.company)
        out += u"<SVCURRENTCOMPANY>"_s + _esc(*options.company) + u"</SVCURRENTCOMPANY>"_s;
    if (options.from)
        out += u"<SVFROMDATE TYPE=\"Date\">"_s + tallyDate(*options.from) + u"</SVFROMDATE>"_s;
    if (options.to)
        out += u"<SVTODATE TYPE=\"Date\">"_s + tallyDate(*options.to) + u"</SVTODATE>"_s;
    out += u"</STATICVARIABLES><TDL><TDLMESSAGE><COLLECTION NAME=\""_s + id + u"\" ISMODIFY=\"No\"><TYPE>"_s;
    out += type;
    out += u"</TYPE><FETCH>"_s + fields.join(u", "_s) + u"</FETCH>"_s;
    // This only names the formula. Its text follows after the collection under the same condition,
    // so neither appears without the other.
    if (options.alteredAfter)
        out += u"<FILTER>JQChanged</FILTER>"_s;
    out += u"</COLLECTION>"_s;
    // The comparison is strict: with alteredAfter at 120, the lowest AlterID fetched is 121. The
    // sign is written as an entity because this text does not pass through _esc.
    if (options.alteredAfter)
        out += u"<SYSTEM TYPE=\"Formulae\" NAME=\"JQChanged\">$AlterID &gt; "_s
            + QString::number(*options.alteredAfter) + u"</SYSTEM>"_s;
    out += u"</TDLMESSAGE></TDL></DESC></BODY></ENVELOPE>"_s;
    return out;
}

namespace {

// The values follow the field order of TallyCollectionOptions. Company, from and to share one
// type, so reordering the struct would swap them here and in period without a compile error.
TallyCollectionOptions companyOnly(const QString &company)
{
    return TallyCollectionOptions {company, std::nullopt, std::nullopt, std::nullopt};
}

TallyCollectionOptions period(const QString &company, const QString &from, const QString &to)
{
    return TallyCollectionOptions {company, from, to, std::nullopt};
}

} // namespace

QString companiesRequest()
{
    return collectionRequest({u"NAME"_s, u"GUID"_s, u"BOOKSFROM"_s, u"STARTINGFROM"_s, u"DESTINATION"_s,
                              u"ALTMSTID"_s, u"ALTVCHID"_s},
                             u"JQCompanies"_s, u"Company"_s);
}

QString groupsRequest(const QString &company)
{
    return collectionRequest({u"NAME"_s, u"PARENT"_s}, u"JQGroups"_s, u"Group"_s, companyOnly(company));
}

QString voucherTypesRequest(const QString &company)
{
    return collectionRequest({u"NAME"_s, u"PARENT"_s}, u"JQVoucherTypes"_s, u"VoucherType"_s,
                             companyOnly(company));
}

QString ledgersRequest(const QString &company)
{
    return collectionRequest({u"NAME"_s, u"PARENT"_s, u"OPENINGBALANCE"_s, u"LEDGERMOBILE"_s,
                              u"LEDGERPHONE"_s, u"EMAIL"_s, u"PARTYGSTIN"_s, u"LEDSTATENAME"_s, u"ADDRESS"_s,
                              u"PINCODE"_s, u"BILLCREDITPERIOD"_s, u"LEDGSTREGDETAILS"_s,
                              u"LEDMAILINGDETAILS"_s, u"BILLALLOCATIONS"_s},
                             u"JQLedgers"_s, u"Ledger"_s, companyOnly(company));
}

QString stockItemsRequest(const QString &company, const QString &from, const QString &to)
{
    return collectionRequest({u"NAME"_s, u"PARENT"_s, u"BASEUNITS"_s, u"OPENINGBALANCE"_s, u"OPENINGVALUE"_s,
                              u"CLOSINGBALANCE"_s, u"CLOSINGVALUE"_s, u"GSTDETAILS"_s, u"HSNDETAILS"_s,
                              u"HSNCODE"_s},
                             u"JQStockItems"_s, u"StockItem"_s, period(company, from, to));
}

// Asks for fewer fields than stockItemsRequest because the sync repeats it for every date it
// values the stock on, with that date as the end of the period.
QString stockValueRequest(const QString &company, const QString &from, const QString &to)
{
    return collectionRequest({u"NAME"_s, u"CLOSINGBALANCE"_s, u"CLOSINGVALUE"_s}, u"JQStockValue"_s,
                             u"StockItem"_s, period(company, from, to));
}

// Leaves out the voucher contents, so the sync can list the whole range in one answer and then
// fetch only the months that changed.
QString voucherStubsRequest(const QString &company, const QString &from, const QString &to)
{
    return collectionRequest({u"GUID"_s, u"ALTERID"_s, u"DATE"_s}, u"JQVoucherIds"_s, u"Voucher"_s,
                             period(company, from, to));
}

QString vouchersRequest(const QString &company, const QString &from, const QString &to,
                        std::optional<qint64> alteredAfter)
{
    TallyCollectionOptions options = period(company, from, to);
    // The period helper leaves this unset, so it is added here; nullopt means no filter and every
    // voucher of the period.
    options.alteredAfter = alteredAfter;
    return collectionRequest({u"GUID"_s, u"ALTERID"_s, u"DATE"_s, u"VOUCHERTYPENAME"_s, u"VOUCHERNUMBER"_s,
                              u"PARTYLEDGERNAME"_s, u"REFERENCE"_s, u"NARRATION"_s, u"ISCANCELLED"_s,
                              u"ISOPTIONAL"_s, u"ALLLEDGERENTRIES"_s, u"LEDGERENTRIES"_s,
                              u"ALLINVENTORYENTRIES"_s, u"INVENTORYENTRIES"_s},
                             u"JQVouchers"_s, u"Voucher"_s, options);
}

QString findByMarkerRequest(const QString &company, const QString &from, const QString &to,
                            const QString &marker)
{
    QString out = collectionRequest({u"GUID"_s, u"MASTERID"_s, u"NARRATION"_s, u"ISCANCELLED"_s},
                                    u"JQMarker"_s, u"Voucher"_s, period(company, from, to));
    // The filter has to sit inside the collection and its formula right after it, so both are
    // spliced in at the closing tag that the builder writes.
    const QString close = u"</COLLECTION>"_s;
    const qsizetype at = out.indexOf(close);
    out.replace(at, close.size(),
                u"<FILTER>JQHasMarker</FILTER></COLLECTION><SYSTEM TYPE=\"Formulae\" NAME=\"JQHasMarker\">"
                u"$Narration Contains \""_s
                    + _esc(marker) + u"\"</SYSTEM>"_s);
    return out;
}

QString releaseRequest()
{
    return u"<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Collection</TYPE>"
           u"<ID>JQInfo</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML"
           u"</SVEXPORTFORMAT></STATICVARIABLES><TDL><TDLMESSAGE><COLLECTION NAME=\"JQInfo\" ISMODIFY=\"No\">"
           u"<OBJECTS>JQInfoObj</OBJECTS></COLLECTION><OBJECT NAME=\"JQInfoObj\"><LOCALFORMULA>JQRelease : "
           u"@@VersionReleaseString</LOCALFORMULA></OBJECT></TDLMESSAGE></TDL></DESC></BODY></ENVELOPE>"_s;
}

bool isSafeMarker(const QString &marker)
{
    static const QRegularExpression pattern(u"^[A-Za-z0-9_-]{1,64}$"_s);
    return pattern.match(marker).hasMatch();
}

bool isIsoDate(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    // The pattern fixes the shape and QDate the calendar: "2023-02-30" matches the pattern but is
    // no valid date.
    return pattern.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

} // namespace orvane
