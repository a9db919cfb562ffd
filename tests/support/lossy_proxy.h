#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace orvane::test {

// A loopback proxy in front of a real service that can lose one answer: once armed, the next request whose
// first line starts with the given prefix (e.g. "POST /api/v1/invoices") reaches the service and is handled
// there, but its answer is either held back for a while (past a client's receive time-out) or dropped with
// the connection; or the request is kept from the service and refused after a while, as a gateway in front
// of it would. Everything else passes through unchanged.
class LossyProxy : public QObject
{
    Q_OBJECT

public:
    enum class Loss { none, hold, drop, refuse };

    // Forwards to 127.0.0.1:`targetPort`; listens on a free port.
    explicit LossyProxy(quint16 targetPort, QObject *parent = nullptr);
    ~LossyProxy() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>/api/v1"
    QUrl base() const;

    void holdNextAnswer(const QByteArray &requestPrefix, int holdMs);
    // Drops the answers of the next `times` such requests (the network stack may resend a request once when
    // a reused connection closes before the answer).
    void dropNextAnswer(const QByteArray &requestPrefix, int times = 1);

    // Answers the next such request itself after `holdMs`, with `status` and no body, never passing it on.
    void refuseNextRequest(const QByteArray &requestPrefix, int status, int holdMs);

    // Stands for a service that stopped (a paused process): connections are still taken, but nothing sent
    // reaches the service until resume(), which passes on all that was sent meanwhile, in the order the
    // connections came, even for a client that gave up and closed its connection (the service still reads
    // what its socket holds). What such a client sent may reach the service `lateMs` after the rest: the
    // service handles writes on a thread of their own, beside the reads, so a write can land after the
    // answers to reads sent after it.
    void pause();
    void resume(int lateMs = 0);

    // How many answers were lost so far.
    int lost() const { return m_lost; }

private:
    struct Pipe;
    void onConnection();
    void fromClient(Pipe *pipe);
    void fromService(Pipe *pipe);
    void refuse(Pipe *pipe);
    void close(Pipe *pipe);
    void forward(Pipe *pipe, const QByteArray &bytes);

    quint16 m_targetPort;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Pipe *> m_pipes;
    Loss m_loss = Loss::none;
    QByteArray m_prefix;
    int m_holdMs = 0;
    int m_status = 0;
    int m_times = 0;
    int m_lost = 0;
    bool m_paused = false;
    QList<Pipe *> m_order; // the pipes, in the order their connections came
};

} // namespace orvane::test
