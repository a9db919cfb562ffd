/*
 * Talks HTTP to Tally over a raw socket, one connection for each request. TallyClient::exchange
 * builds the request text, starts an Exchange and suspends on ExchangeDone. Socket signals feed
 * read(), which parses the header and collects the body; every ending, good or bad, goes through
 * finish(), which stores the outcome and queues the waiting coroutine's resumption. exportXml,
 * send and isRunning sit on top of exchange, and version and companies on top of exportXml. The
 * client lists its exchanges so that cancel() can delete them, and deletion also ends in finish().
 */
#include "data/tally/tally_client.h"

#include "data/tally/tally_decoder.h"
#include "data/tally/tally_readers.h"
#include "data/tally/tally_requests.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// One request to Tally on its own connection, read to the end of the answer. Written over a plain socket:
// the HTTP layer of the toolkit sends a request again by itself when the connection drops before the answer,
// and an import sent twice is two vouchers in Tally.
class Exchange : public QObject
{
public:
    using Failure = TallyExchangeFailure;

    // Held by shared pointer, so the waiting coroutine can still read the result after the
    // Exchange has been deleted.
    struct Outcome
    {
        Failure failure = Failure::None;
        QString description;
        QByteArray body;
    };

    // Starts connecting at once. The connect timer runs until the connection stands; the receive
    // timer takes over when the request is written.
    Exchange(const QString &host, int port, QByteArray request, std::chrono::milliseconds connect,
             std::chrono::milliseconds receive, qint64 cap, QObject *parent)
        : QObject(parent)
        , m_outcome(std::make_shared<Outcome>())
        , m_request(std::move(request))
        , m_cap(cap)
    {
        m_socket = new QTcpSocket(this);
        m_socket->setProxy(QNetworkProxy::NoProxy);
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        m_receiveTimer.setInterval(receive);
        QObject::connect(&m_connectTimer, &QTimer::timeout, this,
                         [this] { finish(Failure::Connect, QStringLiteral("connect time-out")); });
        QObject::connect(&m_receiveTimer, &QTimer::timeout, this,
                         [this] { finish(Failure::ReceiveTimeout, QStringLiteral("receive time-out")); });
        QObject::connect(m_socket, &QTcpSocket::connected, this, [this] {
            m_connectTimer.stop();
            // Divides the two phases: an error before this point is a connect failure, a later one
            // is a broken or finished answer.
            m_sent = true;
            m_socket->write(m_request);
            m_receiveTimer.start();
        });
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, this,
                         [this](QAbstractSocket::SocketError error) {
                             // Once the request is out, a close by the other side is not an error
                             // in itself, as it may mark the end of the answer. The bytes still
                             // buffered are read first, then ended() judges whether the answer is
                             // whole.
                             if (error == QAbstractSocket::RemoteHostClosedError && m_sent) {
                                 read();
                                 ended();
                             } else if (!m_sent) {
                                 finish(Failure::Connect, m_socket->errorString());
                             } else {
                                 finish(Failure::Other, m_socket->errorString());
                             }
                         });
        // Can follow the error handler for the same close; read() and ended() then return at once
        // because m_done is set.
        QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            if (m_sent) {
                read();
                ended();
            }
        });
        m_connectTimer.start(connect);
        m_socket->connectToHost(host, quint16(port));
    }

    // Deleting a running exchange still reports an outcome, so its caller is not left suspended.
    // After a normal end this does nothing, since finish() keeps the first result.
    ~Exchange() override { finish(Failure::Other, QStringLiteral("cancelled")); }

    bool done() const { return m_done; }
    std::shared_ptr<Outcome> outcome() const { return m_outcome; }
    std::function<void()> onDone;

