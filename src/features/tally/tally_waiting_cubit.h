#pragma once

#include "core/state/cubit.h"
#include "data/models/tally_records.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class TallyRepository;

struct TallyWaitingState
{
    QList<TallyOutboxRow> rows; // the company's entries not yet in Tally, in the server's order
    quint64 rev = 0; // raised on every load, so equal lists still redraw

    bool operator==(const TallyWaitingState &other) const { return rev == other.rev; }
};

// What one linked company still has waiting to go into Tally; shared by its badges and their dialog.
class TallyWaitingCubit : public Cubit<TallyWaitingState>
{
    Q_OBJECT

public:
    TallyWaitingCubit(TallyRepository &repository, QString companyId, QObject *parent = nullptr);

    // Loads the entries; a failure keeps the list as it was.
    QCoro::Task<> load();
    // Queues a refused entry again; the server's message when it fails.
    QCoro::Task<std::optional<QString>> retry(QString jobId);
    // Drops an entry so that it never goes into Tally; the server's message when it fails.
    QCoro::Task<std::optional<QString>> discard(QString jobId);

private:
    TallyRepository *m_repository;
    QString m_companyId;
};

} // namespace orvane
