/*
 * Shows the logins of one business as cards and turns clicks on them into calls on the cubit. Each
 * state leads to render(), which replaces the whole content with a progress bar, an error text or
 * the cards. A click runs the matching method, which asks through m_confirm where needed and then
 * starts the cubit's coroutine; its states come back to render(). Messages and new passwords are
 * compared with m_previous, so that a redraw doesn't show them twice.
 */
#include "features/platform/tenant_users_dialog.h"

#include "features/platform/new_password_dialog.h"
#include "features/platform/tenant_users_cubit.h"
#include "session/roles.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QLabel *chip(const QString &text, BadgeTone tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setBadgeLook(label, BadgeShape::small, tone);
    return label;
}

} // namespace

// m_tenant is declared before m_cubit and so is filled first; the cubit's id must come from it, as
// the `tenant` parameter has been moved from by then.
TenantUsersDialog::TenantUsersDialog(PlatformRepository &repository, Tenant tenant, QWidget *parent)
    : QDialog(parent)
    , m_tenant(std::move(tenant))
    , m_cubit(std::make_shared<TenantUsersCubit>(repository, m_tenant.id))
    , m_confirm(&TenantUsersDialog::confirmModal)
{
    setWindowTitle(QString(u"Users · "_s + m_tenant.name));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(windowTitle(), this);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(560);
    // Room for several user cards at once; a longer list scrolls inside.
    scroll->setMinimumHeight(400);
    auto *inner = new QWidget(scroll);
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inner);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(u"Close"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Bound before load() starts, so no state of the load is missed. The direct render() draws the
    // initial loading state, and dropping the task doesn't stop the coroutine.
    m_cubit.bind(this, &TenantUsersDialog::render);
    render();
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

// Defined here, where TenantUsersCubit is a complete type; the header only declares its name.
TenantUsersDialog::~TenantUsersDialog() = default;

void TenantUsersDialog::render()
{
    const TenantUsersState s = m_cubit->state();
    // The old cards go after this event: a click on one of their buttons may be what led here.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Created without a parent, which m_body gives it below. It must be set before card() runs,
    // since the cards take m_content as their parent.
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (s.status == LoadStatus::loading || s.status == LoadStatus::initial) {
        auto *progress = new QProgressBar(m_content);
        // A range of 0 to 0 makes the bar run without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        auto *box = new QWidget(m_content);
        box->setFixedHeight(120);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(progress, 0, Qt::AlignVCenter);
        layout->addWidget(box);
    } else if (s.status == LoadStatus::failure) {
        auto *error = new QLabel(s.error.value_or(u"Could not load"_s), m_content);
        error->setWordWrap(true);
        AppText::setRoles(error, {AppText::Role::negative, AppText::Role::caption});
        layout->addWidget(error);
    } else {
        auto *note = new QLabel(u"Disabling a login stops it in every business it belongs to."_s, m_content);
        AppText::setRole(note, AppText::Role::muted);
        note->setWordWrap(true);
        layout->addWidget(note);
        for (const TenantUser &user : s.users)
            layout->addWidget(card(user, s.busy));
    }
    layout->addStretch();
    m_body->addWidget(m_content);

    // Stored before the notices below, because newPasswordShown() emits another state: a render()
    // started from there must compare with this one.
    const TenantUsersState previous = std::exchange(m_previous, s);
    // A failed load is already told in the body, so only failed changes give a notice. An equal
    // message in two states running is told once, but a retry goes through the busy state, which
    // has no error: "x", none, "x" gives two notices.
    if (s.error && s.error != previous.error && s.status != LoadStatus::failure)
        showError(this, *s.error);
    if (s.newPassword && s.newPassword != previous.newPassword) {
        // The dialog takes the e-mail and password first; only then is the cubit told to let go of
        // them.
        auto *dialog = new NewPasswordDialog(s.newPassword->email, s.newPassword->password, this);
        m_cubit->newPasswordShown();
        openDialog(dialog, this);
    }
}

QWidget *TenantUsersDialog::card(const TenantUser &user, bool busy)
{
    auto *frame = new QFrame(m_content);
    frame->setFrameShape(QFrame::StyledPanel);
    // button() finds the card by this name: the login a@b is "login:a@b".
    frame->setObjectName(QString(u"login:"_s + user.email));
    auto *layout = new QVBoxLayout(frame);
    auto *top = new QHBoxLayout;
    auto *name = new QLabel(user.fullName, frame);
    AppText::setRole(name, AppText::Role::strong);
    top->addWidget(name);
    top->addWidget(chip(roleDisplayName(user.role), BadgeTone::indigo, frame));
    if (user.disabled)
        top->addWidget(chip(u"Disabled"_s, BadgeTone::danger, frame));
    top->addStretch();
    layout->addLayout(top);
    auto *email = new QLabel(user.email, frame);
    AppText::setRole(email, AppText::Role::muted);
    layout->addWidget(email);

    auto *actions = new QHBoxLayout;
    // `run` is one of the dialog's member functions. `user` is captured by value, because the card
    // and the state's list may be replaced before the queued call runs. The label doubles as the
    // object name that button() looks for.
    auto addButton = [&](const QString &label, auto run) {
        auto *button = new QPushButton(label, frame);
        AppButtons::apply(button, AppButtons::Style::text);
        button->setObjectName(label);
        button->setEnabled(!busy);
        // Queued: the cards are rebuilt on every state, the button's among them.
        connect(
            button, &QPushButton::clicked, this, [this, user, run] { (this->*run)(user); },
            Qt::QueuedConnection);
        actions->addWidget(button);
    };
    addButton(u"Reset password"_s, &TenantUsersDialog::resetPassword);
    addButton(user.disabled ? u"Enable"_s : u"Disable"_s, &TenantUsersDialog::toggleDisabled);
    // The owner's own card has no such button: ownership moves only by naming another login.
    if (user.role != u"owner"_s)
        addButton(u"Make owner"_s, &TenantUsersDialog::makeOwner);
    actions->addStretch();
    layout->addLayout(actions);
    return frame;
}

// Searches only the current content, so cards waiting for deletion are not found. The label must
// match the login's state: a disabled login has "Enable", and asking for "Disable" gives null.
// While loading there are no cards, so the result is null too.
QPushButton *TenantUsersDialog::button(const QString &email, const QString &label) const
{
    if (!m_content)
        return nullptr;
    auto *frame = m_content->findChild<QFrame *>(QString(u"login:"_s + email));
    return frame ? frame->findChild<QPushButton *>(label) : nullptr;
}

void TenantUsersDialog::makeOwner(const TenantUser &user)
{
    m_confirm(this, u"Change owner"_s,
              QString(u"Make "_s + user.email + u" the owner of "_s + m_tenant.name
                      + u"? The current owner becomes an admin."_s),
              u"Make owner"_s, [this, user] {
                  auto task = m_cubit->makeOwner(user);
                  Q_UNUSED(task);
              });
}

// Enabling goes ahead at once; only disabling, which signs the user out everywhere, is confirmed
// first.
void TenantUsersDialog::toggleDisabled(const TenantUser &user)
{
    if (user.disabled) {
        auto task = m_cubit->setDisabled(user, false);
        Q_UNUSED(task);
        return;
    }
    m_confirm(this, u"Disable login"_s,
              QString(user.email + u" will be signed out and cannot sign in, in any business."_s),
              u"Disable"_s, [this, user] {
                  auto task = m_cubit->setDisabled(user, true);
                  Q_UNUSED(task);
              });
}

void TenantUsersDialog::resetPassword(const TenantUser &user)
{
    m_confirm(this, u"Reset password"_s,
              QString(u"Make a new password for "_s + user.email + u"? The old one stops working."_s),
              u"Reset"_s, [this, user] {
                  auto task = m_cubit->resetPassword(user);
                  Q_UNUSED(task);
              });
}

// The default for m_confirm. It is static and reaches the dialog only through `context` and
// `onConfirmed`, so it fits the same signature as a replacement given to setConfirm().
void TenantUsersDialog::confirmModal(QWidget *context, const QString &title, const QString &message,
                                     const QString &confirmLabel, std::function<void()> onConfirmed)
{
    auto *dialog = new QDialog(context);
    dialog->setObjectName(u"confirmChange"_s);
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    AppText::setRole(heading, AppText::Role::title);
    layout->addWidget(heading);
    auto *text = new QLabel(message, dialog);
    text->setWordWrap(true);
    text->setFixedWidth(360);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(u"Cancel"_s, dialog);
    AppButtons::apply(cancel, AppButtons::Style::text);
    auto *confirm = new QPushButton(confirmLabel, dialog);
    confirm->setObjectName(u"confirmButton"_s);
    AppButtons::apply(confirm, AppButtons::Style::filled);
    // Push buttons in a QDialog react to Enter by default; with this off for both, a stray Enter
    // can't confirm the change.
    cancel->setAutoDefault(false);
    confirm->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    // The buttons only end the dialog as accepted or rejected; the change itself travels in
    // `onConfirmed`.
    openDialog(dialog, context, std::move(onConfirmed));
}

} // namespace orvane

#include "moc_tenant_users_dialog.cpp"