private:
    void read()
    {
        if (m_done)
            return;
        // Restarting the timer on each arrival makes it limit the gap between pieces, not the
        // total time of a long answer.
        m_receiveTimer.start();
        m_data += m_socket->readAll();
        // Bounds the raw buffer. The extra 64 KiB leaves room for the header and chunk framing;
        // the body itself is held to the exact cap further on.
        if (m_data.size() > m_cap + 65536) {
            finish(Failure::TooLarge, {});
            return;
        }
        // The header can arrive in several pieces, so parsing waits for the blank line and then
        // happens once.
        if (m_headerEnd < 0) {
            m_headerEnd = m_data.indexOf("\r\n\r\n");
            if (m_headerEnd < 0)
                return;
            const QList<QByteArray> lines = m_data.left(m_headerEnd).split('\n');
            // From "HTTP/1.1 404 Not Found" come status 404 and reason "Not Found". A status that
            // is not a number becomes 0, which complete() refuses.
            const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
            m_status = status.value(1).toInt();
            m_reason = QString::fromLatin1(lines.value(0).trimmed()).section(u' ', 2);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    m_length = value.toLongLong();
                else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                    m_chunked = true;
            }
            m_data.remove(0, m_headerEnd + 4);
        }
        // A declared length above the cap is refused before the body is collected.
        if (m_length > m_cap) {
            finish(Failure::TooLarge, {});
            return;
        }
        // Chunked framing wins over a length. With neither, nothing completes here and the body
        // runs until the connection closes.
        if (m_chunked)
            unchunk();
        else if (m_length >= 0 && m_data.size() >= m_length)
            complete(m_data.left(m_length));
    }

    // Takes whole chunks off the front of the data; complete once the last (empty) chunk came.
    void unchunk()
    {
        for (;;) {
            const qsizetype lineEnd = m_data.indexOf("\r\n");
            if (lineEnd < 0)
                return;
            bool ok = false;
            // The size is hexadecimal, and an extension after a semicolon is cut off: "1a;x" means
            // 26 bytes.
            const qint64 size = m_data.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                finish(Failure::Other, QStringLiteral("bad chunked answer"));
                return;
            }
            if (size == 0) {
                complete(m_body);
                return;
            }
            // Waits for the size line, its line end, the data and the line end after it. For "5"
            // followed by "hello" that is 1 + 2 + 5 + 2 = 10 bytes.
            if (m_data.size() < lineEnd + 2 + size + 2)
                return;
            m_body += m_data.mid(lineEnd + 2, size);
            m_data.remove(0, lineEnd + 2 + size + 2);
            if (m_body.size() > m_cap) {
                finish(Failure::TooLarge, {});
                return;
            }
        }
    }

    // The connection ended: an answer without a length ends with it.
    void ended()
    {
        if (m_done)
            return;
        // Only an answer with a full header and neither length nor chunks may end by closing;
        // otherwise the close cut it short.
        if (m_headerEnd >= 0 && m_length < 0 && !m_chunked)
            complete(m_data);
        else
            finish(Failure::Other, QStringLiteral("Tally closed the connection before it answered"));
    }

    void complete(const QByteArray &body)
    {
        // Anything outside 2xx fails, redirects included.
        if (m_status < 200 || m_status > 299) {
            finish(Failure::Other, QStringLiteral("HTTP %1 %2").arg(m_status).arg(m_reason).trimmed());
            return;
        }
        if (body.size() > m_cap) {
            finish(Failure::TooLarge, {});
            return;
        }
        // Must be stored before finish(), which clears the buffers that `body` may refer to.
        m_outcome->body = body;
        finish(Failure::None, {});
    }

    void finish(Failure failure, const QString &description)
    {
        if (m_done)
            return;
        // Set before abort() and onDone, so that signals raised while closing find the exchange
        // already done and cannot change its outcome.
        m_done = true;
        m_outcome->failure = failure;
        m_outcome->description = description;
        if (failure != Failure::None)
            m_outcome->body.clear();
        m_data.clear();
        m_body.clear();
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_socket->abort();
        if (onDone)
            onDone();
    }

    std::shared_ptr<Outcome> m_outcome;
    QTcpSocket *m_socket = nullptr;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QByteArray m_request;
    qint64 m_cap;
    QByteArray m_data;
    QByteArray m_body;
    // -1 until the header is complete; m_length likewise stays -1 when no length was given.
    qsizetype m_headerEnd = -1;
    qint64 m_length = -1;
    bool m_chunked = false;
    int m_status = 0;
    QString m_reason;
    bool m_sent = false;
    bool m_done = false;
};

// Waits until an exchange is done, or deleted with its client; resumes from the event loop.
class ExchangeDone
{
public:
    explicit ExchangeDone(Exchange *exchange)
        : m_exchange(exchange)
        , m_outcome(exchange->outcome())
    { }

    ~ExchangeDone()
    {
        // A caller that went away first is not woken; its exchange ends with the client.
        if (m_context && m_exchange)
            m_exchange->onDone = nullptr;
    }
    // Declaring the destructor suppresses the implicit move. A moved-from awaiter has no context,
    // so its destructor leaves onDone alone.
    ExchangeDone(ExchangeDone &&) = default;

