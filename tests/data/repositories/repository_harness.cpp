#include "repository_harness.h"

#include "support/access_token.h"

namespace orvane::test {

Harness::Harness()
{
    QObject::connect(&bus, &ChangeBus::published, &bus, [this](DataTopic topic) { topics.append(topic); });
}

QString Harness::tokenFor(const QString &firmId)
{
    return test::tokenFor(firmId, QStringLiteral("u1"));
}

void Harness::signIn(const QString &firmId)
{
    secure.values.insert(TokenStore::key(), tokenFor(firmId));
}

QJsonValue parse(const char *json)
{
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
