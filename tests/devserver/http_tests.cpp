#include "devserver_fixture.h"
#include "http/http_connection.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::test {
namespace {

QJsonObject jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QString errorOf(const QByteArray &body)
{
    return jsonOf(body).value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

// One answer read off a raw connection.
struct RawAnswer
{
    int status = 0;
    QByteArray head; // status line and headers
    QByteArray body;

    bool closes() const { return head.toLower().contains("\r\nconnection: close\r\n"); }
};

// The first whole answer in `received`, taken off it; none while it is incomplete.
std::optional<RawAnswer> takeAnswer(QByteArray &received)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    RawAnswer answer;
    answer.head = received.left(end + 2);
    answer.status = answer.head.mid(9, 3).toInt();
    qint64 length = 0;
    for (const QByteArray &line : answer.head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    if (received.size() < end + 4 + length)
        return std::nullopt;
    answer.body = received.mid(end + 4, length);
    received.remove(0, end + 4 + length);
    return answer;
}

// A client that writes bytes exactly as given, to play what a library client never sends.
class RawClient
{
public:
    // `from`: the client address to connect from (any loopback address), or the system's choice.
    explicit RawClient(quint16 port, const QHostAddress &from = {})
    {
        if (!from.isNull())
            m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        EXPECT_TRUE(waitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
    }

    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    qint64 unsent() const { return m_socket.bytesToWrite(); }

    // The next whole answer, or none within `timeoutMs`.
    std::optional<RawAnswer> answer(int timeoutMs = waitBound())
    {
        std::optional<RawAnswer> result;
        waitUntil([&] { return (result = take()).has_value(); }, timeoutMs);
        return result;
    }

    // True when the server closes the connection within `timeoutMs`.
    bool closedByServer(int timeoutMs = waitBound())
    {
        return waitUntil([this] { return m_closed || m_socket.state() == QAbstractSocket::UnconnectedState; },
                         timeoutMs);
    }

private:
    std::optional<RawAnswer> take() { return takeAnswer(m_received); }

    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

// A client that sends its whole request before it reads a byte of the answer, as most do (a library client
// reads nothing while its upload goes out), pausing for `pauseMs` after the first of `parts`: over a blocking
// socket on a thread of its own, so that the service runs meanwhile. Its answer, or none when the connection
// broke under it before it had sent all.
std::optional<RawAnswer> sendWholeThenRead(quint16 port, const QList<QByteArray> &parts, int pauseMs)
{
    std::atomic<bool> done {false};
    std::optional<RawAnswer> result;
    std::thread sender([&] {
        const auto finish = qScopeGuard([&] { done = true; });
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return;
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bounded, so that a service that never answers ends the test rather than hangs it.
        const timeval bound {waitBound() / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            for (qsizetype sent = 0; sent < parts[i].size();) {
                const ssize_t n =
                    ::send(fd, parts[i].constData() + sent, size_t(parts[i].size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += n;
            }
        }
        QByteArray received;
        char buffer[4096];
        while (!(result = takeAnswer(received))) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            received.append(buffer, n);
        }
    });
    waitUntil([&] { return done.load(); }, 3 * waitBound());
    sender.join();
    return result;
}

// The files this process (the service in it) holds open in `folder`, by their size; a temporary file may have
// no name in the folder.
QList<qint64> filesOpenIn(const QDir &folder)
{
    QList<qint64> sizes;
    const QString path = folder.absolutePath() + QLatin1Char('/');
    for (const QFileInfo &fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget().startsWith(path))
            sizes.append(fd.size());
    }
    return sizes;
}

qint64 bytesOpenIn(const QDir &folder)
{
    qint64 bytes = 0;
    for (const qint64 size : filesOpenIn(folder))
        bytes += size;
    return bytes;
}

// The body of a restore of a backup of `parties` parties.
QByteArray restoreBody(int parties)
{
    QJsonArray list;
    for (int i = 0; i < parties; ++i)
        list.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                 {QStringLiteral("name"), QStringLiteral("Party %1").arg(i)}});
    return QJsonDocument(
               QJsonObject {
                   {QStringLiteral("backup"),
                    QJsonObject {
                        {QStringLiteral("format"), QStringLiteral("orvane-backup")},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("firm"),
                         QJsonObject {{QStringLiteral("name"), QStringLiteral("Big Shop")}}},
                        {QStringLiteral("tables"), QJsonObject {{QStringLiteral("parties"), list}}}}}})
        .toJson(QJsonDocument::Compact);
}

class HttpTest : public DevServerTest
{
protected:
    QByteArray request(const QByteArray &method, const QByteArray &path, const QByteArray &headers = {},
                       const QByteArray &body = {})
    {
        QByteArray bytes = method + " /api/v1" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!m_token.isEmpty())
            bytes += "Authorization: Bearer " + m_token + "\r\n";
        bytes += headers;
        if (!body.isEmpty() && !headers.toLower().contains("transfer-encoding"))
            bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return bytes + "\r\n" + body;
    }

    static QByteArray chunk(const QByteArray &data)
    {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    }

    QByteArray m_token;
};

// --- Body limits
// --------------------------------------------------------------------------------------------

TEST_F(HttpTest, AnOversizedBodyIsRefusedFromItsHeadBeforeAnyOfItIsSent)
{
    m_token = ownerToken().toLatin1();
    struct Case
    {
        const char *name;
        QByteArray path;
        qint64 length;
    };
    const Case cases[] = {
        {"100 MB party", "/parties", 100LL * 1024 * 1024},
        {"one byte over 16 MiB", "/parties", 16LL * 1024 * 1024 + 1},
        {"1 GiB restore", "/firms/restore", 1024LL * 1024 * 1024},
        {"over the restore's own limit", "/firms/restore", 128LL * 1024 * 1024 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(m_port);
        client.send(request("POST", c.path, "Content-Length: " + QByteArray::number(c.length) + "\r\n"));
        const auto answer = client.answer();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 413);
        EXPECT_TRUE(answer->closes());
        EXPECT_EQ(errorOf(answer->body), QStringLiteral("That file or request is too large."));
        EXPECT_TRUE(client.closedByServer());
    }
}

