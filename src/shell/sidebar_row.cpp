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
    // Every line shown, or the icon, with the row's vertical padding.
    const int lines = std::max(1, m_shownLines);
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
    int room = width() - m_left - m_right - 4;
    if (m_iconSize > 0)
        room -= m_iconSize + iconGap;
    if (!m_trailing.isNull())
        room -= trailingSize + 4;
    QStringList out;
    const QFontMetrics metrics(font());
    const QString separator = QStringLiteral(" · ");
    bool cut = false;
    const auto fitted = [&](const QString &line) {
        const QString shown = metrics.elidedText(line, Qt::ElideRight, room);
        cut = cut || shown != line;
        return shown;
    };
    for (const QString &line : m_lines) {
        if (room <= 0 || metrics.horizontalAdvance(line) <= room) {
            out << line;
            continue;
        }
        // "Name · Role": a person's name is read whole, over as many lines as it needs, broken between words,
        // with "· Role" kept together after its last word. Only a word wider than the row is shortened.
        const qsizetype tail = line.lastIndexOf(separator);
        if (tail > 0) {
            QStringList words = line.left(tail).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            words << line.mid(tail + 1);
            QString current;
            for (const QString &word : std::as_const(words)) {
                const QString longer = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (current.isEmpty() || metrics.horizontalAdvance(longer) <= room) {
                    current = longer;
                    continue;
                }
                out << fitted(current);
                current = word;
            }
            out << fitted(current);
            continue;
        }
        // A lone title goes on over a second line from the last word that fits on the first.
        if (m_lines.size() == 1) {
            const QStringList words = line.split(QLatin1Char(' '));
            QString first;
            qsizetype taken = 0;
            for (const QString &word : words) {
                const QString longer = first.isEmpty() ? word : first + QLatin1Char(' ') + word;
                if (metrics.horizontalAdvance(longer) > room)
                    break;
                first = longer;
                ++taken;
            }
            if (taken > 0) {
                out << first << fitted(words.mid(taken).join(QLatin1Char(' ')));
                continue;
            }
        }
        out << fitted(line);
    }
    if (out.size() != m_shownLines) {
        m_shownLines = int(out.size());
        updateGeometry();
    }
    if (cut && (toolTip().isEmpty() || toolTip() == m_cutTip)) {
        m_cutTip = m_lines.join(QLatin1Char('\n'));
        setToolTip(m_cutTip);
    } else if (!cut && !m_cutTip.isEmpty() && toolTip() == m_cutTip) {
        m_cutTip.clear();
        setToolTip(QString());
    }
    QStringList shown;
    for (const QString &line : std::as_const(out))
        shown << sidebarShownTitle(line);
    const QString text = shown.join(QLatin1Char('\n'));
    if (text != QPushButton::text())
        setText(text);
    // The row is as tall as its lines need, whatever the style sheet of the moment says; measured once the
    // text shown is the new one, so a row that took two lines for a moment does not keep their height.
    setMinimumHeight(sizeHint().height());
}

} // namespace orvane

#include "moc_sidebar_row.cpp"
