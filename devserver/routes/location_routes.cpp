/*
 * Keeps the positions members send and reads them back as trails, visits and distances; works out
 * which payments and services are due a reminder; and draws plain map tiles. The handlers hold no
 * state between requests: each works from the store under the caller's firm. A position gets its
 * zone when it is recorded, and the trail and the summary read that stored zone, while the latest
 * view compares with the present zones. Service reminders are not stored: their ids are built from
 * the invoice and the line's place, and only the "done" marks under those ids are saved. The tiles
 * need no store at all.
 */
#include "routes/location_routes.h"

#include "books/salesman_rule.h"
#include "routes/body_checks.h"
#include "routes/collections.h"
#include "store/collection_defs.h"
#include "http/http_types.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "routes/collections.h"
#include "store/books_tables.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvane::devserver {

namespace {

const QString kLocations = s("locations");
const QString kGeofences = s("geofences");
// Written by serviceDone and read by serviceReminders; a mark's id is the reminder's id.
const QString kDoneMarks = s("service-reminders-done");

// The reminders are for the members of the firm.
void requireMember(const Caller &caller)
{
    if (!allows(Access::Member, caller))
        throwForbidden();
}

// A missing key or a value that is no number reads as 0, so callers cannot tell it from a real 0.
double numberAt(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}

// Positions are stored in UTC and turned into local time here, so that a "day" is the server's
// local day. At +05:30 a point of 20:00 UTC belongs to the next day, at 01:30.
QDateTime timeOf(const QJsonObject &point)
{
    return QDateTime::fromString(point.value(s("recordedAt")).toString(), Qt::ISODateWithMs).toLocalTime();
}

// The name of the first zone holding the point, or empty.
QString zoneAt(const QList<QJsonObject> &zones, double lat, double lon)
{
    // Where zones overlap, the first in the store's order wins. The distance is turned into metres
    // to match the radius, and a point exactly on the edge counts as inside.
    for (const QJsonObject &z : zones) {
        if (LocationRoutes::haversineKm(lat, lon, numberAt(z, "latitude"), numberAt(z, "longitude")) * 1000.0
            <= numberAt(z, "radiusM"))
            return z.value(s("name")).toString();
    }
    return {};
}

// A member's points of one local day, oldest first.
QList<QJsonObject> pointsOf(Store &store, const QString &firmId, const QString &userId, const QDate &day)
{
    QList<QJsonObject> points;
    for (const QJsonObject &p : store.records(firmId, kLocations)) {
        if (p.value(s("userId")).toString() == userId && timeOf(p).date() == day)
            points.append(p);
    }
    // Stable, so points with the same time keep the order in which the store gave them.
    std::stable_sort(points.begin(), points.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return timeOf(a) < timeOf(b); });
    return points;
}

// Adds up the straight legs between neighbouring points, so the list must already be in time
// order. None or one point gives 0; the sum is rounded to two decimals, 1.2345 becoming 1.23.
double distanceKm(const QList<QJsonObject> &points)
{
    double km = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        km += LocationRoutes::haversineKm(numberAt(points[i - 1], "latitude"), numberAt(points[i - 1], "longitude"),
                                          numberAt(points[i], "latitude"), numberAt(points[i], "longitude"));
    return std::round(km * 100) / 100;
}

// Without a valid day in the query it is today in local time, the same clock pointsOf compares
// with.
QDate dayOf(const Request &request)
{
    const QDate day = queryDay(request, s("date"), s("The date must be written as yyyy-MM-dd."));
    return day.isValid() ? day : QDate::currentDate();
}

// Settles whose day is shown before any position is read. The right to ask is checked before the
// membership, so a plain member asking about someone else gets the same refusal whether or not
// that id exists.
QString userOf(Store &store, const Request &request, const Caller &caller)
{
    const QString userId = request.queryValue(s("userId"));
    if (userId.isEmpty())
        throwBadRequest(s("Say whose trail to show."));
    // A member sees their own day; owners and admins see everyone's in the firm.
    if (userId != caller.userId && !caller.isAdmin())
        throwForbidden();
    // The role is looked up in the caller's own firm, so an admin cannot ask for someone who is
    // not in it.
    if (!Firms(store).role(caller.firmId, userId))
        throwNotFound();
    return userId;
}

