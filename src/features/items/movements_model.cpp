/*
 * Supplies the table of an item's stock movements with headings, cell texts, sort values, search
 * text, row keys and colours. Display and sorting are kept apart, so that numbers and dates sort
 * by value and not by their formatted text.
 */
#include "features/items/movements_model.h"

#include "shared/design/app_colors.h"
#include "shared/format.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The party's name, or the notes when it is missing or empty.
QString nameOf(const StockMovement &m)
{
    if (m.partyName && !m.partyName->isEmpty())
        return *m.partyName;
    return m.notes.value_or(QString());
}

} // namespace

QString MovementsModel::heading(int column) const
{
    static const QStringList headings {u"TYPE"_s, u"INVOICE"_s,  u"NAME"_s,
                                       u"DATE"_s, u"QUANTITY"_s, u"PRICE/UNIT"_s};
    // The headings follow the column numbers; value() gives an empty string for a column out of
    // range.
    return headings.value(column);
}

QString MovementsModel::display(const StockMovement &m, int column) const
{
    switch (column) {
    case type:
        return m.label();
    case invoice:
        return m.reference.value_or(QString());
    case name:
        return nameOf(m);
    case date:
        return displayDateOr(m.date);
    case quantity:
        return qty(m.quantity);
    case price:
        return money(m.pricePerUnit);
    }
    return {};
}

QVariant MovementsModel::sortValue(const StockMovement &m, int column) const
{
    switch (column) {
    case type:
        return m.label();
    case invoice: {
        const QString reference = m.reference.value_or(QString());
        bool whole = false;
        const qlonglong number = reference.toLongLong(&whole);
        // Whole numbers sort as numbers, so 9 comes before 10; a reference such as "INV-10" stays
        // text.
        return whole ? QVariant(number) : QVariant(reference);
    }
    case name:
        return nameOf(m);
    case date:
        // The stored date, not the displayed one.
        return m.date;
    case quantity:
        return m.quantity;
    case price:
        // A missing price stays invalid instead of counting as 0.
        return m.pricePerUnit ? QVariant(*m.pricePerUnit) : QVariant();
    }
    return {};
}

// The date is searched in the form the table shows.
QString MovementsModel::searchText(const StockMovement &m) const
{
    return QStringList {m.label(), m.reference.value_or(QString()), nameOf(m), displayDateOr(m.date)}.join(
        u' ');
}

QVariant MovementsModel::key(const StockMovement &m) const
{
    return QStringList {m.type, m.date, m.reference.value_or(QString()), QString::number(m.quantity)}.join(
        u'|');
}

QVariant MovementsModel::extra(const StockMovement &m, int column, int role) const
{
    // Quantities below zero are coloured; 0 is not.
    if (role == Qt::ForegroundRole && column == quantity && m.quantity < 0)
        return AppColors::error();
    return {};
}

} // namespace orvane
