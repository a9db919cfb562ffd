/*
 * Serves programmed HTTP answers on a loopback port and records what came in, so that real network
 * clients can be run against it. The listener hands a parsed request to receive(), which records
 * it and passes it to respond(); answerFor() picks the answer from the handler or the routes, and
 * respond() sends, delays, holds or withholds it. The counters m_delayed and m_unanswered link
 * this path to the waiting side: respond() raises them, and settle() reads them to tell which open
 * replies are still worth waiting for. A client has to be passed to watch() before settle() can
 * wait for its replies.
 */
#include "support/fake_service.h"

#include "support/loopback_listener.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace orvane::test {

namespace {

const QString apiPrefix = QStringLiteral("/api/v1");

QByteArray reasonOf(int status)
{
    switch (status) {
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
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// An empty body or one that does not parse gives Undefined rather than JSON null, so a test can
// tell "no JSON" from a value.
QJsonValue FakeRequest::json() const
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

FakeAnswer FakeAnswer::json(const QJsonValue &value, int status)
{
    FakeAnswer a;
    a.status = status;
    if (value.isObject())
        a.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        a.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds an object or an array but no bare scalar, so the scalar is written
        // inside an array and the brackets are cut off: 5 becomes "[5]", and mid(1, 1) leaves "5".
        const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        a.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return a;
}

FakeAnswer FakeAnswer::raw(QByteArray body, int status, QByteArray contentType)
{
    FakeAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.contentType = std::move(contentType);
    return a;
}

FakeAnswer FakeAnswer::error(int status, const QJsonValue &message, const QJsonValue &code)
{
    QJsonObject error;
    error.insert(QStringLiteral("message"), message);
    if (!code.isNull())
        error.insert(QStringLiteral("code"), code);
    return json(QJsonObject {{QStringLiteral("error"), error}}, status);
}

FakeAnswer FakeAnswer::bare(int status)
{
    FakeAnswer a;
    a.status = status;
    return a;
}

FakeAnswer FakeAnswer::never()
{
    FakeAnswer a;
    a.behaviour = Behaviour::NeverAnswer;
    return a;
}

FakeAnswer FakeAnswer::drop()
{
    FakeAnswer a;
    a.behaviour = Behaviour::Drop;
    return a;
}

// Works on a copy, so an answer kept by a test can be reused without the delay, and calls can be
// chained, as in json(value).after(50).
FakeAnswer FakeAnswer::after(int ms) const
{
    FakeAnswer a = *this;
    a.delayMs = ms;
    return a;
}

FakeAnswer FakeAnswer::heldBack() const
{
    FakeAnswer a = *this;
    a.held = true;
    return a;
}

// A listening socket that is never accepted from, with its backlog filled, so that further connects hang.
struct FakeService::Stall
{
    int listener = -1;
    QList<int> fillers;
    quint16 port = 0;

    // Also runs when stalledBase() throws halfway, which is why the listener may still be -1 here.
    ~Stall()
    {
        for (int fd : std::as_const(fillers))
            ::close(fd);
        if (listener >= 0)
            ::close(listener);
    }
};

FakeService::FakeService(QObject *parent)
    : QObject(parent)
    , m_listener(new LoopbackListener(
          [this](QTcpSocket *socket, const WireRequest &wire) { receive(socket, wire); }, 0, this))
{
    if (!m_listener->isListening())
        throw std::runtime_error("the fake service cannot listen on 127.0.0.1");
}

// Defined here and not in the header because destroying the unique_ptr needs the complete Stall
// type.
FakeService::~FakeService() = default;

quint16 FakeService::port() const
{
    return m_listener->port();
}

QUrl FakeService::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port()) + apiPrefix);
}

QUrl FakeService::refusedBase()
{
    // Bind a port, then let it go: nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port) + apiPrefix);
}

// The stalled listener is built on the first call and kept in m_stall for the life of the service,
// so later calls return the same address.
QUrl FakeService::stalledBase()
{
    if (!m_stall) {
        auto stall = std::make_unique<Stall>();
        stall->listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(stall->listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(stall->listener, 0) != 0)
            throw std::runtime_error("cannot open the stalled listener");
        // The bind asked for port 0, so the port the system chose has to be read back before the
        // fillers can connect to it.
        socklen_t length = sizeof address;
        ::getsockname(stall->listener, reinterpret_cast<sockaddr *>(&address), &length);
        stall->port = ntohs(address.sin_port);
        // Fill the accept queue; later handshakes are not answered.
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because the connects that find the queue full would otherwise hang
            // this thread. The descriptors stay open in the Stall, as closing them could free the
            // queue.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            stall->fillers.append(fd);
        }
        // A backlog of 0 holds one connection: the queue is full once the first of them is connected.
        pollfd first {stall->fillers.first(), POLLOUT, 0};
        if (::poll(&first, 1, waitBound()) != 1)
            throw std::runtime_error("the stalled listener's queue did not fill");
        m_stall = std::move(stall);
    }
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_stall->port) + apiPrefix);
}

// Prepending is what makes later routes win: answerFor() walks the list from the front and stops
// at the first match.
void FakeService::on(const QByteArray &method, const QString &path, FakeAnswer answer)
{
    m_routes.prepend(Route {method, path, {std::move(answer)}, 0});
}

void FakeService::onSequence(const QByteArray &method, const QString &path, QList<FakeAnswer> answers)
{
    m_routes.prepend(Route {method, path, std::move(answers), 0});
}

void FakeService::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void FakeService::clearRoutes()
{
    m_routes.clear();
    m_handler = {};
}

