/*
 * Offers a ready reminder text in two ways, as a WhatsApp chat or on the clipboard. messageActions
 * builds the buttons, whose clicks run openWhatsApp and copyMessage; both can also be called
 * directly.
 */
#include "features/reminders/message_actions.h"

#include "platform/clipboard.h"
#include "platform/url_opener.h"
#include "platform/whatsapp_link.h"
#include "shared/app_icons.h"
#include "shared/notices.h"

#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvane {

void openWhatsApp(QWidget *context, UrlOpener &links, const std::optional<QString> &phone,
                  const QString &message)
{
    // A missing phone and an unusable one both end here, and nothing is opened.
    const std::optional<QString> digits = whatsappNumber(phone);
    if (!digits) {
        showError(context, u"This party has no valid mobile number. Use \"Copy message\" instead."_s);
        return;
    }
    // The context may be destroyed while the link is being opened, so the failure notice is shown
    // only if it still exists.
    QPointer<QWidget> guard(context);
    const bool opened = links.open(whatsappChatUrl(*digits, message));
    if (!opened && guard)
        showError(guard, u"Could not open WhatsApp."_s);
}

void copyMessage(QWidget *context, Clipboard &clipboard, const QString &message)
{
    clipboard.setText(message);
    // Without a context the text is still copied, just with no notice.
    if (context)
        showSuccess(context, u"Message copied"_s);
}

// The context is the receiver of both connections, so it must not be null, and its destruction
// ends them. Phone and message are copied into the click handlers: a button keeps the text it was
// built with, and a changed message needs new buttons.
QList<QWidget *> messageActions(QWidget *context, UrlOpener &links, Clipboard &clipboard,
                                const std::optional<QString> &phone, const QString &message)
{
    auto *whatsapp = new QToolButton;
    whatsapp->setObjectName(u"remindOnWhatsApp"_s);
    whatsapp->setIcon(AppIcons::named(u"chat"_s));
    whatsapp->setText(u"Remind on WhatsApp"_s);
    whatsapp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    whatsapp->setToolTip(u"Remind on WhatsApp"_s);
    whatsapp->setAccessibleName(u"Remind on WhatsApp"_s);
    whatsapp->setAutoRaise(true);
    QObject::connect(whatsapp, &QToolButton::clicked, context,
                     [context, &links, phone, message] { openWhatsApp(context, links, phone, message); });
    auto *copy = new QToolButton;
    copy->setObjectName(u"copyMessage"_s);
    copy->setIcon(AppIcons::named(u"content_copy"_s));
    copy->setText(u"Copy message"_s);
    copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    copy->setToolTip(u"Copy message"_s);
    copy->setAccessibleName(u"Copy message"_s);
    copy->setAutoRaise(true);
    QObject::connect(copy, &QToolButton::clicked, context,
                     [context, &clipboard, message] { copyMessage(context, clipboard, message); });
    return {whatsapp, copy};
}

} // namespace orvane
