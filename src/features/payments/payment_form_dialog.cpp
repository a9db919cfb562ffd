/*
 * Builds the modal form for recording or changing a payment and keeps it in step with the cubit.
 * Edits go to the cubit, which emits a state, and render() writes that state back into the
 * widgets; a flag raised meanwhile keeps handlers from sending the values round again. The amount,
 * description and receipt number stay in the dialog's boxes until they are handed over on saving.
 * The body shows a waiting page, the form, or an error page with a retry. After a successful save,
 * any attachments are linked before the dialog closes.
 */
#include "features/payments/payment_form_dialog.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/held_keys.h"
#include "core/keyboard/keyboard_scope.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "features/invoices/invoice_suggestions.h"
#include "features/invoices/suggestion_field.h"
#include "features/payments/payment_form_cubit.h"
#include "shared/attachments_commit.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/badge_tone.h"
#include "shared/bank_account_field.h"
#include "shared/close_button.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"
#include "shared/split_parts_binding.h"
#include "shared/split_parts_editor.h"
#include "shared/validators.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QList<BankAccountField::Account> accountPairs(const QList<BankAccount> &accounts)
{
    QList<BankAccountField::Account> pairs;
    for (const BankAccount &a : accounts)
        pairs.append({a.id, a.name});
    return pairs;
}

// The mode goes in as item data, which render() searches and the change handler sends on; the
// label is only for show.
void fillModes(QComboBox *box)
{
    for (const PaymentModeLabel &m : paymentModeLabels())
        box->addItem(m.label, m.mode);
}

// Moves the input into a new column under its caption. The caption becomes the accessible name
// only when the input has none, so a name without the star or currency has to be set before this
// call.
QWidget *captioned(const QString &caption, QWidget *input, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *label = new QLabel(caption, column);
    label->setBuddy(input);
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(caption);
    input->setParent(column);
    layout->addWidget(label);
    layout->addWidget(input);
    return column;
}

// Turns 2024-03-05 into 05/03/2024; an empty or unreadable date becomes a dash.
QString displayDate(const QString &iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? d.toString(u"dd/MM/yyyy"_s) : u"-"_s;
}

} // namespace

