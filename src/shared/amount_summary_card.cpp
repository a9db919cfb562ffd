/*
 * Builds the card once, in its constructor: the title above the amount, then an optional row of
 * entries. The labels are not kept, so new figures need a new card.
 */
#include "shared/amount_summary_card.h"

#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

AmountSummaryCard::AmountSummaryCard(const QString &title, const QString &amount, Lines lines,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("amountSummaryCard"));
    // Without this attribute a QWidget subclass does not paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(this, AppSurface::Kind::mediumCard);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *t = new QLabel(title, this);
    AppText::setRole(t, AppText::Role::muted);
    auto *a = new QLabel(amount, this);
    a->setObjectName(QStringLiteral("amount"));
    AppText::setRoles(a, {AppText::Role::ink, AppText::Role::headline});
    layout->addWidget(t);
    layout->addWidget(a);
    if (!lines.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        for (const auto &[label, value] : lines) {
            // Escaping keeps a "<" in the data as text, and the single arg call leaves a "%1"
            // inside a label alone. The muted colour is fixed when the card is built.
            auto *entry =
                new QLabel(QStringLiteral("<span style=\"color:%3\">%1: </span><b>%2</b>")
                               .arg(label.toHtmlEscaped(), value.toHtmlEscaped(), AppColors::muted().name()),
                           this);
            row->addWidget(entry);
        }
        row->addStretch();
        layout->addLayout(row);
    }
}

} // namespace orvane

#include "moc_amount_summary_card.cpp"
