#include "shared/native_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace orvane {

NativeFileDialogs::NativeFileDialogs(QWidget *parent)
    : m_parent(parent)
{ }

std::optional<QString> NativeFileDialogs::openFile(const QStringList &extensions)
{
    QStringList patterns;
    for (const auto &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    const QString filter = QStringLiteral("Files (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString path = QFileDialog::getOpenFileName(m_parent, QStringLiteral("Open"), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> NativeFileDialogs::saveFile(const QString &suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QFileDialog::getSaveFileName(m_parent, QStringLiteral("Save"), QDir(folder).filePath(suggestedName));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace orvane
