#pragma once

#include "core/state/bloc.h"
#include "features/parties/parties_event.h"
#include "features/parties/parties_state.h"

#include <QCoroTask>

#include <optional>

namespace orvane {

class ChangeBus;
class PartiesRepository;

// The parties screen's holder: loads the list, keeps the search, the group filter and the selection, and
// loads the selected party's transactions. Events are handled as they arrive; an answer for a party that is
// no longer selected is dropped. Reloads whenever parties, documents or payments change.
class PartiesBloc : public Bloc<PartiesEvent, PartiesState>
{
    Q_OBJECT

public:
    // `open` is the party to show first (the route's "open" value); an unknown one falls back to the first.
    PartiesBloc(PartiesRepository &parties, ChangeBus *bus, std::optional<QString> open,
                QObject *parent = nullptr);

protected:
    void dispatch(PartiesEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> loadList();
    QCoro::Task<> loadTransactions();
    void select(const QString &id);

    PartiesRepository *m_parties;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
