/*
 * Sets a dynamic property and, on a polished widget, unpolishes and polishes it, because Qt does
 * not match property selectors again by itself.
 */
#include "shared/design/style_property.h"

#include <QStyle>
#include <QWidget>

namespace orvane {

void setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace orvane