TEST_F(HttpTest, TheRestoreTakesABodyLargerThanOrdinaryRequestsMay)
{
    m_token = ownerToken().toLatin1();
    const QByteArray body = "{\"backup\":\"" + QByteArray(20 * 1024 * 1024, 'a') + "\"}";
    RawClient client(m_port);
    client.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", body));
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    // Read whole and judged by the route: not a backup, but not too large either.
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(errorOf(answer->body), QStringLiteral("That file is not a backup from this app."));
}

TEST_F(HttpTest, AChunkedBodyIsCutOffWhenItPassesTheLimit)
{
    m_token = ownerToken().toLatin1();
    RawClient client(m_port);
    // 17 chunks of 1 MiB and no last chunk: the server must answer without waiting for an end.
    QByteArray bytes = request("POST", "/parties", "Transfer-Encoding: chunked\r\n");
    bytes += chunk("{\"name\":\"");
    for (int i = 0; i < 17; ++i)
        bytes += chunk(QByteArray(1024 * 1024, 'a'));
    client.send(bytes);
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), QString::fromLatin1(m_token)).array().size(), 3);
}

TEST_F(HttpTest, AChunkedBodyWithinTheLimitIsTaken)
{
    m_token = ownerToken().toLatin1();
    RawClient client(m_port);
    client.send(
        request("POST", "/parties", "Transfer-Encoding: chunked\r\nContent-Type: application/json\r\n",
                chunk("{\"name\":\"Chunked") + chunk(" Traders\",\"type\":\"customer\"}") + "0\r\n\r\n"));
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 201) << answer->body.constData();
    EXPECT_EQ(jsonOf(answer->body).value(QStringLiteral("name")).toString(),
              QStringLiteral("Chunked Traders"));
}

