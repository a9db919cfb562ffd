/*
 * Builds a QFileDialog that starts in fileDialogFolder() and passes it to openForPath(), which
 * shows it without blocking and hands over the chosen path later through a callback.
 */
#include "shared/native_file_dialogs.h"

#include "shared/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace orvane {

namespace {

// Opens `dialog` and hands its one chosen path to `picked` under the rules of `openDialog`.
void openForPath(QFileDialog *dialog, QWidget *context, FileDialogs::Picked picked)
{
    // The selection is read inside the callback because openDialog() deletes the dialog once it
    // closes.
    openDialog(dialog, context, [dialog, picked = std::move(picked)] {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty() && !chosen.first().isEmpty() && picked)
            picked(chosen.first());
    });
}

} // namespace

QString fileDialogFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() can name a folder that does not exist, and QDir of an empty path means
    // the working folder, so both are checked.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

NativeFileDialogs::NativeFileDialogs(QWidget *fallback)
    : m_fallback(fallback)
{ }

void NativeFileDialogs::openFile(const QStringList &extensions, QWidget *context, Picked picked)
{
    QStringList patterns;
    for (const auto &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    // The extensions "csv" and "txt" give "Files (*.csv *.txt)".
    const QString filter = QStringLiteral("Files (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    auto *dialog =
        new QFileDialog(context ? context : m_fallback, QStringLiteral("Open"), fileDialogFolder(), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // `context` is passed on as given, not the fallback: when it is null, the callback is tied to
    // the dialog itself.
    openForPath(dialog, context, std::move(picked));
}

void NativeFileDialogs::saveFile(const QString &suggestedName, QWidget *context, Picked picked)
{
    auto *dialog = new QFileDialog(context ? context : m_fallback, QStringLiteral("Save"),
                                   QDir(fileDialogFolder()).filePath(suggestedName));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    openForPath(dialog, context, std::move(picked));
}

} // namespace orvane
