// The client against the local service over a slow line: what the service refuses before it has a whole
// body reaches the program as the service's own sentence.
#include "core/api_client.h"
#include "core/api_exception.h"
#include "data/repositories/auth_repository.h"
#include "support/e2e/service_fixture.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

// A line between the program and the service that carries what the program sends at `rate` bytes a
// second, and what the service answers at once. What it has not carried yet stays with the program (the
// line reads a second of it ahead at most), as on a real slow uplink.
class SlowLine : public QObject
{
public:
    SlowLine(quint16 servicePort, qint64 rate)
        : m_servicePort(servicePort)
        , m_rate(rate)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // What the line holds in flight is small from the first packet, as over a real line: a connection
        // takes the window and the segment size of its listener, and the program's system sizes what it
        // sends ahead by them (over loopback's own it takes megabytes at once).
        const int buffer = 8 * 1024;
        const int segment = 1400;
        setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        setsockopt(int(m_server.socketDescriptor()), IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *program = m_server.nextPendingConnection())
                carry(program);
        });
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    static constexpr int kTickMs = 50;

    void carry(QTcpSocket *program)
    {
        program->setParent(this);
        // What the line has not carried yet stays with the program, but for a second of the line's rate.
        program->setReadBufferSize(m_rate);
        program->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024);
        auto *service = new QTcpSocket(this);
        service->connectToHost(QHostAddress::LocalHost, m_servicePort);
        auto *tick = new QTimer(program);
        tick->setInterval(kTickMs);
        // What it may carry grows with the time that passed, not with the ticks that came: a tick that a
        // loaded machine holds back does not slow the line. It saves up a second's worth at most.
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        auto due = std::make_shared<qint64>(0);
        connect(tick, &QTimer::timeout, program, [program, service, since, due, rate = m_rate] {
            *due = std::min(*due + rate * since->restart() / 1000, rate);
            if (service->state() != QAbstractSocket::ConnectedState || *due <= 0)
                return;
            const QByteArray part = program->read(*due);
            *due -= part.size();
            if (!part.isEmpty())
                service->write(part);
        });
        tick->start();
        connect(service, &QTcpSocket::readyRead, program,
                [program, service] { program->write(service->readAll()); });
        connect(service, &QTcpSocket::disconnected, program, [program] { program->disconnectFromHost(); });
        connect(program, &QTcpSocket::disconnected, service, [service] { service->disconnectFromHost(); });
    }

    QTcpServer m_server;
    quint16 m_servicePort;
    qint64 m_rate;
};

class SlowLineTest : public ServiceFixture
{ };

// A restore the service refuses before it has all of it: the program read "Connection closed" (a network
// failure, and Qt sent it again to the same end) where the service had answered why. Over a line of
// 96 KiB/s, the body well past what the line holds in flight, each refusal reaches the program with its
// sentence.
TEST_F(SlowLineTest, ARefusalBeforeTheWholeBodyReachesTheProgramWithItsSentence)
{
    struct Case
    {
        const char *name;
        qint64 maxRestoreBytes;
        qint64 maxSpooledBytes;
        int status;
        QString message;
    };
    const Case cases[] = {
        {"too large", 64 * 1024, 1024LL * 1024 * 1024, 413,
         QStringLiteral("That file or request is too large.")},
        {"no room", 128LL * 1024 * 1024, 256 * 1024, 503,
         QStringLiteral("The server is busy with other large requests. Please try again in a moment.")},
    };
    const QJsonObject backup {{QStringLiteral("backup"), QString(1024 * 1024, QLatin1Char('a'))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (m_service)
            m_service->stop();
        ServiceSetup setup;
        setup.limits.maxRestoreBytes = c.maxRestoreBytes;
        setup.limits.connections.maxSpooledBytes = c.maxSpooledBytes;
        setup.limits.connections.spoolKeptFreeBytes = 0;
        startService(setup);
        SlowLine line(QUrl(m_service->baseUrl()).port(), 96 * 1024);
        m_api = m_stores.ownedClientAt(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(line.port())),
                                       ApiClient::Timeouts {5000ms, 60000ms});
        AuthRepository auth(*m_api, m_stores.prefs);
        runTask(auth.login(seed().ownerEmail, kDemoPassword), kRigWait);
        try {
            runTask(m_api->post(QStringLiteral("/firms/restore"), backup), 120000);
            ADD_FAILURE() << "the restore was taken";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.status(), c.status) << e.message().toStdString();
            EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
            EXPECT_FALSE(e.offline());
        }
        m_api.reset();
    }
}

} // namespace
} // namespace orvane::test
