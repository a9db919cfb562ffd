#pragma once

#include "data/models/party.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Parties, their statements and the party groups. Every write announces parties.
class PartiesRepository
{
public:
    PartiesRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<Party>> list();
    QCoro::Task<Party> get(QString id);
    // Posts a new party (no id) or patches a changed one.
    QCoro::Task<Party> save(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> del(QString id);
    QCoro::Task<QList<PartyTxn>> transactions(QString partyId);

    QCoro::Task<QList<PartyGroup>> groups();
    // Answers the firm's whole list of groups after the change.
    QCoro::Task<QList<PartyGroup>> saveGroup(std::optional<QString> id, QString name);
    QCoro::Task<> deleteGroup(QString id);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
