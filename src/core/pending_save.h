#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvane {

// One point-of-sale bill kept on the device until a sync sends it.
struct PendingSave
{
    QString id; // the idempotency key the bill was first posted with
    QString scope; // the firm it belongs to
    QString method; // always "POST"
    QString path; // always "/invoices"
    QJsonValue body;
    QString label;
    QDateTime createdAt; // local time
    std::optional<QString> error; // the server's message when it refused the bill at the last sync
    int attempts = 0; // how many times the server has refused it

    QJsonObject toJson() const;
    // Throws FormatError when a required member is missing or of the wrong kind.
    static PendingSave fromJson(const QJsonObject &json);

    // A bill replays only as the queueable post that stored it.
    bool isQueueablePost() const;

    bool operator==(const PendingSave &) const = default;
};

// 16 lower-case hexadecimal digits from the system's secure random source.
QString newIdempotencyKey();

} // namespace orvane
