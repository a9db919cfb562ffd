#pragma once

#include <QString>

class QWidget;

namespace orvane {

class FileDialogs;

// Saves CSV text (UTF-8 after a byte-order mark) where the user chooses, starting from `fileName`; shows
// "Saved <name>" once the file was written, "Could not save the file." when it could not be, and nothing
// when the dialog is cancelled or `context` is gone.
void _saveCsv(FileDialogs &dialogs, QWidget *context, const QString &fileName, const QString &text);

} // namespace orvane
