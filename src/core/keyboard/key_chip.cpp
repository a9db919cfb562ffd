/*
 * Measures and paints a row of key caps with a plus sign between neighbours. The parts are fixed
 * at construction, and sizeHint and paintEvent both walk them with the same fonts, gap and
 * capSize, so the two must change together or the drawing no longer fits the widget. Colours are
 * looked up at each paint, from the shared set if one was given and otherwise from the widget's
 * palette.
 */
#include "core/keyboard/key_chip.h"

#include "core/keyboard/key_combo.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {
// Pixels left free on each side of a plus sign.
constexpr int gap = 4;
} // namespace

std::optional<KeyChip::Colors> KeyChip::s_colors;

KeyChip::KeyChip(QStringList parts, bool dense, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_dense(dense)
{
    setAccessibleName(m_parts.join(QStringLiteral(" plus ")));
    // Fixed in both directions, so a layout keeps the chip at its sizeHint instead of stretching
    // it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

KeyChip *KeyChip::combo(const KeyCombo &combo, bool dense, QWidget *parent)
{
    return new KeyChip(combo.parts(), dense, parent);
}

KeyChip *KeyChip::text(const QString &text, bool dense, QWidget *parent)
{
    // "Shift + Tab" gives the caps Shift and Tab; the spaces are part of the separator, so a text
    // without " + " becomes a single cap.
    return new KeyChip(text.split(QStringLiteral(" + ")), dense, parent);
}

void KeyChip::setColors(const Colors &colors)
{
    s_colors = colors;
}

KeyChip::Colors KeyChip::colors() const
{
    if (s_colors)
        return *s_colors;
    const QPalette &p = palette();
    return {p.color(QPalette::ButtonText), p.color(QPalette::AlternateBase), p.color(QPalette::Mid),
            p.color(QPalette::PlaceholderText)};
}

QFont KeyChip::capFont() const
{
    QFont f = font();
    f.setPointSize(m_dense ? 11 : 12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont KeyChip::plusFont() const
{
    QFont f = font();
    f.setPointSize(12);
    return f;
}

QSize KeyChip::capSize(const QString &part) const
{
    const QFontMetrics metrics(capFont());
    const int padX = m_dense ? 6 : 8;
    const int padY = m_dense ? 1 : 4;
    // The last 2 makes room for the one-pixel border on both sides. A dense cap with text 20 wide
    // and 14 high comes to 20 + 12 + 2 = 34 by 14 + 2 + 2 = 18.
    return QSize(metrics.horizontalAdvance(part) + 2 * padX + 2, metrics.height() + 2 * padY + 2);
}

QSize KeyChip::sizeHint() const
{
    const QFontMetrics plusMetrics(plusFont());
    const int plusWidth = plusMetrics.horizontalAdvance(QLatin1Char('+'));
    int width = 0;
    int height = plusMetrics.height();
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const auto cap = capSize(m_parts.at(i));
        if (i > 0)
            width += gap + plusWidth + gap;
        width += cap.width();
        height = std::max(height, cap.height());
    }
    return QSize(width, height);
}

void KeyChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics plusMetrics(plusFont());
    const int plusWidth = plusMetrics.horizontalAdvance(QLatin1Char('+'));
    const int midY = height() / 2;
    const Colors drawn = colors();
    int x = 0;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        if (i > 0) {
            x += gap;
            painter.setFont(plusFont());
            painter.setPen(drawn.plus);
            painter.drawText(QRect(x, 0, plusWidth, height()), Qt::AlignCenter, QStringLiteral("+"));
            x += plusWidth + gap;
        }
        const auto size = capSize(m_parts.at(i));
        // The half-pixel shift puts the one-pixel border on pixel centres, which keeps it sharp
        // under antialiasing; the size is one less so the border stays inside the cap's space.
        const QRectF cap(x + 0.5, midY - size.height() / 2.0 + 0.5, size.width() - 1, size.height() - 1);
        QPainterPath path;
        path.addRoundedRect(cap, 6, 6);
        painter.fillPath(path, drawn.fill);
        painter.setPen(QPen(drawn.border, 1));
        painter.drawPath(path);
        painter.setFont(capFont());
        painter.setPen(drawn.text);
        painter.drawText(cap, Qt::AlignCenter, m_parts.at(i));
        x += size.width();
    }
}

} // namespace orvane

#include "moc_key_chip.cpp"
