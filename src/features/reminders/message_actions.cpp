#include "features/reminders/message_actions.h"

#include "features/reminders/reminder_texts.h"
#include "platform/whatsapp_link.h"
#include "shared/app_icons.h"
#include "shared/notices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvane {

LinkOpener desktopLinkOpener()
{
    return [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
}

void openWhatsApp(QWidget *context, const LinkOpener &open, const std::optional<QString> &phone,
                  const QString &message)
{
    const std::optional<QString> digits = whatsappNumber(phone);
    if (!digits) {
        showError(context, u"This party has no valid mobile number. Use \"Copy message\" instead."_s);
        return;
    }
    QPointer<QWidget> guard(context);
    const bool opened = open && open(whatsappLink(*digits, message));
    if (!opened && guard)
        showError(guard, u"Could not open WhatsApp."_s);
}

void copyMessage(QWidget *context, const QString &message)
{
    QGuiApplication::clipboard()->setText(message);
    if (context)
        showSuccess(context, u"Message copied"_s);
}

QList<QWidget *> messageActions(QWidget *context, const LinkOpener &open, const std::optional<QString> &phone,
                                const QString &message)
{
    auto *whatsapp = new QToolButton;
    whatsapp->setObjectName(u"remindOnWhatsApp"_s);
    whatsapp->setIcon(AppIcons::named(u"chat"_s));
    whatsapp->setToolTip(u"Remind on WhatsApp"_s);
    whatsapp->setAccessibleName(u"Remind on WhatsApp"_s);
    whatsapp->setAutoRaise(true);
    QObject::connect(whatsapp, &QToolButton::clicked, context,
                     [context, open, phone, message] { openWhatsApp(context, open, phone, message); });
    auto *copy = new QToolButton;
    copy->setObjectName(u"copyMessage"_s);
    copy->setIcon(AppIcons::named(u"content_copy"_s));
    copy->setToolTip(u"Copy message"_s);
    copy->setAccessibleName(u"Copy message"_s);
    copy->setAutoRaise(true);
    QObject::connect(copy, &QToolButton::clicked, context,
                     [context, message] { copyMessage(context, message); });
    return {whatsapp, copy};
}

} // namespace orvane
