/*
 * Shows one invoice's payment link in a fixed-width dialog whose whole appearance is drawn from a
 * single PaymentLinkState. The constructor builds a stack of pages for loading, failure and the
 * link, then binds the cubit; render() alone switches pages and shows or hides the action buttons.
 * copy(), send() and message() read the cubit's current state when called, not the labels, and do
 * nothing or return an empty string while there is no link. Sending is handed on to SendDialog
 * with an action that knows the invoice id.
 */
#include "features/integrations/payment_link_dialog.h"

#include "data/repositories/integrations_repository.h"
#include "features/integrations/holder_view.h"
#include "features/integrations/send_dialog.h"
#include "platform/clipboard.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// The cubit is built from m_id because the id parameter has already been moved from. This relies
// on m_id being declared before m_cubit in the class, since members are initialised in declaration
// order.
PaymentLinkDialog::PaymentLinkDialog(IntegrationsRepository &repository, Clipboard &clipboard,
                                     UrlOpener &links, QString partyName, QString id, QString number,
                                     QWidget *parent)
    : QDialog(parent)
    , m_repository(&repository)
    , m_clipboard(&clipboard)
    , m_links(&links)
    , m_partyName(std::move(partyName))
    , m_id(std::move(id))
    , m_number(std::move(number))
    , m_cubit(std::make_shared<PaymentLinkCubit>(repository, m_id))
{
    const QString title = u"Pay online · "_s + m_number;
    setFixedWidth(460);
    QVBoxLayout *layout = headedColumn(this, title);
    // render() picks pages by number: 0 is loading, 1 the failure text, 2 the link. A page added
    // or moved here must be matched there.
    m_body = new QStackedWidget(this);
    auto *loading = new LoadingView(m_body);
    loading->setMaximumHeight(120);
    m_body->addWidget(loading);
    m_failure = new QLabel(m_body);
    m_failure->setObjectName(u"failure"_s);
    m_failure->setWordWrap(true);
    m_body->addWidget(m_failure);
    auto *content = new QWidget(m_body);
    auto *c = new QVBoxLayout(content);
    c->setContentsMargins(0, 0, 0, 0);
    m_amount = new QLabel(content);
    m_amount->setObjectName(u"amount"_s);
    AppText::setRole(m_amount, AppText::Role::hero);
    c->addWidget(m_amount);
    m_url = new QLabel(content);
    m_url->setObjectName(u"url"_s);
    m_url->setWordWrap(true);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    c->addWidget(m_url);
    m_paid = new QLabel(u"Paid. A Payment-In was recorded against this invoice."_s, content);
    m_paid->setObjectName(u"paid"_s);
    m_paid->setWordWrap(true);
    AppText::setRoles(m_paid, {AppText::Role::positive, AppText::Role::strong});
    c->addWidget(m_paid);
    m_unpaid = new QLabel(
        u"Send this link to the customer. When they pay, the payment is recorded here by itself."_s, content);
    m_unpaid->setObjectName(u"unpaid"_s);
    m_unpaid->setWordWrap(true);
    AppText::setRole(m_unpaid, AppText::Role::muted);
    c->addWidget(m_unpaid);
    c->addStretch();
    m_body->addWidget(content);
    layout->addWidget(m_body);
    // Kept outside the stack, so a check can show progress while the link stays readable on page
    // 2.
    m_progress = busyBar(this);
    layout->addWidget(m_progress);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    const auto add = [this, actions](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        AppButtons::apply(b, AppButtons::Style::text);
        actions->addWidget(b);
        return b;
    };
    m_copy = add(u"copy"_s, u"Copy"_s);
    m_send = add(u"send"_s, u"Send"_s);
    m_check = add(u"check"_s, u"Check payment"_s);
    QPushButton *close = add(u"close"_s, u"Close"_s);
    layout->addLayout(actions);
    connect(m_copy, &QPushButton::clicked, this, &PaymentLinkDialog::copy);
    connect(m_send, &QPushButton::clicked, this, &PaymentLinkDialog::send);
    connect(m_check, &QPushButton::clicked, this, [this] {
        // A QCoro task starts at once and runs on after its Task object is destroyed, so the
        // result can be dropped here.
        auto task = m_cubit->check();
        Q_UNUSED(task);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because render() uses the widgets made above through plain pointers.
    bindAndLoad(this, m_cubit, &PaymentLinkDialog::render);
}

PaymentLinkDialog::~PaymentLinkDialog() = default;

// A link takes precedence over the status: if a check fails, the link page stays and no failure
// page replaces it. For example, an unpaid link with busy set gives page 2, a visible progress
// bar, all three action buttons shown and the check button disabled.
void PaymentLinkDialog::render(const PaymentLinkState &state)
{
    showOutcomeOnce(this, m_revision, state);
    const bool hasLink = state.link.has_value();
    const bool paid = hasLink && state.link->paid();
    m_progress->setVisible(state.busy);
    if (!hasLink) {
        // Without a link, any status but failure counts as still loading. The fallback text covers
        // a failure that carries no message.
        m_body->setCurrentIndex(state.status == LoadStatus::failure ? 1 : 0);
        m_failure->setText(state.error.value_or(u"Could not make the link."_s));
    } else {
        m_body->setCurrentIndex(2);
        m_amount->setText(money(state.link->amount));
        m_url->setText(state.link->url);
        m_paid->setVisible(paid);
        m_unpaid->setVisible(!paid);
    }
    // Once paid there is nothing left to copy, send or check, so only Close remains.
    const bool offered = hasLink && !paid;
    m_copy->setVisible(offered);
    m_send->setVisible(offered);
    m_check->setVisible(offered);
    m_check->setEnabled(!state.busy);
}

// Reads the amount and address from the same state that render() draws. For party "Customer" and
// number "7" the text begins "Dear Customer, invoice 7 for ".
QString PaymentLinkDialog::message() const
{
    const std::optional<PaymentLink> &link = m_cubit->state().link;
    if (!link)
        return QString();
    return u"Dear "_s + m_partyName + u", invoice "_s + m_number + u" for "_s + money(link->amount)
        + u" is ready. Pay online: "_s + link->url;
}

// Copies the bare address, not the whole message().
void PaymentLinkDialog::copy()
{
    const std::optional<PaymentLink> &link = m_cubit->state().link;
    if (!link)
        return;
    m_clipboard->setText(link->url);
    showSuccess(this, u"Link copied"_s);
}

// The action passes on only the id, channel and phone. The message() text goes to the dialog
// itself, which uses it for opening WhatsApp on this device. No phone is given, so the number
// field starts empty.
void PaymentLinkDialog::send()
{
    if (!m_cubit->state().link)
        return;
    // A copy of the id is captured rather than this, so the action does not depend on the dialog's
    // lifetime.
    const QString id = m_id;
    SendAction action = [id](IntegrationsRepository &repository, QString channel, QString phone) {
        return repository.sendInvoice(id, std::move(channel), std::move(phone));
    };
    showSendDialog(this, *m_repository, *m_links, message(), std::nullopt, std::move(action),
                   u"Send the invoice with its link"_s);
}

PaymentLinkDialog *showPaymentLinkDialog(QWidget *context, IntegrationsRepository &repository,
                                         Clipboard &clipboard, UrlOpener &links, const QString &partyName,
                                         const QString &id, const QString &number)
{
    auto *dialog = new PaymentLinkDialog(repository, clipboard, links, partyName, id, number, context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_payment_link_dialog.cpp"
