#pragma once

#include <QString>

class QWidget;

namespace orvane {

// Asks a yes/no question with "Cancel" and a red confirm button (labelled "Delete" unless the question is
// another one, such as sending to all customers). True only when the confirm button was pressed; Cancel,
// Escape or closing the dialog give false.
bool confirmDelete(QWidget *context, const QString &message, const QString &title,
                   const QString &confirmLabel = QStringLiteral("Delete"));

} // namespace orvane
