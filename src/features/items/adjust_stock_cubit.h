#pragma once

#include "core/state/cubit.h"
#include "features/items/adjust_stock_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ItemsRepository;

// One opening of the stock adjustment dialog for one product.
class AdjustStockCubit : public Cubit<AdjustStockState>
{
public:
    AdjustStockCubit(ItemsRepository &repository, QString itemId);

    void typeChanged(const QString &type);
    void dateChanged(const QString &isoDate);

    // The request body: the quantity (above 0, the same for adding and reducing), the price per unit or
    // null, the date and the notes trimmed.
    QJsonObject body(double quantity, std::optional<double> pricePerUnit, const QString &notes) const;
    // Saves the adjustment; ignored while one runs.
    QCoro::Task<> submit(double quantity, std::optional<double> pricePerUnit, QString notes);
    // The dialog is closed: after a save that failed, which the service may still have stored (its answer
    // lost to a time-out), the items are read again so their figures are the service's.
    void closed();

private:
    ItemsRepository *m_repository;
    QString m_itemId;
    bool m_unsure = false;
};

} // namespace orvane