    // A deleted exchange counts as ready, because its destructor has already filled in the shared
    // outcome.
    bool await_ready() const noexcept { return !m_exchange || m_exchange->done(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_context = std::make_unique<QObject>();
        QObject *context = m_context.get();
        // The resumption is queued because finish() is still running inside the Exchange. It is
        // posted to the context object, so if the awaiter is destroyed first, the pending call is
        // dropped with it and no dead coroutine is resumed.
        m_exchange->onDone = [context, awaiting] {
            QMetaObject::invokeMethod(
                context, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        };
    }

    Exchange::Outcome await_resume() const { return *m_outcome; }

private:
    QPointer<Exchange> m_exchange;
    std::shared_ptr<Exchange::Outcome> m_outcome;
    std::unique_ptr<QObject> m_context;
};

} // namespace

TallyClient::TallyClient(QString host, int port, QObject *parent)
    : TallyClient(std::move(host), port, Limits {}, parent)
{ }

// m_base is declared before m_host and so is built first, while `host` still has its text;
// swapping the members in the class would read a moved-from string.
TallyClient::TallyClient(QString host, int port, Limits limits, QObject *parent)
    : QObject(parent)
    , m_base(u"http://"_s + host + u':' + QString::number(port))
    , m_host(std::move(host))
    , m_port(port)
    , m_limits(limits)
{ }

TallyClient::~TallyClient() = default; // exchanges under way end with it, their callers resume with a failure

QCoro::Task<TallyClient::Outcome> TallyClient::exchange(QByteArray verb, QByteArray body,
                                                        std::chrono::milliseconds receive)
{
    QByteArray request = verb + " / HTTP/1.1\r\nHost: " + m_host.toUtf8() + ':' + QByteArray::number(m_port)
        + "\r\nConnection: close\r\n";
    if (verb != "GET")
        request += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    // Held by QPointer because cancel() or the client's destructor may delete it during the wait.
    QPointer<Exchange> exchange = new Exchange(m_host, m_port, std::move(request), m_limits.connect, receive,
                                               m_limits.maxAnswerBytes, this);
    m_exchanges.removeAll(nullptr);
    m_exchanges.append(exchange.data());
    // Nothing after this wait uses a member, which matters because the client may have been
    // destroyed meanwhile.
    Exchange::Outcome done = co_await ExchangeDone(exchange.data());
    if (exchange)
        exchange->deleteLater();
    Outcome outcome;
    outcome.failure = Failure(int(done.failure));
    outcome.description = std::move(done.description);
    outcome.body = std::move(done.body);
    co_return outcome;
}

TallyException TallyClient::failureOf(const Outcome &outcome, bool reading) const
{
    switch (outcome.failure) {
    case Failure::Connect:
        return TallyException(u"TallyPrime is not answering on "_s + m_base
                              + u". Is it open, with its port switched on?"_s);
    case Failure::ReceiveTimeout:
        // A send that timed out gets the general text instead, "Could not send to Tally (receive
        // time-out).", with no advice to try again: Tally may already have taken the import.
        if (reading)
            return TallyException(u"Tally took too long to answer. Try again when it is not busy."_s);
        break;
    case Failure::TooLarge:
        return TallyException(u"Tally's answer is larger than "_s
                              + QString::number(m_limits.maxAnswerBytes >> 20)
                              + u" MiB, so it was not read. Sync a shorter period."_s);
    default:
        break;
    }
    return TallyException((reading ? u"Could not read from Tally ("_s : u"Could not send to Tally ("_s)
                          + outcome.description + u")."_s);
}

QCoro::Task<TallyDocument> TallyClient::exportXml(QString request)
{
    const Outcome outcome = co_await exchange("POST", request.toUtf8(), m_limits.receive);
    if (outcome.failure != Failure::None)
        throw failureOf(outcome, true);
    co_return parseTally(decodeTally(outcome.body));
}

QCoro::Task<QString> TallyClient::send(QString request)
{
    const Outcome outcome = co_await exchange("POST", request.toUtf8(), m_limits.receive);
    if (outcome.failure != Failure::None)
        throw failureOf(outcome, false);
    co_return decodeTally(outcome.body);
}

QCoro::Task<bool> TallyClient::isRunning()
{
    const Outcome outcome = co_await exchange("GET", {}, m_limits.probe);
    co_return outcome.failure == Failure::None &&decodeTally(outcome.body).contains(u"Running"_s);
}

void TallyClient::cancel()
{
    // Emptying the member first leaves the client ready for new requests. Exchanges that had
    // already finished keep their outcome.
    const QList<QPointer<QObject>> underWay = std::exchange(m_exchanges, {});
    for (const QPointer<QObject> &exchange : underWay)
        delete exchange.data(); // ends it as failed ("cancelled")
}

QCoro::Task<std::optional<QString>> TallyClient::version()
{
    std::optional<QString> release;
    try {
        const TallyDocument document = co_await exportXml(releaseRequest());
        release = parseVersion(document);
    } catch (...) {
        release.reset(); // any failure means: release unknown
    }
    co_return release;
}

// Unlike version(), lets a failed exchange reach the caller as an exception.
QCoro::Task<QList<TallyCompanyInfo>> TallyClient::companies()
{
    const TallyDocument document = co_await exportXml(companiesRequest());
    co_return parseCompanies(document);
}

} // namespace orvane

#include "moc_tally_client.cpp"
