/*
 * Collects a mobile number and sends by one of two routes. The server route goes from a channel
 * button through sendBy(), the submit cubit and runSend() to the caller's SendAction, and
 * renderSubmit() then closes the dialog or shows the error. The device route, openOnDevice(),
 * bypasses the submit cubit and leaves the dialog open. A second cubit loads the integrations,
 * from which renderChannels() makes the buttons; both render methods share those buttons and
 * disable them while a send runs.
 */
#include "features/integrations/send_dialog.h"

#include "data/repositories/integrations_repository.h"
#include "platform/url_opener.h"
#include "platform/whatsapp_link.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/form_keys.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Adapts a SendAction to the bool that the submit cubit expects; true is reached only when the
// send finished without throwing. The parameters are taken by value because they must live in the
// coroutine's frame after the calling lambda has returned.
QCoro::Task<bool> runSend(SendAction send, IntegrationsRepository *repository, QString channel, QString phone)
{
    co_await send(*repository, std::move(channel), std::move(phone));
    co_return true;
}

} // namespace

// The match is exact and case-sensitive; an id it does not know comes back unchanged.
QString channelDisplayName(const QString &channel)
{
    if (channel == u"whatsapp"_s)
        return u"WhatsApp"_s;
    if (channel == u"sms"_s)
        return u"SMS"_s;
    return channel;
}

// The loader captures the repository itself and not the dialog, so the repository must outlive any
// load still running.
SendDialog::SendDialog(IntegrationsRepository &repository, UrlOpener &links, QString title, QString text,
                       std::optional<QString> phone, SendAction send, QWidget *parent)
    : QDialog(parent)
    , m_repository(&repository)
    , m_links(&links)
    , m_text(std::move(text))
    , m_send(std::move(send))
    , m_channels(
          std::make_shared<ListCubit<Integration>>([&repository] { return repository.integrations(); }))
    , m_submit(std::make_shared<SubmitCubit<bool>>())
    , m_caller(parent)
{
    setWindowTitle(title);
    setFixedWidth(360);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setWordWrap(true);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);

    auto *caption = new QLabel(u"Mobile number"_s, this);
    m_number = new QLineEdit(phone.value_or(QString()), this);
    m_number->setObjectName(u"mobileNumber"_s);
    m_number->setAccessibleName(u"Mobile number"_s);
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    caption->setBuddy(m_number);
    layout->addWidget(caption);
    layout->addWidget(m_number);

    m_loading = new LoadingView(this);
    m_loading->setMaximumHeight(80);
    layout->addWidget(m_loading);
    m_notConnected =
        new QLabel(u"WhatsApp and SMS are not connected, so the app cannot send for you. Connect them "
                   "under Settings → Integrations, or open WhatsApp on this device with the message "
                   "ready."_s,
                   this);
    m_notConnected->setObjectName(u"notConnected"_s);
    m_notConnected->setWordWrap(true);
    AppText::setRole(m_notConnected, AppText::Role::muted);
    layout->addWidget(m_notConnected);
    // Starts empty and holds the place between the note and the device button; renderChannels()
    // fills it.
    m_buttonRow = new QVBoxLayout;
    layout->addLayout(m_buttonRow);
    auto *device =
        new QPushButton(AppIcons::named(u"open_in_new"_s), u"Open WhatsApp on this device"_s, this);
    m_device = device;
    device->setObjectName(u"openOnDevice"_s);
    AppButtons::apply(device, AppButtons::Style::outlined);
    device->setAutoDefault(false);
    connect(device, &QPushButton::clicked, this, &SendDialog::openOnDevice);
    layout->addWidget(device);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"close"_s);
    AppButtons::apply(close, AppButtons::Style::text);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(close);
    layout->addLayout(actions);

    connect(m_channels.get(), &HolderBase::changed, this, &SendDialog::renderChannels);
    connect(m_submit.get(), &HolderBase::changed, this, &SendDialog::renderSubmit);
    // The connections above report only later changes, so the initial state is drawn by hand
    // before loading starts.
    renderChannels();
    FormKeys::focusFirstFieldOnShow(this);
    auto task = m_channels->load();
    Q_UNUSED(task);
}

SendDialog::~SendDialog()
{
    // Letting go of the shared pointers would not end a cubit that something else still holds, so
    // both are closed explicitly.
    m_channels->close();
    m_submit->close();
}

