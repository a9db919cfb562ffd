#include "devserver_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

#include "support/run_task.h"

namespace orvane::test {
namespace {

using PersistenceTest = DevServerTest;

// --- Restarting the service
// ---------------------------------------------------------------------------------

TEST_F(PersistenceTest, RecordsSessionsAndIdempotentAnswersSurviveARestart)
{
    const QString token = ownerToken();
    const QString party = call("POST", QStringLiteral("/parties"), token,
                               QJsonObject {{QStringLiteral("name"), QStringLiteral("Kept")}})
                              .object()
                              .value(QStringLiteral("id"))
                              .toString();
    const Answer first =
        call("POST", QStringLiteral("/invoices"), token,
             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}}, "9999888877776666");
    ASSERT_EQ(first.status, 201);

    restartService();

    // The signing key is kept, so the stored token still opens the session.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), token).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/parties/") + party, token)
                  .object()
                  .value(QStringLiteral("name"))
                  .toString(),
              QStringLiteral("Kept"));
    // The demo company is seeded once: its three parties plus the one added.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), token).array().size(), 4);
    const Answer replay =
        call("POST", QStringLiteral("/invoices"), token,
             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}}, "9999888877776666");
    EXPECT_EQ(replay.object(), first.object());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), token).array().size(), 1);
}

// --- Writes sent at once
// ------------------------------------------------------------------------------------

// Till bills sent at the same moment, each twice under its own key (its answer lost and sent again at once),
// among bills the service refuses: the writes that wait together are stored together, yet each bill is
// stored once under a number of its own, a bill sent again gets the first one's answer, and a refused one
// stores nothing and takes nothing from the others.
TEST_F(PersistenceTest, BillsSentAtOnceAreEachStoredOnceOrRefusedAlone)
{
    const QString token = ownerToken();
    const int before = call("GET", QStringLiteral("/invoices?type=sale"), token).array().size();
    constexpr int kBills = 30;
    constexpr int kRefused = 10;
    const auto bill = [](int i, const QString &mode) {
        return QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                          {QStringLiteral("isCash"), true},
                                          {QStringLiteral("paymentMode"), mode},
                                          {QStringLiteral("lines"), linesComingTo(100 + i)}})
            .toJson(QJsonDocument::Compact);
    };
    struct Sent
    {
        int bill; // -1 for a refused one
        QNetworkReply *reply;
    };
    std::vector<Sent> sent;
    const auto send = [&](int i, const QByteArray &body, const QByteArray &key) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/invoices").arg(m_port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        if (!key.isEmpty())
            request.setRawHeader("Idempotency-Key", key);
        sent.push_back({i, m_network.post(request, body)});
    };
    for (int i = 0; i < kBills; ++i) {
        const QByteArray key = "till-bill-key-" + QByteArray::number(i);
        send(i, bill(i, QStringLiteral("cash")), key);
        send(i, bill(i, QStringLiteral("cash")), key);
        if (i < kRefused)
            send(-1, bill(i, QStringLiteral("bitcoin")), {});
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(sent.begin(), sent.end(), [](const Sent &s) { return s.reply->isFinished(); });
    }));

    std::vector<QJsonObject> first(kBills);
    for (const Sent &s : sent) {
        const int status = s.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(s.reply->readAll()).object();
        s.reply->deleteLater();
        if (s.bill < 0) {
            EXPECT_EQ(status, 400);
            continue;
        }
        ASSERT_EQ(status, 201) << "bill " << s.bill;
        if (first[s.bill].isEmpty())
            first[s.bill] = answer;
        else
            EXPECT_EQ(answer.value(QStringLiteral("id")), first[s.bill].value(QStringLiteral("id")))
                << "bill " << s.bill << " was stored twice";
    }
    const QJsonArray stored = call("GET", QStringLiteral("/invoices?type=sale"), token).array();
    EXPECT_EQ(stored.size(), before + kBills);
    QSet<QString> numbers;
    for (const QJsonObject &answer : first)
        numbers.insert(answer.value(QStringLiteral("number")).toString());
    EXPECT_EQ(numbers.size(), kBills) << "two bills share a number";
}

// --- The write-ahead log
// ------------------------------------------------------------------------------------

class BoundedLogTest : public DevServerTest
{
protected:
    static constexpr qint64 kWalBytes = 512 * 1024;

    BoundedLogTest() { m_limits.walBytes = kWalBytes; }
};

