#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// PNG, JPEG or WebP (and PDF when allowed), at most 5 MB; none when cancelled. Throws ApiException with
// "Choose a PNG, JPEG or WebP file." (or "... WebP or PDF file.") or "Files can be at most 5 MB.".
std::optional<Upload> pickUpload(FileDialogs &dialogs, bool allowPdf = false);

// A csv, xlsx or xml file; none when cancelled.
std::optional<DataFile> pickDataFile(FileDialogs &dialogs);

// A json file's text (malformed UTF-8 read as U+FFFD); none when cancelled.
std::optional<QString> pickJsonFile(FileDialogs &dialogs);

// Saves UTF-8 with a byte-order mark. True when a file was written, false when the user cancelled.
bool saveTextFile(FileDialogs &dialogs, const QString &name, const QString &text);

// Saves the bytes where the user chooses. True when a file was written, false when the user cancelled.
// Throws std::runtime_error when the file cannot be written (the previous file at that path stays whole).
bool saveBytesFile(FileDialogs &dialogs, const QString &name, const QByteArray &bytes);

} // namespace orvane