// An unknown firm or one without settings gives an empty object, so the caller's own defaults
// apply.
QJsonObject settingsOf(Store &store, const QString &firmId)
{
    const auto firm = Firms(store).firm(firmId);
    return firm ? firm->value(s("settings")).toObject() : QJsonObject();
}

// --- a small PNG writer for the generated tiles ---

quint32 crc32Of(const QByteArray &data)
{
    // Built once, on the first call. Entry n is what eight shift steps make of the byte n, so the
    // loop below needs one lookup for each byte instead of eight steps.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data)
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A PNG chunk is the big-endian length of the data alone, a type, the data and a checksum. The
// type must have four characters, as exactly four bytes are read from it.
void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian(static_cast<quint32>(data.size()), length);
    png.append(length, 4);
    // Joined first because the checksum covers the type and the data, but not the length.
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    char crc[4];
    qToBigEndian(crc32Of(typed), crc);
    png.append(crc, 4);
}

// Expects the rows ready for PNG: for each of the rows one filter byte, then three bytes a pixel.
// Nothing here checks that their size fits the width and height, so the caller must keep them in
// step.
QByteArray pngOf(int width, int height, const QByteArray &rgbRows)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Width and height take the first eight bytes; the last three stay 0, which means the standard
    // compression and filtering and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(width), header.data());
    qToBigEndian(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", qCompress(rgbRows).mid(4)); // the zlib stream without Qt's length prefix
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace

double LocationRoutes::haversineKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double earthKm = 6371.0088;
    const double rad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    // The squared sines make the 180th meridian harmless: a longitude difference of 359 degrees
    // counts the same as one of 1 degree.
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1 for points on opposite sides of the earth, and
    // asin would then give NaN.
    return 2 * earthKm * std::asin(std::min(1.0, std::sqrt(a)));
}

// Only a reference is kept, so the store must outlive this object.
LocationRoutes::LocationRoutes(Store &store)
    : m_store(store)
{ }

