/*
 * Keeps the full text in m_full and gives QLabel only the part that fits. New text, a resize, and
 * a font or style change each lead to refit, which cuts again from the full text.
 */
#include "shared/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace orvane {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(false);
    // Keeps markup characters literal, so what is measured is what is drawn.
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    // The same text is skipped only while something is shown; an empty label is always fitted
    // again.
    if (text == m_full && !this->text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    refit();
}

bool ElidedLabel::isElided() const
{
    return text() != m_full;
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Measured from the full text: a hint based on the cut text would keep the label from growing
    // back. The extra pixel is slack against a needless cut.
    const int width = fontMetrics().horizontalAdvance(m_full) + 2 * margin() + m.left() + m.right() + 1;
    return QSize(width, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const int room =
        fontMetrics().horizontalAdvance(QStringLiteral("Mmm…")) + 2 * margin() + m.left() + m.right();
    // A text narrower than "Mmm…" lowers the minimum to its own width.
    return QSize(std::min(room, sizeHint().width()), QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A style sheet sets the font after construction: the cut depends on it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        refit();
    }
}

void ElidedLabel::refit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(room, 0));
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

} // namespace orvane

#include "moc_elided_label.cpp"
