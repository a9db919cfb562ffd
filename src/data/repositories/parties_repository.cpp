/*
 * Maps parties, their transactions and party groups to requests on a borrowed ApiClient, decoding
 * answers with the repo helpers. Party and group writes share one topic, published after the
 * awaited request, so a request that throws publishes nothing. No list is kept here, so callers
 * see a change only by reading again or from the records a save returns.
 */
#include "data/repositories/parties_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kParties = u"/parties"_s;
const QString kGroups = u"/party-groups"_s;
} // namespace

PartiesRepository::PartiesRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<Party>> PartiesRepository::list()
{
    const QJsonValue answer = co_await m_api->get(kParties);
    co_return repo::recordsOf<Party>(answer);
}

QCoro::Task<Party> PartiesRepository::get(QString id)
{
    const QString path = repo::path(kParties, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<Party>(answer);
}

QCoro::Task<Party> PartiesRepository::save(std::optional<QString> id, QJsonObject body)
{
    // The id decides both path and verb: none posts to /parties, one patches that party's own
    // path.
    const QString path = id ? repo::path(kParties, {*id}) : kParties;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    // Published before decoding, so listeners hear of the stored party even if recordOf throws.
    m_bus->publish(DataTopic::parties);
    co_return repo::recordOf<Party>(answer);
}

QCoro::Task<> PartiesRepository::del(QString id)
{
    const QString path = repo::path(kParties, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::parties);
}

QCoro::Task<QList<PartyTxn>> PartiesRepository::transactions(QString partyId)
{
    const QString path = repo::path(kParties, {partyId}) + u"/transactions"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordsOf<PartyTxn>(answer);
}

QCoro::Task<QList<PartyGroup>> PartiesRepository::groups()
{
    const QJsonValue answer = co_await m_api->get(kGroups);
    co_return repo::recordsOf<PartyGroup>(answer);
}

// The answer is decoded with recordsOf, not recordOf as in save(), because it holds a list of
// groups; callers can replace their list with it.
QCoro::Task<QList<PartyGroup>> PartiesRepository::saveGroup(std::optional<QString> id, QString name)
{
    const QString path = id ? repo::path(kGroups, {*id}) : kGroups;
    QJsonObject body;
    body.insert(u"name"_s, name);
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    m_bus->publish(DataTopic::parties);
    co_return repo::recordsOf<PartyGroup>(answer);
}

QCoro::Task<> PartiesRepository::deleteGroup(QString id)
{
    const QString path = repo::path(kGroups, {id});
    co_await m_api->del(path);
    // Groups have no topic of their own here, so a listener that shows only groups must follow the
    // parties topic.
    m_bus->publish(DataTopic::parties);
}

} // namespace orvane
