#pragma once

#include "core/state/bloc.h"
#include "features/items/items_state.h"

#include <QCoroTask>

#include <variant>

namespace orvane {

class ChangeBus;
class ItemsRepository;

using ItemsEvent = std::variant<ItemsRequested, ItemsChanged, ItemsSearchChanged, ItemSelected>;

// The holder of one items tab ("product", "service" or "all", sent to the server as it is). Reloads on
// every items or invoices notice. Events are handled as they arrive; movements that arrive for an item no
// longer selected are dropped.
class ItemsBloc : public Bloc<ItemsEvent, ItemsState>
{
public:
    ItemsBloc(ItemsRepository &repository, ChangeBus &bus, QString type,
              std::optional<QString> openId = std::nullopt);

    const QString &type() const { return m_type; }

    // Loads the list (what ItemsRequested does), for a caller that awaits it.
    QCoro::Task<> load();

protected:
    void dispatch(ItemsEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> select(QString id);
    QCoro::Task<> loadMovements();

    ItemsRepository *m_repository;
    QString m_type;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
