/*
 * Finds request headers by a linear scan of the list, and maps status codes to the text that
 * follows them on the status line.
 */
#include "http/http_message.h"

namespace orvane::devserver {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // Callers testing isEmpty() cannot tell a missing header from one sent with an empty value.
    return {};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // A status not listed above still gets a phrase, from its range: 202 gives "OK", 422
        // "Client Error" and 502 "Server Error".
        return status < 300 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

} // namespace orvane::devserver
