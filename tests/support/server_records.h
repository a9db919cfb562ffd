#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane::test {

// `base` with the keys of `extra` put over it.
QJsonObject merged(QJsonObject base, const QJsonObject &extra);

// Server records as the fake service answers them, with every key their readers require; `extra` overrides.
QJsonObject partyJson(const QString &id, const QString &name, QJsonObject extra = {});
QJsonObject bankJson(const QString &id, const QString &name);

} // namespace orvane::test
