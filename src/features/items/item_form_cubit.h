#pragma once

#include "core/state/cubit.h"
#include "data/models/firm_settings.h"
#include "data/models/item.h"
#include "features/items/item_form_state.h"

#include <QHash>
#include <QJsonObject>
#include <QVariant>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ItemsRepository;

// What the item dialog hands to a save, by key: "name", "hsnCode", "itemCode" and "location" as trimmed
// texts; "salePrice", "saleDiscount", "wholesalePrice", "wholesaleMinQty", "purchasePrice", "openingQty",
// "openingPrice", "minStock", "cessRate" and "mrp" as numbers or none; "serviceReminderDays" as a whole
// number or none. A key that is missing counts as none (an empty text for the texts).
struct ItemTypedValues
{
    QHash<QString, QString> texts;
    QHash<QString, std::optional<double>> numbers;
    std::optional<qint64> serviceReminderDays;
};

// The state holder of one opening of the item dialog: the choices, the save body and the delete.
class ItemFormCubit : public Cubit<ItemFormState>
{
public:
    ItemFormCubit(ItemsRepository &repository, std::optional<Item> item, const QString &type,
                  FirmSettings settings);

    const std::optional<Item> &item() const { return m_item; }
    const FirmSettings &settings() const { return m_settings; }

    void typeChanged(const QString &type);
    void unitChanged(const std::optional<QString> &shortName);
    void categoryChanged(const std::optional<QString> &id);
    void saleTaxChanged(bool withTax);
    void discountTypeChanged(const QString &type);
    void wholesaleToggled(bool on);
    void purchaseTaxChanged(bool withTax);
    void gstRateChanged(std::optional<double> rate);
    void openingDateChanged(const QString &isoDate);
    void imageChanged(const std::optional<QString> &fileId);

    // The request body for the current choices and `values`.
    QJsonObject body(const ItemTypedValues &values) const;

    // Saves (ignored while a save runs); "Save & New" starts over with a new item of the same type.
    QCoro::Task<> save(ItemTypedValues values, bool andNew);
    // Deletes the edited item.
    QCoro::Task<> remove();

private:
    template<typename F>
    void change(F apply)
    {
        ItemFormState next = state();
        apply(next);
        next.error.reset();
        emit(std::move(next));
    }
    // A save or deletion under way: no outcome and no error shown yet.
    void startSubmitting();

    ItemsRepository *m_repository;
    std::optional<Item> m_item;
    FirmSettings m_settings;
};

} // namespace orvane
