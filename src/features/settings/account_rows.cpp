/*
 * Builds the rows for the app lock, the password and signing out, and keeps their texts and
 * buttons in step with the lock and session holders. The constructor lays out the rows, wires the
 * buttons to the given actions and to the session, subscribes render to both holders and then
 * calls it once. Either holder may be null, so each use checks first; render then falls back to
 * "no PIN" or to an empty email.
 */
#include "features/settings/account_rows.h"

#include "session/auth_bloc.h"
#include "session/lock_cubit.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// render picks one of these four texts by two questions: whether a PIN is set, and whether it
// outlasts this run.
const QString kPinSet = QStringLiteral(
    "This device asks for a PIN when you open the app and after it has been away for a minute.");
const QString kNoPin = QStringLiteral(
    "Ask for a PIN on this device before showing the books. Only for this device; it is not sent anywhere.");
// Without a keychain the PIN is held in memory only, never written in a file: it is gone at the next start,
// and the rows say so instead of promising a PIN at every opening.
const QString kPinSetForThisRun = QStringLiteral(
    "Until the app closes, this device asks for a PIN after it has been away for a minute. This device has "
    "no keychain, so the PIN is not kept: the app will not ask for it at the next start.");
const QString kNoPinKept = QStringLiteral(
    "Ask for a PIN on this device before showing the books. This device has no keychain, so a PIN lasts "
    "only until the app closes.");

// One row: icon, title, subtitle, buttons at the end. Returns the subtitle label.
QLabel *addRow(QVBoxLayout *rows, QLabel *icon, const QString &title, const QString &subtitle,
               const QList<QPushButton *> &buttons, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    // The icon is made without a parent; from here on the row owns it and deletes it with itself.
    // The buttons below are taken over the same way.
    icon->setParent(row);
    line->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(title, row);
    QFont font = name->font();
    font.setWeight(QFont::Medium);
    name->setFont(font);
    texts->addWidget(name);
    auto *sub = new QLabel(subtitle, row);
    sub->setWordWrap(true);
    AppText::setRole(sub, AppText::Role::muted);
    texts->addWidget(sub);
    // The stretch gives the texts all spare width, which keeps the buttons at the far end of the
    // row.
    line->addLayout(texts, 1);
    for (QPushButton *button : buttons) {
        button->setParent(row);
        AppButtons::apply(button, AppButtons::Style::outlined);
        // Outside a dialog a push button is not auto-default, and Enter would then do nothing on
        // the focused button.
        button->setAutoDefault(true);
        line->addWidget(button);
    }
    rows->addWidget(row);
    return sub;
}

QLabel *iconLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::named(name, AppColors::body()).pixmap(22, 22));
    return label;
}

} // namespace

AccountRows::AccountRows(std::shared_ptr<LockCubit> lock, std::shared_ptr<AuthBloc> session, Actions actions,
                         QWidget *parent)
    : QWidget(parent)
    , m_lock(std::move(lock))
    , m_session(std::move(session))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("accountRows"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);

    m_change = new QPushButton(QStringLiteral("Change"));
    // Two buttons read "Change" on screen, so assistive tools need the longer names to tell them
    // apart.
    m_change->setAccessibleName(QStringLiteral("Change PIN"));
    m_remove = new QPushButton(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove PIN"));
    m_setPin = new QPushButton(QStringLiteral("Set PIN"));
    m_lockIcon = iconLabel(QStringLiteral("lock_open"));
    m_lockSubtitle = addRow(rows, m_lockIcon, QStringLiteral("App lock (PIN)"), kNoPin,
                            {m_change, m_remove, m_setPin}, this);
    // The PIN state is read at the click, not when the lambda is made. Without a PIN, pin(false)
    // passes hasPin false; with one it passes true. pin(true) passes true for both flags whatever
    // the state says.
    const auto pin = [this](bool remove) {
        const bool hasPin = m_lock && m_lock->state().hasPin;
        if (m_actions.pinDialog)
            m_actions.pinDialog(this, remove || hasPin, remove);
    };
    connect(m_change, &QPushButton::clicked, this, [pin] { pin(false); });
    connect(m_setPin, &QPushButton::clicked, this, [pin] { pin(false); });
    connect(m_remove, &QPushButton::clicked, this, [pin] { pin(true); });

    // Made inside the rows: shown on its own before its row takes it, it would be a window of its own for a
    // moment and take the activation from the program's window.
    auto *password = new QPushButton(QStringLiteral("Change"), this);
    password->setObjectName(QStringLiteral("changePassword"));
    password->setAccessibleName(QStringLiteral("Change password"));
    // Decided once here; render leaves this button alone.
    password->setVisible(bool(m_actions.changePassword));
    // The returned subtitle label starts empty and is filled with the user's email by render.
    m_email = addRow(rows, iconLabel(QStringLiteral("lock")), QStringLiteral("Change password"), QString(),
                     {password}, this);
    connect(password, &QPushButton::clicked, this, [this] {
        if (m_actions.changePassword)
            m_actions.changePassword(this);
    });

    auto *logout = new QPushButton(QStringLiteral("Log out"));
    logout->setObjectName(QStringLiteral("logOut"));
    // This row has no second line; hiding the empty subtitle keeps the layout from reserving
    // height for it.
    addRow(rows, iconLabel(QStringLiteral("logout")), QStringLiteral("Log out"), QString(), {logout}, this)
        ->hide();
    connect(logout, &QPushButton::clicked, this, [this] {
        // The row does not sign out by itself: it hands the session an event, and a change of
        // state that follows comes back through render.
        if (m_session)
            m_session->add(AuthLogoutRequested {});
    });

    // With this widget as the receiver, both connections end when the rows are destroyed, even if
    // the shared holders live on.
    if (m_lock)
        connect(m_lock.get(), &HolderBase::changed, this, &AccountRows::render);
    if (m_session)
        connect(m_session.get(), &HolderBase::changed, this, &AccountRows::render);
    // The signals report later changes only, so the first texts and visibilities come from this
    // call. It has to follow the row building, because render uses the labels and buttons without
    // checking them.
    render();
}

void AccountRows::render()
{
    const bool hasPin = m_lock && m_lock->state().hasPin;
    const bool canPin = bool(m_actions.pinDialog);
    m_lockIcon->setPixmap(
        AppIcons::named(hasPin ? QStringLiteral("lock") : QStringLiteral("lock_open"), AppColors::body())
            .pixmap(22, 22));
    // Without a lock holder hasPin is false and lasts is true, so the row reads kNoPin.
    const bool lasts = !m_lock || m_lock->pinLasts();
    m_lockSubtitle->setText(hasPin ? (lasts ? kPinSet : kPinSetForThisRun) : (lasts ? kNoPin : kNoPinKept));
    m_change->setVisible(canPin && hasPin);
    m_remove->setVisible(canPin && hasPin);
    m_setPin->setVisible(canPin && !hasPin);
    const AppUser *user = m_session ? m_session->state().currentUser() : nullptr;
    m_email->setText(user ? user->email : QString());
}

} // namespace orvane

#include "moc_account_rows.cpp"
