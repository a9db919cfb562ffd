#pragma once

#include "core/state/cubit.h"
#include "features/tracking/trail_state.h"

#include <QCoroTask>

namespace orvane {

class LocationRepository;

// The trail and day summary of one member for the chosen day. Picking another day clears what was shown
// and loads the new day; an answer for a day no longer chosen is dropped; a failed load of the points is a
// failure with its message (a failed summary leaves the line out).
class TrailCubit : public Cubit<TrailState>
{
    Q_OBJECT

public:
    TrailCubit(LocationRepository &repository, QString userId, QString date, QObject *parent = nullptr);

    // Chooses `date` and loads it (again, when it is the current day).
    QCoro::Task<> setDay(QString date);
    QCoro::Task<> retry() { return setDay(state().date); }

private:
    QCoro::Task<> loadPoints(QString date, quint64 token);
    QCoro::Task<> loadSummary(QString date, quint64 token);

    LocationRepository *m_repository;
    QString m_userId;
    quint64 m_token = 0;
};

} // namespace orvane