TEST_F(HttpTest, MalformedFramingIsRefusedAndTheConnectionClosed)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int status;
    };
    const Case cases[] = {
        {"both lengths",
         "POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"length of letters", "POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
        {"two different lengths",
         "POST /api/v1/auth/login HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", 400},
        {"unknown coding", "POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"folded header", "GET /api/v1/auth/me HTTP/1.1\r\nX-A: 1\r\n folded\r\n\r\n", 400},
        {"bad chunk size", "POST /api/v1/auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         400},
        {"headers too large",
         "GET /api/v1/auth/me HTTP/1.1\r\nX-A: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", 431},
        {"another protocol", "GET /api/v1/auth/me HTTP/2.0\r\n\r\n", 505},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(m_port);
        client.send(c.bytes);
        const auto answer = client.answer();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_TRUE(answer->closes());
        EXPECT_TRUE(client.closedByServer());
    }
}

// --- Connections
// --------------------------------------------------------------------------------------------

TEST_F(HttpTest, ConnectionsStayOpenUntilTheClientSaysClose)
{
    m_token = ownerToken().toLatin1();
    struct Case
    {
        const char *name;
        QByteArray version;
        QByteArray header;
        bool closes;
    };
    const Case cases[] = {
        {"HTTP/1.1 by default", "HTTP/1.1", {}, false},
        {"HTTP/1.1 asking to close", "HTTP/1.1", "Connection: close\r\n", true},
        {"HTTP/1.1 asking to close in capitals", "HTTP/1.1", "Connection: Close\r\n", true},
        {"HTTP/1.0 by default", "HTTP/1.0", {}, true},
        {"HTTP/1.0 asking to stay", "HTTP/1.0", "Connection: keep-alive\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(m_port);
        client.send("GET /api/v1/auth/me " + c.version + "\r\nAuthorization: Bearer " + m_token + "\r\n"
                    + c.header + "\r\n");
        const auto first = client.answer();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->status, 200);
        EXPECT_EQ(first->closes(), c.closes);
        if (c.closes) {
            EXPECT_TRUE(client.closedByServer());
            continue;
        }
        EXPECT_FALSE(client.closedByServer(300));
        client.send("GET /api/v1/firm " + c.version + "\r\nAuthorization: Bearer " + m_token
                    + "\r\nConnection: keep-alive\r\n\r\n");
        const auto second = client.answer();
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(second->status, 200);
    }
}

TEST_F(HttpTest, PipelinedRequestsAreAnsweredInOrder)
{
    m_token = ownerToken().toLatin1();
    RawClient client(m_port);
    client.send(request("GET", "/auth/me") + request("GET", "/nowhere-at-all")
                + request("GET", "/firm", "Connection: close\r\n"));
    const auto me = client.answer();
    const auto missing = client.answer();
    const auto firm = client.answer();
    ASSERT_TRUE(me && missing && firm);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(jsonOf(me->body).value(QStringLiteral("email")).toString(), kOwner);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(firm->status, 200);
    EXPECT_EQ(jsonOf(firm->body).value(QStringLiteral("name")).toString(), QStringLiteral("Demo Traders"));
    EXPECT_TRUE(client.closedByServer());
}

// --- Who may hold the front
// -----------------------------------------------------------------------------------

TEST_F(HttpTest, TheSignInIsJudgedFromTheHeadBeforeAnyOfTheBodyIsRead)
{
    const QByteArray valid = ownerToken().toLatin1();
    struct Case
    {
        const char *name;
        QByteArray path;
        QByteArray authorization;
        qint64 length;
        int status;
    };
    // Only the heads are sent: an answer means the body was never waited for.
    const Case cases[] = {
        {"no token, a 10 MB party", "/parties", {}, 10LL * 1024 * 1024, 401},
        {"a forged token, an 80 MB restore", "/firms/restore", "Authorization: Bearer abc.def.ghi\r\n",
         80LL * 1024 * 1024, 401},
        {"no token, an unknown path", "/nowhere", {}, 1024 * 1024, 401},
        {"a sign-in the size of a file", "/auth/login", {}, 1024 * 1024, 413},
        {"a registration the size of a file", "/auth/register", {}, 1024 * 1024, 413},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(m_port);
        client.send(request("POST", c.path,
                            c.authorization + "Content-Length: " + QByteArray::number(c.length) + "\r\n"));
        const auto answer = client.answer();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_TRUE(answer->closes());
        EXPECT_TRUE(client.closedByServer());
    }
    // A signed-in head goes on to its body.
    m_token = valid;
    RawClient client(m_port);
    client.send(
        request("POST", "/parties", "Content-Type: application/json\r\n", "{\"name\":\"After Head\"}"));
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 201) << answer->body.constData();
}

// A restore is judged by who asks before its large body is let in.
TEST_F(HttpTest, ARestoreFromACallerWhoMayNotRestoreIsAnsweredFromItsHead)
{
    struct Case
    {
        const char *name;
        QString token;
    };
    const Case cases[] = {
        {"a salesman", salesmanToken()},
        {"the master administrator", masterToken()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_token = c.token.toLatin1();
        RawClient client(m_port);
        client.send(request("POST", "/firms/restore",
                            "Content-Length: " + QByteArray::number(100LL * 1024 * 1024) + "\r\n"));
        const auto answer = client.answer();
        ASSERT_TRUE(answer.has_value()) << "the body was waited for";
        EXPECT_EQ(answer->status, 403);
        EXPECT_TRUE(answer->closes());
        EXPECT_TRUE(client.closedByServer());
    }
}

class HttpLimitsTest : public HttpTest
{
protected:
    HttpLimitsTest()
    {
        m_limits.connections.maxPerAddress = 4;
        m_limits.connections.headDeadlineMs = 300;
        m_limits.connections.bodyDeadlineMs = 300;
        m_limits.signIn.registrationsPerHour = 3;
    }
};

TEST_F(HttpLimitsTest, ABodyTrickledInLosesItsConnectionWhileOneThatKeepsComingIsTaken)
{
    m_token = ownerToken().toLatin1();
    RawClient slow(m_port);
    slow.send(request("POST", "/parties", "Content-Type: application/json\r\nContent-Length: 1000\r\n"));
    // A byte now and then, never quiet for long: only a deadline for the whole body ends it.
    std::optional<RawAnswer> answer;
    QElapsedTimer pace;
    pace.start();
    waitUntil(
        [&] {
            if (pace.elapsed() >= 50) {
                slow.send("a");
                pace.restart();
            }
            return (answer = slow.answer(0)).has_value();
        },
        10000);
    ASSERT_TRUE(answer.has_value()) << "the trickled body still holds its connection";
    EXPECT_EQ(answer->status, 408);
    EXPECT_EQ(errorOf(answer->body), QStringLiteral("The request took too long to arrive."));
    EXPECT_TRUE(slow.closedByServer());

    // A body larger than the deadline's first part carries, coming at a fair rate, has the time it needs.
    const QByteArray body = "{\"name\":\"Steady\",\"notes\":\"" + QByteArray(600 * 1024, 'n') + "\"}";
    RawClient steady(m_port);
    steady.send(request("POST", "/parties",
                        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n"));
    qsizetype sentBytes = 0;
    std::optional<RawAnswer> taken;
    pace.restart();
    waitUntil(
        [&] {
            if (sentBytes < body.size() && pace.elapsed() >= 100) {
                steady.send(body.mid(sentBytes, 64 * 1024));
                sentBytes += 64 * 1024;
                pace.restart();
            }
            return (taken = steady.answer(0)).has_value();
        },
        30000);
    ASSERT_TRUE(taken.has_value());
    EXPECT_NE(taken->status, 408);
    EXPECT_GE(sentBytes, body.size()) << "answered before the body was sent";
}

TEST_F(HttpLimitsTest, RegistrationsFromOneAddressAreBoundedPerHour)
{
    const auto registration = [](const QByteArray &email) -> QByteArray {
        const QByteArray body = "{\"firmName\":\"Shop\",\"stateCode\":\"29\",\"fullName\":\"New Owner\","
                                "\"email\":\""
            + email + "\",\"password\":\"long-enough-pw\"}";
        return "POST /api/v1/auth/register HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Content-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    for (int i = 0; i < 3; ++i)
        registerBusiness(QStringLiteral("shop%1@new.in").arg(i));
    const Answer refused = call("POST", QStringLiteral("/auth/register"), {},
                                QJsonObject {{QStringLiteral("firmName"), QStringLiteral("One Too Many")},
                                             {QStringLiteral("stateCode"), QStringLiteral("29")},
                                             {QStringLiteral("fullName"), QStringLiteral("New Owner")},
                                             {QStringLiteral("email"), QStringLiteral("fourth@new.in")},
                                             {QStringLiteral("password"), QStringLiteral("long-enough-pw")}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(
        refused.errorMessage(),
        QStringLiteral("Too many businesses were registered from this address. Please try again later."));
    EXPECT_GT(refused.retryAfter.toInt(), 3000)
        << "the next one is possible only once the first is an hour old";
    const QString master = masterToken();
    EXPECT_EQ(call("GET", QStringLiteral("/platform/tenants"), master).array().size(), 4)
        << "the demo and the three";

    // Another address may still register.
    RawClient other(m_port, QHostAddress(QStringLiteral("127.0.0.2")));
    other.send(registration("other@new.in"));
    const auto answer = other.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200) << answer->body.constData();
}

TEST_F(HttpLimitsTest, AHeadThatDoesNotArriveInTimeLosesItsConnection)
{
    m_token = ownerToken().toLatin1();
    RawClient slow(m_port);
    slow.send("GET /api/v1/firm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    const auto answer = slow.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 408);
    EXPECT_TRUE(slow.closedByServer());

    // Between requests a kept connection may wait; the deadline is for a head once begun.
    RawClient kept(m_port);
    kept.send(request("GET", "/firm"));
    ASSERT_TRUE(kept.answer().has_value());
    EXPECT_FALSE(kept.closedByServer(800));
    kept.send(request("GET", "/firm"));
    const auto again = kept.answer();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->status, 200);
}

TEST_F(HttpLimitsTest, OneAddressCannotTakeTheConnectionsOfTheOthers)
{
    m_token = ownerToken().toLatin1();
    m_network.clearConnectionCache(); // its kept connection would count as one of the four
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(m_port));
        EXPECT_FALSE(held.back()->closedByServer(100)) << "connection " << i;
    }
    QTcpSocket fifth;
    fifth.connectToHost(QHostAddress::LocalHost, m_port);
    EXPECT_TRUE(waitUntil([&] { return fifth.state() == QAbstractSocket::UnconnectedState; }))
        << "a fifth from the same address is closed on arrival";

    RawClient other(m_port, QHostAddress(QStringLiteral("127.0.0.2")));
    other.send(request("GET", "/firm"));
    const auto answer = other.answer();
    ASSERT_TRUE(answer.has_value()) << "another address still gets in";
    EXPECT_EQ(answer->status, 200);

    // Once those close (and the service has let their connections go), the address gets in again; until the
    // service has seen them close, a new one is still turned away.
    held.clear();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return call("GET", QStringLiteral("/firm"), QString::fromLatin1(m_token)).status == 200;
    }));
}

// A refused request stops taking a place at once, however its sender trickles on: the address gets in again
// at once, and the refused connection closes soon after.
TEST_F(HttpLimitsTest, ARefusedConnectionLetsItsPlaceGoAtOnce)
{
    m_token = ownerToken().toLatin1();
    const QHostAddress from(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<RawClient>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::make_unique<RawClient>(m_port, from));
        tricklers.back()->send("POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    }
    for (const auto &trickler : tricklers) {
        const auto answer = trickler->answer();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 408);
    }
    // They go on sending a byte now and then, as a sender that never reads its answer does.
    QElapsedTimer pace;
    pace.start();
    const auto trickle = [&] {
        if (pace.elapsed() < 50)
            return;
        for (const auto &trickler : tricklers)
            trickler->send("a");
        pace.restart();
    };
    RawClient next(m_port, from);
    next.send(request("GET", "/firm"));
    std::optional<RawAnswer> answer;
    waitUntil([&] {
        trickle();
        return (answer = next.answer(0)).has_value() || next.closedByServer(0);
    });
    ASSERT_TRUE(answer.has_value()) << "the address was turned away while its refused connections trickled";
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(waitUntil(
        [&] {
            trickle();
            return std::all_of(tricklers.begin(), tricklers.end(),
                               [](const auto &trickler) { return trickler->closedByServer(0); });
        },
        3 * 5000))
        << "a refused connection stays open while its sender trickles";
}

// A refused body that keeps coming at a steady pace is read to its end, however long that takes, so that a
// client sending its whole body before it reads (as most do) gets its answer rather than a reset; a trickle
// is still cut off (above).
TEST_F(HttpTest, ARefusedBodySentSteadilyIsReadToItsEnd)
{
    m_token = ownerToken().toLatin1();
    RawClient client(m_port);
    const QByteArray chunk(256 * 1024, ' ');
    constexpr int kChunks = 40; // 10 MiB, sent over about 8 s
    client.send("POST /api/v1/parties HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_token
                + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(m_limits.maxBodyBytes + kChunks * chunk.size()) + "\r\n\r\n");
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 413);
    bool cutOff = false;
    for (int sent = 0; sent < kChunks && !cutOff; ++sent) {
        client.send(chunk);
        cutOff = client.closedByServer(200);
    }
    EXPECT_FALSE(cutOff) << "the connection was closed under a client still sending its body steadily";
    // Once it has gone quiet, the connection closes.
    EXPECT_TRUE(client.closedByServer());
}

