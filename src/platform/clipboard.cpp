/*
 * Backs the Clipboard interface with Qt's clipboard; where Qt gives none, writes are dropped and
 * reads return an empty string. The one shared instance is made on the first call to system().
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvane {

namespace {

class SystemClipboard : public Clipboard
{
public:
    void setText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
    QString text() const override
    {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    }
};

} // namespace

Clipboard &Clipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace orvane
