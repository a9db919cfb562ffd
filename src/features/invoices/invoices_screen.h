#pragma once

#include "data/models/invoice_kind.h"
#include "features/invoices/invoice_list_rules.h"
#include "features/invoices/invoices_bloc.h"
#include "shared/bound_holder.h"
#include "shared/record_list_screen.h"
#include "shared/table_export.h"

#include <functional>
#include <optional>

class QMenu;

namespace orvane {

class FileDialogs;

// One kind's document list: the period, the totals card, the searchable list and each row's commands
// (open, convert, preview, the "More" menu, delete).
class InvoicesScreen : public RecordListScreen<InvoiceSummary>
{
    Q_OBJECT

public:
    struct Services
    {
        InvoicesRepository *invoices = nullptr;
        ChangeBus *bus = nullptr;
        FileDialogs *dialogs = nullptr;
        std::function<QString()> firmName;
        std::function<bool()> einvoiceEnabled; // the firm's setting, read when a menu opens
        std::function<void(const QString &)> go; // pushes a route
        // The neighbours' dialogs (linking payments, sending, e-invoices, payment links); a missing one shows
        // a notice that the feature is not available yet.
        std::function<void(QWidget *parent, InvoiceAction action, const InvoiceSummary &doc)> neighbour;
    };

    InvoicesScreen(InvoiceKind kind, Services services, QWidget *parent = nullptr);
    ~InvoicesScreen() override;

    InvoicesBloc &bloc() const { return *m_bloc.get(); }
    const InvoiceKind &kind() const { return m_kind; }

    // Does what a row offers; `target` is the kind a convert makes.
    void choose(const InvoiceSummary &doc, InvoiceAction action, const QString &target = {});
    // Builds the "More" menu of a row (owned by `parent`).
    QMenu *menuFor(const InvoiceSummary &doc, QWidget *parent) override;
    // The export menu's rows: the visible documents of the period.
    TableExport exportData() const;
    // The document of the table's current row, when there is one.
    std::optional<InvoiceSummary> currentDocument() const;

protected:
    void addRecord() override;
    RecordTableModel<InvoiceSummary> *makeModel(QWidget *parent) override;
    QList<InvoiceSummary> visibleRecords() const override;
    QWidget *narrowList() override;
    QWidget *actionsCell(int record, QWidget *parent) override;
    void activate(const InvoiceSummary &doc) override;

private:
    void render(const InvoicesState &s);
    void renderSummary(const InvoicesState &s);
    QWidget *convertButton(const InvoiceSummary &doc, QWidget *parent);
    void askDelete(const InvoiceSummary &doc);
    void go(const QString &location);

    InvoiceKind m_kind;
    Services m_services;
    BoundHolder<InvoicesBloc> m_bloc;
};

} // namespace orvane