// A client that pauses while it sends a refused body (starved of the processor, or its line handing over)
// still reads its answer once it has sent all: the connection is not closed under it for a short quiet.
TEST_F(HttpTest, ARefusedBodyThatPausesOnTheWayStillGetsItsAnswer)
{
    const QByteArray part(1024 * 1024, ' ');
    // A sign-in body may be 64 KiB. After the first part, more than the system buffers without the service
    // reading.
    constexpr int kParts = 8;
    struct Case
    {
        const char *name;
        QByteArray head;
        QByteArray first; // of the body, before the pause
    };
    const Case cases[] = {
        {"its head announces too much",
         request("POST", "/auth/login",
                 "Content-Length: " + QByteArray::number(kParts * part.size()) + "\r\n"),
         part},
        {"a chunk passes the limit", request("POST", "/auth/login", "Transfer-Encoding: chunked\r\n"),
         QByteArray::number(kParts * part.size(), 16) + "\r\n" + part},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A pause of seconds, as of a client starved of the processor or a line handing over.
        const auto answer =
            sendWholeThenRead(m_port, {c.head + c.first, QList<QByteArray>(kParts - 1, part).join()}, 2500);
        if (!answer.has_value()) {
            ADD_FAILURE() << "the connection broke under the client before it had sent all";
            continue;
        }
        EXPECT_EQ(answer->status, 413);
        EXPECT_EQ(errorOf(answer->body), QStringLiteral("That file or request is too large."));
    }
}

