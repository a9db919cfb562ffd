#include "shell/sidebar_row.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

constexpr int trailingSize = 18;
constexpr int iconGap = 10;

} // namespace

QString sidebarShownTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

SidebarRow::SidebarRow(const QString &key, QStringList lines, QWidget *parent)
    : QPushButton(parent)
    , m_key(key)
    , m_lines(std::move(lines))
{
    // The row takes the width of the column, whatever its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(m_lines.value(0));
    elide();
}

void SidebarRow::setLines(QStringList lines)
{
    m_lines = std::move(lines);
    setAccessibleName(m_lines.value(0));
    elide();
    updateGeometry();
}

void SidebarRow::setLeadingIcon(const QIcon &icon, int size)
{
    setIcon(icon);
    setIconSize(QSize(size, size));
    m_iconSize = icon.isNull() ? 0 : size;
    elide();
}

void SidebarRow::setTrailingIcon(const QIcon &icon)
{
    m_trailing = icon;
    elide();
    update();
}

void SidebarRow::setPadding(int left, int right)
{
    m_left = left;
    m_right = right;
    elide();
}

QSize SidebarRow::sizeHint() const
{
    // Every line, or the icon, with the row's vertical padding.
    const int lines = int(std::max<qsizetype>(1, m_lines.size()));
    const int text = lines * fontMetrics().lineSpacing();
    const int height = std::max(text, m_iconSize) + 14;
    return {0, std::max(height, QPushButton::sizeHint().height())};
}

QSize SidebarRow::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void SidebarRow::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    elide();
}

void SidebarRow::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_trailing.isNull())
        return;
    QPainter p(this);
    const QRect box(width() - m_right - trailingSize, (height() - trailingSize) / 2, trailingSize,
                    trailingSize);
    m_trailing.paint(&p, box);
}

void SidebarRow::elide()
{
    // The row is as tall as its lines need, whatever the style sheet of the moment says.
    setMinimumHeight(sizeHint().height());
    int room = width() - m_left - m_right - 4;
    if (m_iconSize > 0)
        room -= m_iconSize + iconGap;
    if (!m_trailing.isNull())
        room -= trailingSize + 4;
    QStringList out;
    const QFontMetrics metrics(font());
    const QString separator = QStringLiteral(" · ");
    for (const QString &line : m_lines) {
        if (room <= 0) {
            out << sidebarShownTitle(line);
            continue;
        }
        // "Name · Role": the name is shortened, the role after it is always read whole.
        const qsizetype tail = line.lastIndexOf(separator);
        const int tailWidth = tail > 0 ? metrics.horizontalAdvance(line.mid(tail)) : 0;
        if (tail > 0 && metrics.horizontalAdvance(line) > room && tailWidth < room / 2)
            out << sidebarShownTitle(metrics.elidedText(line.left(tail), Qt::ElideRight, room - tailWidth)
                                     + line.mid(tail));
        else
            out << sidebarShownTitle(metrics.elidedText(line, Qt::ElideRight, room));
    }
    const QString text = out.join(QLatin1Char('\n'));
    if (text != QPushButton::text())
        setText(text);
}

} // namespace orvane

#include "moc_sidebar_row.cpp"
