#pragma once

#include <QVariant>

class QWidget;

namespace orvane {

// Sets a property that rules of the application's style sheet select on, and has a widget already polished
// (shown) polished again so the new look shows now; one not polished yet takes it when it is. Nothing
// happens when the property holds the value already.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

} // namespace orvane
