#pragma once

#include "../team/team_backend.h"
#include "data/repositories/integrations_repository.h"
#include "platform/clipboard.h"
#include "platform/url_opener.h"

#include <QList>
#include <QUrl>

namespace orvane::test {

// Keeps every address it is asked to open and opens none.
class FakeUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return accepts;
    }

    QList<QUrl> opened;
    bool accepts = true;
};

class FakeClipboard : public Clipboard
{
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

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
