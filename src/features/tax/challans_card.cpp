/*
 * Shows the challans of one quarter as rows with a remove button, under a heading and an "Add
 * Challan" button. The page passes in two callbacks and then calls render() with the data; the
 * card changes no challan itself but reports clicks, and a new render() shows the result. The row
 * widgets are the sole record of what is displayed: lines() and removeButtons() read them back by
 * object name, so those names must match the ones render() sets.
 */
#include "features/tax/challans_card.h"

#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

// The add callback moves into its button's handler, while the remove callback is kept as a member
// because render() makes new remove buttons each time. Both are tested before use, as calling an
// empty std::function throws.
ChallansCard::ChallansCard(std::function<void()> add, std::function<void(const QString &id)> remove,
                           QWidget *parent)
    : QFrame(parent)
    , m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("challansCard"));
    AppSurface::set(this, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    auto *header = new QHBoxLayout;
    m_heading = new QLabel(this);
    AppText::setRole(m_heading, AppText::Role::bold);
    m_add = new QPushButton(AppIcons::named(QStringLiteral("add")), QStringLiteral("Add Challan"), this);
    AppButtons::apply(m_add, AppButtons::Style::outlined);
    header->addWidget(m_heading, 1);
    header->addWidget(m_add);
    column->addLayout(header);
    m_rows = new QVBoxLayout;
    column->addLayout(m_rows);
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add)
            add();
    });
}

void ChallansCard::render(const QString &form, const QString &taxYear, const QString &quarter,
                          const QList<TaxChallan> &challans, bool busy)
{
    // Form "140" is headed TDS and any other value TCS.
    m_heading->setText((form == QLatin1String("140") ? QStringLiteral("TDS") : QStringLiteral("TCS"))
                       + QStringLiteral(" challans for ") + quarter + QLatin1Char(' ')
                       + taxYearLabel(taxYear));
    m_add->setEnabled(!busy);
    // Old rows leave the layout at once but remain children of the card until the event loop
    // deletes them. They are hidden so that they don't show beside the new rows, and marked
    // "removed" so that removeButtons() can skip them. The delay also keeps a remove button alive
    // if its own click led to this redraw.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setProperty("removed", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (challans.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No challans recorded for this quarter."), this);
        AppText::setRole(none, AppText::Role::muted);
        m_rows->addWidget(none);
        return;
    }
    for (const TaxChallan &c : challans) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        // A date that displayDate() cannot read is shown as stored, so that one bad value does not
        // stop the whole list.
        QString date = c.depositDate;
        try {
            date = displayDate(c.depositDate);
        } catch (...) { }
        auto *title = new QLabel(QStringLiteral("BSR ") + c.bsrCode + QStringLiteral(" · Challan ")
                                     + c.challanNo + QStringLiteral(" · ") + date,
                                 row);
        title->setObjectName(QStringLiteral("title"));
        // Tax is shown even when it is 0, the other two just when above 0: tax 5000, interest 0
        // and fee 200 give a Tax part and a Fee part.
        QString detail = QStringLiteral("Tax ") + money(c.tax);
        if (c.interest > 0)
            detail += QStringLiteral(" · Interest ") + money(c.interest);
        if (c.fee > 0)
            detail += QStringLiteral(" · Fee ") + money(c.fee);
        auto *subtitle = new QLabel(detail, row);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *remove =
            new QPushButton(AppIcons::named(QStringLiteral("delete"), AppColors::muted()), QString(), row);
        AppButtons::apply(remove, AppButtons::Style::compactIcon);
        remove->setToolTip(QStringLiteral("Remove"));
        // The button has an icon and no text, so the challan number here is what tells the rows
        // apart for a screen reader.
        remove->setAccessibleName(QStringLiteral("Remove challan ") + c.challanNo);
        remove->setEnabled(!busy);
        remove->setObjectName(QStringLiteral("removeChallan"));
        // Copied because c refers to the caller's list, which may be gone by the time of the
        // click.
        const QString id = c.id;
        connect(remove, &QPushButton::clicked, this, [this, id] {
            if (m_remove)
                m_remove(id);
        });
        layout->addWidget(remove);
        m_rows->addWidget(row);
    }
}

QString ChallansCard::headingText() const
{
    return m_heading->text();
}

// Walks the layout, so rows already taken out are not counted. A bare QLabel is the empty note;
// anything else is a row, whose two labels are joined by a line break.
QStringList ChallansCard::lines() const
{
    QStringList out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *w = m_rows->itemAt(i)->widget();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            out.append(label->text());
            continue;
        }
        auto *title = w->findChild<QLabel *>(QStringLiteral("title"));
        auto *subtitle = w->findChild<QLabel *>(QStringLiteral("subtitle"));
        out.append(title->text() + QLatin1Char('\n') + subtitle->text());
    }
    return out;
}

// findChildren() also returns buttons of old rows still awaiting deletion, so the mark on the
// parent row filters them out. A row without the mark reads as false.
QList<QPushButton *> ChallansCard::removeButtons() const
{
    QList<QPushButton *> out;
    for (QPushButton *button : findChildren<QPushButton *>(QStringLiteral("removeChallan"))) {
        if (!button->parentWidget()->property("removed").toBool())
            out.append(button);
    }
    return out;
}

} // namespace orvane

#include "moc_challans_card.cpp"
