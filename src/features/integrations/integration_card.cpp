/*
 * Lays out one service as a card: title and status, help text, details special to some providers,
 * then a row of buttons. The provider string and the connected flag decide which parts appear, all
 * of it once in the constructor, so a changed status needs a new card. The buttons do no work
 * themselves but call the owning IntegrationsScreen.
 */
#include "features/integrations/integration_card.h"

#include "features/integrations/integrations_screen.h"
#include "features/integrations/webhook_url_row.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/helper_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

IntegrationCard::IntegrationCard(Integration integration, IntegrationsScreen &screen, QWidget *parent)
    : QFrame(parent)
    , m_integration(std::move(integration))
{
    // The parameter has been moved from by now, so everything below reads the member.
    const Integration &i = m_integration;
    setObjectName(u"integration:"_s + i.provider);
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);

    auto *top = new QHBoxLayout;
    auto *title = new QLabel(i.title, this);
    AppText::setRole(title, AppText::Role::subheading);
    top->addWidget(title);
    auto *chip = new QLabel(i.connected ? u"Connected"_s : u"Not set up"_s, this);
    chip->setObjectName(u"status"_s);
    setBadgeLook(chip, BadgeShape::tag, i.connected ? BadgeTone::success : BadgeTone::plain);
    top->addWidget(chip);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(new HelperText(i.help, this));

    const bool google = i.provider == u"google_profile"_s;
    // The location is added only to an account that has an email, giving "Account: email ·
    // location".
    if (google && i.email) {
        QString account = u"Account: "_s + *i.email;
        if (i.location)
            account += u" · "_s + *i.location;
        auto *line = new QLabel(account, this);
        line->setObjectName(u"account"_s);
        layout->addWidget(line);
    }
    if (i.provider == u"razorpay"_s)
        layout->addWidget(new WebhookUrlRow(screen.repository(), screen.clipboard(), this));

    auto *buttons = new QHBoxLayout;
    // The accessible name adds the service's title, since several cards can carry a button with
    // the same text.
    const auto add = [this, buttons](const QString &name, const QString &text, AppButtons::Style style) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(text + u" · "_s + m_integration.title);
        AppButtons::apply(button, style);
        buttons->addWidget(button);
        return button;
    };
    // The callbacks keep this pointer after the constructor has returned, so the screen must
    // outlive the card.
    IntegrationsScreen *owner = &screen;
    // Google is set up on its own page, so its button only navigates there. Other providers have
    // keys to edit.
    if (google) {
        QPushButton *open = add(u"open"_s, i.connected ? u"Open"_s : u"Connect"_s, AppButtons::Style::filled);
        connect(open, &QPushButton::clicked, this, [owner] { owner->go(u"/google-profile"_s); });
    } else {
        QPushButton *edit =
            add(u"edit"_s, i.connected ? u"Edit keys"_s : u"Set up"_s, AppButtons::Style::filled);
        connect(edit, &QPushButton::clicked, this, [this, owner] { owner->edit(m_integration); });
    }
    // A connected sms card gets "Edit keys", "Send a test message" and "Disconnect", while one
    // that is not connected gets only "Set up".
    if ((i.provider == u"whatsapp"_s || i.provider == u"sms"_s) && i.connected) {
        QPushButton *test = add(u"test"_s, u"Send a test message"_s, AppButtons::Style::outlined);
        connect(test, &QPushButton::clicked, this, [this, owner] { owner->test(m_integration); });
    }
    // Google is left out because its own page has the disconnect button.
    if (!google && i.connected) {
        QPushButton *drop = add(u"disconnect"_s, u"Disconnect"_s, AppButtons::Style::text);
        connect(drop, &QPushButton::clicked, this, [this, owner] { owner->disconnect(m_integration); });
    }
    buttons->addStretch();
    layout->addLayout(buttons);
}

} // namespace orvane

#include "moc_integration_card.cpp"
