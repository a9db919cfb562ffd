#include "shared/compact_number.h"

#include <cmath>
#include <iterator>

namespace orvane {

namespace {

struct Unit
{
    double size;
    const char *suffix;
};

// Thousands, lakhs and crores as they are read in India; beyond that, thousands and lakhs of crores.
constexpr Unit kUnits[] {{1e3, "K"}, {1e5, "L"}, {1e7, "Cr"}, {1e10, "KCr"}, {1e12, "LCr"}};

double oneDecimal(double value)
{
    return std::nearbyint(value * 10.0) / 10.0;
}

QString plain(double value)
{
    const double rounded = oneDecimal(value);
    if (rounded == std::trunc(rounded))
        return QString::number(static_cast<qint64>(rounded));
    return QString::number(rounded, 'f', 1);
}

template<std::size_t N>
QString shortForm(double magnitude, const Unit (&units)[N])
{
    // The unit of the number itself, then the next one when rounding carries the figure into it:
    // 99,999 is 100.0K, which is a lakh and so "1L".
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(N); ++i) {
        if (magnitude >= units[i].size)
            chosen = i;
    }
    double rounded =
        chosen < 0 ? oneDecimal(magnitude) : oneDecimal(magnitude / units[chosen].size) * units[chosen].size;
    while (chosen + 1 < static_cast<int>(N) && rounded >= units[chosen + 1].size) {
        ++chosen;
        rounded = oneDecimal(magnitude / units[chosen].size) * units[chosen].size;
    }
    if (chosen < 0)
        return plain(magnitude);
    return plain(magnitude / units[chosen].size) + QString::fromLatin1(units[chosen].suffix);
}

} // namespace

QString compactNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double magnitude = std::abs(value);
    // Below the first unit the number itself is written; 999.96 rounds up into the first unit.
    QString text = shortForm(magnitude, kUnits);
    if (value < 0 && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace orvane
