#include "main/startup/placeholder_page.h"

#include "data/models/invoice_kind.h"
#include "shared/design/app_colors.h"

#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvane {

PlaceholderPage::PlaceholderPage(const QString &screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(screen, this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(QStringLiteral("This screen is not available in this version yet."), this);
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::muted().name()));
    v->addStretch();
    v->addWidget(title);
    v->addWidget(note);
    v->addStretch();
}

QString PlaceholderPage::screenFor(const QString &pattern)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n {
            {QStringLiteral("/"), QStringLiteral("Dashboard")},
            {QStringLiteral("/parties"), QStringLiteral("Parties")},
            {QStringLiteral("/items"), QStringLiteral("Items")},
            {QStringLiteral("/payment-in"), QStringLiteral("Payment-In")},
            {QStringLiteral("/payment-out"), QStringLiteral("Payment-Out")},
            {QStringLiteral("/payment-in/:id/receipt"), QStringLiteral("Payment Receipt")},
            {QStringLiteral("/payment-out/:id/receipt"), QStringLiteral("Payment Voucher")},
            {QStringLiteral("/expenses"), QStringLiteral("Expenses")},
            {QStringLiteral("/expenses/new"), QStringLiteral("New Expense")},
            {QStringLiteral("/expenses/:id/edit"), QStringLiteral("Edit Expense")},
            {QStringLiteral("/expense-items"), QStringLiteral("Expense Items")},
            {QStringLiteral("/godowns"), QStringLiteral("Godowns")},
            {QStringLiteral("/team-locations"), QStringLiteral("Team Locations")},
            {QStringLiteral("/party-groups"), QStringLiteral("Party Groups")},
            {QStringLiteral("/journals"), QStringLiteral("Journal Entries")},
            {QStringLiteral("/ledger-accounts"), QStringLiteral("Accounts")},
            {QStringLiteral("/currencies"), QStringLiteral("Currencies")},
            {QStringLiteral("/payment-reminders"), QStringLiteral("Payment Reminders")},
            {QStringLiteral("/service-reminders"), QStringLiteral("Service Reminders")},
            {QStringLiteral("/setup"), QStringLiteral("Set Up My Business")},
            {QStringLiteral("/verify-data"), QStringLiteral("Verify My Data")},
            {QStringLiteral("/close-year"), QStringLiteral("Close Financial Year")},
            {QStringLiteral("/backup"), QStringLiteral("Backup & Restore")},
            {QStringLiteral("/tax-statements"), QStringLiteral("TDS / TCS Statements")},
            {QStringLiteral("/integrations"), QStringLiteral("Integrations")},
            {QStringLiteral("/messages"), QStringLiteral("Messages")},
            {QStringLiteral("/google-profile"), QStringLiteral("Google Business Profile")},
            {QStringLiteral("/companies"), QStringLiteral("Companies")},
            {QStringLiteral("/users"), QStringLiteral("Users")},
            {QStringLiteral("/pos"), QStringLiteral("POS")},
            {QStringLiteral("/sync"), QStringLiteral("Sync")},
            {QStringLiteral("/platform"), QStringLiteral("Businesses")},
            {QStringLiteral("/platform-audit"), QStringLiteral("Audit log")},
            {QStringLiteral("/bank-accounts"), QStringLiteral("Bank Accounts")},
            {QStringLiteral("/cash-in-hand"), QStringLiteral("Cash In Hand")},
            {QStringLiteral("/cheques"), QStringLiteral("Cheques")},
            {QStringLiteral("/loan-accounts"), QStringLiteral("Loan Accounts")},
            {QStringLiteral("/import-items"), QStringLiteral("Import Items")},
            {QStringLiteral("/import-parties"), QStringLiteral("Import Parties")},
            {QStringLiteral("/export-items"), QStringLiteral("Export Items")},
            {QStringLiteral("/bulk-update-items"), QStringLiteral("Bulk Update Items")},
            {QStringLiteral("/barcode"), QStringLiteral("Barcode Generator")},
            {QStringLiteral("/reports"), QStringLiteral("Reports")},
            {QStringLiteral("/reports/:id"), QStringLiteral("Report")},
            {QStringLiteral("/settings"), QStringLiteral("Settings")},
            {QStringLiteral("/keyboard"), QStringLiteral("Keyboard")},
            {QStringLiteral("/keyboard/playbook"), QStringLiteral("Keyboard Playbook")}};
        for (const InvoiceKind &kind : InvoiceKind::all()) {
            n.insert(kind.route, kind.label);
            n.insert(kind.route + QStringLiteral("/new"), QStringLiteral("New ") + kind.label);
            n.insert(kind.route + QStringLiteral("/:id/edit"), QStringLiteral("Edit ") + kind.label);
            n.insert(kind.route + QStringLiteral("/:id/preview"), kind.label + QStringLiteral(" Preview"));
        }
        return n;
    }();
    return names.value(pattern, pattern);
}

QWidget *makeSplashPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("splashPage"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QProgressBar(page);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    v->addWidget(bar);
    v->addStretch();
    return page;
}

} // namespace orvane
