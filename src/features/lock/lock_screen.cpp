/*
 * Takes a PIN and passes it to the lock. Enter, the Unlock button and a sixth digit all lead to
 * `submit`; the lock's answer comes back through `render`, which shows the message and, during a
 * wait, closes the entry and starts the timer. `render` never opens the entry again: only `tick`
 * does, once the lock reports no wait. Removing the screen after an unlock is left to its owner.
 */
#include "features/lock/lock_screen.h"

#include "session/lock_cubit.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/theme_follow.h"

#include "core/keyboard/focus_markers.h"
#include "shared/design/app_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

LockScreen::LockScreen(std::shared_ptr<LockCubit> lock, std::function<void()> onForgot, QWidget *parent)
    : QWidget(parent)
    , m_lock(std::move(lock), BoundHolder<LockCubit>::Tie::borrowed)
    , m_onForgot(std::move(onForgot))
{
    setObjectName(QStringLiteral("lockScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::page());
    setPalette(pal);

    auto *column = new QWidget(this);
    column->setFixedWidth(300);
    auto *v = new QVBoxLayout(column);
    v->setSpacing(12);

    auto *icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("lockIcon"));
    icon->setAlignment(Qt::AlignCenter);
    followTheme(icon, [icon] { icon->setPixmap(AppIcons::lock(AppColors::primary()).pixmap(40, 40)); });
    auto *heading = new QLabel(QStringLiteral("Enter your PIN"), column);
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(19);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_pin = new QLineEdit(column);
    m_pin->setObjectName(QStringLiteral("pinBox"));
    m_pin->setAccessibleName(QStringLiteral("PIN"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(6);
    setHasOwnSubmit(m_pin); // Enter unlocks
    m_pin->setAlignment(Qt::AlignCenter);
    // A short text must count as acceptable, because QLineEdit holds back `returnPressed` while
    // its validator is not satisfied; a four-digit PIN is sent by Enter or the button.
    m_pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pin));
    AppSurface::set(m_pin, AppSurface::Kind::pinBox);

    m_message = new QLabel(column);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // Holds room for a message, so a short one does not push the buttons down when it appears.
    m_message->setMinimumHeight(36);
    AppText::setRole(m_message, AppText::Role::negative);

    m_unlock = new QPushButton(QStringLiteral("Unlock"), column);
    m_unlock->setObjectName(QStringLiteral("unlockButton"));
    m_unlock->setDefault(true);
    auto *forgot = new QPushButton(QStringLiteral("Forgot PIN? Sign out"), column);
    forgot->setObjectName(QStringLiteral("forgotButton"));
    forgot->setFlat(true);

    v->addWidget(icon);
    v->addWidget(heading);
    v->addWidget(m_pin);
    v->addWidget(m_message);
    v->addWidget(m_unlock);
    v->addWidget(forgot);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();

    connect(m_pin, &QLineEdit::returnPressed, this, &LockScreen::submit);
    // A six-digit PIN needs no Enter. `submit` clears the box, which fires this again with size 0,
    // so it does not repeat.
    connect(m_pin, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == 6)
            submit();
    });
    connect(m_unlock, &QPushButton::clicked, this, &LockScreen::submit);
    connect(forgot, &QPushButton::clicked, this, [this] {
        if (m_onForgot)
            m_onForgot();
    });
    // Four checks a second keep the countdown at most about a quarter of a second behind.
    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, &LockScreen::tick);
    m_lock.bind(this, &LockScreen::render);
    // Shows a message or wait that is already in the lock's state when the screen is made.
    render();
    // Put off to the event loop, since the owner adds the screen to its stack only after this
    // constructor; the box as context cancels the call if it is destroyed first.
    QTimer::singleShot(0, m_pin, [pin = m_pin] { pin->setFocus(Qt::OtherFocusReason); });
}

void LockScreen::render()
{
    const AppLockState &s = m_lock->state();
    m_message->setText(s.message.value_or(QString()));
    if (m_lock->waitMessage()) {
        m_pin->setEnabled(false);
        m_unlock->setEnabled(false);
        m_tick->start();
    }
}

void LockScreen::tick()
{
    if (const auto wait = m_lock->waitMessage()) {
        m_message->setText(*wait);
        return;
    }
    m_tick->stop();
    m_message->clear();
    m_pin->setEnabled(true);
    m_unlock->setEnabled(true);
    m_pin->setFocus(Qt::OtherFocusReason);
}

void LockScreen::submit()
{
    const QString pin = m_pin->text();
    // An empty box (a stray Enter) checks nothing: it would only count a wrong PIN towards a wait.
    if (pin.isEmpty())
        return;
    // The text was copied first; clearing the box before the lock is asked leaves it empty for the
    // next try.
    m_pin->clear();
    m_lock->unlock(pin);
}

} // namespace orvane

#include "moc_lock_screen.cpp"
