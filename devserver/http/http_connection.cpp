#include "http/http_connection.h"

#include "http/http_responder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <QtDebug>

#include <algorithm>
#include <limits>

namespace orvane::devserver {

namespace {

// What the socket keeps read ahead of us at most; past that, the operating system holds the client back.
constexpr qint64 kSocketBufferBytes = 256 * 1024;
constexpr int kMaxHeaders = 100;
constexpr qsizetype kMaxChunkLine = 1024;
// Answers up to this size are written with their head in one piece.
constexpr qsizetype kWholeAnswerBytes = 64 * 1024;

bool isToken(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// The comma-separated tokens of a header value, in lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    QList<QByteArray> result;
    for (const QByteArray &part : value.split(','))
        result.append(part.trimmed().toLower());
    return result;
}

// A non-negative decimal number of at most 18 digits; -1 otherwise.
qint64 parseLength(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QString addressKey(const QHostAddress &address)
{
    bool isV4 = false;
    address.toIPv4Address(&isV4);
    if (isV4 || address.protocol() != QAbstractSocket::IPv6Protocol)
        return address.toString();
    // One client is given a /64 whole: its addresses are one.
    Q_IPV6ADDR bytes = address.toIPv6Address();
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

HttpConnection::HttpConnection(QTcpSocket *socket, const HttpServer::Handler &handler,
                               const HttpServer::HeadCheck &headCheck, const ConnectionLimits &limits,
                               Budgets budgets, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(handler)
    , m_headCheck(headCheck)
    , m_limits(limits)
    , m_budgets(std::move(budgets))
    , m_idle(new QTimer(this))
    , m_headDeadline(new QTimer(this))
    , m_bodyDeadline(new QTimer(this))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kSocketBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_request.peer = m_socket->peerAddress();
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleMs);
    connect(m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
    // A head sent a byte at a time, or never finished, holds its connection no longer than this.
    m_headDeadline->setSingleShot(true);
    m_headDeadline->setInterval(m_limits.headDeadlineMs);
    connect(m_headDeadline, &QTimer::timeout, this, [this] {
        if (m_state == State::Head)
            refuse(408, QStringLiteral("The request took too long to arrive."), QStringLiteral("timeout"));
    });
    m_bodyDeadline->setSingleShot(true);
    connect(m_bodyDeadline, &QTimer::timeout, this, &HttpConnection::checkBodyDeadline);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readInput);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            close();
    });
    m_idle->start();
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readInput, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    release();
    Q_EMIT closed();
    deleteLater();
}

void HttpConnection::release()
{
    if (m_released)
        return;
    m_released = true;
    Q_EMIT released();
}

bool HttpConnection::waitsOnClient() const
{
    return !m_closed && m_state != State::Handling && m_state != State::Draining;
}

void HttpConnection::makeRoom()
{
    if (!waitsOnClient())
        return;
    if (m_state == State::Head && m_buffer.isEmpty() && m_socket->bytesAvailable() == 0) {
        // Between requests: an ordinary close, which the client takes as such.
        m_state = State::Draining;
        release();
        m_socket->disconnectFromHost();
        return;
    }
    refuseBusy();
}

void HttpConnection::readInput()
{
    if (m_state == State::Draining) {
        m_drained += m_socket->readAll().size();
        // Once all of it is here the client reads its answer: nothing is left to wait for.
        if (m_drained > kMaxDrainBytes || (m_drainLeft >= 0 && m_drained >= m_drainLeft))
            m_socket->disconnectFromHost();
        return;
    }
    // While a request is being answered the rest waits in the socket (and, when that is full, in the
    // operating system), so a client cannot make us hold more than one request at a time.
    if (m_state == State::Handling)
        return;
    m_idle->start();
    m_buffer.append(m_socket->readAll());
    process();
}

void HttpConnection::process()
{
    for (;;) {
        switch (m_state) {
        case State::Head: {
            // Blank lines before a request are allowed (RFC 9112, 2.2).
            while (m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, 2);
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0 || end > kMaxHeadBytes) {
                if (end > kMaxHeadBytes || m_buffer.size() > kMaxHeadBytes)
                    refuse(431, QStringLiteral("The request headers are too large."),
                           QStringLiteral("headers_too_large"));
                else if (!m_buffer.isEmpty() && !m_headDeadline->isActive())
                    m_headDeadline->start();
                return;
            }
            m_headDeadline->stop();
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            if (!parseHead(head))
                return;
            startBody();
            break;
        }
        case State::Body:
            if (!takeBody())
                return;
            break;
        case State::ChunkSize:
        case State::ChunkData:
        case State::ChunkEnd:
        case State::Trailers:
            if (!takeChunks())
                return;
            break;
        case State::Handling:
        case State::Draining:
            return;
        }
    }
}

