/*
 * Spells a rupee amount in words. amountInWords turns the amount into a whole number of paise,
 * splits it into rupees and paise, and hands the rupees to integerWords, which cuts them into
 * Indian groups and leaves the small groups to below1000 and below100. Working on integers after
 * the one rounding keeps rupees and paise consistent, so 1.999 becomes two rupees and not one
 * rupee and a hundred paise.
 */
#include "data/models/amount_words.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace orvane {

namespace {

constexpr const char *kOnes[] = {"",        "One",     "Two",       "Three",    "Four",
                                 "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                 "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                 "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr const char *kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                 "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// n must be below 100, since it indexes the tables directly. 0 gives an empty text, so callers
// leave out empty groups before calling.
QString below100(std::uint64_t n)
{
    if (n < 20)
        return QString::fromLatin1(kOnes[n]);
    // 34 gives "Thirty Four"; 40 stops at "Forty" with no trailing space.
    QString text = QString::fromLatin1(kTens[n / 10]);
    if (n % 10 > 0)
        text += QLatin1Char(' ') + QString::fromLatin1(kOnes[n % 10]);
    return text;
}

QString below1000(std::uint64_t n)
{
    QStringList parts;
    if (n > 99)
        parts << QString::fromLatin1(kOnes[n / 100]) + QStringLiteral(" Hundred");
    if (n % 100 > 0)
        parts << below100(n % 100);
    return parts.join(QLatin1Char(' '));
}

QString integerWords(std::uint64_t n)
{
    if (n == 0)
        return QStringLiteral("Zero");
    QStringList parts;
    // The crore count has no upper group of its own and is spelled by recursion: 1,000,000,000,000
    // holds 100,000 crore and reads "One Lakh Crore". The recursion is entered only above 0, so
    // "Zero" cannot appear inside a longer number.
    if (const std::uint64_t crore = n / 10'000'000; crore > 0)
        parts << integerWords(crore) + QStringLiteral(" Crore");
    // The remainder by 100 drops the crore already written: 1234567 gives 12 lakh, 34 thousand and
    // a rest of 567.
    if (const std::uint64_t lakh = (n / 100'000) % 100; lakh > 0)
        parts << below100(lakh) + QStringLiteral(" Lakh");
    if (const std::uint64_t thousand = (n / 1'000) % 100; thousand > 0)
        parts << below100(thousand) + QStringLiteral(" Thousand");
    if (const std::uint64_t rest = n % 1'000; rest > 0)
        parts << below1000(rest);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString amountInWords(double amount)
{
    // std::round rounds halves away from zero, on the double product as stored.
    double product = std::round(std::fabs(amount) * 100.0);
    constexpr double kLimit = 18'000'000'000'000'000'000.0; // below 2^64
    // Checked before the cast, because converting a double outside the range of the integer type
    // is undefined. NaN is written as zero and infinity as the limit.
    if (!std::isfinite(product) || product > kLimit)
        product = std::isnan(product) ? 0 : kLimit;
    const auto p = static_cast<std::uint64_t>(product);
    const std::uint64_t rupees = p / 100;
    const std::uint64_t paise = p % 100;
    // Rupees are written even when there are none: 0.50 gives "Zero Rupees and Fifty Paise only".
    QString text = integerWords(rupees) + QStringLiteral(" Rupees");
    if (paise > 0)
        text += QStringLiteral(" and ") + below100(paise) + QStringLiteral(" Paise");
    return text + QStringLiteral(" only");
}

} // namespace orvane
