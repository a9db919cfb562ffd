#pragma once

#include "http/http_types.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvane::devserver {

class Store;

// Team tracking and reminders: POST /locations (this login's position, with the zone it falls in),
// GET /locations/latest, /locations/trail and /locations/summary (a member's day, by "userId" and "date"),
// GET /reminders/payments, GET /reminders/services and POST /reminders/services/:id/done.
class LocationRoutes
{
public:
    explicit LocationRoutes(Store &store);

    // Great-circle distance in kilometres.
    static double haversineKm(double lat1, double lon1, double lat2, double lon2);

    // POST "/locations"; GET "/locations/latest", "/locations/trail" and "/locations/summary".
    Reply record(const Request &request, const Caller &caller);
    Reply latest(const Request &request, const Caller &caller);
    Reply trail(const Request &request, const Caller &caller);
    Reply summary(const Request &request, const Caller &caller);
    // GET "/reminders/payments", GET "/reminders/services" and POST "/reminders/services/{id}/done", for the
    // members of the firm.
    Reply paymentReminders(const Request &request, const Caller &caller);
    Reply serviceReminders(const Request &request, const Caller &caller);
    Reply serviceDone(const Request &request, const Caller &caller);

private:
    Store &m_store;
};

// A plain generated PNG map tile for "tiles/{z}/{x}/{y}.png" (relative to the service's base path), so the
// map works on a machine without internet; none for any other path.
std::optional<QByteArray> mapTileFor(const QString &relativePath);

} // namespace orvane::devserver