Reply LocationRoutes::record(const Request &request, const Caller &caller)
{
    // A body that is no object becomes an empty one and is refused by the position check below.
    const QJsonObject body = request.body.toObject();
    const QJsonValue lat = body.value(s("latitude"));
    const QJsonValue lon = body.value(s("longitude"));
    // The type is checked as well as the range, since a text or a missing value would otherwise
    // read as 0, a valid coordinate. The limits 90 and 180 themselves are accepted.
    if (!lat.isDouble() || !lon.isDouble() || std::abs(lat.toDouble()) > 90 || std::abs(lon.toDouble()) > 180)
        throwBadRequest(s("A position needs a latitude and a longitude."));
    const QString context = body.value(s("context")).toString();
    if (context != QLatin1String("ping") && context != QLatin1String("sale")
        && context != QLatin1String("payment"))
        throwBadRequest(s("The context must be ping, sale or payment."));
    // The user and the time come from the login and the server's clock, not from the body. A
    // missing accuracy is stored as 0.
    QJsonObject point {{s("id"), Store::newId()},
                       {s("userId"), caller.userId},
                       {s("latitude"), lat.toDouble()},
                       {s("longitude"), lon.toDouble()},
                       {s("accuracy"), body.value(s("accuracy")).toDouble()},
                       {s("context"), context},
                       {s("recordedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Stored as sent, without looking the document up; trail copes with a reference it cannot
    // find.
    const QString refId = body.value(s("refId")).toString();
    if (!refId.isEmpty())
        point.insert(s("refId"), refId);
    // The zone's name is fixed at this moment, so a zone changed or removed later does not alter
    // past trails and visits.
    const QString zone = zoneAt(m_store.records(caller.firmId, kGeofences), lat.toDouble(), lon.toDouble());
    if (!zone.isEmpty())
        point.insert(s("zone"), zone);
    m_store.insertRecord(caller.firmId, kLocations, point);
    return Reply {201, point};
}

Reply LocationRoutes::latest(const Request &, const Caller &caller)
{
    requireAdmin(caller);
    const QList<QJsonObject> zones = m_store.records(caller.firmId, kGeofences);
    const QDate today = QDate::currentDate();
    // The last point of everyone at once, then each member's day.
    QHash<QString, QJsonObject> last;
    // Looks at all days, so a member without a point today still shows where he was last. On equal
    // times the later one in the store's order wins.
    for (const QJsonObject &p : m_store.records(caller.firmId, kLocations)) {
        const QString user = p.value(s("userId")).toString();
        if (!last.contains(user) || timeOf(last[user]) <= timeOf(p))
            last.insert(user, p);
    }
    QJsonArray members;
    for (const MemberRow &member : Firms(m_store).membersOf(caller.firmId)) {
        const auto user = Logins(m_store).userById(member.userId);
        if (!user)
            continue;
        QJsonObject row {
            {s("userId"), member.userId}, {s("fullName"), user->fullName}, {s("role"), member.role}};
        const QList<QJsonObject> day = pointsOf(m_store, caller.firmId, member.userId, today);
        int sales = 0, payments = 0;
        for (const QJsonObject &p : day) {
            const QString context = p.value(s("context")).toString();
            // The comparisons add 0 or 1; a ping raises neither count but is still part of the
            // day's points and distance.
            sales += context == QLatin1String("sale");
            payments += context == QLatin1String("payment");
        }
        row.insert(s("pointsToday"), static_cast<int>(day.size()));
        row.insert(s("salesToday"), sales);
        row.insert(s("paymentsToday"), payments);
        row.insert(s("distanceKmToday"), distanceKm(day));
        // A member who has no position yet still gets a row, with zero counts and without the
        // position's keys.
        if (last.contains(member.userId)) {
            const QJsonObject &p = last[member.userId];
            for (const char *key : {"latitude", "longitude", "accuracy", "recordedAt", "context"})
                row.insert(QLatin1String(key), p.value(QLatin1String(key)));
            const QString zone = zoneAt(zones, numberAt(p, "latitude"), numberAt(p, "longitude"));
            if (!zone.isEmpty())
                row.insert(s("zone"), zone);
        }
        members.append(row);
    }
    return Reply {200, members};
}

Reply LocationRoutes::trail(const Request &request, const Caller &caller)
{
    const QString userId = userOf(m_store, request, caller);
    QJsonArray points;
    for (const QJsonObject &p : pointsOf(m_store, caller.firmId, userId, dayOf(request))) {
        QJsonObject point;
        // A key the point lacks is left out of the answer, not sent as null.
        for (const char *key : {"latitude", "longitude", "accuracy", "recordedAt", "context", "zone"}) {
            if (p.contains(QLatin1String(key)))
                point.insert(QLatin1String(key), p.value(QLatin1String(key)));
        }
        // The reference shows as the saved document's number where it can be found.
        const QString refId = p.value(s("refId")).toString();
        if (!refId.isEmpty()) {
            // Anything but a sale is looked up among the payments, a ping that carries a reference
            // included.
            const QString collection =
                p.value(s("context")).toString() == QLatin1String("sale") ? s("invoices") : s("payments");
            const auto document = m_store.record(caller.firmId, collection, refId);
            const QString number = document ? document->value(s("number")).toString() : QString();
            point.insert(s("ref"), number.isEmpty() ? refId : number);
        }
        points.append(point);
    }
    return Reply {200, points};
}

Reply LocationRoutes::summary(const Request &request, const Caller &caller)
{
    const QString userId = userOf(m_store, request, caller);
    const QList<QJsonObject> day = pointsOf(m_store, caller.firmId, userId, dayOf(request));
    // A visit is a run of points inside the same zone.
    QJsonArray visits;
    QString zone;
    QString from, to;
    // Reads the run's variables by reference, so it must be called before they are set for the
    // next run. A run outside the zones has an empty name and adds nothing.
    const auto close = [&] {
        if (!zone.isEmpty())
            visits.append(QJsonObject {{s("zone"), zone}, {s("from"), from}, {s("to"), to}});
    };
    for (const QJsonObject &p : day) {
        const QString here = p.value(s("zone")).toString();
        const QString at = p.value(s("recordedAt")).toString();
        // Points in Depot at 9:00 and 9:20, outside at 9:40 and in Depot at 10:00 give two visits:
        // 9:00 to 9:20, and 10:00 to 10:00.
        if (here != zone) {
            close();
            zone = here;
            from = at;
        }
        // Set after the run may have been closed, so a visit ends at its own last point and not at
        // the first point of the next run.
        to = at;
    }
    // The last run has no change of zone after it to close it.
    close();
    return Reply {200, QJsonObject {{s("distanceKm"), distanceKm(day)}, {s("visits"), visits}}};
}

Reply LocationRoutes::paymentReminders(const Request &, const Caller &caller)
{
    requireMember(caller);
    const QJsonObject settings = settingsOf(m_store, caller.firmId);
    // A setting that is no number means 7 days; a fraction is cut off.
    const QJsonValue days = settings.value(s("paymentReminderDays"));
    const qint64 reminderDays = days.isDouble() ? static_cast<qint64>(days.toDouble()) : 7;
    const bool dueDates = settings.value(s("dueDatesEnabled")).toBool(false);
    const QDate today = QDate::currentDate();
    // What one party owes, gathered from its open invoices and its opening balance. Either may be
    // missing, which leaves the zeros and an invalid day in place.
    struct Owed
    {
        double open = 0; // every open sale invoice
        double overdue = 0;
        int invoices = 0;
        QDate oldest;
        double opening = 0; // what the party owed when the books began (below 0: what it had paid ahead)
        QDate openedOn;
    };
    QHash<QString, Owed> owed;
    // A salesman kept to his own data is reminded of the invoices he sees of the parties he sees.
    const auto visible = [&](const QString &collection, const QJsonObject &record) {
        return visibleTo(m_store, caller, collection, record);
    };
    // Summed by the database from the running totals of the open sale invoices, a row for each party, day
    // and due date. An invoice is due on its due date, or, without due dates, once unpaid for the reminder
    // period: it is overdue when its date is before today less that period. Dates are compared as written
    // (yyyy-MM-dd), so that no invoice's date is worked on.
    const QString todayText = today.toString(Qt::ISODate);
    // On the 20th with a period of 7 days the cutoff is the 13th, so an invoice of the 12th is
    // overdue and one of the 13th is not yet.
    const QString cutoff = today.addDays(-reminderDays).toString(Qt::ISODate);
    BooksTables books(m_store);
    for (const BooksTables::OpenByParty &open :
         books.openInvoicesByParty(caller.firmId, todayText, cutoff, dueDates,
                                   keepsToOwnData(m_store, caller) ? caller.userId : QString())) {
        Owed &o = owed[open.partyId];
        o.open = open.open;
        o.overdue = open.overdue;
        o.invoices = qRound(open.overdueInvoices);
        // The oldest due day: a due date as it is, an invoice's date with the period added.
        const QDate byDue = QDate::fromString(open.oldestDueDate, Qt::ISODate);
        const QDate byDate = QDate::fromString(open.oldestDate, Qt::ISODate).addDays(reminderDays);
        // Takes whichever day is valid, or the earlier of two. A due date of the 10th and an
        // invoice of the 1st with 7 days added, the 8th, give the 8th.
        o.oldest = !byDue.isValid() ? byDate : !byDate.isValid() ? byDue : std::min(byDue, byDate);
    }
    // What a customer owed when the books began is the oldest of what he owes, due since then: overdue at
    // once, whatever the reminder period. A balance from before without its day is owed since the party was
    // recorded.
    for (const BooksTables::DatedOpening &opening : books.partyOpeningsDated(caller.firmId)) {
        // Makes an entry for a party without open invoices too. The openings are read for the
        // whole firm; parties the caller may not see are dropped when the rows are built.
        Owed &o = owed[opening.partyId];
        o.opening = opening.balance;
        o.openedOn = QDate::fromString(opening.date, Qt::ISODate);
        if (!o.openedOn.isValid())
            o.openedOn = QDate::fromString(opening.createdOn, Qt::ISODate);
        // A day in the future is pulled back to today, so the opening balance never counts
        // negative days.
        if (!o.openedOn.isValid() || o.openedOn > today)
            o.openedOn = today;
    }
    // Money received and not set against an invoice pays the oldest first.
    QHash<QString, double> unallocated;
    RecordQuery received;
    received.type = s("in");
    for (const QJsonObject &payment : m_store.findRecords(caller.firmId, s("payments"), received)) {
        if (!visible(s("payments"), payment))
            continue;
        // A payment of 1000 with 600 allocated leaves 400 free. One allocated in full or beyond
        // its amount adds nothing, so it cannot raise what the party owes.
        double free = numberAt(payment, "amount");
        for (const QJsonValue &a : payment.value(s("allocations")).toArray())
            free -= a.toObject().value(s("amount")).toDouble();
        if (free > 0)
            unallocated[payment.value(s("partyId")).toString()] += free;
    }
    QList<QJsonObject> rows;
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        const auto party = m_store.record(caller.firmId, s("parties"), it.key());
        if (!party || !visible(s("parties"), *party))
            continue;
        const double credit = unallocated.value(it.key());
        // With an opening of 500, open invoices of 1200 of which 300 are overdue, and 600
        // unallocated, 200 is overdue and the balance is 1100. A negative opening works as further
        // credit, and neither figure goes below 0.
        const double overdue = std::round(std::max(0.0, it->opening + it->overdue - credit) * 100) / 100;
        const double balance = std::round(std::max(0.0, it->opening + it->open - credit) * 100) / 100;
        // The amount is already rounded to two decimals, so this drops the zeros and keeps
        // anything from 0.01 up.
        if (overdue <= 0.005)
            continue;
        // Due since the balance from before, while any of it is still owed; otherwise since the oldest
        // overdue invoice.
        const bool openingOwed = it->opening - credit > 0.005;
        // The credit pays the opening first. Of an opening of 500, 600 received settles it and the
        // invoices' day shows; 200 received leaves 300, and the earlier of the two days shows.
        const QDate oldest =
            openingOwed && (!it->oldest.isValid() || it->openedOn < it->oldest) ? it->openedOn : it->oldest;
        QJsonObject row {{s("partyId"), it.key()},
                         {s("name"), party->value(s("name"))},
                         {s("balance"), balance},
                         {s("overdueAmount"), overdue},
                         {s("invoices"), it->invoices},
                         {s("oldestDue"), oldest.toString(Qt::ISODate)},
                         {s("daysOverdue"), static_cast<qint64>(oldest.daysTo(today))}};
        const QString phone = party->value(s("phone")).toString();
        if (!phone.isEmpty())
            row.insert(s("phone"), phone);
        rows.append(row);
    }
    // The hash gives the parties in no set order, so the answer's order, largest overdue amount
    // first, comes from here alone.
    std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return numberAt(a, "overdueAmount") > numberAt(b, "overdueAmount");
    });
    QJsonArray answer;
    for (const QJsonObject &row : rows)
        answer.append(row);
    return Reply {200, answer};
}

