/*
 * Maps a search hit to the route of its page and tells whether that page is pushed. Ids are
 * percent-encoded first, so one holding "/" or "&" cannot add a segment or a parameter.
 */
#include "features/search/search_hit_path.h"

#include "data/models/invoice_kind.h"
#include "data/models/utilities.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// An id inside a path or a query stays one segment whatever it holds.
QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

QString searchHitPath(const SearchHit &hit)
{
    const QString id = segment(hit.id);
    if (hit.kind == u"party")
        return u"/parties?open="_s + id;
    if (hit.kind == u"item")
        return u"/items?open="_s + id + u"&type="_s + segment(hit.type.value_or(u"product"_s));
    // A payment without a type compares unequal to "out" and so gets the payment-in route.
    if (hit.kind == u"payment")
        return (hit.type == u"out"_s ? u"/payment-out"_s : u"/payment-in"_s) + u'/' + id + u"/receipt"_s;
    if (hit.kind == u"expense")
        return u"/expenses/"_s + id + u"/edit"_s;
    // Whatever matched no kind above ends here, a missing type counting as a sale.
    return InvoiceKind::of(hit.type.value_or(u"sale"_s)).route + u'/' + id + u"/edit"_s;
}

bool searchHitPushes(const SearchHit &hit)
{
    return hit.kind == u"invoice" || hit.kind == u"payment" || hit.kind == u"expense";
}

} // namespace orvane
