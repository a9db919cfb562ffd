/*
 * Sums up one tax statement, lists what stands in its way and offers its file for download. The
 * constructor builds the fixed frame and leaves the texts empty; render() fills them and must run
 * before the card says anything. Each render() replaces the lines below the summary, and lines()
 * reads them back from the layout. A click on the button just runs the callback given at
 * construction.
 */
#include "features/tax/statement_card.h"

#include "features/tax/tax_periods.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace orvane {

StatementCard::StatementCard(std::function<void()> download, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("statementCard"));
    AppSurface::set(this, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    m_summary = new QLabel(this);
    AppText::setRole(m_summary, AppText::Role::bold);
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_lines = new QVBoxLayout;
    column->addLayout(m_lines);
    m_download = new QPushButton(this);
    m_download->setIcon(AppIcons::named(QStringLiteral("download"), Qt::white));
    AppButtons::apply(m_download, AppButtons::Style::filled);
    auto *row = new QHBoxLayout;
    row->addWidget(m_download);
    row->addStretch(1);
    column->addLayout(row);
    // The button lives as long as the card, so its handler can own the callback and no member is
    // needed.
    connect(m_download, &QPushButton::clicked, this, [download = std::move(download)] {
        if (download)
            download();
    });
}

void StatementCard::render(const TaxStatement &s, bool busy)
{
    const QString verb = taxVerb(s.form);
    // A count of 1 gives "1 bill"; 0 or 2 gives "bills". The form's verb appears twice, for the
    // bills and for the amount.
    m_summary->setText(QString::number(s.deductees) + QStringLiteral(" bill")
                       + (s.deductees == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" with tax ")
                       + verb + QStringLiteral(" · ") + money(s.tax) + QLatin1Char(' ') + verb
                       + QStringLiteral(" · ") + money(s.deposited) + QStringLiteral(" deposited"));
    // Removed labels stay children of the card until the event loop deletes them, so they are
    // hidden first or they would show through the new lines.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Without a tone the label keeps its default look.
    const auto line = [this](const QString &text, std::optional<AppText::Role> tone) {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        if (tone)
            AppText::setRole(label, *tone);
        m_lines->addWidget(label);
    };
    // Problems and the "Ready" line exclude each other, while warnings follow in either case: two
    // problems and one warning make four lines, counting the "Fix these first:" line.
    if (!s.problems.isEmpty()) {
        line(QStringLiteral("Fix these first:"), std::nullopt);
        for (const QString &problem : s.problems)
            line(QStringLiteral("• ") + problem, std::nullopt);
    } else {
        line(QStringLiteral("Ready. Download the file and run it through the FVU."), AppText::Role::positive);
    }
    for (const QString &warning : s.warnings)
        line(QStringLiteral("⚠ ") + warning, AppText::Role::negative);
    m_download->setText(QStringLiteral("Download Form ") + s.form + QStringLiteral(" file"));
    m_download->setAccessibleName(m_download->text());
    // Goes by the presence of the file, not by the list of problems, and waits while the page is
    // busy.
    m_download->setEnabled(s.file.has_value() && !busy);
}

QString StatementCard::summaryText() const
{
    return m_summary->text();
}

// Returns the lines in display order with their bullet and warning signs included.
QStringList StatementCard::lines() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(m_lines->itemAt(i)->widget()))
            out.append(label->text());
    }
    return out;
}

} // namespace orvane

#include "moc_statement_card.cpp"
