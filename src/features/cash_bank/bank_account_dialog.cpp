/*
 * Builds the form that adds or edits a bank account and passes its texts to the cubit to be saved.
 * The boxes hold what the user types, while the cubit's state holds the opening date, whether the
 * detail boxes show, and how the save stands. State changes come back through render, which
 * adjusts the widgets to match. A save reads the boxes only after validation has passed.
 */
#include "features/cash_bank/bank_account_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "features/cash_bank/bank_account_body.h"
#include "features/cash_bank/bank_account_form_cubit.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/labelled_field.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QLineEdit *edit(QWidget *parent, const std::optional<QString> &text)
{
    auto *box = new QLineEdit(parent);
    box->setText(text.value_or(QString()));
    return box;
}

} // namespace

BankAccountDialog::BankAccountDialog(CashBankRepository &repository, std::optional<BankAccount> account,
                                     QWidget *parent)
    : FormDialog(parent)
    , m_cubit(std::make_shared<BankAccountFormCubit>(repository, account))
{
    const bool editing = account.has_value();
    setTitle(editing ? u"Edit Bank Account"_s : u"Add Bank Account"_s);
    setModal(true);
    setFixedWidth(520);
    QWidget *form = this->form();
    QVBoxLayout *layout = formLayout();

    m_name = addLabelledEdit(layout, u"Account Display Name *"_s, form);
    FieldValidator::attach(m_name, Validators::required(u"Account name"_s));
    m_opening = new QLineEdit(form);
    m_opening->setPlaceholderText(u"₹ "_s);
    acceptOnlyNumbers(m_opening, true); // an overdrawn account opens below zero
    QWidget *openingColumn = labelledColumn(u"Opening Balance"_s, m_opening, form);
    FieldValidator::attach(m_opening, Validators::number(u"Amount"_s));
    // While the more fields are hidden the opening balance is the last box, so Enter there saves.
    connect(m_opening, &QLineEdit::returnPressed, this, [this] {
        if (!m_cubit->state().showMore)
            save();
    });
    m_date = new DateField(
        u"As of Date"_s, m_cubit->state().openingDate,
        [this](const QString &date) { m_cubit->openingDateChanged(date); }, form);
    layout->addLayout(fieldPair(openingColumn, m_date));

    // The five detail boxes share one container, so render can show or hide them in a single call.
    m_details = new QWidget(form);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    m_accountNumber = edit(m_details, account ? account->accountNumber : std::nullopt);
    m_ifsc = edit(m_details, account ? account->ifsc : std::nullopt);
    m_ifsc->setInputMethodHints(Qt::ImhPreferUppercase);
    details->addLayout(fieldPair(labelledColumn(u"Account Number"_s, m_accountNumber, m_details),
                                 labelledColumn(u"IFSC Code"_s, m_ifsc, m_details)));
    FieldValidator::attach(
        m_ifsc,
        Validators::pattern(u"IFSC code"_s, ifscPattern(),
                            u"11 characters: 4 letters, a zero, then 6 letters or digits"_s));
    m_bankName = edit(m_details, account ? account->bankName : std::nullopt);
    m_holderName = edit(m_details, account ? account->holderName : std::nullopt);
    details->addLayout(fieldPair(labelledColumn(u"Bank Name"_s, m_bankName, m_details),
                                 labelledColumn(u"Account Holder Name"_s, m_holderName, m_details)));
    m_upi = addLabelledEdit(details, u"UPI ID"_s, m_details);
    m_upi->setText(account ? account->upiId.value_or(QString()) : QString());
    layout->addWidget(m_details);
    m_more = new QPushButton(u"Add more fields"_s, form);
    AppButtons::apply(m_more, AppButtons::Style::text);
    // Push buttons in a Qt dialog are auto-default, so Enter could otherwise press this one
    // instead of saving.
    m_more->setAutoDefault(false);
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_cubit->showMoreFields();
        // render hides the button that was just clicked, so the focus moves to the first of the
        // new boxes.
        m_accountNumber->setFocus();
    });
    layout->addWidget(m_more, 0, Qt::AlignLeft);

    if (account) {
        m_name->setText(account->name);
        // A balance of 0 leaves the box empty, and bankAccountBody reads an empty box as 0, so an
        // untouched save keeps the value.
        if (account->openingBalance != 0)
            m_opening->setText(numText(account->openingBalance));
    }

    finishForm([this] { save(); }, u"Save Details"_s);
    if (!editing)
        FormKeys::focusFirstFieldOnShow(form);
    m_cubit.bind(this, &BankAccountDialog::render);
    // Draws the starting state, so an account that has details opens with its detail boxes already
    // shown.
    render(m_cubit->state());
}

BankAccountDialog::~BankAccountDialog() = default;

void BankAccountDialog::render(const BankAccountFormState &s)
{
    m_details->setVisible(s.showMore);
    m_more->setVisible(!s.showMore);
    // Goes with the returnPressed handler: Enter in the opening box belongs to that handler only
    // while the detail boxes are hidden.
    setHasOwnSubmit(m_opening, !s.showMore);
    saveButton()->setEnabled(s.status != SubmitStatus::submitting);
    // A date picked in the field reaches the state first and then returns here, already equal, so
    // it is not written back into the field.
    if (m_date->value() != s.openingDate)
        m_date->setValue(s.openingDate);
    showSaveOutcome(s.status, s.error, u"Bank account saved"_s);
}

void BankAccountDialog::save()
{
    // Enter in the opening box gets here without the button, so the disabled button is checked to
    // stop a second save during a running one.
    if (!saveButton()->isEnabled())
        return;
    if (!validateForm(this, this))
        return;
    const bool shown = m_cubit->state().showMore;
    BankAccountTexts texts;
    texts.name = m_name->text();
    texts.openingBalance = m_opening->text();
    // While the boxes are hidden these texts stay empty, and the body still carries their keys
    // with empty strings.
    if (shown) {
        texts.accountNumber = m_accountNumber->text();
        texts.ifsc = m_ifsc->text();
        texts.bankName = m_bankName->text();
        texts.holderName = m_holderName->text();
        texts.upiId = m_upi->text();
    }
    // The task can be dropped: the coroutine runs on, and its outcome reaches render through the
    // state.
    auto task = m_cubit->save(std::move(texts));
    Q_UNUSED(task);
}

BankAccountDialog *showBankAccountForm(QWidget *context, CashBankRepository &repository,
                                       std::optional<BankAccount> account)
{
    auto *dialog = new BankAccountDialog(repository, std::move(account), context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_bank_account_dialog.cpp"
