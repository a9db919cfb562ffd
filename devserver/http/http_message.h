#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QUrl>

#include <memory>

class QTemporaryFile;

namespace orvane::devserver {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP/1.1 request as it came off the connection, its body complete.
struct HttpRequest
{
    QByteArray method; // as sent, e.g. "GET"
    QUrl url; // path and query of the request target
    HttpHeaders headers; // names as sent; values without surrounding blanks
    QByteArray body; // empty when it is kept in `bodyFile`
    // A large body, kept in a temporary file as it arrived rather than in memory; none otherwise. The file
    // goes when the last copy of the request lets it go.
    std::shared_ptr<QTemporaryFile> bodyFile;
    QHostAddress peer;

    // The first header of that name (compared without regard to case), or the empty text.
    QByteArray header(const QByteArray &name) const;
};

// The answer to one request; Content-Length and Connection are added by the connection.
struct HttpResponse
{
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("application/json");
    HttpHeaders headers;
    QByteArray body;
};

// The reason phrase of a status, e.g. "Not Found".
QByteArray reasonPhrase(int status);

} // namespace orvane::devserver