QList<FakeRequest> FakeService::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : m_requests) {
        if (r.method == method && r.path == path)
            out.append(r);
    }
    return out;
}

// The target is split at "?" before the path is decoded, so an encoded "%3F" stays part of the
// path. For example "/api/v1/a%20b?x=%31" is recorded with path "/a b" and query "x=%31", the
// query being left as sent.
void FakeService::receive(QTcpSocket *socket, const WireRequest &wire)
{
    FakeRequest request;
    request.method = wire.method;
    request.headers = wire.headers;
    request.body = wire.body;
    const qsizetype mark = wire.target.indexOf('?');
    QString path = QString::fromUtf8(mark < 0 ? wire.target : wire.target.left(mark));
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.startsWith(apiPrefix))
        path = path.mid(apiPrefix.size());
    request.path = path;
    request.query = mark < 0 ? QString() : QString::fromUtf8(wire.target.mid(mark + 1));
    m_requests.append(request);
    respond(socket, request);
}

FakeAnswer FakeService::answerFor(const FakeRequest &request)
{
    // A handler that returns no value passes the request on to the routes.
    if (m_handler) {
        if (std::optional<FakeAnswer> answer = m_handler(request))
            return *answer;
    }
    for (Route &route : m_routes) {
        if (route.method != request.method)
            continue;
        const qsizetype mark = route.path.indexOf(QLatin1Char('?'));
        const bool matches = mark < 0
            ? route.path == request.path
            : route.path.left(mark) == request.path && route.path.mid(mark + 1) == request.query;
        if (!matches)
            continue;
        // The index stops at the last answer. With two answers, served counts of 0, 1 and 2 give
        // indexes 0, 1 and 1, so the second one repeats.
        const int index = std::min<int>(route.served, route.answers.size() - 1);
        ++route.served;
        return route.answers.at(index);
    }
    // A request without a route gets a 404 that names its method and path, so a missing route
    // shows up in the client's error instead of as a hang.
    return FakeAnswer::error(404,
                             QString(QStringLiteral("No route for ") + QString::fromLatin1(request.method)
                                     + QLatin1Char(' ') + request.path));
}

void FakeService::respond(QTcpSocket *socket, const FakeRequest &request)
{
    const FakeAnswer answer = answerFor(request);
    if (answer.behaviour == FakeAnswer::Behaviour::NeverAnswer) {
        // The client's reply stays open from here on. Counting it lets clientsWaiting() leave it
        // out, or settle() would run into its limit.
        ++m_unanswered;
        return;
    }
    // Captures the answer by value because it may run long after respond() has returned. The
    // socket is a raw pointer, so the held and delayed paths check a QPointer before they call
    // this.
    auto send = [socket, answer] {
        if (answer.behaviour == FakeAnswer::Behaviour::Drop) {
            socket->abort();
            return;
        }
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
        if (!answer.body.isEmpty())
            out += "Content-Type: " + answer.contentType + "\r\n";
        // Sent even for an empty body: the connection is kept alive, so the client needs the
        // length to know where the answer ends.
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: keep-alive\r\n\r\n";
        out += answer.body;
        socket->write(out);
    };
    // Holding is tested before the delay, so an answer with both set waits for release() and its
    // delay is ignored.
    if (answer.held) {
        ++m_unanswered;
        m_held.append([send, guard = QPointer<QTcpSocket>(socket)] {
            if (guard)
                send();
        });
    } else if (answer.delayMs > 0) {
        ++m_delayed;
        QTimer::singleShot(answer.delayMs, this, [this, send, guard = QPointer<QTcpSocket>(socket)] {
            // Lowered even when the socket has gone, since settle() waits for this counter to
            // reach zero.
            --m_delayed;
            if (guard)
                send();
        });
    } else {
        send();
    }
}

bool FakeService::release(int limitMs)
{
    if (!QTest::qWaitFor([this] { return !m_held.isEmpty(); }, limitMs))
        return false;
    // The list is emptied and the count lowered before sending, so these replies count as under
    // way again and settle() waits until the client has taken them in.
    const auto held = std::exchange(m_held, {});
    m_unanswered -= int(held.size());
    for (const auto &send : held)
        send();
    return true;
}

void FakeService::watch(QObject *client)
{
    m_watched.append(client);
}

bool FakeService::clientsWaiting() const
{
    int underWay = 0;
    for (const QPointer<QObject> &client : m_watched) {
        if (!client)
            continue;
        for (const QNetworkReply *reply : client->findChildren<QNetworkReply *>()) {
            if (!reply->isFinished())
                ++underWay;
        }
    }
    // Replies left open on purpose are subtracted by comparing counts. With two open replies and
    // one never answered, 2 > 1 means one is still expected; once that one finishes, 1 > 1 is
    // false.
    return underWay > m_unanswered;
}

bool FakeService::settle(int limitMs)
{
    m_watched.removeAll(nullptr);
    // One deadline covers the whole loop, so repeated rounds cannot stretch the wait beyond
    // limitMs.
    const QDeadlineTimer deadline(limitMs);
    const auto busy = [this] {
        return m_delayed > 0 || clientsWaiting();
    };
    for (;;) {
        if (!waitUntil([&] { return !busy(); }, int(deadline.remainingTime())))
            return false;
        // Being idle once is not enough, as an answer may have queued work that sends another
        // request. The round counts only if the queued work ran without adding a request or making
        // a client busy; otherwise the loop starts over.
        const qsizetype seen = m_requests.size();
        if (!waitForQueuedWork(int(deadline.remainingTime())))
            return false;
        if (!busy() && m_requests.size() == seen)
            return true;
    }
}

} // namespace orvane::test

#include "moc_fake_service.cpp"
