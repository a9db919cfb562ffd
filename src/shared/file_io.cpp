#include "shared/file_io.h"

#include "core/api_exception.h"
#include "shared/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <stdexcept>

namespace orvane {

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("Could not open ") + QFileInfo(path).fileName()
                                         + QStringLiteral(": ") + file.errorString())
                                     .toStdString());
    return file.readAll();
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

} // namespace

std::optional<Upload> pickUpload(FileDialogs &dialogs, bool allowPdf)
{
    QStringList extensions {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                            QStringLiteral("webp")};
    if (allowPdf)
        extensions << QStringLiteral("pdf");
    const auto path = dialogs.openFile(extensions);
    if (!path)
        return std::nullopt;
    const QString name = QFileInfo(*path).fileName();
    const QString ext = extensionOf(name);
    if (!extensions.contains(ext)) {
        throw ApiException(
            QStringLiteral("Choose a ")
            + (allowPdf ? QStringLiteral("PNG, JPEG, WebP or PDF") : QStringLiteral("PNG, JPEG or WebP"))
            + QStringLiteral(" file."));
    }
    // Refuse a large file before reading it into memory.
    const QFileInfo info(*path);
    if (info.exists() && info.size() > kMaxUploadBytes)
        throw ApiException(QStringLiteral("Files can be at most 5 MB."));
    QByteArray bytes = readWhole(*path);
    if (bytes.size() > kMaxUploadBytes)
        throw ApiException(QStringLiteral("Files can be at most 5 MB."));
    QString mime;
    if (ext == QStringLiteral("png"))
        mime = QStringLiteral("image/png");
    else if (ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg"))
        mime = QStringLiteral("image/jpeg");
    else if (ext == QStringLiteral("webp"))
        mime = QStringLiteral("image/webp");
    else
        mime = QStringLiteral("application/pdf");
    return Upload {std::move(bytes), mime, name};
}

std::optional<DataFile> pickDataFile(FileDialogs &dialogs)
{
    const auto path =
        dialogs.openFile({QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xml")});
    if (!path)
        return std::nullopt;
    return DataFile {readWhole(*path), QFileInfo(*path).fileName()};
}

std::optional<QString> pickJsonFile(FileDialogs &dialogs)
{
    const auto path = dialogs.openFile({QStringLiteral("json")});
    if (!path)
        return std::nullopt;
    const QByteArray bytes = readWhole(*path);
    QStringDecoder decode(QStringDecoder::Utf8);
    return QString(decode(bytes));
}

bool saveTextFile(FileDialogs &dialogs, const QString &name, const QString &text)
{
    return saveBytesFile(dialogs, name, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

bool saveBytesFile(FileDialogs &dialogs, const QString &name, const QByteArray &bytes)
{
    const auto path = dialogs.saveFile(name);
    if (!path)
        return false;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QString(QStringLiteral("Could not write ") + QFileInfo(*path).fileName()
                                         + QStringLiteral(": ") + file.errorString())
                                     .toStdString());
    }
    return true;
}

} // namespace orvane
