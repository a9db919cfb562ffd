#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// The Tally connector's choices on this PC: where TallyPrime answers, whether and when it syncs by itself,
// and which Tally companies this PC leaves alone. Kept as JSON under the preference "tally.connector".
struct TallyConnectorSettings
{
    static constexpr const char *prefKey = "tally.connector";

    QString host = QStringLiteral("localhost");
    int port = 9000;
    bool autoSync = true; // "auto"
    bool atTime = false; // false: every intervalMinutes; true: once a day at `time`
    int intervalMinutes = 15;
    QString time = QStringLiteral("20:00"); // "HH:mm"
    QStringList excluded; // Tally company GUIDs, each once, in the order they were added

    // Missing or null keys give the defaults; a value of the wrong type fails the whole read (none).
    static std::optional<TallyConnectorSettings> fromJson(const QJsonObject &json);
    // The stored text: the keys host, port, auto, atTime, intervalMinutes, time, excluded in this order.
    QByteArray toJson() const;

    // The schedule as one sentence ("Syncs every 15 minutes").
    QString scheduleText() const;
    // The hour and minute of `time`: 20 and 0 where a piece does not read.
    int timeHour() const;
    int timeMinute() const;

    bool isExcluded(const QString &guid) const { return excluded.contains(guid); }

    // Equal over every field, `excluded` as a set.
    bool operator==(const TallyConnectorSettings &other) const;
};

} // namespace orvane
