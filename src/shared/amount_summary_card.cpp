#include "shared/amount_summary_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

AmountSummaryCard::AmountSummaryCard(const QString &title, const QString &amount, Lines lines,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("amountSummaryCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QWidget#amountSummaryCard { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *t = new QLabel(title, this);
    t->setStyleSheet(QStringLiteral("color: #6B7280;"));
    auto *a = new QLabel(amount, this);
    a->setObjectName(QStringLiteral("amount"));
    a->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: #111827;"));
    layout->addWidget(t);
    layout->addWidget(a);
    if (!lines.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        for (const auto &[label, value] : lines) {
            auto *entry = new QLabel(QStringLiteral("<span style=\"color:#6B7280\">%1: </span><b>%2</b>")
                                         .arg(label.toHtmlEscaped(), value.toHtmlEscaped()),
                                     this);
            row->addWidget(entry);
        }
        row->addStretch();
        layout->addLayout(row);
    }
}

} // namespace orvane

#include "moc_amount_summary_card.cpp"
