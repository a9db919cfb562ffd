#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace orvane {

// Asks a yes/no question over `context` with "Cancel" and a red confirm button (labelled "Delete" unless
// the question is another one, such as sending to all customers) and returns the open dialog.
// `onConfirmed` runs only when the confirm button was pressed, and only while `context` exists; Cancel,
// Escape, closing the dialog or the lock closing it run nothing.
QDialog *confirmDelete(QWidget *context, const QString &message, const QString &title,
                       std::function<void()> onConfirmed,
                       const QString &confirmLabel = QStringLiteral("Delete"));

// Asks "Discard changes?" over a form that holds unsaved input, with "Keep Editing" (focused first) and
// "Discard"; `onDiscard` runs only after "Discard", and only while `context` exists.
QDialog *confirmDiscard(QWidget *context, std::function<void()> onDiscard);

} // namespace orvane
