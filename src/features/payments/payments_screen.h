#pragma once

#include "data/models/payment_kind.h"
#include "features/payments/payments_bloc.h"
#include "shared/bound_holder.h"
#include "shared/table_export.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace orvane {

class ExportMenu;
class FileDialogs;
class KeyboardScope;
class PagedDataTable;
class PaymentsModel;
class PeriodFilterBar;

// The payments of one direction in a period: the total card, the searchable list and each row's commands
// (view/edit, receipt, send, delete).
class PaymentsScreen : public QWidget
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

    // Acts on a row menu value: "edit", "receipt", "send" or "delete".
    void choose(const Payment &payment, const QString &value);
    // The row menu of a payment (owned by `parent`).
    QMenu *menuFor(const Payment &payment, QWidget *parent);
    // The export menu's rows: the visible payments of the period.
    TableExport exportData() const;
    // The payment of the table's current row, when there is one.
    std::optional<Payment> currentPayment() const;

    QLineEdit *searchField() const { return m_search; }
    PeriodFilterBar *periodBar() const { return m_period; }
    PagedDataTable *table() const { return m_table; }
    QWidget *body() const { return m_body; }
    QWidget *summaryCard() const { return m_summary; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const PaymentsState &s);
    void renderSummary(const PaymentsState &s);
    void renderBody(const PaymentsState &s);
    void placeActions();
    QWidget *actionsCell(const Payment &payment, QWidget *parent);
    QWidget *narrowList(const QList<Payment> &payments);
    void openForm(std::optional<Payment> payment);
    void askDelete(const Payment &payment);

    PaymentKind m_kind;
    Services m_services;
    BoundHolder<PaymentsBloc> m_bloc;
    PeriodFilterBar *m_period = nullptr;
    QVBoxLayout *m_summaryHolder = nullptr;
    QWidget *m_summary = nullptr;
    QLineEdit *m_search = nullptr;
    ExportMenu *m_export = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    PaymentsModel *m_model = nullptr;
    PagedDataTable *m_table = nullptr;
    KeyboardScope *m_scope = nullptr;
    QString m_bodyShape;
    double m_shownTotal = -1;
    std::optional<QString> m_lastError;
    bool m_wide = true;
    bool m_placeQueued = false;
};

} // namespace orvane
