/*
 * Cleans document numbers, derives their comparison keys and splits off their trailing digits.
 */
#include "store/record_keys.h"

namespace orvane::devserver {

QString cleanNumber(const QString &number)
{
    QString result;
    result.reserve(number.size());
    for (const QChar c : number) {
        if (c.category() != QChar::Other_Format)
            result.append(c);
    }
    // Trimming comes last, as a dropped character may have hidden a blank at the end.
    return result.trimmed();
}

QString numberKey(const QString &number)
{
    // Cleaned again because NFKC can itself yield a leading blank, as from U+00A8.
    return cleanNumber(cleanNumber(number).normalized(QString::NormalizationForm_KC)).toCaseFolded();
}

NumberParts splitNumber(const QString &number)
{
    qsizetype start = number.size();
    while (start > 0 && number[start - 1] >= QLatin1Char('0') && number[start - 1] <= QLatin1Char('9'))
        --start;
    NumberParts parts {number.left(start), -1};
    const qsizetype digits = number.size() - start;
    // Eighteen digits always fit a qint64.
    if (digits > 0 && digits <= 18)
        parts.tail = number.mid(start).toLongLong();
    return parts;
}

} // namespace orvane::devserver
