#pragma once

#include "http/http_message.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace orvane::devserver {

class HttpConnection;

// Answers one request of a connection, now or later. A responder is cheap to copy; the first send() counts
// and later ones do nothing, and sending after the client went away does nothing either. Call it on the
// thread the server runs on. What the request holds of the service (its share of the memory for bodies) is
// held until the last copy goes, on whatever thread that is.
class HttpResponder
{
public:
    HttpResponder(HttpConnection *connection, quint64 serial, std::shared_ptr<void> held = {});

    void send(HttpResponse response) const;
    // Calls `gone` once the client closes the connection before the answer is sent (at once when it has), as
    // long as `context` lives; the connection returned ends the watch.
    QMetaObject::Connection whenGone(QObject *context, std::function<void()> gone) const;

private:
    QPointer<HttpConnection> m_connection;
    quint64 m_serial;
    std::shared_ptr<void> m_held;
};

} // namespace orvane::devserver
