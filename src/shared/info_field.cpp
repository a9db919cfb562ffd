/*
 * Stacks a caption over a selectable value label and keeps only the value label, which value()
 * reads back.
 */
#include "shared/info_field.h"

#include "shared/design/app_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

InfoField::InfoField(const QString &label, const QString &value, std::optional<AppText::Role> valueTone,
                     QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, this);
    AppText::setRoles(caption, {AppText::Role::muted, AppText::Role::caption});
    m_value = new QLabel(value, this);
    m_value->setTextFormat(Qt::PlainText); // a value the user typed is never read as markup
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A tone is added to the medium role and does not replace it, so the value keeps its weight in
    // either case.
    if (valueTone)
        AppText::setRoles(m_value, {*valueTone, AppText::Role::medium});
    else
        AppText::setRole(m_value, AppText::Role::medium);
    layout->addWidget(caption);
    layout->addWidget(m_value);
    // The size hint is the upper limit both ways, so a roomy layout does not stretch the field.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

QString InfoField::value() const
{
    return m_value->text();
}

} // namespace orvane

#include "moc_info_field.cpp"
