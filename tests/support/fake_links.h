#pragma once

#include "platform/clipboard.h"
#include "platform/url_opener.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace orvane::test {

// Keeps every address it is asked to open and opens none; answers `accepts`.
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

// A clipboard of its own, so that tests neither read nor overwrite the desktop's.
class FakeClipboard : public Clipboard
{
public:
    void setText(const QString &text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

} // namespace orvane::test