class HttpFullTest : public HttpTest
{
protected:
    HttpFullTest()
    {
        m_limits.connections.maxConnections = 8;
        m_limits.connections.maxPerAddress = 4;
    }
};

// When every connection is taken, a client from an address that holds fewer still gets in, at the cost of
// the address that holds the most; that one cannot get more.
TEST_F(HttpFullTest, AClientFromAnotherAddressGetsInWhenEveryConnectionIsTaken)
{
    m_token = ownerToken().toLatin1();
    m_network.clearConnectionCache();
    std::vector<std::unique_ptr<RawClient>> held;
    for (const char *address : {"127.0.0.2", "127.0.0.3"}) {
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<RawClient>(m_port, QHostAddress(QLatin1String(address))));
            // Some in the middle of a head, some between requests.
            if (i % 2 == 0)
                held.back()->send("GET /api/v1/firm HTTP/1.1\r\n");
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        RawClient client(m_port, QHostAddress(QStringLiteral("127.0.0.4")));
        client.send(request("GET", "/firm"));
        const auto answer = client.answer();
        ASSERT_TRUE(answer.has_value()) << "a client of an address that holds none was turned away";
        EXPECT_EQ(answer->status, 200);
    }
    const auto open = [&held] {
        return std::count_if(held.begin(), held.end(), [](const auto &c) { return !c->closedByServer(0); });
    };
    EXPECT_TRUE(waitUntil([&] { return open() < 8; }));
    EXPECT_GE(open(), 4) << "more made room than were needed";
}

// --- Bodies on their way in
// -----------------------------------------------------------------------------------

// The service with a folder of its own for the bodies it keeps in files, a small memory budget for bodies,
// and a restore held once its first part of records is committed, until the test lets it go on.
class HttpBodyTest : public HttpTest
{
protected:
    static constexpr qint64 kBodyMemory = 4 * 1024 * 1024;

    HttpBodyTest()
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("spool"));
        m_limits.connections.spoolDirectory = spool().path();
        m_limits.connections.maxBodyMemoryBytes = kBodyMemory;
        m_limits.longWorkPartDone = [this] {
            if (m_held.exchange(true))
                return;
            m_letGo.tryAcquire(1, 20000);
        };
    }

    void TearDown() override
    {
        m_letGo.release();
        HttpTest::TearDown();
    }

    QDir spool() const { return QDir(m_dir.filePath(QStringLiteral("spool"))); }
    QList<qint64> spooledFiles() const { return filesOpenIn(spool()); }
    qint64 spooledBytes() const { return bytesOpenIn(spool()); }

    std::atomic<bool> m_held {false};
    QSemaphore m_letGo;
};

