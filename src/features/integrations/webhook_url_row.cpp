/*
 * Fetches the webhook address once, when the row is made, and shows it with a copy button.
 * fetchUrl() puts the answer into a shared value holder, whose change reaches render(); the row is
 * visible exactly when the holder has a value.
 */
#include "features/integrations/webhook_url_row.h"

#include "core/api_result.h"
#include "data/repositories/integrations_repository.h"
#include "platform/clipboard.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Puts the address into the row's holder; a failure leaves the row empty, without a notice.
QCoro::Task<> fetchUrl(std::shared_ptr<ValueCubit<std::optional<QString>>> holder,
                       IntegrationsRepository *repository)
{
    ApiResult<QString> url = co_await attempt(repository->webhookUrl());
    // The row may be gone when the answer arrives. The shared pointer keeps the holder alive until
    // then, and its closed flag is read after the wait for that reason. An empty address is not
    // stored, so the row stays hidden.
    if (url && !holder->isClosed() && !url->isEmpty())
        holder->set(*url);
}

} // namespace

WebhookUrlRow::WebhookUrlRow(IntegrationsRepository &repository, Clipboard &clipboard, QWidget *parent)
    : QWidget(parent)
    , m_clipboard(&clipboard)
    , m_cubit(std::make_shared<ValueCubit<std::optional<QString>>>(std::nullopt))
    , m_text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text->setObjectName(u"webhookUrl"_s);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    AppText::setRole(m_text, AppText::Role::caption);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    auto *copyButton = new QToolButton(this);
    copyButton->setObjectName(u"copyWebhook"_s);
    copyButton->setIcon(AppIcons::named(u"content_copy"_s));
    copyButton->setToolTip(u"Copy"_s);
    copyButton->setAccessibleName(u"Copy webhook address"_s);
    copyButton->setAutoRaise(true);
    connect(copyButton, &QToolButton::clicked, this, &WebhookUrlRow::copy);
    layout->addWidget(copyButton);
    m_cubit.bind(this, &WebhookUrlRow::render);
    // The holder starts without a value, so this hides the row until an address arrives.
    render(m_cubit->state());
    // Started after binding, so that the answer finds render() connected.
    auto task = fetchUrl(m_cubit.shared(), &repository);
    Q_UNUSED(task);
}

WebhookUrlRow::~WebhookUrlRow() = default;

void WebhookUrlRow::render(const std::optional<QString> &url)
{
    setVisible(url.has_value());
    m_text->setText(u"Webhook address: "_s + url.value_or(QString()));
}

// Copies the address from the holder, without the "Webhook address: " prefix that the label shows.
void WebhookUrlRow::copy()
{
    const std::optional<QString> url = m_cubit->state();
    if (!url)
        return;
    m_clipboard->setText(*url);
    showSuccess(this, u"Webhook address copied"_s);
}

} // namespace orvane

#include "moc_webhook_url_row.cpp"
