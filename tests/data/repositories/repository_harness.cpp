/*
 * Implements the parts of the test harness that are not templates: it records published topics in
 * order, signs in a fixed user and turns JSON text into values.
 */
#include "repository_harness.h"

namespace orvane::test {

namespace {
const QString kUserId = QStringLiteral("u1"); // the user every harness token names
}

Harness::Harness()
{
    QObject::connect(&bus, &ChangeBus::published, &bus, [this](DataTopic topic) { topics.append(topic); });
}

QString Harness::tokenFor(const QString &firmId)
{
    return test::tokenFor(firmId, kUserId);
}

void Harness::signIn(const QString &firmId)
{
    ClientStores::signIn(firmId, kUserId);
}

QJsonValue parse(const char *json)
{
    // The added brackets let a bare value parse as well as an object. Text that does not parse
    // gives an undefined value, not an error.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    return doc.array().at(0);
}

} // namespace orvane::test

namespace orvane::test {

QJsonValue listOf(std::initializer_list<const char *> objects)
{
    QJsonArray out;
    for (const char *o : objects)
        out.append(parse(o));
    return out;
}

} // namespace orvane::test
