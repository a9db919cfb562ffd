/*
 * Draws a tile in layers: outline and fill, the name from the top, price and stock measured up
 * from the bottom, and the badge last. A bill quantity above 0 thickens the border, tints the
 * fill, narrows the name, hides the stock line and brings the badge. paint takes quantity and
 * price from the index's roles but the item itself from m_model, so the delegate must serve a view
 * of that same model.
 */
#include "features/pos/item_tile_delegate.h"

#include "features/pos/item_grid_model.h"
#include "shared/design/app_colors.h"
#include "shared/format.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace orvane {

namespace {

// `text` laid out in at most `lines` lines of `width`, the last cut with an ellipsis.
QStringList wrapped(const QString &text, const QFont &font, int width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int start = 0;
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        start = line.textStart();
        out.append(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    // All lines used with text left over means a cut. For "Basmati rice premium 5 kg" with a last
    // line "premium 5" from position 13, 13 + 9 = 22 is below 25, so that line is rebuilt from all
    // the text after position 13 and elided to the width.
    if (out.size() == lines && start + out.last().size() < text.trimmed().size()) {
        const QFontMetrics metrics(font);
        out.last() = metrics.elidedText(text.mid(start), Qt::ElideRight, width);
    }
    return out;
}

} // namespace

ItemTileDelegate::ItemTileDelegate(const ItemGridModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(&model)
{ }

QString ItemTileDelegate::stockText(const QString &type, double stockQty, int billQty)
{
    if (billQty > 0 || type != QLatin1String("product"))
        return {};
    return QStringLiteral("Stock ") + qty(stockQty);
}

QSize ItemTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {tileWidth, tileHeight};
}

void ItemTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const Item &item = m_model->itemAt(index.row());
    const int billQty = index.data(ItemGridModel::BillQtyRole).toInt();
    const double price = index.data(ItemGridModel::UnitPriceRole).toDouble();

    // The view paints other cells with this same painter, so pen, brush and font are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool inBill = billQty > 0;
    const bool focused = option.state & QStyle::State_HasFocus;
    // The border lies wholly inside the cell (half the pen each side of the outline): the grid repaints only
    // the cell, so a border reaching past it would stay after the item leaves the bill.
    const double pen = inBill ? 2 : 1;
    const QRectF tile = QRectF(option.rect).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter->setPen(QPen(inBill || focused ? AppColors::primary() : AppColors::hairline(), pen));
    painter->setBrush(inBill ? AppColors::primarySoft() : QColor(Qt::white));
    painter->drawRoundedRect(tile, 8, 8);

    const QRect inner = option.rect.adjusted(10, 8, -10, -8);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(AppColors::ink());
    const QFontMetrics boldMetrics(bold);
    int y = inner.top();
    // Keeps the name clear of the badge: 24 for its least width and 6 between.
    const int nameWidth = inner.width() - (inBill ? 30 : 0);
    for (const QString &line : wrapped(item.name, bold, nameWidth, 2)) {
        painter->drawText(QRect(inner.left(), y, nameWidth, boldMetrics.height()), Qt::AlignLeft, line);
        y += boldMetrics.height();
    }

    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    painter->setPen(AppColors::body());
    // Leaves room for two text lines at the bottom. In a cell 96 high starting at 0, with text 16
    // high, inner ends at 87, the price starts at 55 and the stock at 71.
    const int priceTop = inner.bottom() - 2 * metrics.height();
    painter->drawText(QRect(inner.left(), priceTop, inner.width(), metrics.height()), Qt::AlignLeft,
                      money(price));
    const QString stock = stockText(item.type, item.stockQty, billQty);
    if (!stock.isEmpty()) {
        painter->setPen(item.stockQty <= 0 ? AppColors::error() : AppColors::muted());
        painter->drawText(QRect(inner.left(), priceTop + metrics.height(), inner.width(), metrics.height()),
                          Qt::AlignLeft, stock);
    }
    if (inBill) {
        const QString badge = qty(billQty);
        // A number 10 wide keeps the least width of 24; one 20 wide makes it 30.
        const int side = std::max(24, metrics.horizontalAdvance(badge) + 10);
        // QRect::right() is left + width - 1, so the + 1 puts the badge's right edge on that of
        // inner.
        const QRect circle(inner.right() - side + 1, inner.top(), side, 24);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::primary());
        painter->drawRoundedRect(circle, 12, 12);
        painter->setPen(Qt::white);
        painter->setFont(bold);
        painter->drawText(circle, Qt::AlignCenter, badge);
    }
    painter->restore();
}

} // namespace orvane

#include "moc_item_tile_delegate.cpp"