// Builds the widgets once, and only at the end binds the cubit, renders and loads, because
// render() reaches nearly all the members made here. Handlers may name widgets created further
// down, as they run only after construction.
PaymentFormDialog::PaymentFormDialog(PaymentFormDeps deps, PaymentKind kind, std::optional<QString> partyId,
                                     std::optional<Payment> payment, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<PaymentFormCubit>(deps.payments, deps.parties, deps.cashBank, kind,
                                                 deps.accounting, deps.invoices, partyId, payment))
    , m_kind(kind)
    , m_editing(payment.has_value())
    , m_recordSaved(deps.recordSaved)
{
    m_discardGuard = new DiscardGuard(this);
    // Lets the guard find out at any moment whether a save is under way, instead of being told of
    // each change.
    m_discardGuard->setSavingWhen(
        [this] { return m_cubit->state().submitStatus == SubmitStatus::submitting; });
    setModal(true);
    setWindowTitle(kind.label);
    // This width is also a limit for growToContent(), which keeps to the maximum size.
    setMaximumWidth(900);
    setMinimumWidth(640);
    auto *outer = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(kind.label, this);
    AppText::setRole(heading, AppText::Role::title);
    header->addWidget(heading);
    header->addStretch();
    addCloseButton(header, this)->setText(QStringLiteral("✕"));
    outer->addLayout(header);

    // The order of the pages matters: waiting is 0 and the form is 1, and both render() and
    // growToContent() test for these numbers. An error page is added after them.
    m_body = new QStackedWidget(this);
    auto *loading = new LoadingView(m_body);
    loading->setMinimumHeight(260);
    // Takes what is typed straight after the dialog opens, while the form loads.
    loading->setFocusPolicy(Qt::StrongFocus);
    m_loading = loading;
    m_body->addWidget(loading);

    m_form = new QWidget;
    auto *formLayout = new QVBoxLayout(m_form);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(48);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // A nested layout without its own spacing takes its parent's: the columns' wide gap would open between
    // the fields of each column too. They keep the form's usual spacing.
    left->setSpacing(formLayout->spacing());
    right->setSpacing(formLayout->spacing());
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    formLayout->addLayout(columns);

    // Party: a type-ahead over the firm's parties. A suggestion stands for its party by position, so a
    // namesake is never taken for the one picked.
    m_partyField = new SuggestionField(
        QString(), QString(), 300,
        [this](const QString &text) {
            // The index placed last in each row is the party's place in this list; it comes back
            // as the source when a suggestion is picked.
            const QList<Party> &parties = m_cubit->state().parties;
            QList<SuggestionRow> rows;
            for (int i : partySuggestions(parties, text)) {
                const Party &party = parties.at(i);
                rows.append({party.name, party.phone.value_or(QString()), money(std::abs(party.balance)),
                             balanceColor(party.balance), i});
            }
            return rows;
        },
        m_form);
    m_partyField->addDropDownArrow();
    m_party = m_partyField->editor();
    m_party->setAccessibleName(u"Party"_s);
    left->addWidget(captioned(u"Party *"_s, m_partyField, m_form));
    FieldValidator::attach(m_party, Validators::choose(u"party"_s));
    m_partyField->setOnTyped([this](const QString &text) {
        if (!m_rendering)
            m_cubit->partyTextChanged(text);
    });
    m_partyField->setOnPicked([this](int source) {
        const QList<Party> &parties = m_cubit->state().parties;
        // The position is checked against the list as it stands now, not as it stood when the
        // suggestions were made.
        if (source < 0 || source >= parties.size())
            return;
        auto task = m_cubit->partySelected(parties.at(source));
        Q_UNUSED(task);
    });
    // A picked party moves on to the amount.
    connect(m_party, &QLineEdit::returnPressed, this, [this] {
        // Enter stays in the box until a party is really chosen; typed text alone is not enough.
        if (m_cubit->state().partyId)
            m_amount->setFocus(Qt::TabFocusReason);
    });
    m_balance = new QLabel(m_form);
    left->addWidget(m_balance);

    m_mode = new QComboBox(m_form);
    fillModes(m_mode);
    left->addWidget(captioned(u"Payment Type"_s, m_mode, m_form));
    // This signal is sent for the user's choice, not when render() sets the index.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        if (!m_rendering)
            m_cubit->paymentModeChanged(m_mode->itemData(index).toString());
    });
    m_bank = new BankAccountField(
        {}, std::nullopt,
        [this](const QString &id) {
            // An empty id stands for no account and is passed on as none.
            if (!m_rendering)
                m_cubit->bankAccountChanged(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        },
        m_form);
    left->addWidget(m_bank);
    m_parts = new SplitPartsEditor(m_form);
    m_parts->setFirstAddText(u"Add another payment type (split)"_s);
    left->addWidget(m_parts);
    // The binding gets the address of the flag, not its value, so it sees render() raising and
    // lowering it.
    bindSplitParts(m_parts, this, m_cubit.get(), &m_rendering);
    m_description = new QPlainTextEdit(m_form);
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(64);
    // Put in once here; render() does not touch the description, so later states cannot overwrite
    // what is typed.
    if (payment && payment->description)
        m_description->setPlainText(*payment->description);
    left->addWidget(captioned(u"Description"_s, m_description, m_form));
    if (deps.files && deps.fileDialogs) {
        // A new payment has no id to attach files to yet, so none is given; the id comes with
        // commitAttachments() after the save.
        m_attachments = std::make_shared<AttachmentsCubit>(
            *deps.files, payment ? std::optional<QString>(payment->id) : std::nullopt, u"payment"_s);
        m_attachmentsField =
            new AttachmentsField(m_attachments, *deps.fileDialogs, u"Attach a file"_s, m_form);
        left->addWidget(m_attachmentsField);
        m_attachments->load();
    }
    left->addStretch();

    m_receipt = new QLineEdit(m_form);
    right->addWidget(captioned(u"Receipt No"_s, m_receipt, m_form));
    // Attached once the box stands in its column, so that its message has a line under it.
    FieldValidator::attach(m_receipt, Validators::required(u"Receipt number"_s));
    m_date = new DateField(
        u"Date"_s, m_cubit->state().date,
        [this](const QString &date) {
            if (!m_rendering)
                m_cubit->dateChanged(date);
        },
        m_form);
    right->addWidget(m_date);
    m_currencyRow = new QWidget(m_form);
    auto *currencyLayout = new QHBoxLayout(m_currencyRow);
    currencyLayout->setContentsMargins(0, 0, 0, 0);
    m_currency = new QComboBox(m_currencyRow);
    currencyLayout->addWidget(captioned(u"Currency"_s, m_currency, m_currencyRow));
    m_rate = new QLineEdit(m_currencyRow);
    acceptOnlyNumbers(m_rate);
    tellNumberSlips(m_rate, u"Rate"_s);
    auto *rateColumn = captioned(u"Rate"_s, m_rate, m_currencyRow);
    // Looks up the caption made by captioned(), so that render() can turn it into a line such as
    // "1 USD = ₹".
    m_rateLabel = rateColumn->findChild<QLabel *>();
    currencyLayout->addWidget(rateColumn);
    right->addWidget(m_currencyRow);
    connect(m_currency, &QComboBox::activated, this, [this](int index) {
        if (m_rendering)
            return;
        // The INR entry carries an empty code, which means that the payment has no foreign
        // currency.
        const QString code = m_currency->itemData(index).toString();
        auto task = m_cubit->currencyChanged(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
        Q_UNUSED(task);
    });
    // Sent for typing only, not for the setText() in render(), so no check of the flag is needed.
    connect(m_rate, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_cubit->exchangeRateChanged(text); });

    m_amount = new QLineEdit(m_form);
    m_amount->setAlignment(Qt::AlignRight);
    acceptOnlyNumbers(m_amount);
    m_amount->setAccessibleName(u"Amount"_s);
    // Filled before textChanged is connected: the handler reaches the link footer and buttons,
    // which do not exist yet at this point.
    if (payment)
        m_amount->setText(numText(payment->amount));
    auto *amountColumn = captioned(m_kind.paidLabel + u" *"_s, m_amount, m_form);
    m_amountLabel = amountColumn->findChild<QLabel *>();
    right->addWidget(amountColumn);
    FieldValidator::attach(m_amount, Validators::number(u"Amount"_s, NumberOptions {true, true}));
    // The amount is not in the cubit's state, so typing it causes no render; the two figures that
    // depend on it are refreshed directly.
    connect(m_amount, &QLineEdit::textChanged, this, [this] {
        updateLinkFooter();
        updateFirstShare();
    });
    // Enter in the amount saves, also with the program's Enter navigation on (it would move on instead).
    setHasOwnSubmit(m_amount);
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { save(); });
    right->addStretch();

    // The links to the party's open documents.
    m_linkPanel = new QWidget(m_form);
    auto *linkLayout = new QVBoxLayout(m_linkPanel);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    auto *linkHead = new QHBoxLayout;
    auto *linkTitle = new QLabel(
        kind.type == u"out"_s ? u"Link to unpaid bills"_s : u"Link to unpaid invoices"_s, m_linkPanel);
    AppText::setRole(linkTitle, AppText::Role::strong);
    linkHead->addWidget(linkTitle, 1);
    m_autoLink = new QPushButton(u"Auto link"_s, m_linkPanel);
    m_clearLinks = new QPushButton(u"Clear"_s, m_linkPanel);
    for (QPushButton *b : {m_autoLink, m_clearLinks}) {
        AppButtons::apply(b, AppButtons::Style::text);
        // Push buttons in a dialog are auto-default, so Enter could press one of these instead of
        // doing what the field wants.
        b->setAutoDefault(false);
        linkHead->addWidget(b);
    }
    // The cubit does not know the amount until the save, so it is read from the box and passed
    // along. The button is disabled while the amount is not above zero.
    connect(m_autoLink, &QPushButton::clicked, this,
            [this] { m_cubit->autoLink(parseNum(m_amount->text()).value_or(0)); });
    connect(m_clearLinks, &QPushButton::clicked, this, [this] { m_cubit->clearLinks(); });
    linkLayout->addLayout(linkHead);
    auto *grid = new QWidget(m_linkPanel);
    grid->setObjectName(u"linkTable"_s);
    AppSurface::set(grid, AppSurface::Kind::framed);
    m_linkGrid = new QGridLayout(grid);
    linkLayout->addWidget(grid);
    m_linkFooter = new QLabel(m_linkPanel);
    linkLayout->addWidget(m_linkFooter);
    formLayout->addWidget(m_linkPanel);

    auto *scroll = m_scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the form here, which was made without a parent.
    scroll->setWidget(m_form);
    m_body->addWidget(scroll);
    outer->addWidget(FormKeys::scope(
        m_body, [this] { save(); }, [this] { reject(); }, this));

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_save = new QPushButton(m_editing ? u"Update"_s : u"Save"_s, this);
    m_save->setMinimumSize(110, 44);
    m_save->setAutoDefault(false);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    footer->addWidget(m_save);
    outer->addLayout(footer);
    connect(m_save, &QPushButton::clicked, this, &PaymentFormDialog::save);

    // Bound before loading starts, so that the loading state already reaches render(). The call by
    // hand shows the first state, whatever bind() itself does with it.
    m_cubit.bind(this, &PaymentFormDialog::render);
    render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