// With no folder named for them, large bodies went to the system's temporary folder, often a file system held
// in memory: they go beside the database, where a stop leaves nothing behind for long.
TEST_F(HttpTest, ALargeBodyIsKeptBesideTheDatabaseAndWhatAStopLeftThereGoesAtTheNextStart)
{
    const QDir bodies(databasePath() + QStringLiteral("-bodies"));
    stopService();
    QFile leftover(bodies.filePath(QStringLiteral("orvane-body-AbC123")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly)) << "no folder for bodies beside the database";
    leftover.write(QByteArray(4096, 'x'));
    leftover.close();
    QFile other(bodies.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    startService();
    EXPECT_FALSE(leftover.exists());
    EXPECT_TRUE(other.exists()) << "only the service's own leftovers go";

    m_token = ownerToken().toLatin1();
    const QByteArray body = "{\"backup\":\"" + QByteArray(1024 * 1024, 'a') + "\"}";
    RawClient client(m_port);
    client.send(request("POST", "/firms/restore",
                        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n"));
    client.send(body.left(512 * 1024));
    EXPECT_TRUE(waitUntil([&] { return bytesOpenIn(bodies) >= 512 * 1024; }))
        << "the part sent is not in a file beside the database";
    client.send(body.mid(512 * 1024));
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 400);
    EXPECT_TRUE(waitUntil([&] { return filesOpenIn(bodies).isEmpty(); }));
}

TEST_F(HttpBodyTest, ALargeBodyIsKeptInAFileAsItArrivesAndTheFileGoesWithItsRequest)
{
    m_token = ownerToken().toLatin1();
    const QByteArray body = "{\"backup\":\"" + QByteArray(3 * 1024 * 1024, 'a') + "\"}";
    RawClient client(m_port);
    client.send(request("POST", "/firms/restore",
                        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n"));
    client.send(body.left(2 * 1024 * 1024));
    EXPECT_TRUE(waitUntil([this] { return spooledBytes() >= 2 * 1024 * 1024; }))
        << "the part sent is not in a file but " << spooledBytes() << " bytes";
    client.send(body.mid(2 * 1024 * 1024));
    const auto answer = client.answer();
    ASSERT_TRUE(answer.has_value());
    // Read whole from its file and judged by the route.
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(errorOf(answer->body), QStringLiteral("That file is not a backup from this app."));
    EXPECT_TRUE(waitUntil([this] { return spooledFiles().isEmpty() && spool().isEmpty(QDir::Files); }))
        << "the file stayed behind";
}

TEST_F(HttpBodyTest, BodiesBeingHandledTakeNoMoreMemoryThanTheServiceAllows)
{
    const QString owner = ownerToken();
    m_token = owner.toLatin1();
    // A restore of a few thousand parties, held while it stores them: its body is still taken.
    const QByteArray backup = restoreBody(3000);
    ASSERT_LT(backup.size(), kBodyMemory / 4);
    RawClient restore(m_port);
    restore.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", backup));
    ASSERT_TRUE(waitUntil([this] { return m_held.load(); })) << "the restore did not come to its hold";

    // A body that would fit alone does not fit beside it.
    const QByteArray large = "{\"backup\":\"" + QByteArray(kBodyMemory - backup.size() / 2, 'a') + "\"}";
    RawClient refused(m_port);
    refused.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", large));
    const auto busy = refused.answer();
    ASSERT_TRUE(busy.has_value()) << "the body was taken and waits";
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(errorOf(busy->body),
              QStringLiteral("The server is busy with other large requests. Please try again in a moment."));
    EXPECT_TRUE(busy->head.contains("\r\nRetry-After: "));
    // Small requests go on.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).status, 200);

    // Once the restore is done its share is free again.
    m_letGo.release();
    const auto restored = restore.answer();
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->status, 201);
    RawClient again(m_port);
    again.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", large));
    const auto judged = again.answer();
    ASSERT_TRUE(judged.has_value());
    EXPECT_EQ(judged->status, 400);
    EXPECT_TRUE(waitUntil([this] { return spooledFiles().isEmpty() && spool().isEmpty(QDir::Files); }));
}

// The service with room in files for two large bodies, and shares of it and of the memory for bodies per
// account and per address of half of it.
class HttpSharedBodyTest : public HttpBodyTest
{
protected:
    static constexpr qint64 kSpool = 8 * 1024 * 1024;

    HttpSharedBodyTest()
    {
        m_limits.connections.maxSpooledBytes = kSpool;
        m_limits.connections.maxSpooledPerAccountBytes = kSpool / 2;
        m_limits.connections.maxSpooledPerAddressBytes = kSpool / 2;
        m_limits.connections.spoolKeptFreeBytes = 0;
        m_limits.connections.maxBodyMemoryPerAccountBytes = kBodyMemory / 2;
        m_limits.connections.maxBodyMemoryPerAddressBytes = kBodyMemory / 2;
        m_limits.connections.bodyDeadlineMs = 10 * 60 * 1000; // a head that announces a body stays
    }
};

// A new account fills what it may of the memory for bodies with a whole junk restore waiting behind a restore
// of another company, and announces large restores it never sends: the other company's till bill and its
// next restore are still taken.
TEST_F(HttpSharedBodyTest, OneAccountsLargeBodiesLeaveRoomForTheOthers)
{
    const QString owner = ownerToken();
    const QByteArray backup = restoreBody(9000);
    ASSERT_GT(backup.size(), 256 * 1024) << "kept in a file";
    m_token = owner.toLatin1();
    RawClient restore(m_port);
    restore.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", backup));
    ASSERT_TRUE(waitUntil([this] { return m_held.load(); })) << "the restore did not come to its hold";

    m_token = registerBusiness(QStringLiteral("junk@new.in")).toLatin1();
    const QHostAddress from(QStringLiteral("127.0.0.2"));
    const QByteArray junk = "{\"backup\":\"" + QByteArray(kBodyMemory - backup.size() - 16 - 14, 'a') + "\"}";
    RawClient junkClient(m_port, from);
    junkClient.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", junk));
    // Its file is there from its head until the whole of it is read.
    ASSERT_TRUE(waitUntil([this] { return !spooledFiles().isEmpty(); }));
    ASSERT_TRUE(waitUntil([this] { return spooledFiles().isEmpty(); })) << "the junk was not read";
    std::vector<std::unique_ptr<RawClient>> heads;
    for (int i = 0; i < 2; ++i) {
        heads.push_back(std::make_unique<RawClient>(m_port, from));
        heads.back()->send(request(
            "POST", "/firms/restore",
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(kSpool / 2) + "\r\n"));
    }
    ASSERT_TRUE(waitUntil([this] { return spooledFiles().size() == 2; }));

    const Answer bill = call("POST", QStringLiteral("/invoices"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                          {QStringLiteral("isCash"), true},
                                          {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                          {QStringLiteral("lines"), linesComingTo(100)}});
    EXPECT_EQ(bill.status, 201) << qPrintable(bill.errorMessage());
    const auto junkAnswer = junkClient.answer();
    ASSERT_TRUE(junkAnswer.has_value()) << "the junk holds more than its account's share of memory";
    EXPECT_EQ(junkAnswer->status, 503);

    m_letGo.release();
    const auto restored = restore.answer();
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->status, 201);
    m_token = owner.toLatin1();
    RawClient again(m_port);
    again.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", backup));
    const auto second = again.answer();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->status, 201) << errorOf(second->body).toStdString();
    for (const auto &head : heads)
        EXPECT_FALSE(head->closedByServer(0));
}

// --- The spool of large bodies
// ------------------------------------------------------------------------------

// The limits of the service as they stand, their sizes scaled down 64 times, so that a test fills the spool
// as a client fills the real one.
class HttpSpoolTest : public HttpTest
{
protected:
    static constexpr qint64 kScale = 64;

    HttpSpoolTest()
    {
        const ServiceLimits real;
        devserver::ConnectionLimits &c = m_limits.connections;
        c.spoolAboveBytes = real.connections.spoolAboveBytes / kScale;
        c.maxSpooledBytes = real.connections.maxSpooledBytes / kScale;
        c.maxSpooledPerAccountBytes = real.connections.maxSpooledPerAccountBytes / kScale;
        c.maxSpooledPerAddressBytes = real.connections.maxSpooledPerAddressBytes / kScale;
        c.spoolKeptFreeBytes = real.connections.spoolKeptFreeBytes / kScale;
        c.maxBodyMemoryBytes = real.connections.maxBodyMemoryBytes / kScale;
        c.maxBodyMemoryPerAccountBytes = real.connections.maxBodyMemoryPerAccountBytes / kScale;
        c.maxBodyMemoryPerAddressBytes = real.connections.maxBodyMemoryPerAddressBytes / kScale;
        m_limits.maxRestoreBytes = real.maxRestoreBytes / kScale;
        c.bodyDeadlineMs = 1000;
    }

    QDir bodies() const { return QDir(databasePath() + QStringLiteral("-bodies")); }

    // The owner's restore of the demo company's own backup, with `padding` blanks of JSON in it.
    QByteArray ownersRestore(qsizetype padding)
    {
        const Answer backup = call("GET", QStringLiteral("/backup"), ownerToken());
        EXPECT_EQ(backup.status, 200);
        return "{\"backup\":" + QJsonDocument(backup.object()).toJson(QJsonDocument::Compact)
            + QByteArray(padding, ' ') + '}';
    }

    using ServiceLimits = devserver::ServiceLimits;
};

// Six new accounts on three addresses held the whole spool with restore bodies they never finished, and the
// owner's real restore was refused 503 (for hours, by the deadline). Any four new accounts, on two addresses,
// each sending as many bodies as it likes as fast as it likes, leave the room for another company's restore.
TEST_F(HttpSpoolTest, AnyFourNewAccountsLeaveRoomForAnotherCompanysRestore)
{
    // The owner's restore of 30 MiB, scaled as the limits are.
    const QByteArray owners = ownersRestore(30 * 1024 * 1024 / kScale);
    const qint64 each = m_limits.maxRestoreBytes - 1;
    const qint64 sentEach = each - 1024;
    std::vector<std::unique_ptr<RawClient>> senders;
    for (int account = 0; account < 4; ++account) {
        m_token = registerBusiness(QStringLiteral("filler%1@new.in").arg(account)).toLatin1();
        const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + account / 2));
        for (int body = 0; body < 2; ++body) {
            senders.push_back(std::make_unique<RawClient>(m_port, from));
            senders.back()->send(request("POST", "/firms/restore",
                                         "Content-Type: application/json\r\nContent-Length: "
                                             + QByteArray::number(each) + "\r\n")
                                 + QByteArray(sentEach, ' '));
        }
    }
    // Each body is held whole, or refused with 503 once its account or address has no more room.
    std::vector<int> answered(senders.size(), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            qint64 held = 0;
            for (size_t i = 0; i < senders.size(); ++i) {
                if (const auto answer = senders[i]->answer(0))
                    answered[i] = answer->status;
                if (senders[i]->unsent() > 0)
                    return false;
                if (answered[i] == 0)
                    held += sentEach;
            }
            return bytesOpenIn(bodies()) == held;
        },
        30000));
    for (const int status : answered)
        EXPECT_TRUE(status == 0 || status == 503) << status;
    EXPECT_LE(bytesOpenIn(bodies()), 4 * m_limits.connections.maxSpooledPerAccountBytes);

    m_token = ownerToken().toLatin1();
    RawClient restore(m_port);
    restore.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", owners));
    const auto restored = restore.answer(60000);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->status, 201) << errorOf(restored->body).toStdString();
}