Reply LocationRoutes::serviceReminders(const Request &, const Caller &caller)
{
    requireMember(caller);
    const QDate today = QDate::currentDate();
    QSet<QString> done;
    for (const QJsonObject &mark : m_store.records(caller.firmId, kDoneMarks))
        done.insert(mark.value(s("id")).toString());
    QList<QJsonObject> rows;
    for (const QJsonObject &invoice : m_store.records(caller.firmId, s("invoices"))) {
        if (invoice.value(s("type")).toString() != QLatin1String("sale")
            || !visibleTo(m_store, caller, s("invoices"), invoice))
            continue;
        const QDate soldOn = QDate::fromString(invoice.value(s("invoiceDate")).toString(), Qt::ISODate);
        if (!soldOn.isValid())
            continue;
        const QJsonArray lines = invoice.value(s("lines")).toArray();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject line = lines[i].toObject();
            // The item is read as it is now, so changing its type or reminder days also moves the
            // reminders of past sales.
            const auto item = m_store.record(caller.firmId, s("items"), line.value(s("itemId")).toString());
            if (!item || item->value(s("type")).toString() != QLatin1String("service"))
                continue;
            // A missing value reads as 0, which means the service has no reminder.
            const int days = item->value(s("serviceReminderDays")).toInt();
            if (days <= 0)
                continue;
            // The place counts all the invoice's lines, skipped ones included, so the id does not
            // depend on which lines give reminders. A "done" mark therefore belongs to the line's
            // place, and serviceDone takes the id apart in this same form.
            const QString id = invoice.value(s("id")).toString() + QLatin1Char('-') + QString::number(i);
            const QDate due = soldOn.addDays(days);
            // Negative once the day has passed. A service due in 30 days is listed and one due in
            // 31 is not; an overdue one stays listed until it is marked done.
            const qint64 daysLeft = today.daysTo(due);
            if (done.contains(id) || daysLeft > 30)
                continue;
            QJsonObject row {{s("id"), id},
                             {s("itemName"), item->value(s("name"))},
                             {s("invoiceId"), invoice.value(s("id"))},
                             {s("invoiceNumber"), invoice.value(s("number"))},
                             {s("soldOn"), soldOn.toString(Qt::ISODate)},
                             {s("partyName"), invoice.value(s("partyName"))},
                             {s("dueDate"), due.toString(Qt::ISODate)},
                             {s("daysLeft"), daysLeft}};
            // A party the caller may not see costs the row only its phone number; the reminder
            // itself stays.
            if (const auto party =
                    m_store.record(caller.firmId, s("parties"), invoice.value(s("partyId")).toString());
                party && visibleTo(m_store, caller, s("parties"), *party)) {
                const QString phone = party->value(s("phone")).toString();
                if (!phone.isEmpty())
                    row.insert(s("phone"), phone);
            }
            rows.append(row);
        }
    }
    // Dates written yyyy-MM-dd sort as text in calendar order; the stable sort keeps services due
    // on the same day in the order of their invoices and lines.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(s("dueDate")).toString() < b.value(s("dueDate")).toString();
    });
    QJsonArray answer;
    for (const QJsonObject &row : rows)
        answer.append(row);
    return Reply {200, answer};
}

