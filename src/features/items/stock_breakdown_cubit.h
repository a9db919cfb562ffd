#pragma once

#include "core/state/cubit.h"
#include "features/items/stock_breakdown_state.h"

#include <QCoroTask>

namespace orvane {

class ItemsRepository;

// The stock breakdown of one product at one stock quantity: fetches, together, the lists its switches ask
// for (a list switched off is empty without a request; a failed fetch gives an empty list) and applies
// them in one state. Loads once, when made; does not follow the change bus.
class StockBreakdownCubit : public Cubit<StockBreakdown>
{
public:
    StockBreakdownCubit(ItemsRepository &repository, QString itemId, bool godowns, bool batches,
                        bool serials);

    // Done once the lists were applied (or the holder was closed).
    bool loaded() const { return m_loaded; }

private:
    QCoro::Task<> loadAll(bool godowns, bool batches, bool serials);

    ItemsRepository *m_repository;
    QString m_itemId;
    bool m_loaded = false;
};

} // namespace orvane
