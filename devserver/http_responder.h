#pragma once

#include "http_message.h"

#include <QPointer>

namespace orvane::devserver {

class HttpConnection;

// Answers one request of a connection, now or later. A responder is cheap to copy; the first send() counts
// and later ones do nothing, and sending after the client went away does nothing either. Call it on the
// thread the server runs on.
class HttpResponder
{
public:
    HttpResponder(HttpConnection *connection, quint64 serial);

    void send(HttpResponse response) const;

private:
    QPointer<HttpConnection> m_connection;
    quint64 m_serial;
};

} // namespace orvane::devserver
