#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// The operating system's open and save dialogs. Only paths pass through here; reading and writing is done
// by the file functions, so a fake in tests can hand back files of its own.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // One existing file, limited to the extensions (without dots); none when cancelled.
    virtual std::optional<QString> openFile(const QStringList &extensions) = 0;
    // The path to save to, starting from `suggestedName`; the dialog asks before an existing file is
    // replaced. None when cancelled.
    virtual std::optional<QString> saveFile(const QString &suggestedName) = 0;
};

} // namespace orvane
