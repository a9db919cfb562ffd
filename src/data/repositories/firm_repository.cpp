/*
 * Reads and updates the current firm at /firm. The update goes out as ready-made bytes rather than
 * as a QJsonObject, which sorts its keys and would lose the order the caller wrote them in.
 */
#include "data/repositories/firm_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

FirmRepository::FirmRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<Firm> FirmRepository::get()
{
    const QJsonValue answer = co_await m_api->get(u"/firm"_s);
    co_return repo::recordOf<Firm>(answer);
}

QCoro::Task<Firm> FirmRepository::update(OrderedJson body)
{
    const QJsonValue answer =
        co_await m_api->sendJson(QByteArrayLiteral("PATCH"), u"/firm"_s, jsonBytes(body));
    Firm firm = repo::recordOf<Firm>(answer);
    m_bus->publish(DataTopic::firm);
    co_return firm;
}

} // namespace orvane