// If the guard has nothing to ask, the dialog closes at once; otherwise the callback closes it
// later. The callback must call the base version, because calling this one would ask again.
void PaymentFormDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

PaymentFormDialog::~PaymentFormDialog()
{
    // The attachments cubit is shared with others through its pointer, so it is closed by hand
    // rather than left to its last owner.
    if (m_attachments)
        m_attachments->close();
}

// Finds a box by the property that renderLinks() gives it, or null when no row has that id.
// Replaced boxes are taken out of the panel at once, so one still waiting to be deleted is not
// found.
QLineEdit *PaymentFormDialog::linkBox(const QString &invoiceId) const
{
    for (QLineEdit *box : m_linkPanel->findChildren<QLineEdit *>()) {
        if (box->property("invoiceId").toString() == invoiceId)
            return box;
    }
    return nullptr;
}

// Runs for each new state, so whatever should happen once, such as setting the focus, showing an
// error or finishing a save, is guarded by a remembered value or the current page.
void PaymentFormDialog::render(const PaymentFormState &s)
{
    m_rendering = true;
    switch (s.loadStatus) {
    case LoadStatus::initial:
    case LoadStatus::loading:
        m_body->setCurrentIndex(0);
        // For a new payment the waiting page takes the focus, so that early keys arrive at a
        // widget inside the dialog.
        if (!m_editing && !m_loading->hasFocus())
            m_loading->setFocus(Qt::OtherFocusReason);
        // What is typed meanwhile, and until the loaded form's first box has the focus, is kept for it.
        if (!m_editing && !m_earlyKeys) {
            m_earlyKeys = new HeldKeys(this, [this](QWidget *receiver, const QKeyEvent &key) {
                constexpr auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
                // Only text entry is kept: "a" or Shift with "a" is, Ctrl with "s" is not.
                // Backspace counts too, so that a slip can be corrected, and the key must be meant
                // for the focused widget in this dialog.
                const bool printable = !key.text().isEmpty() && key.text().at(0).isPrint();
                const bool typing =
                    (printable && !(key.modifiers() & commands)) || key.key() == Qt::Key_Backspace;
                return typing && receiver == QApplication::focusWidget() && isAncestorOf(receiver);
            });
        }
        break;
    case LoadStatus::failure:
        // The pointer is emptied along with the deletion, so a retry sets up a new holder.
        delete std::exchange(m_earlyKeys, nullptr); // the keys typed for a form that did not come
        if (m_errorPage) {
            m_body->removeWidget(m_errorPage);
            // Deleted later rather than at once, since this state may come from a retry begun by
            // the page's own button.
            m_errorPage->deleteLater();
        }
        m_errorPage = new ErrorRetry(s.error.value_or(u"Could not load"_s), [this] {
            auto task = m_cubit->load();
            Q_UNUSED(task);
        });
        m_errorPage->setMinimumHeight(260);
        m_body->addWidget(m_errorPage);
        m_body->setCurrentWidget(m_errorPage);
        break;
    case LoadStatus::success:
        // True only as the form first appears or comes back after a load; later states, such as
        // one for each edit, must not move the focus.
        if (m_body->currentIndex() != 1 && !m_editing) {
            // Nothing typed while loading: what is typed from now on goes where the focus is.
            if (m_earlyKeys && !m_earlyKeys->holdsAny())
                delete std::exchange(m_earlyKeys, nullptr);
            // A new payment starts in the party box, or in the amount when the party came chosen.
            QTimer::singleShot(0, this, [this] {
                // Runs after this render is over, when the form is the current page and the name
                // of a party given beforehand is already in its box. That name is what sends the
                // focus to the amount.
                QLineEdit *first = m_party->text().isEmpty() ? m_party : m_amount;
                first->setFocus(Qt::OtherFocusReason);
                // The keys typed meanwhile go on into it, in the order typed.
                if (QPointer<HeldKeys> held = std::exchange(m_earlyKeys, nullptr)) {
                    held->release(first);
                    // Tested again because the holder may be gone once its keys are released; the
                    // QPointer is null then.
                    if (held)
                        held->deleteLater();
                }
            });
        }
        // Put off until the form is the current page, as growToContent() does nothing before that.
        if (m_body->currentIndex() != 1)
            QTimer::singleShot(0, this, &PaymentFormDialog::growToContent);
        m_body->setCurrentIndex(1);
        break;
    }

    const std::optional<Party> party = s.party();
    // The name goes only into an empty box, so it never replaces what the user is typing.
    if (party && m_party->text().isEmpty())
        m_partyField->setText(party->name);
    m_balance->setVisible(party.has_value());
    if (party) {
        m_balance->setText(u"BAL: "_s + money(std::abs(party->balance)));
        AppText::setRoles(
            m_balance, {AppText::balanceTone(party->balance), AppText::Role::caption, AppText::Role::strong});
    }
    m_mode->setCurrentIndex(m_mode->findData(s.paymentMode));
    m_bank->setVisible(modeUsesBank(s.paymentMode));
    m_bank->update(accountPairs(s.bankAccounts), s.bankAccountId);
    m_parts->setSymbol(s.currencySymbol());
    m_parts->setParts(s.extraParts, s.bankAccounts);
    updateFirstShare();

    // Waits for the load, which brings the number, and fills only an empty box, so a number the
    // user changed is left alone.
    if (s.loadStatus == LoadStatus::success && m_receipt->text().isEmpty())
        m_receipt->setText(s.number);
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    m_currencyRow->setVisible(!s.currencies.isEmpty());
    // One more than the currencies, for the INR entry. The list is built again only when the count
    // differs, not at each state.
    if (m_currency->count() != s.currencies.size() + 1) {
        m_currency->clear();
        m_currency->addItem(u"₹ INR"_s, QString());
        for (const Currency &c : s.currencies)
            m_currency->addItem(c.symbol + u" "_s + c.code, c.code);
    }
    // A code that is not in the list gives -1, which is raised to 0, the INR entry.
    m_currency->setCurrentIndex(std::max(0, m_currency->findData(s.currencyCode.value_or(QString()))));
    // The parent is the column made by captioned(), so the caption is hidden along with the box.
    m_rate->parentWidget()->setVisible(s.currencyCode.has_value());
    if (s.currencyCode) {
        m_rateLabel->setText(u"1 "_s + *s.currencyCode + u" = ₹"_s);
        m_rate->setAccessibleName(m_rateLabel->text());
        // While the user is in the box its text is left alone, so that the cursor does not jump.
        if (m_rate->text() != s.exchangeRate && !m_rate->hasFocus())
            m_rate->setText(s.exchangeRate);
    }
    m_amountLabel->setText(m_kind.paidLabel + u" *  ("_s + s.currencySymbol() + u")"_s);
    renderLinks(s);

    // Off until the form is loaded, during a save, and for good after a successful one. save()
    // relies on this as its own guard.
    m_save->setEnabled(s.loadStatus == LoadStatus::success && s.submitStatus != SubmitStatus::submitting
                       && !m_saved);
    m_save->setText(s.submitStatus == SubmitStatus::submitting ? u"…"_s
                                                               : (m_editing ? u"Update"_s : u"Save"_s));
    // Nothing below writes to the fields that send edits to the cubit, so their handlers may work
    // again.
    m_rendering = false;

    // The error stays in the state through later emits, so it is shown only when its number
    // changes. Load errors have their own page and get no notice here.
    if (s.errorRev != m_lastErrorRev) {
        m_lastErrorRev = s.errorRev;
        if (s.submitStatus == SubmitStatus::failure && s.error)
            showError(this, *s.error);
    }
    // m_saved is set right away because later states still report success, and each would
    // otherwise finish the save again.
    if (s.submitStatus == SubmitStatus::success && s.saved && !m_saved && !wasDropped(this)) {
        m_saved = s.saved;
        // Shown on the parent, since this dialog is about to close.
        if (QWidget *context = parentWidget())
            showSuccess(context, m_kind.label + u" saved"_s);
        m_save->setEnabled(false); // saved once; the files are being linked
        // Once its files are linked, a new payment-in records where this device was, and the dialog closes.
        auto finish = [this, id = s.saved->id] {
            // An edited payment or an outgoing one records nothing. The dialog must still be
            // visible, as linking the files may take a while and it can be closed meanwhile.
            if (!m_editing && m_kind.type == u"in"_s && m_recordSaved && !id.isEmpty() && isVisible())
                m_recordSaved(u"payment"_s, id);
            accept();
        };
        // With attachments the closing step is handed over to run after the linking; without them
        // it runs at once.
        if (m_attachments)
            commitAttachments(this, m_attachments, s.saved->id, std::move(finish));
        else
            finish();
    }
}

