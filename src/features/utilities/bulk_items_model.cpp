/*
 * Presents a BulkUpdateState as a flat grid that Qt views can read and edit, keeping its own copy
 * of the state and of the visible rows. show() replaces that copy, and data(), flags() and
 * slipAt() answer from it. Edits travel the other way: setData() asks flags(), drops a value equal
 * to the current one and hands the rest to the callback given at construction, leaving m_state
 * alone. The new figure appears in the cell once show() is called with the updated state.
 */
#include "features/utilities/bulk_items_model.h"

#include "shared/design/app_colors.h"
#include "shared/format.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace orvane {

const QList<double> &BulkItemsModel::slabs()
{
    // 0 is a slab of its own, so a rate of 0 is not the same as having no rate.
    static const QList<double> list {0, 0.1, 0.25, 1.5, 3, 5, 6, 12, 18, 28, 40};
    return list;
}

// The rate must equal a slab exactly: 12 gives "GST@12%", while 12.5 is not listed and reads
// "None" although a rate is set. Code that must tell the two apart reads Qt::UserRole from data().
QString BulkItemsModel::rateText(std::optional<double> rate)
{
    if (!rate || !slabs().contains(*rate))
        return u"None"_s;
    return u"GST@"_s + ItemEdit::numberText(*rate) + u"%"_s;
}

BulkItemsModel::BulkItemsModel(OnEdit onEdit, QObject *parent)
    : QAbstractTableModel(parent)
    , m_onEdit(std::move(onEdit))
{ }

void BulkItemsModel::show(const BulkUpdateState &state)
{
    // Compared before m_state is overwritten. A reset makes a view drop its open editor and
    // current cell, so a keystroke, which alters the edits but none of these three, takes the
    // dataChanged path and the box stays open. rev covers edits being thrown away while list and
    // search stay the same.
    const bool reset =
        state.items != m_state.items || state.search != m_state.search || state.rev != m_state.rev;
    m_state = state;
    if (reset) {
        beginResetModel();
        m_rows = state.visible();
        endResetModel();
    } else if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount_ - 1));
    }
}

// An edit typed back to the item's own figures stays in the map but no longer counts: "50" changed
// to "55" and back equals ItemEdit::of(item) again.
bool BulkItemsModel::isChanged(int row) const
{
    const Item &item = m_rows.at(row);
    return m_state.edits.contains(item.id) && m_state.edits.value(item.id) != ItemEdit::of(item);
}

std::optional<QString> BulkItemsModel::slipAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return std::nullopt;
    const Item &item = m_rows.at(index.row());
    const ItemEdit edit = m_state.editOf(item);
    const QString *text = nullptr;
    switch (index.column()) {
    case salePrice:
        text = &edit.salePrice;
        break;
    case purchasePrice:
        text = &edit.purchasePrice;
        break;
    case minStock:
        // For an item of another type text stays null, so its "-" cell has no slip.
        if (item.type == u"product"_s)
            text = &edit.minStock;
        break;
    default:
        break;
    }
    if (!text)
        return std::nullopt;
    bool empty = false;
    if (ItemEdit::read(*text, &empty))
        return std::nullopt;
    // Read as the save reads it (a figure below zero is refused there too).
    const QString label = headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    if (empty)
        return index.column() == minStock ? std::nullopt : std::optional(label + u" is required"_s);
    // The text is already refused here; this second parse picks the wording, so -5 is told apart
    // from text that is no number.
    const std::optional<double> number = parseNum(*text);
    if (number && *number < 0)
        return label + u" cannot be negative"_s;
    return label + u" must be a number"_s;
}

int BulkItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BulkItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BulkItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Item &item = m_rows.at(index.row());
    const ItemEdit edit = m_state.editOf(item);
    const bool product = item.type == u"product"_s;
    if (role == Qt::BackgroundRole && isChanged(index.row())) {
        QColor tint = AppColors::primary(); // the accent at about 6 percent, read as it is now
        tint.setAlpha(15);
        return tint;
    }
    if (role == Qt::ToolTipRole) {
        const std::optional<QString> slip = slipAt(index);
        return slip ? QVariant(*slip) : QVariant();
    }
    if (role == Qt::ForegroundRole && slipAt(index))
        return AppColors::error();
    if (role == Qt::TextAlignmentRole && index.column() != name && index.column() != gstRate)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && index.column() == minStock && !product)
        return AppColors::faint();
    // The raw rate, invalid when there is none. The drop-down and setData() need it because the
    // display text is "None" for a non-slab rate too.
    if (role == Qt::UserRole && index.column() == gstRate)
        return edit.gstRate ? QVariant(*edit.gstRate) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case name:
        return item.name;
    case salePrice:
        return edit.salePrice;
    case purchasePrice:
        return edit.purchasePrice;
    case gstRate:
        return rateText(edit.gstRate);
    case minStock:
        return product ? edit.minStock : u"-"_s;
    default:
        return {};
    }
}

QVariant BulkItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles {u"Item"_s, u"Sale Price"_s, u"Purchase Price"_s, u"Tax Rate"_s,
                                     u"Min Stock"_s};
    return titles.value(section);
}

Qt::ItemFlags BulkItemsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Locked during a save and the reload after it, because a successful load() replaces the items
    // and clears the edits.
    if (!index.isValid() || index.column() == name || m_state.reloading
        || m_state.status == SubmitStatus::submitting)
        return f;
    if (index.column() == minStock && m_rows.at(index.row()).type != u"product"_s)
        return f;
    return f | Qt::ItemIsEditable;
}

bool BulkItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A box closing with the text it was given (as a reload closes it) is no edit.
    const QVariant now = index.column() == gstRate ? data(index, Qt::UserRole) : data(index, Qt::EditRole);
    // Rates are compared as values, the other figures as text, so "5" retyped as "5.0" does count
    // as an edit.
    if (index.column() == gstRate ? now == value : now.toString() == value.toString())
        return true;
    if (m_onEdit)
        m_onEdit(m_rows.at(index.row()), index.column(), value);
    return true;
}

} // namespace orvane

#include "moc_bulk_items_model.cpp"
