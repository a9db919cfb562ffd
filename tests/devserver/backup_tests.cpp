#include "devserver_fixture.h"

namespace orvane::test {
namespace {

using BackupTest = DevServerTest;

// --- Backup and restore as a new company
// --------------------------------------------------------------------

TEST_F(BackupTest, ABackupRestoresAsANewCompanyWithTheSameRecordsWithoutSwitching)
{
    const QString owner = ownerToken();
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("number"), QStringLiteral("INV-9")}})
                  .status,
              201);
    const Answer backup = call("GET", QStringLiteral("/backup"), owner);
    ASSERT_EQ(backup.status, 200);

    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 QJsonObject {{QStringLiteral("backup"), backup.object()}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    EXPECT_EQ(restored.object().value(QStringLiteral("name")).toString(), QStringLiteral("Demo Traders"));
    EXPECT_FALSE(restored.object().value(QStringLiteral("current")).toBool(true));
    const QString newFirm = restored.object().value(QStringLiteral("id")).toString();
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 2);

    const QString inNew = call("POST", QStringLiteral("/auth/switch-firm"), owner,
                               QJsonObject {{QStringLiteral("firmId"), newFirm}})
                              .object()
                              .value(QStringLiteral("accessToken"))
                              .toString();
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array(),
              call("GET", QStringLiteral("/parties"), owner).array());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/next-number?type=sale"), inNew)
                  .object()
                  .value(QStringLiteral("number"))
                  .toString(),
              QStringLiteral("INV-10"));
    // Only the one who restored it belongs to the new company.
    EXPECT_EQ(call("GET", QStringLiteral("/users"), inNew).array().size(), 1);
}

TEST_F(BackupTest, WhatIsNotABackupIsRefusedAndMakesNoCompany)
{
    const QString owner = ownerToken();
    QJsonObject good = call("GET", QStringLiteral("/backup"), owner).object();
    QJsonObject badRecords = good;
    QJsonObject collections = good.value(QStringLiteral("collections")).toObject();
    collections.insert(QStringLiteral("parties"),
                       QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("no id")}}});
    badRecords.insert(QStringLiteral("collections"), collections);
    QJsonObject otherFormat = good;
    otherFormat.insert(QStringLiteral("format"), QStringLiteral("something-else"));

    const QJsonValue bodies[] = {QJsonValue(QJsonArray()), QJsonValue(QStringLiteral("text")),
                                 QJsonValue(otherFormat), QJsonValue(badRecords), QJsonValue(QJsonObject())};
    for (const QJsonValue &backup : bodies) {
        const Answer answer = call("POST", QStringLiteral("/firms/restore"), owner,
                                   QJsonObject {{QStringLiteral("backup"), backup}});
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.errorMessage(), QStringLiteral("That file is not a backup from this app."));
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);
    EXPECT_EQ(call("GET", QStringLiteral("/backup"), salesmanToken()).status, 403);
}

TEST_F(BackupTest, AnOversizedRequestIsRefusedWith413)
{
    const QByteArray huge = "{\"name\":\"" + QByteArray(17 * 1024 * 1024, 'a') + "\"}";
    const Answer answer = callRaw("POST", QStringLiteral("/parties"), ownerToken(), huge);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), ownerToken()).array().size(), 3);
}

} // namespace
} // namespace orvane::test
