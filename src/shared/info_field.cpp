#include "shared/info_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

InfoField::InfoField(const QString &label, const QString &value, std::optional<QColor> valueColor,
                     QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    m_value = new QLabel(value, this);
    m_value->setTextFormat(Qt::PlainText); // a value the user typed is never read as markup
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setStyleSheet(
        QStringLiteral("font-weight: 500;")
        + (valueColor ? QStringLiteral(" color: %1;").arg(valueColor->name()) : QString()));
    layout->addWidget(caption);
    layout->addWidget(m_value);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

QString InfoField::value() const
{
    return m_value->text();
}

} // namespace orvane

#include "moc_info_field.cpp"
