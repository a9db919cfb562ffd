/*
 * Runs a local service inside the test process and drives it through HTTP requests on loopback,
 * waiting for each reply before returning it. Setup builds the service over a database in a
 * temporary directory and starts it; every request then goes to the port that start returned.
 * Requests funnel through one raw sender, which turns the reply into a status and decoded JSON. A
 * derived fixture installs hooks that pause long work until a semaphore is released, and free
 * helpers decode tokens, build backups and query the database directly.
 */
#include "devserver_fixture.h"

#include "service/local_service.h"
#include "support/run_task.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace orvane::test {

using namespace orvane::devserver;

const QString DevServerTest::kDemoPassword = QStringLiteral("demo-password-1");
const QString DevServerTest::kMasterPassword = QStringLiteral("master-password-1");
const QString DevServerTest::kOwner = QStringLiteral("owner@demo.local");
const QString DevServerTest::kSalesman = QStringLiteral("sales@demo.local");
const QString DevServerTest::kMaster = QStringLiteral("master@orvane.local");

// Reads {"error": {"message": ...}}. A missing key at either level gives an empty string, so this
// can be called on successful answers too.
QString Answer::errorMessage() const
{
    return object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

QString Answer::errorCode() const
{
    return object().value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toString();
}

// Defined here because the header only forward-declares LocalService, and the unique_ptr member
// needs the complete type to destroy it.
DevServerTest::DevServerTest() = default;
DevServerTest::~DevServerTest() = default;

void DevServerTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    SeedOptions options;
    options.demoPassword = kDemoPassword;
    options.masterPassword = kMasterPassword;
    options.documentData = options.printSamples = m_fullDemo;
    // Fixture constructors have already run, so limits and hooks they put in m_limits are in place
    // when the service is built.
    m_service = std::make_unique<LocalService>(databasePath(), options, m_limits);
    startService();
}

void DevServerTest::TearDown()
{
    stopService();
}

void DevServerTest::startService()
{
    m_port = m_service->start();
    ASSERT_NE(m_port, 0);
}

void DevServerTest::stopService()
{
    // Drops kept-alive connections, so that a request after a restart opens a new one instead of
    // reusing a socket of the stopped service.
    m_network.clearConnectionCache();
    m_service->stop();
}

void DevServerTest::restartService()
{
    stopService();
    // The same port, as a client built with a fixed base address expects.
    const quint16 before = m_port;
    startService();
    ASSERT_EQ(m_port, before);
}

Answer DevServerTest::callRaw(const QByteArray &method, const QString &path, const QString &token,
                              const QByteArray &body, const QByteArray &idempotencyKey)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    if (!idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", idempotencyKey);
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that yields
    // a value; the code below still runs after a failure here.
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }))
        << method.constData() << " " << qPrintable(path);
    Answer answer;
    // Without an HTTP response the attribute is invalid and the status becomes 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.retryAfter = reply->rawHeader("Retry-After");
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // An empty or non-JSON body ends up as an empty object, not as an error.
    answer.body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    return answer;
}

Answer DevServerTest::call(const QByteArray &method, const QString &path, const QString &token,
                           const QJsonValue &body, const QByteArray &idempotencyKey)
{
    // Stays empty for an undefined body, and also for a bare string, number, boolean or null,
    // which are not serialised.
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return callRaw(method, path, token, bytes, idempotencyKey);
}

QString DevServerTest::signIn(const QString &email, const QString &password, bool master)
{
    const Answer answer =
        call("POST", master ? QStringLiteral("/auth/master-login") : QStringLiteral("/auth/login"), {},
             QJsonObject {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    // A refused sign-in marks the test failed but still returns, normally with an empty token,
    // which callRaw sends as no Authorization header.
    EXPECT_EQ(answer.status, 200) << qPrintable(email) << ": " << qPrintable(answer.errorMessage());
    return answer.object().value(QStringLiteral("accessToken")).toString();
}

QString DevServerTest::registerBusiness(const QString &email, const QString &firmName)
{
    const Answer answer = call("POST", QStringLiteral("/auth/register"), {},
                               QJsonObject {{QStringLiteral("firmName"), firmName},
                                            {QStringLiteral("stateCode"), QStringLiteral("29")},
                                            {QStringLiteral("fullName"), QStringLiteral("New Owner")},
                                            {QStringLiteral("email"), email},
                                            {QStringLiteral("password"), QStringLiteral("long-enough-pw")}});
    EXPECT_EQ(answer.status, 200) << qPrintable(answer.errorMessage());
    return answer.object().value(QStringLiteral("accessToken")).toString();
}

QJsonObject tokenPayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // A token must have exactly three dot-separated parts; anything else gives an empty object.
    if (parts.size() != 3)
        return {};
    const QByteArray json = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(json).object();
}

HeldLongWorkTestBase::HeldLongWorkTestBase()
{
    m_limits.longWorkPartDone = [this] {
        // exchange returns the previous value, so only the first call goes on to hold; later parts
        // see true and pass straight through.
        if (m_held.exchange(true))
            return;
        m_holding = true;
        // Bounded, so that work held where the test cannot let it go ends the test rather than hangs.
        m_letGo.tryAcquire(1, 20000);
        m_holding = false;
    };
    m_limits.longWorkCallerGone = [this] {
        m_callerGone = true;
    };
    m_limits.longWorkFailed = [this](const QJsonObject &answer) {
        // Stored before the flag is set, so a thread that sees m_failed true also sees the
        // complete answer.
        m_failedAnswer = answer;
        m_failed = true;
    };
}

void HeldLongWorkTestBase::TearDown()
{
    // Released before the service is stopped, so work still held does not sit out its 20 seconds.
    // With nothing held, the spare permit goes unused.
    m_letGo.release();
    DevServerTest::TearDown();
}

// A backup of a company "Big Shop" with `count` parties.
QJsonObject backupWithParties(int count)
{
    QJsonArray parties;
    for (int i = 0; i < count; ++i)
        parties.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                    {QStringLiteral("name"), QStringLiteral("Party %1").arg(i)}});
    return QJsonObject {
        {QStringLiteral("format"), QStringLiteral("orvane-backup")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("firm"), QJsonObject {{QStringLiteral("name"), QStringLiteral("Big Shop")}}},
        {QStringLiteral("tables"), QJsonObject {{QStringLiteral("parties"), parties}}}};
}

int countIn(const QString &databasePath, const QString &sql)
{
    // Kept when opening or running the query fails, which tells a failure apart from a real count
    // of 0.
    int count = -1;
    {
        // The inner scope destroys the query and the database handle before removeDatabase, which
        // requires that nothing still uses the connection. Removing it frees the fixed name for
        // the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-count"));
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-count"));
    return count;
}

} // namespace orvane::test
