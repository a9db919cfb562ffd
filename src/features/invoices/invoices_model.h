#pragma once

#include "data/models/document.h"
#include "data/models/invoice_kind.h"
#include "shared/record_table_model.h"

namespace orvane {

// The wide document table of one kind. Convertible kinds: "Date", number, "Party Name", "Amount", "Status",
// "Actions"; the others: "Date", number, "Party Name", "Transaction", "Payment Type", "Amount", the balance
// label, "Actions". The actions cells are widgets the screen places.
class InvoicesModel : public RecordTableModel<InvoiceSummary>
{
public:
    enum Column { date, number, party };

    explicit InvoicesModel(InvoiceKind kind, QObject *parent = nullptr);

    int actionsColumn() const { return columns() - 1; }
    // "Open" or "Converted".
    static QString statusText(const InvoiceSummary &doc);

protected:
    int columns() const override;
    QString heading(int column) const override;
    QString display(const InvoiceSummary &doc, int column) const override;
    QVariant sortValue(const InvoiceSummary &doc, int column) const override;
    QString searchText(const InvoiceSummary &doc) const override;
    QVariant key(const InvoiceSummary &doc) const override;
    bool numeric(int column) const override;
    bool sortable(int column) const override;
    QVariant extra(const InvoiceSummary &doc, int column, int role) const override;

private:
    bool convertible() const { return m_kind.nonPosting; }

    InvoiceKind m_kind;
};

} // namespace orvane