// Throws away the old channel buttons and builds new ones from the current list. For example, with
// WhatsApp connected and SMS not, it makes one button named "send:whatsapp" and hides the note;
// with neither connected, the note shows instead.
void SendDialog::renderChannels()
{
    const ListState<Integration> &s = m_channels->state();
    const bool loading = s.status == LoadStatus::loading;
    m_loading->setVisible(loading);
    // Deleting a widget also takes it out of its layout. The list must be cleared straight after,
    // because renderSubmit() walks it and would otherwise reach deleted buttons.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    if (loading) {
        m_notConnected->hide();
        return;
    }
    for (const Integration &integration : s.items) {
        const QString channel = integration.provider;
        // The list can hold other kinds of integration; only connected messaging channels get a
        // button.
        if ((channel != u"whatsapp"_s && channel != u"sms"_s) || !integration.connected)
            continue;
        auto *button = new QPushButton(AppIcons::named(channel == u"sms"_s ? u"sms"_s : u"chat"_s),
                                       u"Send by "_s + channelDisplayName(channel), this);
        button->setObjectName(u"send:"_s + channel);
        AppButtons::apply(button, AppButtons::Style::filled);
        button->setAutoDefault(false);
        // The channel is captured by value, as the loop variable is gone by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, channel] { sendBy(channel); });
        m_buttonRow->addWidget(button);
        m_buttons.append(button);
    }
    m_notConnected->setVisible(m_buttons.isEmpty());
    // Tab goes from the number to the channels, then to this device and Close.
    QWidget *previous = m_number;
    for (QPushButton *button : std::as_const(m_buttons)) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // Without channel buttons, previous is still the number field, so Tab goes from there straight
    // to the device button.
    QWidget::setTabOrder(previous, m_device);
    // New buttons start enabled, so a rebuild during a send has to disable them again.
    const bool busy = m_submit->state().status == SubmitStatus::submitting;
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(!busy);
    // The dialog took its height while the channels loaded: it grows to what it shows now (the wrapped
    // note, the buttons), or the note would be cut off.
    if (isVisible())
        adjustSize();
}

// Follows the submit cubit: the buttons are locked while it submits and freed on any other status,
// so a failed send can be tried again with the dialog still open.
void SendDialog::renderSubmit()
{
    const SubmitState<bool> &s = m_submit->state();
    const bool busy = s.status == SubmitStatus::submitting;
    for (QPushButton *button : std::as_const(m_buttons))
        button->setEnabled(!busy);
    if (wasDropped(this))
        return;
    if (s.status == SubmitStatus::success) {
        // The pointer is copied to a local before accept(), since closing can lead to the dialog's
        // deletion and its members must not be needed afterwards. Being a QPointer, it turns null
        // if the caller itself is gone.
        QPointer<QWidget> caller = m_caller;
        accept();
        if (caller)
            showSuccess(caller, u"Sent"_s);
    } else if (s.status == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
    }
}

// Without an action this does nothing. The number is passed on trimmed but otherwise as typed; the
// check for a valid number belongs to openOnDevice().
void SendDialog::sendBy(const QString &channel)
{
    if (!m_send)
        return;
    // Everything the send needs is copied out first, so the running task never reaches back into
    // the dialog. The repository is held by plain pointer and must outlive the send.
    const SendAction send = m_send;
    IntegrationsRepository *repository = m_repository;
    const QString phone = m_number->text().trimmed();
    auto task = m_submit->run(
        [send, repository, channel, phone] { return runSend(send, repository, channel, phone); });
    Q_UNUSED(task);
}

// The only place where the prepared text is used. A number that whatsappNumber() does not accept
// gives an error, and nothing is opened.
void SendDialog::openOnDevice()
{
    const std::optional<QString> number = whatsappNumber(m_number->text());
    if (!number) {
        showError(this, u"Enter a valid mobile number."_s);
        return;
    }
    m_links->open(whatsappChatUrl(*number, m_text));
}

SendDialog *showSendDialog(QWidget *context, IntegrationsRepository &repository, UrlOpener &links,
                           const QString &text, const std::optional<QString> &phone, SendAction send,
                           const QString &title)
{
    auto *dialog = new SendDialog(repository, links, title, text, phone, std::move(send), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_send_dialog.cpp"
