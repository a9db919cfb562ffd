#pragma once

#include "../team/team_backend.h"
#include "data/repositories/integrations_repository.h"
#include "support/fake_links.h"

#include <QList>
#include <QUrl>

namespace orvane::test {

// Save dialogs that hand back the next prepared path; none (a cancel) once they run out.
class SavingFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &name, QWidget *, Picked picked) override
    {
        suggested.append(name);
        if (!paths.isEmpty())
            picked(paths.takeFirst());
    }

    QStringList paths;
    QStringList suggested;
};

// The integration calls over a loopback fake service, signed in to firm "A".
struct IntegrationsBackend : TeamBackend
{
    IntegrationsRepository integrations {api, bus};
    FakeUrlOpener links;
    FakeClipboard clipboard;
    SavingFileDialogs files;

    static QJsonObject integration(const QString &provider, bool connected, QJsonArray fields = {})
    {
        return {{QStringLiteral("provider"), provider},
                {QStringLiteral("title"), provider.toUpper()},
                {QStringLiteral("help"), QString(QStringLiteral("Help of ") + provider)},
                {QStringLiteral("connected"), connected},
                {QStringLiteral("fields"), fields}};
    }
};

} // namespace orvane::test
