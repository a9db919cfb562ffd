#pragma once

#include "shared/file_dialogs.h"
#include "support/signed_in_rig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

namespace orvane::test {

// File dialogs that open the next prepared file and save to a fixed path; nothing when cancelled.
class ScriptedFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked picked) override
    {
        if (whileOpen)
            whileOpen();
        if (!openPaths.isEmpty())
            picked(openPaths.takeFirst());
    }
    void saveFile(const QString &suggested, QWidget *, Picked picked) override
    {
        suggestedNames.append(suggested);
        if (!cancelSave)
            picked(savePath);
    }

    // Runs while the open dialog is up: what the dialog does to the window's focus.
    std::function<void()> whileOpen;
    QStringList openPaths;
    QString savePath;
    bool cancelSave = false;
    QStringList suggestedNames;
};

// The client over a loopback fake service, signed in to one firm, with files to pick.
struct ImportBackend : SignedInRig
{
    explicit ImportBackend(ApiClient::Timeouts timeouts = {})
        : SignedInRig(QStringLiteral("F"), timeouts)
    {
        dialogs.savePath = dir.filePath(QStringLiteral("saved.csv"));
    }

    // Writes a file to pick next.
    void prepare(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        dialogs.openPaths.append(path);
    }

    QTemporaryDir dir;
    ScriptedFileDialogs dialogs;
};

} // namespace orvane::test