// A restore sent at a real slow line's pace, every `pace` ms a part of `rate` bytes a second, with one pause
// of `pauseMs` once `pauseAt` bytes are sent; the answer, or none once `timeoutMs` is over.
std::optional<RawAnswer> sendPaced(RawClient &client, const QByteArray &body, qint64 rate,
                                   qint64 pauseAt = -1, int pauseMs = 0, int timeoutMs = 60000)
{
    constexpr int kPace = 100;
    const qsizetype part = std::max<qint64>(rate * kPace / 1000, 1);
    qsizetype sent = 0;
    bool paused = false;
    std::optional<RawAnswer> answer;
    QElapsedTimer pace;
    pace.start();
    waitUntil(
        [&] {
            if (sent < body.size()
                && pace.elapsed() >= (paused || sent < pauseAt || pauseAt < 0 ? kPace : pauseMs)) {
                if (pauseAt >= 0 && sent >= pauseAt)
                    paused = true;
                client.send(body.mid(sent, part));
                sent += part;
                pace.restart();
            }
            return (answer = client.answer(0)).has_value();
        },
        timeoutMs);
    EXPECT_TRUE(!answer || answer->status >= 400 || sent >= body.size())
        << "answered before the body was sent";
    return answer;
}

// A genuine restore over a rural line (48 KiB/s) was refused 408 once its first windows were over, and one at
// 200 KiB/s with a mobile hand-over's pause likewise: a body that keeps to a slow real line's rate, averaged
// since it began with its pauses, keeps its room.
TEST_F(HttpSpoolTest, ARestoreOverASlowRealLineIsTakenPausesIncluded)
{
    struct Case
    {
        const char *name;
        qint64 rate;
        qint64 pauseAt;
        int pauseMs;
        qsizetype size;
    };
    const Case cases[] = {
        {"a steady 48 KiB/s", 48 * 1024, -1, 0, 160 * 1024},
        {"200 KiB/s with one pause", 200 * 1024, 150 * 1024, 2500, 400 * 1024},
    };
    m_token = ownerToken().toLatin1();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray plain = ownersRestore(0);
        const QByteArray body = ownersRestore(std::max<qsizetype>(c.size - plain.size(), 0));
        RawClient client(m_port);
        client.send(request(
            "POST", "/firms/restore",
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"));
        const auto answer = sendPaced(client, body, c.rate, c.pauseAt, c.pauseMs);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 201) << errorOf(answer->body).toStdString();
    }
}

