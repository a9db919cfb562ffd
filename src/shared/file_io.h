#pragma once

#include "core/api_result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvane {

class FileDialogs;

// The upload limit of the service: 5 MB (5,242,880 bytes); a file of exactly this size is accepted.
constexpr qint64 kMaxUploadBytes = 5LL * 1024 * 1024;

// A picture or PDF picked for upload.
struct Upload
{
    QByteArray bytes;
    QString mimeType;
    QString name;
};

// A spreadsheet or Tally file picked for import.
struct DataFile
{
    QByteArray bytes;
    QString name;
};

// The pickers open a file dialog over `context` and return at once. `done` runs once a file was picked,
// with what was read or the reason it could not be; never when the user cancels, and never once `context`
// is gone (see FileDialogs).

// PNG, JPEG or WebP (and PDF when allowed), at most 5 MB. Fails with "Choose a PNG, JPEG or WebP file."
// (or "... WebP or PDF file.") or "Files can be at most 5 MB.".
void pickUpload(FileDialogs &dialogs, QWidget *context, bool allowPdf,
                std::function<void(ApiResult<Upload>)> done);
// A csv, xlsx or xml file.
QStringList dataFileExtensions();
void pickDataFile(FileDialogs &dialogs, QWidget *context, std::function<void(ApiResult<DataFile>)> done);
// A json file's text (malformed UTF-8 read as U+FFFD).
void pickJsonFile(FileDialogs &dialogs, QWidget *context, std::function<void(ApiResult<QString>)> done);

// Saves UTF-8 with a byte-order mark where the user chooses; `done` runs once the file was written or
// could not be (the previous file at that path then stays whole), never when the user cancels.
void saveTextFile(FileDialogs &dialogs, QWidget *context, const QString &name, const QString &text,
                  std::function<void(ApiResult<void>)> done);
// Saves the bytes where the user chooses, as saveTextFile does.
void saveBytesFile(FileDialogs &dialogs, QWidget *context, const QString &name, const QByteArray &bytes,
                   std::function<void(ApiResult<void>)> done);
// As saveTextFile and saveBytesFile, and `done` is told the name of the file written (the user may have
// chosen another than `name`), for a notice that names it.
void saveTextFileAs(FileDialogs &dialogs, QWidget *context, const QString &name, const QString &text,
                    std::function<void(ApiResult<QString>)> done);
void saveBytesFileAs(FileDialogs &dialogs, QWidget *context, const QString &name, const QByteArray &bytes,
                     std::function<void(ApiResult<QString>)> done);

// What the pickers do once a path is chosen. Each throws ApiException with the message above.
QStringList uploadExtensions(bool allowPdf);
Upload readUpload(const QString &path, bool allowPdf);
DataFile readDataFile(const QString &path);
QString readJsonFile(const QString &path);
void writeBytesFile(const QString &path, const QByteArray &bytes);

} // namespace orvane
