#pragma once

#include "core/state/cubit.h"
#include "features/platform/platform_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class PlatformRepository;

// What became of a change run from the console.
struct PlatformChangeOutcome
{
    // The change itself failed: nothing was done on the server as far as the answer tells (one with no
    // answer, or that the server failed on, may have been made: the list is fetched after it all the same).
    std::optional<QString> error;
    // The change went through but the list could not be fetched after it.
    std::optional<QString> refreshError;

    bool succeeded() const { return !error.has_value(); }
};

// The master administrator's list of businesses: loads and searches it on the server and signs up new
// businesses. Only the answer for the text currently in the search box is shown.
class PlatformCubit : public Cubit<PlatformState>
{
    Q_OBJECT

public:
    explicit PlatformCubit(PlatformRepository &repository, QObject *parent = nullptr);

    // Fetches the businesses matching the current search.
    QCoro::Task<> load();
    // The search box changed: one request per change, without delay; a failed search is ignored.
    QCoro::Task<> searchChanged(QString text);
    // Signs up a business with its owner's login (`firmName`, `stateCode`, `ownerName`, `ownerEmail`,
    // `ownerPassword`), then fetches the list again.
    QCoro::Task<PlatformChangeOutcome> create(QJsonObject body);

private:
    QCoro::Task<PlatformChangeOutcome> run(std::function<QCoro::Task<>()> action);

    PlatformRepository *m_repository;
    quint64 m_fetches = 0; // numbers every fetch of the list; only the latest one is applied
};

} // namespace orvane