// A body slower than any real line keeps its room while no one else needs it; a caller who needs room takes
// it from the slowest such body first, and a slow one that is not in the way keeps on.
class HttpSlowBodiesTest : public HttpSpoolTest
{
protected:
    HttpSlowBodiesTest()
    {
        devserver::ConnectionLimits &c = m_limits.connections;
        c.maxSpooledBytes = 700 * 1024;
        c.maxSpooledPerAccountBytes = c.maxSpooledBytes;
        c.maxSpooledPerAddressBytes = c.maxSpooledBytes;
        c.minSpooledBytesPerSecond = 256 * 1024;
        c.spooledPauseMs = 300;
        c.spoolKeptFreeBytes = 0;
        c.bodyDeadlineMs = 60 * 1000;
    }
};

TEST_F(HttpSlowBodiesTest, ASlowBodyGivesItsRoomOnlyWhenAnotherNeedsItSlowestFirst)
{
    const QByteArray owners = ownersRestore(300 * 1024);
    std::vector<std::unique_ptr<RawClient>> slow;
    for (const qsizetype upFront : {200 * 1024, 300 * 1024}) {
        m_token = registerBusiness(QStringLiteral("slow%1@new.in").arg(upFront)).toLatin1();
        slow.push_back(std::make_unique<RawClient>(m_port, QHostAddress(QStringLiteral("127.0.0.2"))));
        slow.back()->send(request("POST", "/firms/restore",
                                  "Content-Type: application/json\r\nContent-Length: "
                                      + QByteArray::number(m_limits.maxRestoreBytes - 1) + "\r\n")
                          + QByteArray(upFront, ' '));
    }
    // Both trickle on, far below the least rate, for longer than the pauses allowed.
    QElapsedTimer pace;
    pace.start();
    const auto trickle = [&] {
        if (pace.elapsed() < 100)
            return;
        for (const auto &client : slow)
            client->send(QByteArray(1024, ' '));
        pace.restart();
    };
    QElapsedTimer held;
    held.start();
    bool refused = false;
    waitUntil(
        [&] {
            trickle();
            refused = refused || slow[0]->answer(0) || slow[1]->answer(0);
            return refused;
        },
        2500);
    EXPECT_FALSE(refused) << "a slow body lost its room while no one needed it";

    m_token = ownerToken().toLatin1();
    RawClient real(m_port);
    real.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", owners));
    std::optional<RawAnswer> restored;
    waitUntil(
        [&] {
            trickle();
            return (restored = real.answer(0)).has_value();
        },
        30000);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->status, 201) << errorOf(restored->body).toStdString();
    const auto slowest = slow[0]->answer();
    ASSERT_TRUE(slowest.has_value()) << "the slowest body kept its room";
    EXPECT_EQ(slowest->status, 408);
    EXPECT_TRUE(errorOf(slowest->body).contains(QStringLiteral("too slowly")));
    trickle();
    EXPECT_FALSE(slow[1]->answer(300).has_value()) << "a slow body that was not in the way lost its room";
}

// Twenty registrations on five addresses, each re-opening every body refused and filling it again at once,
// held the whole spool, and another company's real restore was refused 503: the shares of a login and of
// an address, taken together, leave room for it.
TEST_F(HttpSpoolTest, TwentyLoginsOnFiveAddressesLeaveRoomForAnotherCompanysRestore)
{
    const QByteArray owners = ownersRestore(30 * 1024 * 1024 / kScale);
    const qint64 each = m_limits.maxRestoreBytes - 1;
    struct Sender
    {
        QByteArray token;
        QHostAddress from;
        std::unique_ptr<RawClient> client;
    };
    std::vector<Sender> senders;
    const auto open = [&](Sender &sender) {
        m_token = sender.token;
        sender.client = std::make_unique<RawClient>(m_port, sender.from);
        sender.client->send(
            request("POST", "/firms/restore",
                    "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(each) + "\r\n")
            + QByteArray(each - 1024, ' '));
    };
    for (int login = 0; login < 20; ++login) {
        senders.push_back({registerBusiness(QStringLiteral("filler%1@new.in").arg(login)).toLatin1(),
                           QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + login % 5)), nullptr});
        open(senders.back());
    }
    int reopened = 0;
    const auto reopen = [&] {
        for (Sender &sender : senders) {
            if (const auto answer = sender.client->answer(0)) {
                EXPECT_TRUE(answer->status == 503 || answer->status == 408) << answer->status;
                open(sender);
                ++reopened;
            }
        }
    };
    // Until every body is held or refused, then once more each refused one.
    std::vector<std::optional<RawAnswer>> first(senders.size());
    ASSERT_TRUE(waitUntil(
        [&] {
            bool all = true;
            for (size_t i = 0; i < senders.size(); ++i) {
                if (!first[i])
                    first[i] = senders[i].client->answer(0);
                all = all && (first[i] || senders[i].client->unsent() == 0);
            }
            return all;
        },
        60000));
    for (size_t i = 0; i < senders.size(); ++i) {
        if (first[i]) {
            EXPECT_TRUE(first[i]->status == 503 || first[i]->status == 408) << first[i]->status;
            open(senders[i]);
            ++reopened;
        }
    }

    m_token = ownerToken().toLatin1();
    RawClient restore(m_port);
    restore.send(request("POST", "/firms/restore", "Content-Type: application/json\r\n", owners));
    std::optional<RawAnswer> restored;
    waitUntil(
        [&] {
            reopen();
            return (restored = restore.answer(0)).has_value();
        },
        60000);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->status, 201) << errorOf(restored->body).toStdString();
    EXPECT_GT(reopened, 0) << "no body of theirs was refused: the test filled nothing";
}

} // namespace
} // namespace orvane::test
