#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace orvane {

class AuthBloc;
class ChangeBus;
class Clipboard;
class FileDialogs;
class UrlOpener;
class UtilitiesRepository;

// What each list of reminders needs: its reminders, the changes it reloads on, the export's file dialogs,
// who is signed in, and the two ways a ready message leaves.
struct ReminderListDeps
{
    UtilitiesRepository &utilities;
    ChangeBus &bus;
    FileDialogs &dialogs;
    std::shared_ptr<AuthBloc> session;
    UrlOpener &links;
    Clipboard &clipboard;
};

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
