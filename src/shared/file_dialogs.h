#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace orvane {

// The operating system's open and save dialogs. Only paths pass through here; reading and writing is done
// by the file functions, so a fake in tests can hand back files of its own.
//
// Both return at once: the dialog opens over `context` (the page that asked) and `picked` runs with the
// chosen path once the user confirms, and only while `context` still exists. Cancelling, the page going
// away or the lock engaging run nothing: the caller never continues inside a nested event loop on a page
// that may have been deleted meanwhile.
class FileDialogs
{
public:
    using Picked = std::function<void(const QString &path)>;

    virtual ~FileDialogs() = default;

    // One existing file, limited to the extensions (without dots).
    virtual void openFile(const QStringList &extensions, QWidget *context, Picked picked) = 0;
    // The path to save to, starting from `suggestedName`; the dialog asks before an existing file is
    // replaced.
    virtual void saveFile(const QString &suggestedName, QWidget *context, Picked picked) = 0;
};

} // namespace orvane
