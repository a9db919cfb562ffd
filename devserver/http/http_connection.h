#pragma once

#include "http/byte_budget.h"
#include "http/http_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QTemporaryFile;
class QTimer;

namespace orvane::devserver {

// The key of a client address in the shares of the room for bodies: an IPv6 address by its /64.
QString addressKey(const QHostAddress &address);

// One client connection of the HttpServer: reads requests one after the other, refuses what breaks the
// limits, and writes each answer when its responder sends it. Deletes itself when the socket closes.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    // What the bodies of all connections share: memory, and room in temporary files; and how room in the
    // files is taken back from a slow body for a connection that has none (true when some was).
    struct Budgets
    {
        std::shared_ptr<ByteBudget> memory;
        std::shared_ptr<ByteBudget> files;
        std::function<bool(const HttpConnection &asking, ByteBudget::Short)> freeFileRoom;
    };

    // `limits` must outlive the connection.
    HttpConnection(QTcpSocket *socket, const HttpServer::Handler &handler,
                   const HttpServer::HeadCheck &headCheck, const ConnectionLimits &limits, Budgets budgets,
                   QObject *parent);
    ~HttpConnection() override;

    // Writes the answer of request `serial`; ignored unless that request is the one waiting for it.
    void respond(quint64 serial, HttpResponse response);
    // Whether the client closed the connection (it goes once that is handled).
    bool isClosed() const { return m_closed; }
    // Whether it waits for its client (between requests, or while a request arrives) rather than on an
    // answer being made or an answer given.
    bool waitsOnClient() const;
    // Closes to make room for another client: at once when it is between requests, otherwise with a 503.
    void makeRoom();
    // The rate its body kept in a file came at since its head, in bytes a second, when that is slower than
    // a real line (ConnectionLimits::minSpooledBytesPerSecond); none otherwise.
    std::optional<double> slowRate() const;
    // What its body takes of the room in files; null when none is arriving.
    const ByteBudget::Hold *fileHold() const { return m_fileHold.get(); }
    // Refuses its slow body with 408, giving its room back to another.
    void refuseSlow();

    // A request head (request line and headers) may be at most this long.
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    // A connection that sends nothing for this long while a request is incomplete, or between requests,
    // is closed.
    static constexpr int kIdleMs = 60 * 1000;
    // After a refusal that leaves part of a request unread, the rest is read and dropped so that the client
    // gets to read the answer (closing with unread bytes resets the connection under it, and a client that
    // sends its whole body before it reads, as most do, reads nothing before): until all its head announced
    // is here, or more than kMaxDrainBytes; and for kDrainMs at a time, as long as it sent at a slow real
    // line's rate (ConnectionLimits::minSpooledBytesPerSecond) in that time, however it paused in between
    // (so for kMaxDrainBytes at that rate at most); then the connection closes.
    static constexpr int kDrainMs = 5 * 1000;
    static constexpr qint64 kMaxDrainBytes = 256LL * 1024 * 1024;

Q_SIGNALS:
    // The connection no longer takes one of the server's places: its request was refused (what is left of
    // it is dropped for a moment) or it closed. Emitted once.
    void released();
    // The connection closed, by the client or by us.
    void closed();

private:
    void close();
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Handling, Draining };

    void readInput();
    void process();
    bool parseHead(const QByteArray &head);
    void startBody();
    bool takeBody();
    bool takeChunks();
    // Moves the body to a temporary file from here on. False, the request refused, when there is no room.
    bool spool();
    // Keeps the next bytes of the body (in memory while it is small, in its file otherwise), taking their
    // room of the budgets as they arrive. False, the request refused, when there is no room for them.
    bool appendBody(const char *data, qsizetype size);
    // Takes `bytes` more room in the files, from slow bodies when there is too little. False, the request
    // refused, when there is none.
    bool growFile(qint64 bytes);
    void checkBodyDeadline();
    void dispatch();
    void refuse(int status, const QString &message, const QString &code, const HttpHeaders &headers = {});
    // 503: the service has no room for the body now.
    void refuseBusy();
    // Answers `response` and closes, reading no more of the request.
    void refuseWith(const HttpResponse &response);
    void write(const HttpResponse &response, bool keepAlive);
    void resume();
    void release();

    QTcpSocket *m_socket;
    const HttpServer::Handler &m_handler;
    const HttpServer::HeadCheck &m_headCheck;
    const ConnectionLimits &m_limits;
    Budgets m_budgets;
    QTimer *m_idle;
    QTimer *m_headDeadline; // runs from the first byte of a request head until the head is complete
    QTimer *m_bodyDeadline; // runs while a request body arrives (checkBodyDeadline)
    QElapsedTimer m_bodyClock; // since the head of the body that arrives
    QTimer *m_drainEnd = nullptr; // after a refusal: closes a client that sends too slowly, or no more
    qint64 m_drained = 0;
    qint64 m_drainedBefore = 0; // what was drained when m_drainEnd last started
    qint64 m_unread = -1; // of the body of the request at hand, not yet read from the socket; -1: not known
    qint64 m_drainLeft = -1; // of the body its head announced, once refused; -1 when it did not say
    State m_state = State::Head;
    QByteArray m_buffer; // received and not yet parsed
    HttpRequest m_request;
    bool m_keepAlive = true;
    qint64 m_bodyLimitBytes = 0;
    qint64 m_remaining = 0; // of the body (Content-Length) or of the current chunk
    qint64 m_bodyBytes = 0; // of the body received so far
    std::unique_ptr<ByteBudget::Hold> m_memoryHold; // what the body in memory takes of the budget
    std::unique_ptr<ByteBudget::Hold> m_fileHold; // what the body in `m_spool` may take of the budget
    std::unique_ptr<QTemporaryFile> m_spool; // the body, once it is kept in a file
    qsizetype m_trailerBytes = 0;
    quint64 m_serial = 0;
    bool m_closed = false;
    bool m_released = false;
};

} // namespace orvane::devserver
