/*
 * Checks the text boxes of the item form one at a time, giving a message or, when the text may
 * stand, nothing, and draws random item codes. Each check depends only on its arguments, so the
 * boxes can be checked in any order and as often as needed.
 */
#include "features/items/item_form_checks.h"

#include "shared/format.h"
#include "shared/validators.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Empty passes; anything parseNum cannot read is not a number. Negative values pass.
std::optional<QString> amount(const QString &text, const QString &label)
{
    if (text.trimmed().isEmpty() || parseNum(text))
        return std::nullopt;
    return label + u" must be a number"_s;
}

} // namespace

// Blank text, "12.5" and numbers too large for 64 bits all give none. No range is applied, so "0"
// gives 0 and the caller must test it.
std::optional<qint64> reminderDays(const QString &text)
{
    bool ok = false;
    const qint64 days = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(days) : std::nullopt;
}

std::optional<QString> itemBoxProblem(ItemBox box, const QString &text, const QString &discountType)
{
    switch (box) {
    case ItemBox::name:
        return Validators::required(u"Item name"_s)(text);
    case ItemBox::hsn:
        return Validators::hsn()(text);
    case ItemBox::serviceReminder: {
        // Blank text is let through first, because reminderDays gives none for it, which below
        // means a bad number.
        if (text.trimmed().isEmpty())
            return std::nullopt;
        const std::optional<qint64> days = reminderDays(text);
        if (!days || *days < 1 || *days > 3650)
            return u"Service reminder must be a whole number of days, from 1 to 3650"_s;
        return std::nullopt;
    }
    case ItemBox::salePrice:
        return amount(text, u"Sale Price"_s);
    case ItemBox::purchasePrice:
        return amount(text, u"Purchase Price"_s);
    case ItemBox::saleDiscount: {
        if (auto problem = amount(text, u"Discount"_s))
            return problem;
        const std::optional<double> value = parseNum(text);
        // The ceiling holds for percentages only: "150" fails as a percent and passes under
        // another type, while "100" passes under both.
        if (discountType == u"percent"_s && value && *value > 100)
            return u"Discount cannot be more than 100%"_s;
        return std::nullopt;
    }
    case ItemBox::wholesalePrice:
        return Validators::number(u"Wholesale price"_s, {.required = true})(text);
    case ItemBox::wholesaleMinQty:
        return Validators::number(u"Minimum quantity"_s, {.required = true, .positive = true})(text);
    case ItemBox::mrp:
        return amount(text, u"MRP"_s);
    case ItemBox::cessRate:
        return Validators::number(u"Cess rate"_s, {.nonNegative = true, .max = 300.0})(text);
    case ItemBox::openingQty:
        return amount(text, u"Opening quantity"_s);
    case ItemBox::openingPrice:
        return amount(text, u"At price"_s);
    case ItemBox::minStock:
        return amount(text, u"Minimum stock"_s);
    }
    // Each case above returns, so only a value not named there arrives here, and it passes.
    return std::nullopt;
}

// Gives eleven digits, the first from 1 to 9 so that the code keeps its length when read as a
// number. Nothing here tells whether the code is already taken.
QString drawItemCode(QRandomGenerator &random)
{
    QString code;
    code.reserve(11);
    code.append(QChar(u'1' + random.bounded(9)));
    for (int i = 0; i < 10; ++i)
        code.append(QChar(u'0' + random.bounded(10)));
    return code;
}

} // namespace orvane
