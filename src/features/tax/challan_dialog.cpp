/*
 * Collects one tax challan and either hands it back to the caller or sends it through the page's
 * holder. Without a holder, add() validates and accepts, and the caller reads input(). With one,
 * add() notes the holder's revision in m_sentAt, starts the request and leaves the dialog open
 * until answered() sees the holder idle again. m_sentAt is the one mark of a request under way: it
 * blocks a second send and tells the discard guard that saving is in progress.
 */
#include "features/tax/challan_dialog.h"

#include "features/tax/tax_statements_cubit.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/validators.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

QWidget *field(const QString &label, QLineEdit *input, Validator validator, QWidget *parent)
{
    QWidget *box = captionedBox(label, input, parent, 0, 2);
    FieldValidator::attach(input, std::move(validator));
    return box;
}

// The hint merely suits on-screen keyboards; letters can still be typed, so the validators do the
// real checking.
QLineEdit *numberBox(const QString &placeholder = QString())
{
    auto *box = new QLineEdit;
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setPlaceholderText(placeholder);
    return box;
}

} // namespace

// Text that gives no number counts as 0, and halves round away from zero: a parsed 1250.5 becomes
// 1251.
qint64 challanAmount(const QString &text)
{
    return static_cast<qint64>(std::llround(parseNum(text).value_or(0)));
}

ChallanDialog::ChallanDialog(const QString &period, const QString &today, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Challan for ") + period;
    setWindowTitle(title);
    setMinimumWidth(440);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    AppText::setRole(heading, AppText::Role::title);
    column->addWidget(heading);
    auto *note = new QLabel(QStringLiteral("From the counterfoil of challan ITNS 281."), this);
    AppText::setRoles(note, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(note);

    m_bsr = numberBox();
    m_serial = numberBox();
    // Shown as every date of the program is, and only ever picked: what is sent is always a whole date.
    m_date = new DateField(QStringLiteral("Date of deposit"), today, {}, this);
    m_tax = numberBox(QStringLiteral("₹ "));
    m_interest = numberBox();
    m_fee = numberBox();

    // Both sets of options differ in the required flag alone: Tax must be filled in, while
    // Interest and Late fee may stay empty and are then read as 0.
    const NumberOptions amount {false, false, true, true, std::nullopt};
    NumberOptions required = amount;
    required.required = true;
    column->addWidget(field(QStringLiteral("BSR code"), m_bsr,
                            Validators::digits(QStringLiteral("BSR code"), 7, true), this));
    // The number is checked and kept as text, so "00042" passes with its zeros and "123456" is
    // refused.
    column->addWidget(
        field(QStringLiteral("Challan serial number"), m_serial,
              Validators::pattern(QStringLiteral("Challan serial number"), QStringLiteral("^\\d{1,5}$"),
                                  QStringLiteral("1 to 5 digits"), true),
              this));
    column->addWidget(m_date);
    column->addWidget(
        field(QStringLiteral("Tax"), m_tax, Validators::number(QStringLiteral("Tax"), required), this));
    auto *pair = new QHBoxLayout;
    pair->addWidget(field(QStringLiteral("Interest"), m_interest,
                          Validators::number(QStringLiteral("Interest"), amount), this));
    pair->addWidget(field(QStringLiteral("Late fee"), m_fee,
                          Validators::number(QStringLiteral("Late fee"), amount), this));
    column->addLayout(pair);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppButtons::apply(cancel, AppButtons::Style::text);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    AppButtons::apply(m_add, AppButtons::Style::filled);
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &ChallanDialog::add);
    FormKeys::submitFromLastField(this, [this] { add(); });
    FormKeys::buttonsLast(this, {cancel, m_add});
    FormKeys::focusFirstFieldOnShow(this);
    // The guard asks through this function instead of holding its own flag, so setting and
    // clearing m_sentAt is enough to keep it right.
    m_discardGuard = new DiscardGuard(this);
    m_discardGuard->setSavingWhen([this] { return m_sentAt >= 0; });
}

// From here on the holder's changes reach answered(), including those this dialog did not cause;
// they are ignored there while m_sentAt is -1.
void ChallanDialog::addThrough(std::shared_ptr<TaxStatementsCubit> cubit)
{
    m_cubit = std::move(cubit);
    connect(m_cubit.get(), &HolderBase::changed, this, &ChallanDialog::answered);
}

// A false result means there is nothing to ask, so the dialog closes at once. Otherwise the guard
// decides and closes through the callback, which calls the base reject() because this override
// would ask again.
void ChallanDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

void ChallanDialog::add()
{
    if (m_sentAt >= 0 || !validateForm(this, this))
        return;
    if (!m_cubit) {
        accept();
        return;
    }
    // The holder is busy with other work: nothing is sent, the typed values stay and Add can be
    // pressed again.
    if (m_cubit->state().busy)
        return;
    // Must be read before addChallan(), which can change the state before it returns; a later
    // reading could already include the answer and make a success look like no change.
    m_sentAt = m_cubit->state().revision;
    m_add->setEnabled(false);
    const ChallanInput in = input();
    auto task = m_cubit->addChallan(in.bsrCode, in.challanNo, in.depositDate, in.tax, in.interest, in.fee);
    Q_UNUSED(task);
    // Catches a request that finished before the call returned. If a change signal has already
    // handled it, m_sentAt is -1 and this does nothing.
    answered();
}

// Settles the request once the holder is no longer busy. Sent at revision 7, it is added if the
// revision is now 8 without an error; with an error, or still at 7, the dialog stays open and Add
// works again.
void ChallanDialog::answered()
{
    if (m_sentAt < 0 || m_cubit->state().busy)
        return;
    // Each answer is published once with a new revision: the challan is added, or the page shows why not
    // and the dialog keeps what was typed for another try.
    const bool added = m_cubit->state().revision != m_sentAt && !m_cubit->state().error;
    // Cleared for both outcomes, but after the comparison above, which still needs the old value.
    m_sentAt = -1;
    m_add->setEnabled(true);
    if (added)
        accept();
}

// The values fill ChallanInput by position, so their order must follow its fields; swapping two of
// the amounts would still compile.
ChallanInput ChallanDialog::input() const
{
    return {m_bsr->text().trimmed(),      m_serial->text().trimmed(),        m_date->value(),
            challanAmount(m_tax->text()), challanAmount(m_interest->text()), challanAmount(m_fee->text())};
}

} // namespace orvane

#include "moc_challan_dialog.cpp"