void PaymentFormDialog::renderLinks(const PaymentFormState &s)
{
    m_linkPanel->setVisible(!s.links.isEmpty());
    // The boxes are rebuilt only for new rows or new amounts from the holder, never under the user's keys.
    QStringList rowIds;
    for (const LinkRow &row : s.links)
        rowIds << row.invoiceId;
    // The ids are compared as well because choosing a party empties the rows without raising the
    // revision. Typing in a row changes neither, so its box stays.
    if (s.linksRev != m_shownLinksRev || rowIds != m_shownLinkIds) {
        m_shownLinksRev = s.linksRev;
        m_shownLinkIds = rowIds;
        // A layout item taken out belongs to the caller, and deleting it does not delete its
        // widget. The widget is hidden and unparented first, so that it is out of sight and out of
        // linkBox()'s search before it is really gone.
        while (QLayoutItem *item = m_linkGrid->takeAt(0)) {
            if (QWidget *gone = item->widget()) {
                gone->hide();
                gone->setParent(nullptr);
                gone->deleteLater();
            }
            delete item;
        }
        const QStringList heads {u"DATE"_s, u"NUMBER"_s, u"TOTAL"_s, u"UNPAID"_s, u"THIS PAYMENT"_s};
        // The headings fill grid row 0, which is why link r stands in row r + 1. The money
        // columns, from the third on, are aligned right.
        for (int c = 0; c < heads.size(); ++c) {
            auto *head = new QLabel(heads[c]);
            AppText::setRoles(head, {AppText::Role::muted, AppText::Role::small, AppText::Role::strong});
            m_linkGrid->addWidget(head, 0, c, c >= 2 ? Qt::AlignRight : Qt::AlignLeft);
        }
        const QString symbol = s.currencySymbol();
        // The boxes come after the panel's buttons in the tab order, before Save, whenever they are built.
        QWidget *before = m_clearLinks;
        for (int r = 0; r < s.links.size(); ++r) {
            const LinkRow &row = s.links.at(r);
            m_linkGrid->addWidget(new QLabel(displayDate(row.date)), r + 1, 0);
            auto *number = new QLabel(row.number);
            number->setToolTip(row.number);
            m_linkGrid->addWidget(number, r + 1, 1);
            m_linkGrid->addWidget(new QLabel(moneyIn(symbol, row.total)), r + 1, 2, Qt::AlignRight);
            auto *unpaid = new QLabel(moneyIn(symbol, row.unpaid));
            AppText::setRole(unpaid, AppText::Role::destructive);
            m_linkGrid->addWidget(unpaid, r + 1, 3, Qt::AlignRight);
            auto *box = new QLineEdit(row.amount);
            box->setFixedWidth(120);
            box->setAlignment(Qt::AlignRight);
            acceptOnlyNumbers(box);
            tellNumberSlips(box, u"Amount"_s);
            box->setAccessibleName(u"This payment for "_s + row.number);
            box->setProperty("invoiceId", row.invoiceId);
            // Copied for the handler, because row points into a state that later emits replace.
            const QString id = row.invoiceId;
            connect(box, &QLineEdit::textEdited, this,
                    [this, id](const QString &text) { m_cubit->linkAmountChanged(id, text); });
            m_linkGrid->addWidget(box, r + 1, 4, Qt::AlignRight);
            // Each box is chained to the one before it, starting from the Clear button, so Tab
            // goes down the rows in order.
            QWidget::setTabOrder(before, box);
            before = box;
        }
        // Waits for the event loop, so that the layout has taken in the new rows before the form
        // is measured.
        QTimer::singleShot(0, this, &PaymentFormDialog::growToContent);
    }
    // Done even when no box was rebuilt, since typing in one changes the linked total.
    updateLinkFooter();
}

