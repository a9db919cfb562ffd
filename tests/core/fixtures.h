#pragma once

#include "support/signed_in_rig.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace orvane::test {

// What every request says when the server cannot be reached.
inline const QString offlineText = QStringLiteral("Cannot reach the server. Check your internet connection.");

// A sale bill as the till queues it.
inline QJsonObject bill(const QString &number)
{
    return QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("number"), number}};
}

PendingSave makePending(const QString &id, const QString &scope, const QJsonValue &body = QJsonValue::Null,
                        const QString &label = QStringLiteral("Bill"));

// The client with its stores, all in memory, pointed at `base` with short time-outs; `pointAt` moves it.
struct ClientRig : ClientStores
{
    explicit ClientRig(const QUrl &base, ApiClient::Timeouts timeouts = shortTimeouts());

    void pointAt(const QUrl &base);

    std::unique_ptr<ApiClient> client;
    ApiClient::Timeouts timeouts;
};

} // namespace orvane::test
