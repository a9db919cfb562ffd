#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace orvane {

// Opens an address in an outside application; false when that failed.
using LinkOpener = std::function<bool(const QUrl &)>;
LinkOpener desktopLinkOpener();

// The two message buttons of a reminder row, in this order: "Remind on WhatsApp" and "Copy message".
QList<QWidget *> messageActions(QWidget *context, const LinkOpener &open, const std::optional<QString> &phone,
                                const QString &message);
// Opens WhatsApp with the message ready for the phone; a clear notice when the phone is no usable number or
// WhatsApp does not open.
void openWhatsApp(QWidget *context, const LinkOpener &open, const std::optional<QString> &phone,
                  const QString &message);
// Puts the message on the clipboard and says so.
void copyMessage(QWidget *context, const QString &message);

} // namespace orvane
