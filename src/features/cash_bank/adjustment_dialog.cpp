/*
 * Shows the form for one adjustment and keeps it in step with its AdjustmentFormCubit. Choices of
 * kind, account and date go to the cubit and come back as a new state, which render() writes to
 * the widgets. Amount and description stay in their boxes until save() checks the form and submits
 * them. The results of loading and submitting also arrive through render(), which fills the boxes,
 * reports errors and closes the dialog.
 */
#include "features/cash_bank/adjustment_dialog.h"

#include "features/cash_bank/adjustment_form_cubit.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString accountEntry(const BankAccount &account)
{
    return QString(account.name + u"  ("_s + money(account.balance) + u")"_s);
}

// A kind that is unknown, or that has no account label of its own, falls back to the general
// caption.
QString firstAccountLabel(const QString &kind)
{
    const AdjustmentKind *k = adjustmentKind(kind);
    return k && !k->accountLabel.isEmpty() ? k->accountLabel : u"From Account"_s;
}

} // namespace

AdjustmentDialog::AdjustmentDialog(CashBankRepository &repository, QStringList kinds,
                                   AdjustmentDialogOptions options, QWidget *parent)
    : FormDialog(parent)
    , m_cubit(std::make_shared<AdjustmentFormCubit>(repository, kinds, options.bankAccountId, options.editId))
{
    setModal(true);
    setFixedWidth(460);
    QWidget *form = this->form();
    QVBoxLayout *layout = formLayout();

    // One of two pickers is built: a row of buttons for cash kinds, otherwise a combo box. The
    // other's pointer stays null, and render() and kindButton() test for that.
    if (AdjustmentFormCubit::cashOnly(kinds)) {
        auto *toggle = new QWidget(form);
        auto *row = new QHBoxLayout(toggle);
        row->setContentsMargins(0, 0, 0, 0);
        m_kindButtons = new QButtonGroup(this);
        m_kindButtons->setExclusive(true);
        // The button's id is its index in the list of kinds. The click handler, render() and
        // kindButton() all rely on this, so ids and list order must stay matched.
        for (int i = 0; i < kinds.size(); ++i) {
            const AdjustmentKind *k = adjustmentKind(kinds.at(i));
            auto *button = new QPushButton(k ? k->label : kinds.at(i), toggle);
            button->setCheckable(true);
            button->setAutoDefault(false);
            button->setAccessibleName(button->text());
            AppButtons::apply(button, AppButtons::Style::choice); // the chosen side stands out in the accent
            m_kindButtons->addButton(button, i);
            row->addWidget(button);
        }
        connect(m_kindButtons, &QButtonGroup::idClicked, this, [this](int id) {
            if (!m_rendering && id >= 0 && id < m_cubit->kinds().size())
                m_cubit->kindChanged(m_cubit->kinds().at(id));
        });
        layout->addWidget(toggle);
    } else {
        m_kindBox = addLabelledCombo(layout, u"Type"_s, form);
        for (const QString &kind : kinds) {
            const AdjustmentKind *k = adjustmentKind(kind);
            m_kindBox->addItem(k ? k->label : kind, kind);
        }
        // The activated signal comes from the user's choice and not from setCurrentIndex(), so
        // drawing a state does not send the kind back to the cubit. The account boxes below use it
        // for the same reason.
        connect(m_kindBox, &QComboBox::activated, this, [this](int index) {
            if (!m_rendering)
                m_cubit->kindChanged(m_kindBox->itemData(index).toString());
        });
    }

    // Caption and box share a wrapper widget, so render() can show or hide both with one call.
    m_accountRow = new QWidget(form);
    auto *accountLayout = new QVBoxLayout(m_accountRow);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    m_account = addLabelledCombo(accountLayout, u"From Account"_s, m_accountRow, &m_accountCaption);
    layout->addWidget(m_accountRow);
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        if (!m_rendering)
            m_cubit->bankAccountChanged(m_account->itemData(index).toString());
    });

    m_toAccountRow = new QWidget(form);
    auto *toLayout = new QVBoxLayout(m_toAccountRow);
    toLayout->setContentsMargins(0, 0, 0, 0);
    m_toAccount = addLabelledCombo(toLayout, u"To Account"_s, m_toAccountRow, &m_toAccountCaption);
    layout->addWidget(m_toAccountRow);
    connect(m_toAccount, &QComboBox::activated, this, [this](int index) {
        if (!m_rendering)
            m_cubit->toBankAccountChanged(m_toAccount->itemData(index).toString());
    });

    auto *amountRow = new QHBoxLayout;
    m_amount = new QLineEdit(form);
    acceptOnlyNumbers(m_amount);
    QWidget *amountColumn = labelledColumn(u"Amount *"_s, m_amount, form);
    m_amount->setPlaceholderText(u"₹ "_s);
    FieldValidator::attach(m_amount, Validators::number(u"Amount"_s, NumberOptions {true, true}));
    amountRow->addWidget(amountColumn, 1);
    m_date = new DateField(
        u"Date"_s, m_cubit->state().date, [this](const QString &date) { m_cubit->dateChanged(date); }, form);
    amountRow->addWidget(m_date, 1);
    layout->addLayout(amountRow);
    m_description = addLabelledEdit(layout, u"Description"_s, form);
    finishForm([this] { save(); }, options.editId ? u"Update"_s : u"Save"_s);
    // Adding starts in the Amount box; the kind and the account come chosen by the caller.
    if (!options.editId)
        QTimer::singleShot(0, m_amount, [amount = m_amount] { amount->setFocus(Qt::OtherFocusReason); });

    // Bound after the widgets are built, because render() uses member pointers that have no value
    // before that.
    m_cubit.bind(this, &AdjustmentDialog::render);
    // The caller's kind counts before the load has ended.
    if (options.initialKind)
        m_cubit->kindChanged(*options.initialKind);
    render(m_cubit->state());
    // Nothing waits for the task; its outcome shows up as a new state. The draw just above
    // therefore shows the form as it is before the accounts arrive, with Save disabled.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

