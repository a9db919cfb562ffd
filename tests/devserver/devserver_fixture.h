#pragma once

#include "http/service_limits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace orvane::devserver {
class LocalService;
} // namespace orvane::devserver

namespace orvane::test {

// One answer of the service: the HTTP status and the decoded JSON body.
struct Answer
{
    int status = 0;
    QJsonValue body;
    QByteArray retryAfter; // the "Retry-After" header, empty when absent

    QJsonObject object() const { return body.toObject(); }
    QJsonArray array() const { return body.toArray(); }
    QString errorMessage() const;
    QString errorCode() const;
};

// The service in this process on a free port over a temporary database, seeded with the demo company, and an
// HTTP client that talks to it over loopback.
class DevServerTest : public ::testing::Test
{
protected:
    static const QString kDemoPassword;
    static const QString kMasterPassword;
    static const QString kOwner;
    static const QString kSalesman;
    static const QString kMaster;

    DevServerTest();
    ~DevServerTest() override;

    void SetUp() override;
    void TearDown() override;

    void startService();
    void stopService();
    void restartService();

    Answer call(const QByteArray &method, const QString &path, const QString &token = {},
                const QJsonValue &body = QJsonValue(QJsonValue::Undefined),
                const QByteArray &idempotencyKey = {});
    Answer callRaw(const QByteArray &method, const QString &path, const QString &token,
                   const QByteArray &body, const QByteArray &idempotencyKey = {});
    // Signs in (or through the master sign-in) and returns the access token; fails the test when refused.
    QString signIn(const QString &email, const QString &password, bool master = false);
    QString ownerToken() { return signIn(kOwner, kDemoPassword); }
    QString salesmanToken() { return signIn(kSalesman, kDemoPassword); }
    QString masterToken() { return signIn(kMaster, kMasterPassword, true); }
    // The id of the first party the firm lists (in the demo, Sharma General Store).
    QString firstPartyId(const QString &token)
    {
        return call("GET", QStringLiteral("/parties"), token)
            .array()[0]
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }
    // The id of the first bank account the firm lists.
    QString firstBankAccountId(const QString &token)
    {
        return call("GET", QStringLiteral("/bank-accounts"), token)
            .array()[0]
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }
    // The token `token`'s user gets on switching to the company `firmId` (empty when refused).
    QString switchFirm(const QString &token, const QJsonValue &firmId)
    {
        return call("POST", QStringLiteral("/auth/switch-firm"), token,
                    QJsonObject {{QStringLiteral("firmId"), firmId}})
            .object()
            .value(QStringLiteral("accessToken"))
            .toString();
    }
    // Registers a new business and returns its owner's token.
    QString registerBusiness(const QString &email, const QString &firmName = QStringLiteral("Second Shop"));

    QString databasePath() const { return m_dir.filePath(QStringLiteral("service.sqlite")); }

    QTemporaryDir m_dir;
    devserver::ServiceLimits m_limits; // a fixture may set them in its constructor
    bool m_fullDemo = false; // the same: the demo also gets its documents and print samples, as the program's
    std::unique_ptr<devserver::LocalService> m_service;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

// The service with its long work (a restore, an import, the whole backup) held once its first part is done,
// until the test lets it go on.
class HeldLongWorkTestBase : public DevServerTest
{
protected:
    HeldLongWorkTestBase();
    void TearDown() override;

    std::atomic<bool> m_held {false}; // the work came to its hold
    std::atomic<bool> m_holding {false}; // and is held there now
    std::atomic<bool> m_callerGone {false}; // the service saw the caller of the work go away
    std::atomic<bool> m_failed {false}; // the work failed, with the answer below (read once this is set)
    QJsonObject m_failedAnswer;
    QSemaphore m_letGo;
};

// The JSON object in the middle part of an access token.
QJsonObject tokenPayload(const QString &token);

// The lines of a document that come to `total`: one untaxed line of that price. The service works out every
// figure of a document from its lines.
inline QJsonArray linesComingTo(double total)
{
    return QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                    {QStringLiteral("quantity"), 1},
                                    {QStringLiteral("price"), total}}};
}

// A backup of a company "Big Shop" with `count` parties.
QJsonObject backupWithParties(int count);

// The count a query gives straight from the service's database; -1 when it cannot be read.
int countIn(const QString &databasePath, const QString &sql);

// Records of a company that no firm holds: what a restore not yet done (or cut short) has stored.
inline const QString kStrayRecords =
    QStringLiteral("SELECT COUNT(*) FROM records WHERE firm_id NOT IN (SELECT id FROM firms)");

// The "id" of a created record.
inline QString idOf(const Answer &answer)
{
    return answer.object().value(QStringLiteral("id")).toString();
}

} // namespace orvane::test
