#pragma once

#include "data/models/payment_kind.h"
#include "features/payments/payment_list_rules.h"
#include "features/payments/payments_bloc.h"
#include "shared/bound_holder.h"
#include "shared/record_list_screen.h"
#include "shared/table_export.h"

#include <functional>
#include <optional>

class QMenu;

namespace orvane {

class FileDialogs;

// The payments of one direction in a period: the total card, the searchable list and each row's commands
// (view/edit, receipt, send, delete).
class PaymentsScreen : public RecordListScreen<Payment>
{
    Q_OBJECT

public:
    struct Services
    {
        PaymentsRepository *payments = nullptr;
        ChangeBus *bus = nullptr;
        FileDialogs *dialogs = nullptr;
        std::function<QString()> firmName;
        std::function<void(const QString &)> go; // pushes a route
        // Opens the payment dialog over `parent`: the payment to view and edit, or a new one when none.
        std::function<void(QWidget *parent, std::optional<Payment> payment)> openForm;
        // Offers the receipt to the party with `message`; unset hides "Send receipt".
        std::function<void(QWidget *parent, const Payment &payment, const QString &message)> sendReceipt;
    };

    PaymentsScreen(PaymentKind kind, Services services, QWidget *parent = nullptr);
    ~PaymentsScreen() override;

    PaymentsBloc &bloc() const { return *m_bloc.get(); }
    const PaymentKind &kind() const { return m_kind; }

    // Does what a row offers.
    void choose(const Payment &payment, PaymentAction action);
    // The row menu of a payment (owned by `parent`).
    QMenu *menuFor(const Payment &payment, QWidget *parent) override;
    // The export menu's rows: the visible payments of the period.
    TableExport exportData() const;
    // The payment of the table's current row, when there is one.
    std::optional<Payment> currentPayment() const;

protected:
    void addRecord() override;
    RecordTableModel<Payment> *makeModel(QWidget *parent) override;
    QList<Payment> visibleRecords() const override;
    QWidget *narrowList() override;
    QWidget *actionsCell(int record, QWidget *parent) override;
    void activate(const Payment &payment) override;

private:
    void render(const PaymentsState &s);
    void openForm(std::optional<Payment> payment);
    void askDelete(const Payment &payment);

    PaymentKind m_kind;
    Services m_services;
    BoundHolder<PaymentsBloc> m_bloc;
};

} // namespace orvane