Reply LocationRoutes::serviceDone(const Request &request, const Caller &caller)
{
    requireMember(caller);
    // The id is the third part of the path, so the route must have matched at least three parts
    // before this is called.
    const QString &id = request.segments[2];
    static const QRegularExpression shape(s("^(.+)-(\\d+)$"));
    const QRegularExpressionMatch m = shape.match(id);
    const auto invoice = m.hasMatch() ? m_store.record(caller.firmId, s("invoices"), m.captured(1)) : std::nullopt;
    // A malformed id, an unknown invoice and one hidden from the caller get the same answer, so it
    // does not tell which it was.
    if (!invoice || !visibleTo(m_store, caller, s("invoices"), *invoice))
        throwNotFound();
    // Marking again succeeds but keeps the first mark, with who did it and when.
    if (!m_store.record(caller.firmId, kDoneMarks, id))
        m_store.insertRecord(
            caller.firmId, kDoneMarks,
            QJsonObject {{s("id"), id},
                         {s("doneBy"), caller.userId},
                         {s("doneAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    return Reply {200, QJsonObject {{s("id"), id}, {s("done"), true}}};
}

std::optional<QByteArray> mapTileFor(const QString &relativePath)
{
    // Anchored at both ends, and the digit limits keep the numbers within range of the conversions
    // below.
    static const QRegularExpression shape(s("^tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const QRegularExpressionMatch m = shape.match(relativePath);
    if (!m.hasMatch())
        return std::nullopt;
    const int z = m.captured(1).toInt();
    const qint64 x = m.captured(2).toLongLong();
    const qint64 y = m.captured(3).toLongLong();
    // Zoom z has 2^z tiles each way, so zoom 3 takes 0 to 7 for x and y. The zoom is tested first,
    // which also keeps the shifts within 64 bits.
    if (z > 19 || x >= (qint64(1) << z) || y >= (qint64(1) << z))
        return std::nullopt;
    // A pale ground, a border and two "streets" across, shaded by the tile's place so neighbours differ.
    constexpr int size = 256;
    // Either 0 or 6, so tiles that share a side differ while diagonal ones match.
    const int shade = static_cast<int>((x + y) % 2) * 6;
    QByteArray rows;
    // Room for 256 rows of 1 + 768 bytes, 196864 in all, so the buffer need not grow while it is
    // filled.
    rows.reserve(size * (1 + size * 3));
    for (int py = 0; py < size; ++py) {
        // Each PNG row begins with its filter type; 0 means the pixels follow unfiltered.
        rows.append('\0');
        for (int px = 0; px < size; ++px) {
            int r = 242 - shade, g = 239 - shade, b = 233 - shade;
            // The cases are in order of precedence: border over street over park. Only the top and
            // left edges are drawn, as the next tile's border closes the other two sides.
            if (px == 0 || py == 0) {
                r = g = b = 210;
            } else if (std::abs(px - 128) <= 3 || std::abs(py - 128) <= 3) {
                r = g = b = 255;
            } else if ((px / 32 + py / 32) % 7 == 3) {
                // The tile is cut into squares of 32 pixels, and those whose column and row add up
                // to 3 or 10 are green: pixel (100, 10) is in column 3, row 0.
                r = 205, g = 230, b = 200; // a park
            }
            rows.append(static_cast<char>(r));
            rows.append(static_cast<char>(g));
            rows.append(static_cast<char>(b));
        }
    }
    return pngOf(size, size, rows);
}

} // namespace orvane::devserver
