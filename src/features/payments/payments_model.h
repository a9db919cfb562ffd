#pragma once

#include "data/models/payment.h"
#include "data/models/payment_kind.h"
#include "shared/record_table_model.h"

namespace orvane {

// The wide payments table: "Date", "Ref. no.", "Party Name", the kind's amount word, "Linked to invoices",
// "Payment Type" and "Actions" (widgets the screen places). All but the last sort.
class PaymentsModel : public RecordTableModel<Payment>
{
public:
    enum Column { date, number, party, amount, linked, mode, actions, columnCount_ };

    explicit PaymentsModel(PaymentKind kind, QObject *parent = nullptr);

protected:
    int columns() const override { return columnCount_; }
    QString heading(int column) const override;
    QString display(const Payment &payment, int column) const override;
    QVariant sortValue(const Payment &payment, int column) const override;
    QString searchText(const Payment &payment) const override;
    QVariant key(const Payment &payment) const override;
    bool numeric(int column) const override;
    bool sortable(int column) const override;

private:
    PaymentKind m_kind;
};

} // namespace orvane
