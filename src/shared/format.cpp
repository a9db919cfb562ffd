#include "shared/format.h"

#include "core/api_exception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace orvane {

namespace {

const QString kRupee = QStringLiteral("\u20B9 ");

// Rounds half away from zero to `decimals` places. The tiny relative nudge makes values that are written
// with a final 5 (1.005) round the way they read rather than the way their binary form falls.
double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::abs(value) * scale * (1.0 + 1e-12);
    const double rounded = std::round(scaled) / scale;
    return value < 0 ? -rounded : rounded;
}

// Splits a non-negative, already rounded value into integer digits and `decimals` fraction digits.
void splitFixed(double absValue, int decimals, QString *intPart, QString *fracPart)
{
    const QString fixed = QString::number(absValue, 'f', decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        *intPart = fixed;
        fracPart->clear();
    } else {
        *intPart = fixed.left(dot);
        *fracPart = fixed.mid(dot + 1);
    }
}

QString groupWestern(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

const QRegularExpression &numberPattern()
{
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
    const double rounded = roundTo(*value, 2);
    QString intPart, fracPart;
    splitFixed(std::abs(rounded), 2, &intPart, &fracPart);
    const QString body = kRupee + groupIndian(intPart) + QLatin1Char('.') + fracPart;
    // A value that rounds to zero carries no sign: -0.004 reads as ₹ 0.00.
    return rounded < 0 ? QString(QLatin1Char('-') + body) : body;
}

QString qty(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("-");
    const double rounded = roundTo(*value, 3);
    QString intPart, fracPart;
    splitFixed(std::abs(rounded), 3, &intPart, &fracPart);
    while (fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    QString body = groupIndian(intPart);
    if (!fracPart.isEmpty())
        body += QLatin1Char('.') + fracPart;
    return rounded < 0 ? QString(QLatin1Char('-') + body) : body;
}

QString moneyIn(const std::optional<QString> &symbol, std::optional<double> value)
{
    if (!symbol || *symbol == QStringLiteral("\u20B9"))
        return money(value);
    if (!value)
        return QStringLiteral("-");
    const double rounded = roundTo(*value, 2);
    QString intPart, fracPart;
    splitFixed(std::abs(rounded), 2, &intPart, &fracPart);
    const QString digits = groupWestern(intPart) + QLatin1Char('.') + fracPart;
    return *symbol + QLatin1Char(' ') + (rounded < 0 ? QString(QLatin1Char('-') + digits) : digits);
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
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        throw FormatError(QStringLiteral("Not a date: ") + *isoText);
    return QStringLiteral("%1/%2/%3").arg(m.captured(3), m.captured(2), m.captured(1));
}

std::optional<double> parseNum(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QChar(0x20B9));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    if (!numberPattern().match(cleaned).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numText(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    const double v = *value;
    if (v == std::round(v) && std::abs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace orvane
