#include "http_responder.h"

#include "http_connection.h"

namespace orvane::devserver {

HttpResponder::HttpResponder(HttpConnection *connection, quint64 serial)
    : m_connection(connection)
    , m_serial(serial)
{ }

void HttpResponder::send(HttpResponse response) const
{
    if (m_connection)
        m_connection->respond(m_serial, std::move(response));
}

} // namespace orvane::devserver
