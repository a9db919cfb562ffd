#pragma once

#include "data/models/item.h"
#include "features/items/adjust_stock_cubit.h"
#include "shared/bound_holder.h"
#include "shared/form_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class DateField;

// "Stock Adjustment": adds to or takes from one product's stock on a date, at a price, with a note.
class AdjustStockDialog : public FormDialog
{
    Q_OBJECT

public:
    AdjustStockDialog(ItemsRepository &repository, const Item &item, QWidget *parent = nullptr);

    AdjustStockCubit &holder() const { return *m_cubit; }
    void save();

    QLabel *summary() const { return m_summary; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *reduceButton() const { return m_reduce; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QLineEdit *priceBox() const { return m_price; }
    QLineEdit *detailsBox() const { return m_details; }
    QLabel *quantitySuffix() const { return m_quantitySuffix; }
    QLabel *priceSuffix() const { return m_priceSuffix; }

private:
    void render();

    BoundHolder<AdjustStockCubit> m_cubit;
    QLabel *m_summary;
    QPushButton *m_add;
    QPushButton *m_reduce;
    DateField *m_date;
    QLineEdit *m_quantity;
    QLabel *m_quantitySuffix;
    QLineEdit *m_price;
    QLabel *m_priceSuffix;
    QLineEdit *m_details;
};

// Opens the stock adjustment for `item` over `context`.
AdjustStockDialog *showAdjustStockDialog(QWidget *context, ItemsRepository &repository, const Item &item);

} // namespace orvane
