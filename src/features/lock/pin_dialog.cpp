/*
 * Builds the form to set, change or remove the PIN and runs the storing. The two flags decide
 * which boxes exist: setting has new and confirm, changing has all three, removing a set PIN has
 * only the current one; the others stay null. `submit` checks that the new PINs agree, then awaits
 * the lock with `m_storing` set, and either accepts the dialog or shows the lock's refusal. The
 * discard guard is given `m_storing` to know when a store is running.
 */
#include "features/lock/pin_dialog.h"

#include "session/lock_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_surface.h"
#include "shared/open_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "shared/design/app_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The validator allows fewer than six digits, since a PIN is typed one digit at a time; its parent
// is the box, which deletes it.
QLineEdit *pinBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setAccessibleName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(6);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), box));
    AppSurface::set(box, AppSurface::Kind::pinBox);
    return box;
}

} // namespace

PinDialog::PinDialog(std::shared_ptr<LockCubit> lock, bool pinIsSet, bool remove, QWidget *parent)
    : QDialog(parent)
    , m_lock(std::move(lock))
    , m_remove(remove)
{
    setWindowTitle(remove         ? QStringLiteral("Remove PIN")
                       : pinIsSet ? QStringLiteral("Change PIN")
                                  : QStringLiteral("Set PIN"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    if (pinIsSet) {
        m_current = pinBox(this, QStringLiteral("Current PIN"));
        form->addRow(QStringLiteral("Current PIN"), m_current);
    }
    if (!remove) {
        m_new = pinBox(this, QStringLiteral("New PIN (4–6 digits)"));
        m_confirm = pinBox(this, QStringLiteral("Confirm new PIN"));
        form->addRow(QStringLiteral("New PIN (4–6 digits)"), m_new);
        form->addRow(QStringLiteral("Confirm new PIN"), m_confirm);
    }
    v->addLayout(form);
    if (!remove && m_lock && !m_lock->pinLasts()) {
        // The PIN is kept in memory only (never in a file) when the device has no keychain.
        m_notKept = new QLabel(QStringLiteral("This device has no keychain, so the PIN lasts only until the "
                                              "app closes: the app will not ask for it at the next start."),
                               this);
        m_notKept->setObjectName(QStringLiteral("pinNotKept"));
        m_notKept->setWordWrap(true);
        AppText::setRole(m_notKept, AppText::Role::muted);
        v->addWidget(m_notKept);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pinError"));
    m_error->setWordWrap(true);
    AppText::setRole(m_error, AppText::Role::negative);
    m_error->hide();
    v->addWidget(m_error);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_main = buttons->addButton(remove ? QStringLiteral("Remove") : QStringLiteral("Save"),
                                QDialogButtonBox::AcceptRole);
    m_main->setDefault(true);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_main, &QPushButton::clicked, this, [this] { submit(); });
    // Enter submits from the last box: the confirmation, or the current PIN when removing.
    if (QLineEdit *last = m_confirm ? m_confirm : m_current) {
        setHasOwnSubmit(last);
        connect(last, &QLineEdit::returnPressed, this, [this] { submit(); });
    }
    m_discardGuard = new DiscardGuard(this);
    m_discardGuard->setSavingWhen([this] { return m_storing; });
}

// If the guard takes over, it has the base class's `reject` to call later; passing this override
// would ask again.
void PinDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

QString PinDialog::errorText() const
{
    // `isHidden` tells the label's own flag, so the text is found even while the dialog itself is
    // not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

QCoro::Task<> PinDialog::submit()
{
    // Enter in the last box gets here without the button, so this test is what stops a second run
    // during a store.
    if (!m_main->isEnabled())
        co_return;
    // The new boxes are null when removing, so `m_remove` must be tested first. A mismatch ends
    // here and never reaches the lock.
    if (!m_remove && m_new->text() != m_confirm->text()) {
        m_error->setText(QStringLiteral("The two PINs do not match."));
        m_error->show();
        co_return;
    }
    const QString current = m_current ? m_current->text() : QString();
    // The dialog can be deleted while the lock is awaited. The guard shows that afterwards, and
    // the local `lock` keeps the object alive without the dialog's member.
    QPointer<PinDialog> guard(this);
    std::shared_ptr<LockCubit> lock = m_lock;
    m_main->setEnabled(false);
    m_storing = true;
    std::optional<QString> problem;
    if (m_remove) {
        problem = co_await lock->removePin(current);
    } else {
        const QString next = m_new->text();
        problem = co_await lock->setPin(next, current);
    }
    if (!guard)
        co_return;
    m_storing = false;
    m_main->setEnabled(true);
    if (!problem) {
        accept();
        co_return;
    }
    m_error->setText(*problem);
    m_error->show();
}

PinDialog *showPinDialog(QWidget *context, std::shared_ptr<LockCubit> lock, bool pinIsSet, bool remove)
{
    auto *dialog = new PinDialog(std::move(lock), pinIsSet, remove, context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_pin_dialog.cpp"