bool HttpConnection::parseHead(const QByteArray &head)
{
    const auto badRequest = [this] {
        refuse(400, QStringLiteral("The request is not valid HTTP."), QStringLiteral("bad_request"));
        return false;
    };
    QList<QByteArray> lines;
    for (qsizetype from = 0;;) {
        const qsizetype end = head.indexOf("\r\n", from);
        lines.append(head.mid(from, end < 0 ? -1 : end - from));
        if (end < 0)
            break;
        from = end + 2;
    }
    // A bare CR or LF inside a line is not HTTP (RFC 9112, 2.2).
    for (const QByteArray &line : lines) {
        if (line.contains('\r') || line.contains('\n'))
            return badRequest();
    }
    const QList<QByteArray> requestLine = lines.first().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/'))
        return badRequest();
    const QByteArray &version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        refuse(505, QStringLiteral("Only HTTP/1.1 is spoken here."), QStringLiteral("bad_version"));
        return false;
    }
    HttpRequest request;
    request.peer = m_request.peer;
    request.method = requestLine[0];
    request.url = QUrl::fromEncoded(requestLine[1], QUrl::StrictMode);
    if (!request.url.isValid() || !request.url.isRelative())
        return badRequest();
    if (lines.size() - 1 > kMaxHeaders) {
        refuse(431, QStringLiteral("The request headers are too large."),
               QStringLiteral("headers_too_large"));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Folded lines and blanks before the colon are refused (RFC 9112, 5.1 and 5.2).
        if (colon <= 0 || !isToken(line.left(colon)))
            return badRequest();
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    const QList<QByteArray> connection = tokens(request.header("Connection"));
    m_keepAlive = version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

    bool chunked = false;
    qint64 length = -1;
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            if (tokens(value) != QList<QByteArray> {"chunked"} || chunked || version != "HTTP/1.1") {
                m_keepAlive = false;
                refuse(501, QStringLiteral("Only chunked transfer coding is understood."),
                       QStringLiteral("bad_encoding"));
                return false;
            }
            chunked = true;
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &part : tokens(value)) {
                const qint64 parsed = parseLength(part);
                if (parsed < 0 || (length >= 0 && parsed != length))
                    return badRequest();
                length = parsed;
            }
        }
    }
    // Both framings at once is how requests are smuggled past a proxy; neither is trusted.
    if (chunked && length >= 0)
        return badRequest();

    // What of the body is still to come, for what a refusal drops.
    m_unread = chunked ? -1 : std::max<qint64>(length, 0);
    // Judged by its head before a byte of its body is read or held.
    const HeadVerdict verdict = m_headCheck(request);
    if (verdict.refusal) {
        refuseWith(*verdict.refusal);
        return false;
    }
    m_bodyLimitBytes = verdict.bodyLimit;
    m_request = std::move(request);
    if (length > m_bodyLimitBytes) {
        refuse(413, QStringLiteral("That file or request is too large."), QStringLiteral("too_large"));
        return false;
    }
    m_remaining = chunked ? -1 : std::max<qint64>(length, 0);
    m_trailerBytes = 0;
    m_bodyBytes = 0;
    m_spool.reset();
    // The room for the body is taken as its bytes arrive, not as the head announces them: a head alone
    // holds none of it.
    const QString address = addressKey(m_request.peer);
    m_memoryHold = m_budgets.memory->hold(verdict.account, address);
    m_fileHold = m_budgets.files->hold(verdict.account, address);
    // A large body of known length goes to a file from its first byte.
    if (m_remaining > m_limits.spoolAboveBytes && !spool())
        return false;
    if ((chunked || m_remaining > 0)
        && m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void HttpConnection::startBody()
{
    if (m_remaining != 0) {
        m_bodyClock.start();
        m_bodyDeadline->start(m_limits.bodyDeadlineMs);
    }
    if (m_remaining < 0) {
        m_state = State::ChunkSize;
        return;
    }
    if (!m_spool)
        m_request.body.reserve(std::min<qint64>(m_remaining, kSocketBufferBytes));
    m_state = State::Body;
}

bool HttpConnection::spool()
{
    if (m_spool)
        return true;
    // What arrived so far moves from memory to the file, and its room with it.
    if (!growFile(m_request.body.size()))
        return false;
    const QString folder = m_limits.spoolDirectory.isEmpty() ? QDir::tempPath() : m_limits.spoolDirectory;
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/orvane-body-XXXXXX"));
    if (!file->open() || file->write(m_request.body) != m_request.body.size()) {
        qWarning().noquote() << "A request body cannot be kept in" << folder << ":" << file->errorString();
        refuseBusy();
        return false;
    }
    m_spool = std::move(file);
    m_request.body = QByteArray();
    m_memoryHold->release();
    return true;
}

bool HttpConnection::appendBody(const char *data, qsizetype size)
{
    if (size <= 0)
        return true;
    if (!m_spool && m_bodyBytes + size > m_limits.spoolAboveBytes && !spool())
        return false;
    m_bodyBytes += size;
    if (!m_spool) {
        // Small: counted, never refused for what other requests hold.
        m_memoryHold->force(size);
        m_request.body.append(data, size);
        return true;
    }
    if (!growFile(size))
        return false;
    // Written through at once: what has arrived is in the file, not some of it in the file's buffer.
    if (m_spool->write(data, size) == size && m_spool->flush())
        return true;
    qWarning().noquote() << "A request body cannot be kept in" << m_spool->fileName() << ":"
                         << m_spool->errorString();
    refuseBusy();
    return false;
}

void HttpConnection::checkBodyDeadline()
{
    if (m_state == State::Head || m_state == State::Handling || m_state == State::Draining)
        return;
    // The time a body may take grows with what of it arrived, at the least rate.
    const qint64 allowed =
        m_limits.bodyDeadlineMs + m_bodyBytes * 1000 / std::max<qint64>(m_limits.minBodyBytesPerSecond, 1);
    const qint64 left = allowed - m_bodyClock.elapsed();
    if (left > 0) {
        m_bodyDeadline->start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
        return;
    }
    refuse(408, QStringLiteral("The request took too long to arrive."), QStringLiteral("timeout"));
}

bool HttpConnection::growFile(qint64 bytes)
{
    // Room held by bodies slower than a real line goes to one that needs it, the slowest first.
    while (!m_fileHold->grow(bytes)) {
        const ByteBudget::Short shortOf = m_fileHold->shortOf(bytes);
        if (shortOf == ByteBudget::Short::Nothing)
            continue;
        if (!m_budgets.freeFileRoom || !m_budgets.freeFileRoom(*this, shortOf)) {
            refuseBusy();
            return false;
        }
    }
    return true;
}

std::optional<double> HttpConnection::slowRate() const
{
    if (!m_spool || !m_fileHold
        || (m_state != State::Body && m_state != State::ChunkSize && m_state != State::ChunkData
            && m_state != State::ChunkEnd))
        return std::nullopt;
    const qint64 elapsed = m_bodyClock.elapsed();
    // Its first seconds are its pauses' (a mobile hand-over), the rest at the least rate.
    const qint64 allowed =
        m_limits.spooledPauseMs + m_bodyBytes * 1000 / std::max<qint64>(m_limits.minSpooledBytesPerSecond, 1);
    if (elapsed <= allowed)
        return std::nullopt;
    return double(m_bodyBytes) * 1000 / double(std::max<qint64>(elapsed, 1));
}

void HttpConnection::refuseSlow()
{
    refuse(408, QStringLiteral("The request arrived too slowly. Please try again over a faster connection."),
           QStringLiteral("timeout"));
}

bool HttpConnection::takeBody()
{
    const qsizetype take = std::min<qint64>(m_remaining, m_buffer.size());
    if (!appendBody(m_buffer.constData(), take))
        return false;
    m_buffer.remove(0, take);
    m_remaining -= take;
    m_unread -= take;
    if (m_remaining > 0)
        return false;
    dispatch();
    return m_state == State::Head;
}

bool HttpConnection::takeChunks()
{
    const auto badRequest = [this] {
        refuse(400, QStringLiteral("The request is not valid HTTP."), QStringLiteral("bad_request"));
        return false;
    };
    switch (m_state) {
    case State::ChunkSize: {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxChunkLine)
                return badRequest();
            return false;
        }
        QByteArray size = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0)
            size.truncate(semicolon);
        size = size.trimmed();
        bool ok = false;
        const qint64 bytes = size.size() <= 15 ? size.toLongLong(&ok, 16) : -1;
        if (!ok || bytes < 0)
            return badRequest();
        if (bytes == 0) {
            m_state = State::Trailers;
            return true;
        }
        if (m_bodyBytes + bytes > m_bodyLimitBytes) {
            refuse(413, QStringLiteral("That file or request is too large."), QStringLiteral("too_large"));
            return false;
        }
        m_remaining = bytes;
        m_state = State::ChunkData;
        return true;
    }
    case State::ChunkData: {
        const qsizetype take = std::min<qint64>(m_remaining, m_buffer.size());
        if (!appendBody(m_buffer.constData(), take))
            return false;
        m_buffer.remove(0, take);
        m_remaining -= take;
        if (m_remaining > 0)
            return false;
        m_state = State::ChunkEnd;
        return true;
    }
    case State::ChunkEnd:
        if (m_buffer.size() < 2)
            return false;
        if (!m_buffer.startsWith("\r\n"))
            return badRequest();
        m_buffer.remove(0, 2);
        m_state = State::ChunkSize;
        return true;
    case State::Trailers: {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadBytes)
                return badRequest();
            return false;
        }
        m_trailerBytes += end + 2;
        if (m_trailerBytes > kMaxHeadBytes)
            return badRequest();
        m_buffer.remove(0, end + 2);
        if (end == 0) {
            dispatch();
            return m_state == State::Head;
        }
        return true;
    }
    default:
        return false;
    }
}

