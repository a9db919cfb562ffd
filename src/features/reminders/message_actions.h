#pragma once

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace orvane {

class Clipboard;
class UrlOpener;

// The two message buttons of a reminder row, in this order: "Remind on WhatsApp" and "Copy message".
// `links` and `clipboard` must outlive the buttons.
QList<QWidget *> messageActions(QWidget *context, UrlOpener &links, Clipboard &clipboard,
                                const std::optional<QString> &phone, const QString &message);
// Opens WhatsApp with the message ready for the phone; a clear notice when the phone is no usable number or
// WhatsApp does not open.
void openWhatsApp(QWidget *context, UrlOpener &links, const std::optional<QString> &phone,
                  const QString &message);
// Puts the message on the clipboard and says so.
void copyMessage(QWidget *context, Clipboard &clipboard, const QString &message);

} // namespace orvane
