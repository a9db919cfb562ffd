#pragma once

#include <QJsonValue>
#include <QString>

namespace orvane::test {

// A signed access token as the service hands it out, whose payload carries `firmId` and, when given,
// `userId` (an undefined value leaves the key out).
QString tokenFor(const QJsonValue &firmId, const QJsonValue &userId = QJsonValue::Undefined);

} // namespace orvane::test
