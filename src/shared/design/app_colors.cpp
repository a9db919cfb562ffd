/*
 * Keeps the current accent colour with a darker and a paler shade of it, worked out through HSL.
 * applyAccent overwrites one shared set and the three getters return copies from it, so a colour
 * fetched earlier keeps its old value until it is fetched again. parseAccent and accentHex turn
 * typed text into an accent and back, and styleColor writes a colour for a style sheet.
 */
#include "shared/design/app_colors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

struct Accent
{
    // Literal starting shades: applyAccent with this same primary gives slightly different ones.
    QColor primary = QColor(0x7C, 0x3A, 0xED);
    QColor primaryDark = QColor(0x6D, 0x28, 0xD9);
    QColor primarySoft = QColor(0xED, 0xE9, 0xFE);
};

Accent &accent()
{
    static Accent a;
    return a;
}

double hueToRgb(double p, double q, double t)
{
    // Red and blue are read a third of a turn either side of the hue, which can leave 0..1.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

Hsl toHsl(const QColor &color)
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2;
    const double d = mx - mn;
    // A grey has no hue, and going on would divide by zero.
    if (d == 0)
        return out;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    // For 7C3AED blue is largest: (124 - 58) / 179 + 4 = 4.37, so about 262 degrees.
    out.h = h * 60;
    return out;
}

QColor fromHsl(const Hsl &hsl, int alpha)
{
    double r, g, b;
    const double s = std::clamp(hsl.s, 0.0, 1.0);
    const double l = std::clamp(hsl.l, 0.0, 1.0);
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        const double h = hsl.h / 360.0;
        r = hueToRgb(p, q, h + 1.0 / 3);
        g = hueToRgb(p, q, h);
        b = hueToRgb(p, q, h - 1.0 / 3);
    }
    auto channel = [](double v) {
        return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
    };
    return QColor(channel(r), channel(g), channel(b), alpha);
}

QColor AppColors::primary()
{
    return accent().primary;
}

QColor AppColors::primaryDark()
{
    return accent().primaryDark;
}

QColor AppColors::primarySoft()
{
    return accent().primarySoft;
}

void AppColors::applyAccent(const QColor &color)
{
    const Hsl hsl = toHsl(color);
    auto &a = accent();
    a.primary = color;
    a.primaryDark = fromHsl(Hsl {hsl.h, hsl.s, std::clamp(hsl.l - 0.07, 0.0, 1.0)}, color.alpha());
    // The fixed lightness keeps this shade pale however dark the accent is.
    a.primarySoft = fromHsl(Hsl {hsl.h, std::clamp(hsl.s * 0.9, 0.0, 1.0), 0.94}, color.alpha());
}

std::optional<QColor> parseAccent(const QString &text)
{
    static const QRegularExpression sixHex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    QString t = text.trimmed();
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.remove(hash, 1);
    if (!sixHex.match(t).hasMatch())
        return std::nullopt;
    // The pattern has already ensured six hex digits, so the conversion needs no check.
    const uint v = t.toUInt(nullptr, 16);
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QString accentHex(const QColor &color)
{
    const uint rgb = color.rgba() & 0xFFFFFFu;
    // Padding to six digits keeps leading zeros: pure blue gives #0000FF.
    return QLatin1Char('#') + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QString styleColor(const QColor &color)
{
    // name() leaves alpha out, so only an opaque colour can use it.
    if (color.alpha() == 255)
        return color.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace orvane
