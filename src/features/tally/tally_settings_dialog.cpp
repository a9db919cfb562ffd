/*
 * Edits a copy of the connector's settings in a form. The constructor fills the fields from the
 * settings the cubit holds at that moment, and updateChoice keeps the schedule part in step with
 * the check box and the radio buttons. Save runs checked(), which shows or clears the messages and
 * builds the new settings, and passes the result to the cubit. The dialog closes only when the
 * cubit's callback reports them stored; the ways out without saving go through reject().
 */
#include "features/tally/tally_settings_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "features/tally/tally_connector_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/error_text.h"
#include "shared/form_keys.h"
#include "shared/helper_text.h"
#include "shared/notices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The validator stops anything but digits while typing but lets an empty field and any length
// through; the range is tested later by whole(). The field owns its validator.
QLineEdit *digitsField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// A whole number from `low` to `high`, or none.
std::optional<int> whole(const QString &text, int low, int high)
{
    bool ok = false;
    // An empty text and a number too large for int, such as 99999999999, both clear ok and so give
    // none.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// An empty message hides the label, so a label that is not hidden means its field was refused;
// messages() builds on this.
void tell(QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

} // namespace

// m_initial reads from m_cubit, not from the parameter, which has been moved from by then. This
// needs m_cubit to stay declared before m_initial in the class.
TallySettingsDialog::TallySettingsDialog(std::shared_ptr<TallyConnectorCubit> cubit, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::move(cubit))
    , m_initial(m_cubit->state().settings)
{
    setObjectName(QStringLiteral("tallySettingsDialog"));
    setWindowTitle(QStringLiteral("Connection settings"));
    setFixedWidth(460);
    auto *form = new QWidget(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *address = new QGridLayout;
    auto *hostLabel = new QLabel(QStringLiteral("Host name"), form);
    auto *portLabel = new QLabel(QStringLiteral("Port number"), form);
    m_host = new QLineEdit(m_initial.host, form);
    m_port = digitsField(form);
    m_port->setText(QString::number(m_initial.port));
    hostLabel->setBuddy(m_host);
    portLabel->setBuddy(m_port);
    m_host->setAccessibleName(QStringLiteral("Host name"));
    m_port->setAccessibleName(QStringLiteral("Port number"));
    m_hostError = new ErrorText(QString(), form);
    m_portError = new ErrorText(QString(), form);
    address->addWidget(hostLabel, 0, 0);
    address->addWidget(portLabel, 0, 1);
    address->addWidget(m_host, 1, 0);
    address->addWidget(m_port, 1, 1);
    address->addWidget(m_hostError, 2, 0);
    address->addWidget(m_portError, 2, 1);
    address->setColumnStretch(0, 3);
    address->setColumnStretch(1, 2);
    layout->addLayout(address);
    auto *addressHelp =
        new HelperText(QStringLiteral("Tally on this PC: localhost and the port set in TallyPrime "
                                      "(F1 › Settings › Connectivity), usually 9000."),
                       form);
    addressHelp->setWordWrap(true);
    layout->addWidget(addressHelp);

    m_auto = new QCheckBox(QStringLiteral("Sync automatically"), form);
    m_auto->setChecked(m_initial.autoSync);
    m_auto->setAccessibleName(QStringLiteral("Sync automatically"));
    layout->addWidget(m_auto);
    layout->addWidget(new HelperText(QStringLiteral("While this app is open on this PC"), form));

    m_schedule = new QWidget(form);
    auto *schedule = new QGridLayout(m_schedule);
    schedule->setContentsMargins(16, 0, 0, 0);
    // This button and m_daily share m_schedule as parent, which makes them exclusive: checking one
    // unchecks the other.
    m_every = new QRadioButton(QStringLiteral("Every"), m_schedule);
    m_minutes = digitsField(m_schedule);
    m_minutes->setFixedWidth(72);
    m_minutes->setText(QString::number(m_initial.intervalMinutes));
    m_minutes->setAccessibleName(QStringLiteral("Minutes between syncs"));
    m_minutesError = new ErrorText(QString(), m_schedule);
    m_daily = new QRadioButton(QStringLiteral("Every day at"), m_schedule);
    m_time = new QTimeEdit(QTime(m_initial.timeHour(), m_initial.timeMinute()), m_schedule);
    if (!m_time->time().isValid())
        m_time->setTime(QTime(20, 0));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(QStringLiteral("Time of the daily sync"));
    (m_initial.atTime ? m_daily : m_every)->setChecked(true);
    schedule->addWidget(m_every, 0, 0);
    schedule->addWidget(m_minutes, 0, 1);
    schedule->addWidget(new QLabel(QStringLiteral("minutes"), m_schedule), 0, 2);
    schedule->addWidget(m_minutesError, 1, 1, 1, 2);
    schedule->addWidget(m_daily, 2, 0);
    schedule->addWidget(m_time, 2, 1, 1, 2);
    schedule->setColumnStretch(3, 1);
    auto *scheduleHelp = new HelperText(
        QStringLiteral("Each sync only sends what changed in Tally since the last one."), m_schedule);
    schedule->addWidget(scheduleHelp, 3, 0, 1, 4);
    layout->addWidget(m_schedule);
    layout->addStretch(1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_save->setDefault(false);
    // Push buttons in a QDialog are autoDefault unless told otherwise; with it off, neither
    // becomes the default button just by having the focus.
    m_save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // reject() is virtual, so Cancel reaches the override below and its question about typed
    // changes.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &TallySettingsDialog::save);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(FormKeys::scope(
        form, [this] { save(); }, [this] { reject(); }));
    outer->addWidget(buttons);

    // No field has been checked yet, so the form opens without messages.
    for (QLabel *e : {m_hostError, m_portError, m_minutesError})
        e->hide();
    connect(m_auto, &QCheckBox::toggled, this, &TallySettingsDialog::updateChoice);
    // Listening to one radio button is enough, because a change to the other toggles this one as
    // well.
    connect(m_every, &QRadioButton::toggled, this, &TallySettingsDialog::updateChoice);
    // Setting the check box and the radio buttons above came before the connections, so the first
    // state has to be applied by hand.
    updateChoice();

    FormKeys::focusFirstFieldOnShow(form);
    FormKeys::submitFromLastField(form, [this] { save(); });
    FormKeys::buttonsLast(form, {cancel, m_save});
    m_discardGuard = new DiscardGuard(this);
}

// When the guard returns false the dialog closes at once. Otherwise closing is left to the
// callback, which calls the base class directly; calling this override there would ask again.
void TallySettingsDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

void TallySettingsDialog::updateChoice()
{
    m_schedule->setVisible(m_auto->isChecked());
    m_minutes->setEnabled(m_every->isChecked());
    m_time->setEnabled(m_daily->isChecked());
    // The minutes no longer count once the daily time is chosen, so a message about them goes too.
    if (!m_every->isChecked())
        tell(m_minutesError, QString());
}

// All three fields are checked before returning, so every message is brought up to date in one go
// and not just the first that fails.
std::optional<TallyConnectorSettings> TallySettingsDialog::checked()
{
    const QString host = m_host->text().trimmed();
    const std::optional<int> port = whole(m_port->text(), 1, 65535);
    // The interval can block saving only while it is in use: with "Every day at" chosen or
    // automatic sync off, an empty minutes field does no harm.
    const bool minutesShown = m_auto->isChecked() && m_every->isChecked();
    // From one minute to one day: 0 and 1441 are refused, 1 and 1440 pass.
    const std::optional<int> minutes = whole(m_minutes->text(), 1, 1440);
    tell(m_hostError, host.isEmpty() ? QStringLiteral("Enter the PC name or localhost") : QString());
    tell(m_portError, port ? QString() : QStringLiteral("A port from 1 to 65535"));
    tell(m_minutesError, minutesShown && !minutes ? QStringLiteral("1–1440") : QString());
    if (host.isEmpty() || !port || (minutesShown && !minutes))
        return std::nullopt;
    // Starting from the initial settings carries over what the form does not show, such as the
    // excluded companies.
    TallyConnectorSettings settings = m_initial;
    settings.host = host;
    settings.port = *port;
    settings.autoSync = m_auto->isChecked();
    settings.atTime = m_daily->isChecked();
    settings.time = m_time->time().toString(QStringLiteral("HH:mm"));
    bool read = false;
    const int typed = m_minutes->text().trimmed().toInt(&read);
    if (read)
        settings.intervalMinutes = typed;
    return settings;
}

void TallySettingsDialog::save()
{
    const std::optional<TallyConnectorSettings> settings = checked();
    if (!settings)
        return;
    // The dialog goes once the settings are stored; when they cannot be, what was typed stays to try again.
    m_save->setEnabled(false);
    // The dialog may be closed and deleted while the settings are being stored; the callback then
    // finds self null and leaves its members alone.
    QPointer<TallySettingsDialog> self(this);
    // The callback holds the cubit itself, as it reads the error from it and cannot count on the
    // dialog's pointer.
    std::shared_ptr<TallyConnectorCubit> cubit = m_cubit;
    auto task = cubit->saveSettings(*settings, [self, cubit](bool stored) {
        if (!self)
            return;
        if (stored) {
            self->accept();
            return;
        }
        self->m_save->setEnabled(true);
        showError(self, cubit->state().error.value_or(QString()));
    });
    // Dropping the task does not cancel it: a QCoro coroutine runs on to its end, and the outcome
    // arrives through the callback.
    Q_UNUSED(task);
}

// Gives three entries, so a position tells the field: with only the port refused, the first and
// third are empty. isHidden() looks at the label alone, so this works before the dialog is shown.
QStringList TallySettingsDialog::messages() const
{
    QStringList out;
    for (QLabel *e : {m_hostError, m_portError, m_minutesError})
        out.append(e->isHidden() ? QString() : e->text());
    return out;
}

} // namespace orvane

#include "moc_tally_settings_dialog.cpp"
