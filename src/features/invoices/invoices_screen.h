#pragma once

#include "data/models/invoice_kind.h"
#include "features/invoices/invoices_bloc.h"
#include "shared/bound_holder.h"
#include "shared/table_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ExportMenu;
class FileDialogs;
class InvoicesModel;
class KeyboardScope;
class PagedDataTable;
class PeriodFilterBar;

// One kind's document list: the period, the totals card, the searchable list and each row's commands
// (open, convert, preview, the "More" menu, delete).
class InvoicesScreen : public QWidget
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
        // The neighbours' dialogs ("link", "send", "einvoice", "paylink"); a missing one shows a notice that
        // the feature is not available yet.
        std::function<void(QWidget *parent, const QString &action, const InvoiceSummary &doc)> neighbour;
    };

    InvoicesScreen(InvoiceKind kind, Services services, QWidget *parent = nullptr);
    ~InvoicesScreen() override;

    InvoicesBloc &bloc() const { return *m_bloc.get(); }
    const InvoiceKind &kind() const { return m_kind; }

    // Acts on a row menu value (a target type, "converted", "edit", "preview", "link", "send",
    // "einvoice", "paylink" or "delete").
    void choose(const InvoiceSummary &doc, const QString &value);
    // Builds the "More" menu of a row (owned by `parent`).
    QMenu *menuFor(const InvoiceSummary &doc, QWidget *parent);
    // The export menu's rows: the visible documents of the period.
    TableExport exportData() const;
    // The document of the table's current row, when there is one.
    std::optional<InvoiceSummary> currentDocument() const;

    QLineEdit *searchField() const { return m_search; }
    PeriodFilterBar *periodBar() const { return m_period; }
    PagedDataTable *table() const { return m_table; }
    QWidget *body() const { return m_body; }
    QWidget *summaryCard() const { return m_summary; }
    ExportMenu *exportMenu() const { return m_export; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const InvoicesState &s);
    void renderSummary(const InvoicesState &s);
    void renderBody(const InvoicesState &s);
    void placeActions();
    QWidget *actionsCell(const InvoiceSummary &doc, QWidget *parent);
    QWidget *convertButton(const InvoiceSummary &doc, QWidget *parent);
    QWidget *narrowList(const QList<InvoiceSummary> &docs);
    void askDelete(const InvoiceSummary &doc);
    void go(const QString &location);

    InvoiceKind m_kind;
    Services m_services;
    BoundHolder<InvoicesBloc> m_bloc;
    PeriodFilterBar *m_period = nullptr;
    QVBoxLayout *m_summaryHolder = nullptr;
    QWidget *m_summary = nullptr;
    QLineEdit *m_search = nullptr;
    ExportMenu *m_export = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    InvoicesModel *m_model = nullptr;
    PagedDataTable *m_table = nullptr;
    KeyboardScope *m_scope = nullptr;
    QString m_bodyShape;
    QString m_summaryText;
    std::optional<QString> m_lastError;
    bool m_wide = true;
    bool m_placeQueued = false;
};

} // namespace orvane
