#pragma once

#include "shared/file_dialogs.h"

#include <QStringList>

#include <optional>

namespace orvane::test {

// File pickers that hand back the paths they were given at once, as a user picking in the dialogs would;
// without a path the user cancels.
class FakeFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &extensions, QWidget *, Picked picked) override
    {
        offered = extensions;
        if (openPath)
            picked(*openPath);
    }
    void saveFile(const QString &suggestedName, QWidget *, Picked picked) override
    {
        suggested = suggestedName;
        suggestedNames.append(suggestedName);
        if (savePath)
            picked(*savePath);
    }

    std::optional<QString> openPath;
    std::optional<QString> savePath;
    QStringList offered;        // the extensions the last open offered
    QString suggested;          // the name the last save offered
    QStringList suggestedNames; // every name the saves offered, in order
};

} // namespace orvane::test
