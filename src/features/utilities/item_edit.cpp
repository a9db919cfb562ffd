/*
 * Converts between an item's numbers and the texts edited in the grid. problem() checks the three
 * texts through read(); the tax rate stays a number and is not checked.
 */
#include "features/utilities/item_edit.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

ItemEdit ItemEdit::of(const Item &item)
{
    return ItemEdit {numberText(item.salePrice), numberText(item.purchasePrice), item.gstRate,
                     numberText(item.minStock)};
}

QString ItemEdit::numberText(std::optional<double> value)
{
    if (!value)
        return QString();
    // Below 1e15 a whole value converts to qint64 exactly: 1200.0 gives "1200", while 12.5 goes on
    // to the general form.
    if (std::isfinite(*value) && *value == std::trunc(*value) && std::abs(*value) < 1e15)
        return QString::number(static_cast<qint64>(*value));
    return QString::number(*value, 'g', 15);
}

std::optional<double> ItemEdit::read(const QString &text, bool *empty)
{
    QString plain = text.trimmed();
    // "1,250.50" is read as 1250.5.
    plain.remove(u',');
    if (empty)
        *empty = plain.isEmpty();
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

std::optional<QString> ItemEdit::problem() const
{
    const struct
    {
        const QString &text;
        QString label;
        bool required;
    } fields[] = {{salePrice, u"Sale price"_s, true},
                  {purchasePrice, u"Purchase price"_s, true},
                  {minStock, u"Min stock"_s, false}};
    for (const auto &f : fields) {
        bool empty = false;
        const std::optional<double> value = read(f.text, &empty);
        // An empty minimum stock passes, while an empty price goes on to fail below, since read()
        // gives none for it.
        if (empty && !f.required)
            continue;
        if (!value)
            return f.label + u" is not a valid number"_s;
    }
    return std::nullopt;
}

} // namespace orvane