void HttpConnection::dispatch()
{
    m_bodyDeadline->stop();
    if (m_spool) {
        // A body kept in a file is read whole to be handled: from now on it takes memory too.
        if (!m_spool->flush() || !m_memoryHold->grow(m_spool->size())) {
            refuseBusy();
            return;
        }
        // The file goes, and gives its room back, once the request is done with it.
        m_request.bodyFile =
            std::shared_ptr<QTemporaryFile>(m_spool.release(),
                                            [hold = std::shared_ptr<ByteBudget::Hold>(std::move(m_fileHold))](
                                                QTemporaryFile *file) { delete file; });
    }
    m_fileHold.reset();
    // The memory the body takes is given back once its answer is made and the request let go.
    std::shared_ptr<ByteBudget::Hold> held = std::move(m_memoryHold);
    m_unread = -1;
    m_state = State::Handling;
    m_idle->stop();
    const HttpRequest request = std::move(m_request);
    m_request = HttpRequest();
    m_request.peer = request.peer;
    m_handler(request, HttpResponder(this, ++m_serial, std::move(held)));
}

void HttpConnection::respond(quint64 serial, HttpResponse response)
{
    if (serial != m_serial || m_state != State::Handling)
        return;
    write(response, m_keepAlive);
    if (!m_keepAlive) {
        m_state = State::Draining;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    m_idle->start();
    // Bytes of a next request may already wait here or in the socket; go on with them from the event loop.
    QMetaObject::invokeMethod(this, &HttpConnection::resume, Qt::QueuedConnection);
}

void HttpConnection::resume()
{
    if (m_state != State::Head)
        return;
    if (m_socket->bytesAvailable() > 0)
        m_buffer.append(m_socket->readAll());
    process();
}

void HttpConnection::refuse(int status, const QString &message, const QString &code,
                            const HttpHeaders &headers)
{
    HttpResponse response;
    response.status = status;
    response.headers = headers;
    response.body = QJsonDocument(QJsonObject {{QStringLiteral("error"),
                                                QJsonObject {{QStringLiteral("message"), message},
                                                             {QStringLiteral("code"), code}}}})
                        .toJson(QJsonDocument::Compact);
    refuseWith(response);
}

void HttpConnection::refuseBusy()
{
    refuse(503, QStringLiteral("The server is busy with other large requests. Please try again in a moment."),
           QStringLiteral("busy"), {{QByteArrayLiteral("Retry-After"), QByteArrayLiteral("5")}});
}

void HttpConnection::refuseWith(const HttpResponse &response)
{
    write(response, false);
    // The rest of the request is never read: drop what arrives for a moment so that closing does not reset
    // the connection under the client before it has read the answer, then close.
    m_state = State::Draining;
    m_request = HttpRequest();
    m_idle->stop();
    m_headDeadline->stop();
    m_bodyDeadline->stop();
    // What of its body is still to come when its head said (a refused head's, or one refused as it came).
    m_drainLeft = m_unread >= 0 ? std::max<qint64>(m_unread - m_buffer.size(), 0) : -1;
    m_unread = -1;
    m_buffer.clear();
    m_spool.reset();
    m_memoryHold.reset();
    m_fileHold.reset();
    m_drained = m_socket->readAll().size();
    if (m_drainLeft >= 0 && m_drained >= m_drainLeft) {
        // All of it is here: the client reads its answer and sees the close after it.
        release();
        m_socket->disconnectFromHost();
        return;
    }
    // Not closed for a pause: a client starved of the processor, or on a line that hands over, stops for a
    // while and then sends the rest, and would find the connection reset under it. Only one that sends too
    // slowly for a real line over a whole stretch is cut off.
    if (!m_drainEnd) {
        m_drainEnd = new QTimer(this);
        m_drainEnd->setSingleShot(true);
        m_drainEnd->setInterval(kDrainMs);
        connect(m_drainEnd, &QTimer::timeout, this, [this] {
            if (m_drained - m_drainedBefore < m_limits.minSpooledBytesPerSecond * kDrainMs / 1000) {
                m_socket->disconnectFromHost();
                return;
            }
            m_drainedBefore = m_drained;
            m_drainEnd->start();
        });
    }
    m_drainedBefore = m_drained;
    m_drainEnd->start();
    // The place it took is another client's from now on.
    release();
}

void HttpConnection::write(const HttpResponse &response, bool keepAlive)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\nContent-Type: " + response.contentType
        + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // A small answer goes out whole in one piece, so that the client is not woken for its head alone; a
    // large body is not copied for that.
    if (response.body.size() <= kWholeAnswerBytes) {
        head += response.body;
        m_socket->write(head);
    } else {
        m_socket->write(head);
        m_socket->write(response.body);
    }
    // Sent now, as far as the socket takes it, rather than a piece per turn of the event loop: the head and
    // a large body are two pieces, and a turn may first serve other connections.
    m_socket->flush();
}

} // namespace orvane::devserver

#include "moc_http_connection.cpp"