// The main payment type takes what the parts leave of the amount, as the save sends it.
void PaymentFormDialog::updateFirstShare()
{
    const PaymentFormState &s = m_cubit->state();
    // An amount of 1000 with extras of 250 shows 750. While the extras exceed the amount the
    // figure is negative, and problem() refuses to save that.
    m_parts->setFirstShare(s.paymentMode, roundMoney(typedMoney(m_amount->text()) - s.extraPartsTotal()));
}

// Called from each render and on each change of the amount, because the linked total comes from
// the state and the amount from the box. With 1000 typed and 700 linked, 300 is shown as staying
// on account.
void PaymentFormDialog::updateLinkFooter()
{
    const PaymentFormState &s = m_cubit->state();
    const double typed = typedMoney(m_amount->text());
    const double linked = s.linkedTotal();
    const double left = roundMoney(typed - linked);
    const QString symbol = s.currencySymbol();
    QString text = u"Linked "_s + moneyIn(symbol, linked);
    if (left > 0)
        text += u"  ·  "_s + moneyIn(symbol, left) + u" stays as an advance / on account"_s;
    m_linkFooter->setText(text);
    // A negative rest means more is linked than paid; the line turns red, as linkProblem() would
    // refuse the save.
    AppText::setRoles(m_linkFooter,
                      {left < 0 ? AppText::Role::destructive : AppText::Role::muted, AppText::Role::caption});
    m_autoLink->setEnabled(parseNum(m_amount->text()).value_or(0) > 0);
    m_clearLinks->setEnabled(linked > 0);
}