AdjustmentDialog::~AdjustmentDialog() = default;

// Gives null when the kinds are shown in the combo box, and also for an index that has no button.
QPushButton *AdjustmentDialog::kindButton(int index) const
{
    return m_kindButtons ? qobject_cast<QPushButton *>(m_kindButtons->button(index)) : nullptr;
}

void AdjustmentDialog::fillAccounts(QComboBox *box, QLabel *caption, const QString &label,
                                    const std::optional<QString> &chosen, const AdjustmentFormState &state)
{
    // Started afresh only when the label, the chosen id or the number of accounts changed.
    const QString signature = QString(label + u"|"_s + chosen.value_or(QString()) + u"|"_s
                                      + QString::number(state.accounts.size()));
    // The signature is stored on the box itself, so the two account boxes are tracked apart.
    // Skipping an unchanged one spares the list a rebuild at each state, such as every change of
    // date.
    if (box->property("signature").toString() == signature)
        return;
    box->setProperty("signature", signature);
    caption->setText(label);
    box->setAccessibleName(label);
    box->clear();
    for (const BankAccount &account : state.accounts)
        box->addItem(accountEntry(account), account.id);
    // An id that is not in the list gives -1, which leaves the box without a selection. An account
    // chosen by the caller starts that way: its signature ends in "|0" while no accounts are
    // loaded, and when three arrive it ends in "|3", so the box is refilled and the id is found.
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
}

// Runs for each state, so every part must bear repetition: the widgets are simply set again, while
// the one-time steps further down are guarded by m_filledFromLoad and m_lastErrorRev.
void AdjustmentDialog::render(const AdjustmentFormState &s)
{
    // While this is set, the handlers of the kind and account pickers ignore their signals, so
    // writing a state to them cannot start another change.
    m_rendering = true;
    setTitle(AdjustmentFormCubit::title(m_cubit->kinds(), m_cubit->editId().has_value(), s.kind));
    if (m_kindBox)
        m_kindBox->setCurrentIndex(m_kindBox->findData(s.kind));
    if (m_kindButtons) {
        // A kind outside the offered list gives -1, for which there is no button, and the present
        // choice stays as it is.
        const int index = static_cast<int>(m_cubit->kinds().indexOf(s.kind));
        if (QAbstractButton *button = m_kindButtons->button(index))
            button->setChecked(true);
    }
    m_accountRow->setVisible(s.needsBank());
    if (s.needsBank())
        fillAccounts(m_account, m_accountCaption, firstAccountLabel(s.kind), s.bankAccountId, s);
    m_toAccountRow->setVisible(s.isTransfer());
    if (s.isTransfer())
        fillAccounts(m_toAccount, m_toAccountCaption, u"To Account"_s, s.toBankAccountId, s);
    // A date the user has just entered is already in the state, so the field is not written again
    // while in use.
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    // Save is off until the accounts are loaded, stays off if loading failed, and goes off again
    // during a submit. After a failed submit it comes back on, so the user can try again.
    saveButton()->setEnabled(s.status != SubmitStatus::submitting && s.loadStatus == LoadStatus::success);
    m_rendering = false;

    // Stored values are filled in once, at the first loaded state, so later states cannot
    // overwrite typed text. If an amount was typed before the load ended, both boxes are left
    // alone, and the flag is set all the same.
    if (s.loadStatus == LoadStatus::success && m_cubit->editId() && !m_filledFromLoad) {
        m_filledFromLoad = true;
        if (m_amount->text().isEmpty()) {
            m_amount->setText(numText(s.initialAmount));
            m_description->setText(s.initialDescription);
        }
    }
    // Errors are told apart by number and not by text. The same message raised twice moves the
    // number from 1 to 2 and is shown twice; a state drawn again with number 2 shows nothing more.
    if (s.errorRev != m_lastErrorRev) {
        m_lastErrorRev = s.errorRev;
        if (s.loadStatus == LoadStatus::failure)
            showError(this, s.error.value_or(u"Could not load"_s));
        else if (s.error)
            showError(this, *s.error);
    }
    if (s.status == SubmitStatus::success && !wasDropped(this)) {
        // The notice goes to the parent, because this dialog closes right after it.
        if (QWidget *context = parentWidget())
            showSuccess(context, u"Saved"_s);
        accept();
    }
}

void AdjustmentDialog::save()
{
    // This method is public and can be called without the button, so the button's state is tested
    // here as well: no submit before the load has succeeded or while another is running.
    if (!saveButton()->isEnabled())
        return;
    if (!validateForm(this, this))
        return;
    // Read after the form's checks have passed; text that still yields no number counts as 0.
    const double amount = parseNum(m_amount->text()).value_or(0);
    auto task = m_cubit->submit(amount, m_description->text());
    Q_UNUSED(task);
}

// The context becomes the dialog's Qt parent and so owns it; the caller gets the pointer for use,
// not to delete.
AdjustmentDialog *showAdjustmentDialog(QWidget *context, CashBankRepository &repository, QStringList kinds,
                                       AdjustmentDialogOptions options)
{
    auto *dialog = new AdjustmentDialog(repository, std::move(kinds), std::move(options), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_adjustment_dialog.cpp"
