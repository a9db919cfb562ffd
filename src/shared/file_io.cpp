/*
 * Reads files the user picks and writes files where the user chooses. The pickers share
 * pickAndRead, which runs a reader on the chosen path and hands its value or error to the
 * callback; the readers throw ApiException and can also be called directly with a path. The save
 * functions all end in saveBytesFileAs, and the text variants add a byte-order mark on the way.
 * Nothing is read or written until the dialog reports a path.
 */
#include "shared/file_io.h"

#include "shared/file_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace orvane {

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ApiException(QString(QStringLiteral("Could not open ") + QFileInfo(path).fileName()
                                   + QStringLiteral(": ") + file.errorString()));
    return file.readAll();
}

// Lower-cased, so "Scan.PNG" gives "png"; "a.tar.gz" gives "gz", and a name without a dot comes
// back whole.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

// Opens the dialog and hands what `read` makes of the chosen path to `done`.
template<typename T, typename Read>
void pickAndRead(FileDialogs &dialogs, QWidget *context, const QStringList &extensions, Read read,
                 std::function<void(ApiResult<T>)> done)
{
    // The lambda outlives this call, since the dialog returns at once, so it owns its copies of
    // the reader and the callback.
    dialogs.openFile(extensions, context, [read, done = std::move(done)](const QString &path) {
        ApiResult<T> result = attemptNow([&read, &path] { return read(path); });
        if (done)
            done(std::move(result));
    });
}

} // namespace

QStringList uploadExtensions(bool allowPdf)
{
    QStringList extensions {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                            QStringLiteral("webp")};
    if (allowPdf)
        extensions << QStringLiteral("pdf");
    return extensions;
}

Upload readUpload(const QString &path, bool allowPdf)
{
    const QString name = QFileInfo(path).fileName();
    const QString ext = extensionOf(name);
    // The dialog is given the same list, but a path can also reach this function directly, so the
    // extension is checked here too.
    if (!uploadExtensions(allowPdf).contains(ext)) {
        throw ApiException(
            QStringLiteral("Choose a ")
            + (allowPdf ? QStringLiteral("PNG, JPEG, WebP or PDF") : QStringLiteral("PNG, JPEG or WebP"))
            + QStringLiteral(" file."));
    }
    // Refuse a large file before reading it into memory.
    const QFileInfo info(path);
    if (info.exists() && info.size() > kMaxUploadBytes)
        throw ApiException(QStringLiteral("Files can be at most 5 MB."));
    QByteArray bytes = readWhole(path);
    // Checked again on the bytes actually read, because the file may have grown since its size was
    // taken.
    if (bytes.size() > kMaxUploadBytes)
        throw ApiException(QStringLiteral("Files can be at most 5 MB."));
    QString mime;
    // The type follows from the extension, not from the content. The last branch can only be pdf,
    // as the check above has let no other extension through.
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

// A missing file has size 0 here, so it passes the size check and readWhole then reports that it
// could not be opened. Exactly 104,857,600 bytes is still accepted.
DataFile readDataFile(const QString &path)
{
    // A file for import is read whole; past this size it is refused before anything is read.
    if (QFileInfo(path).size() > 100LL * 1024 * 1024)
        throw ApiException(QStringLiteral("That file is too large to import."));
    return DataFile {readWhole(path), QFileInfo(path).fileName()};
}

QString readJsonFile(const QString &path)
{
    const QByteArray bytes = readWhole(path);
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoder drops a leading byte-order mark, so a file written by saveTextFile reads back
    // without it.
    return QString(decode(bytes));
}

void writeBytesFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit. If opening, writing
    // or committing fails, the chain stops, the temporary file is discarded and the old file
    // remains. A short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ApiException(QString(QStringLiteral("Could not write ") + QFileInfo(path).fileName()
                                   + QStringLiteral(": ") + file.errorString()));
    }
}

void pickUpload(FileDialogs &dialogs, QWidget *context, bool allowPdf,
                std::function<void(ApiResult<Upload>)> done)
{
    // The same allowPdf sets both the dialog's filter and the later check, so the two agree.
    pickAndRead<Upload>(
        dialogs, context, uploadExtensions(allowPdf),
        [allowPdf](const QString &path) { return readUpload(path, allowPdf); }, std::move(done));
}

QStringList dataFileExtensions()
{
    return {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xml")};
}

void pickDataFile(FileDialogs &dialogs, QWidget *context, std::function<void(ApiResult<DataFile>)> done)
{
    pickAndRead<DataFile>(dialogs, context, dataFileExtensions(), readDataFile, std::move(done));
}

void pickJsonFile(FileDialogs &dialogs, QWidget *context, std::function<void(ApiResult<QString>)> done)
{
    pickAndRead<QString>(dialogs, context, {QStringLiteral("json")}, readJsonFile, std::move(done));
}

void saveTextFile(FileDialogs &dialogs, QWidget *context, const QString &name, const QString &text,
                  std::function<void(ApiResult<void>)> done)
{
    // The mark is three bytes long, so even an empty text produces a three-byte file.
    saveBytesFile(dialogs, context, name, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), std::move(done));
}

void saveBytesFile(FileDialogs &dialogs, QWidget *context, const QString &name, const QByteArray &bytes,
                   std::function<void(ApiResult<void>)> done)
{
    // Wraps the callback to drop the file name and pass on just success or the error.
    saveBytesFileAs(dialogs, context, name, bytes, [done = std::move(done)](ApiResult<QString> saved) {
        if (done)
            done(saved ? ApiResult<void>() : ApiResult<void>(saved.error()));
    });
}

void saveTextFileAs(FileDialogs &dialogs, QWidget *context, const QString &name, const QString &text,
                    std::function<void(ApiResult<QString>)> done)
{
    saveBytesFileAs(dialogs, context, name, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), std::move(done));
}

void saveBytesFileAs(FileDialogs &dialogs, QWidget *context, const QString &name, const QByteArray &bytes,
                     std::function<void(ApiResult<QString>)> done)
{
    // The bytes are captured by value, because the path arrives after this function has returned
    // and the caller's array may be gone.
    dialogs.saveFile(name, context, [bytes, done = std::move(done)](const QString &path) {
        ApiResult<void> written = attemptNow([&path, &bytes] { writeBytesFile(path, bytes); });
        // The write has already happened here; a missing callback means only that nobody is told
        // the outcome.
        if (!done)
            return;
        // Reports the name from the chosen path, which may differ from the suggested one.
        if (written)
            done(ApiResult<QString>(QFileInfo(path).fileName()));
        else
            done(ApiResult<QString>(written.error()));
    });
}

} // namespace orvane
