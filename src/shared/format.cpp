/*
 * Turns numbers and dates into display text and typed text back into numbers. money(), qty() and
 * moneyIn() share roundedFixed(), which yields sign, integer digits and decimals apart, so that
 * grouping only ever handles digits of finite values. Date functions work on the written year,
 * month and day and never convert time zones. A missing value becomes "-" for display but an empty
 * text in numText(), which fills input boxes.
 */
#include "shared/format.h"

#include "core/api_exception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace orvane {

namespace {

const QString kRupee = QStringLiteral("\u20B9 ");

// A value rounded to `decimals` places, half away from zero, as its sign and digits. The rounding works on
// the shortest decimal text that reads back as the same double, i.e. the way the value is written: 1.005
// rounds up to 1.01 although its binary form lies just below, and no digit of a large value is disturbed.
struct Fixed
{
    bool negative = false;
    QString intPart;
    QString fracPart;
};

Fixed roundedFixed(double value, int decimals)
{
    Fixed out;
    if (!std::isfinite(value)) {
        out.intPart = QString::number(value);
        return out;
    }
    // In fixed notation the largest double has 309 integer digits and the smallest takes 326
    // characters, so 400 is enough and the conversion cannot run out of room.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed);
    const std::string_view text(buffer, result.ptr - buffer);
    const size_t dot = text.find('.');
    std::string digits(text.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1));
    // The first dropped digit decides alone. For 1.005 with two decimals the fraction is "005",
    // its third digit is 5, and "100" becomes "101", read as 1.01.
    const bool roundUp = fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5';
    fraction.resize(size_t(decimals), '0');
    std::string all = digits + fraction;
    if (roundUp) {
        size_t i = all.size();
        // Carries through trailing nines. 9.996 gives "999", which turns to "000" and gets a
        // leading 1: "1000", read as 10.00.
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
    }
    // Split from the right, because a carry can lengthen the integer part while the number of
    // decimals stays fixed.
    const size_t intDigits = all.size() - size_t(decimals);
    out.intPart = QString::fromLatin1(all.data(), qsizetype(intDigits));
    out.fracPart = QString::fromLatin1(all.data() + intDigits, decimals);
    // A value that rounds to zero carries no sign: -0.004 reads as 0.00.
    out.negative = value < 0 && all.find_first_not_of('0') != std::string::npos;
    return out;
}

QString groupWestern(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before a digit when a multiple of three digits remains: in "1234567" at
        // indexes 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

const QRegularExpression &numberPattern()
{
    // Accepts "5.", ".5" and "1e3", but not "1.2.3" or "inf". Being static, the pattern is built
    // once.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re;
}

const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    return re;
}

} // namespace

QString groupIndian(const QString &digits)
{
    if (digits.size() <= 3)
        return digits;
    // The last three digits form one group and the rest go in pairs: "1234567" splits into "1234"
    // and "567", and the head becomes "12,34".
    const QString last = digits.right(3);
    const QString head = digits.left(digits.size() - 3);
    QString out;
    const qsizetype n = head.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 2 == 0)
            out += QLatin1Char(',');
        out += head.at(i);
    }
    return out + QLatin1Char(',') + last;
}

QString money(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("-");
    const Fixed fixed = roundedFixed(*value, 2);
    const QString body = kRupee + groupIndian(fixed.intPart) + QLatin1Char('.') + fixed.fracPart;
    return fixed.negative ? QString(QLatin1Char('-') + body) : body;
}

QString qty(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("-");
    Fixed fixed = roundedFixed(*value, 3);
    // Three decimals are rounded first and then trimmed: 1234.5 goes from "500" to "5", while
    // 100000 loses all three zeros and so gets no decimal point.
    while (fixed.fracPart.endsWith(QLatin1Char('0')))
        fixed.fracPart.chop(1);
    QString body = groupIndian(fixed.intPart);
    if (!fixed.fracPart.isEmpty())
        body += QLatin1Char('.') + fixed.fracPart;
    return fixed.negative ? QString(QLatin1Char('-') + body) : body;
}

QString moneyIn(const std::optional<QString> &symbol, std::optional<double> value)
{
    if (!symbol || *symbol == QStringLiteral("\u20B9"))
        return money(value);
    if (!value)
        return QStringLiteral("-");
    const Fixed fixed = roundedFixed(*value, 2);
    const QString digits = groupWestern(fixed.intPart) + QLatin1Char('.') + fixed.fracPart;
    // Here the minus follows the symbol, "$ -1,234.50", whereas money() puts it in front of the
    // rupee sign.
    return *symbol + QLatin1Char(' ') + (fixed.negative ? QString(QLatin1Char('-') + digits) : digits);
}

QString isoDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString isoDate(const QDateTime &dateTime)
{
    return isoDate(dateTime.date());
}

QString displayDate(const std::optional<QString> &isoText)
{
    if (!isoText)
        return QStringLiteral("-");
    const auto m = isoPattern().match(isoText->trimmed());
    if (!m.hasMatch())
        throw FormatError(QStringLiteral("Not a date: ") + *isoText);
    // The pattern checks only the shape; QDate turns down days that do not exist, such as
    // 2023-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        throw FormatError(QStringLiteral("Not a date: ") + *isoText);
    return QStringLiteral("%1/%2/%3").arg(m.captured(3), m.captured(2), m.captured(1));
}

QString displayDateOr(const std::optional<QString> &isoText)
{
    try {
        return displayDate(isoText);
    } catch (const FormatError &) {
        // displayDate() returns "-" for a missing text before it can throw, so there is always a
        // text to dereference here.
        return *isoText;
    }
}

std::optional<double> parseNum(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QChar(0x20B9));
    // Trimmed again because removing the rupee sign can expose a space: "₹ 1,234.50" becomes "
    // 1234.50" first.
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    if (!numberPattern().match(cleaned).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    // The pattern lets "1e999" through, but it does not fit a double and so counts as no number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    const double v = *value;
    // Below 1e15 a whole double converts to qint64 exactly, so 250.0 gives "250". Larger values
    // take the general form, which may use an exponent; parseNum() reads that too.
    if (v == std::round(v) && std::abs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace orvane