// Writes that never stop, with reads always running beside them: the log is never all folded in at a moment
// a write could start it over by itself, yet its file stays near its bound.
TEST_F(BoundedLogTest, TheLogStaysBoundedUnderSteadyWritesAndReads)
{
    const QString token = ownerToken();
    const QString wal = databasePath() + QStringLiteral("-wal");
    constexpr int kWrites = 2000;
    const auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    };
    int written = 0;
    int failed = 0;
    int sent = 0;
    int inFlight = 0;
    bool stopped = false;
    qint64 largest = 0;
    std::function<void()> write;
    std::function<void(const QString &)> read;
    write = [&] {
        if (stopped || sent >= kWrites)
            return;
        const QByteArray body = QJsonDocument(QJsonObject {{QStringLiteral("name"),
                                                            QStringLiteral("Steady Buyer %1").arg(sent++)}})
                                    .toJson(QJsonDocument::Compact);
        QNetworkReply *reply = m_network.post(request(QStringLiteral("/parties")), body);
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->deleteLater();
            --inFlight;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201)
                ++written;
            else
                ++failed;
            largest = std::max(largest, QFileInfo(wal).size());
            write();
        });
    };
    read = [&](const QString &path) {
        if (stopped || sent >= kWrites)
            return;
        QNetworkReply *reply = m_network.get(request(path));
        ++inFlight;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, path] {
            reply->deleteLater();
            --inFlight;
            read(path);
        });
    };
    // Two writers and four readers, each asking again as soon as it is answered.
    write();
    write();
    for (const QString &path : {QStringLiteral("/parties"), QStringLiteral("/dashboard"),
                                QStringLiteral("/parties"), QStringLiteral("/items")})
        read(path);
    const bool done = waitUntil([&] { return written + failed >= kWrites; }, 300000);
    // None of the answers may come after the counts they go to are gone.
    stopped = true;
    for (QNetworkReply *reply : m_network.findChildren<QNetworkReply *>())
        reply->abort();
    ASSERT_TRUE(waitUntil([&] { return inFlight == 0; }));
    ASSERT_TRUE(done);
    EXPECT_EQ(failed, 0);
    // Between two start-overs the log takes what a few seconds of writes add (more on a busy machine, where a
    // start-over waits longer for the reads), whatever the number of writes; a log never started over holds
    // every one of them, tens of megabytes at this count.
    EXPECT_LT(largest, 20 * kWalBytes) << "the log grew to " << largest << " bytes";
}

// --- The program
// ----------------------------------------------------------------------------------------------

class ServiceProcess
{
public:
    explicit ServiceProcess(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(ORVANE_DEVSERVER_BINARY));
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~ServiceProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Waits for the start-up lines up to the master sign-in and returns them.
    QString banner()
    {
        waitUntil([this] {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            return m_output.contains(QStringLiteral("Master sign-in:"))
                || m_process.state() == QProcess::NotRunning;
        });
        return m_output;
    }

private:
    QProcess m_process;
    QString m_output;
};

TEST(DevServerProgram, FirstStartPrintsAGeneratedDemoPasswordThatSignsInLaterStartsDoNot)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("fresh.sqlite"));
    QString password;
    quint16 port = 0;
    {
        ServiceProcess service(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database});
        const QString banner = service.banner();
        const auto portMatch =
            QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/api/v1")).match(banner);
        const auto passwordMatch =
            QRegularExpression(QStringLiteral("Demo sign-in: owner@demo\\.local .* password: (\\S+)\\n"))
                .match(banner);
        ASSERT_TRUE(portMatch.hasMatch()) << qPrintable(banner);
        ASSERT_TRUE(passwordMatch.hasMatch()) << qPrintable(banner);
        port = static_cast<quint16>(portMatch.captured(1).toUInt());
        password = passwordMatch.captured(1);
        EXPECT_GE(password.size(), 12);

        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/auth/login").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body =
            QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("owner@demo.local")},
                                       {QStringLiteral("password"), password}})
                .toJson();
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
    {
        ServiceProcess service(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database});
        const QString banner = service.banner();
        EXPECT_TRUE(banner.contains(QStringLiteral("Demo sign-in: owner@demo.local"))) << qPrintable(banner);
        EXPECT_FALSE(banner.contains(password)) << qPrintable(banner);
    }
}

} // namespace
} // namespace orvane::test