void PaymentFormDialog::growToContent()
{
    // The dialog takes its size while it loads. The first time the form shows, it fits the form's height
    // (a form shorter than that leaves no empty band under its fields); afterwards it only grows (never
    // shrinks, so it does not jump while typing) to show the form and the link rows without scrolling, as far
    // as the screen allows.
    if (m_body->currentIndex() != 1)
        return;
    // The difference between form and viewport is what the dialog lacks: a form 620 high in a
    // viewport of 500 asks for 120 more. The height may also come out negative, which allows the
    // first fit to shrink; the width is only ever added to.
    const QSize viewport = m_scroll->viewport()->size();
    const QSize content = m_form->sizeHint();
    QSize wanted =
        size() + QSize(std::max(0, content.width() - viewport.width()), content.height() - viewport.height());
    if (const QScreen *shown = screen())
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 0.9);
    // The lower bound is applied last and so wins over the screen limit: once fitted, the dialog
    // never gets smaller here, even if it is already larger than the limit.
    wanted = wanted.boundedTo(maximumSize()).expandedTo(m_fitted ? size() : QSize(width(), minimumHeight()));
    m_fitted = true;
    if (wanted != size())
        resize(wanted);
}

// The button, the form keys and Enter in the amount all come through here. The field rules run
// first and then the cubit's own checks; the outcome arrives through render(), not from this call.
void PaymentFormDialog::save()
{
    // The keys do not go through the button, so its state is tested here to hold back a save while
    // loading, saving or already saved.
    if (!m_save->isEnabled())
        return;
    if (!validateForm(this, m_form))
        return;
    auto task = m_cubit->save({m_amount->text(), m_description->toPlainText(), m_receipt->text()});
    Q_UNUSED(task);
}

// Opens the dialog and returns it. The repositories in deps are held by reference and must outlive
// it. onSaved may be empty.
PaymentFormDialog *showPaymentForm(QWidget *context, PaymentFormDeps deps, const PaymentKind &kind,
                                   std::optional<QString> partyId, std::optional<Payment> payment,
                                   std::function<void(const Payment &)> onSaved)
{
    auto *dialog = new PaymentFormDialog(deps, kind, std::move(partyId), std::move(payment), context);
    openDialog(dialog, context, [dialog, onSaved = std::move(onSaved)] {
        // saved() is set only after a successful save, so closing the dialog without one does not
        // call back.
        if (onSaved && dialog->saved())
            onSaved(*dialog->saved());
    });
    return dialog;
}

} // namespace orvane

#include "moc_payment_form_dialog.cpp"
