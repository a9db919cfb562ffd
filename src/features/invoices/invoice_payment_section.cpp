/*
 * Shows how a document is paid, with extra rows when the payment is split, and below that a
 * description and an optional attachments widget. User changes go to the cubit, those of an extra
 * row under its part's key, and render brings the state back to the payment controls. Rows are
 * kept by key and are added, dropped or reordered only when the sequence of keys changes. The
 * description is filled once, on construction, and render does not touch it. The cubit is held by
 * reference and must outlive the widget.
 */
#include "features/invoices/invoice_payment_section.h"

#include "data/models/payment_modes.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_parts.h"
#include "features/invoices/seeded_line_edit.h"
#include "shared/app_icons.h"
#include "shared/bank_account_field.h"
#include "shared/design/app_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QComboBox *modeChoice(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(u"Payment Type"_s);
    // The label is what the user sees; the mode goes in as item data, which the handlers read
    // back, so labels can change without affecting what is stored.
    for (const PaymentModeLabel &mode : paymentModeLabels())
        box->addItem(mode.label, mode.mode);
    return box;
}

QList<BankAccountField::Account> accountsOf(const InvoiceFormState &s)
{
    QList<BankAccountField::Account> out;
    for (const BankAccount &account : s.bankAccounts)
        out.append({account.id, account.name});
    return out;
}

// An empty id means that no account is chosen, and the state is told so with nullopt rather than
// an empty string.
std::optional<QString> idOrNone(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The controls of `root` that Tab stops on, in the order they were made (left to right in a row).
QList<QWidget *> tabStopsIn(QWidget *root)
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // A widget with a focus proxy passes its focus on, so it is not a stop itself. Visibility
        // is not checked: a hidden account field gets its place too and has it when it is shown
        // later.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            out.append(w);
    }
    return out;
}

} // namespace

InvoicePaymentSection::InvoicePaymentSection(InvoiceFormCubit &cubit, QWidget *attachments,
                                             std::function<void()> addBankAccount, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_addBankAccount(std::move(addBankAccount))
    , m_attachments(attachments)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_modeBox = new QWidget(this);
    auto *modeLayout = new QVBoxLayout(m_modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    m_mode = modeChoice(m_modeBox);
    m_mode->setMaximumWidth(260);
    // activated fires only when the user chooses, not when render selects an entry from code, so a
    // render is not reported back as a change.
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { m_cubit.paymentModeChanged(m_mode->itemData(index).toString()); });
    modeLayout->addWidget(invoice_form::labelled(u"Payment Type"_s, m_mode, m_modeBox));
    // Starts with no accounts and none chosen; render supplies both through update.
    m_bank = new BankAccountField(
        {}, std::nullopt, [this](const QString &id) { m_cubit.bankAccountChanged(idOrNone(id)); }, m_modeBox);
    m_bank->setMaximumWidth(360);
    m_bank->setOnAdd(m_addBankAccount);
    modeLayout->addWidget(m_bank);
    m_partsLayout = new QVBoxLayout;
    modeLayout->addLayout(m_partsLayout);
    m_addPart = new QPushButton(AppIcons::named(u"add"_s), QString(), m_modeBox);
    m_addPart->setAutoDefault(false);
    AppButtons::apply(m_addPart, AppButtons::Style::text);
    connect(m_addPart, &QPushButton::clicked, this, [this] {
        // The focus step below works with the rows as they stand when this call returns, so it
        // reaches the new row only if the state has been rendered by then.
        m_cubit.addPart();
        // The row added takes the keys, as the button that made it had them.
        if (m_addPart->hasFocus() && !m_partOrder.isEmpty()) {
            if (QWidget *row = m_parts.value(m_partOrder.last()))
                row->findChild<QComboBox *>(u"mode"_s)->setFocus(Qt::TabFocusReason);
        }
    });
    modeLayout->addWidget(m_addPart, 0, Qt::AlignLeft);
    layout->addWidget(m_modeBox);

    m_description = new QPlainTextEdit(this);
    m_description->setTabChangesFocus(true);
    m_description->setMaximumWidth(460);
    // The box holds between two and four lines: a line spacing of 16 gives heights from 16 * 2 +
    // 14 = 46 to 16 * 4 + 14 = 78 pixels.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(line * 2 + 14);
    m_description->setMaximumHeight(line * 4 + 14);
    // Filled before the signal is connected, so the initial text is not reported as an edit.
    m_description->setPlainText(cubit.state().description);
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_cubit.descriptionChanged(m_description->toPlainText()); });
    layout->addWidget(invoice_form::labelled(u"Description"_s, m_description, this));
    if (m_attachments)
        layout->addWidget(m_attachments);
    layout->addStretch();
}

// Works in two passes. If the keys or their order changed, rows without a part are dropped,
// missing ones are made, and the layout and Tab order are redone. Then every row, old or new, gets
// its mode, accounts and currency prefix from the state.
void InvoicePaymentSection::renderParts(const InvoiceFormState &s)
{
    QList<int> order;
    for (const PartDraft &part : s.extraParts)
        order.append(part.key);
    if (order != m_partOrder) {
        for (auto it = m_parts.begin(); it != m_parts.end();) {
            if (!order.contains(it.key())) {
                // The row may be going because its own remove button was clicked, so it cannot be
                // deleted while that signal is still running. deleteLater waits for the event
                // loop, and hiding takes the row off the screen until then.
                it.value()->hide();
                it.value()->deleteLater();
                it = m_parts.erase(it);
            } else {
                ++it;
            }
        }
        for (const PartDraft &part : s.extraParts) {
            if (m_parts.contains(part.key))
                continue;
            // The callbacks capture the key, not the part or its position: the reference is good
            // only during this loop, and positions shift when an earlier row goes.
            const int key = part.key;
            auto *row = new QWidget(m_modeBox);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto *mode = modeChoice(row);
            mode->setObjectName(u"mode"_s);
            connect(mode, &QComboBox::activated, this, [this, key, mode](int index) {
                m_cubit.partModeChanged(key, mode->itemData(index).toString());
            });
            rowLayout->addWidget(invoice_form::labelled(u"Payment Type"_s, mode, row));
            auto *bank = new BankAccountField(
                {}, std::nullopt,
                [this, key](const QString &id) { m_cubit.partBankAccountChanged(key, idOrNone(id)); }, row);
            bank->setObjectName(u"bank"_s);
            bank->setOnAdd(m_addBankAccount);
            rowLayout->addWidget(bank, 1);
            auto *amount = new SeededLineEdit(
                u"Amount"_s, [this, key](const QString &t) { m_cubit.partAmountChanged(key, t); }, row);
            amount->setObjectName(u"amount"_s);
            amount->makeNumeric();
            // The amount is seeded only here, when the row is made. Later renders touch just its
            // prefix, so they do not disturb an amount being typed.
            amount->seed(u"part-"_s + QString::number(key), part.amount);
            rowLayout->addWidget(invoice_form::labelled(u"Amount"_s, amount, row));
            auto *remove = new QPushButton(AppIcons::named(u"close"_s), QString(), row);
            remove->setToolTip(u"Remove this payment"_s);
            remove->setAccessibleName(u"Remove this payment"_s);
            remove->setAutoDefault(false);
            AppButtons::apply(remove, AppButtons::Style::compactIcon);
            connect(remove, &QPushButton::clicked, this, [this, key] { m_cubit.removePart(key); });
            rowLayout->addWidget(remove, 0, Qt::AlignBottom);
            m_parts.insert(key, row);
        }
        for (int i = 0; i < order.size(); ++i) {
            QWidget *row = m_parts.value(order.at(i));
            // Going from keys 1, 2, 3 to 1, 3, the dropped row 2 is still in the layout: row 1
            // returns to place 0, row 3 is taken out and put in at 1, and the hidden row ends up
            // behind both. For a new row the removal does nothing.
            m_partsLayout->removeWidget(row);
            m_partsLayout->insertWidget(i, row);
            row->setVisible(
                m_modeBox->isVisible()); // at once, not on the layout's later turn: it may take the keys now
        }
        // A row made now would be the window's last Tab stop: Tab follows the rows on screen, after the main
        // payment type and its account and before the button under them.
        QWidget *previous = m_mode;
        // If the account field has no Tab stops, the chain goes on from the payment type itself.
        if (const QList<QWidget *> bank = tabStopsIn(m_bank); !bank.isEmpty())
            previous = bank.last();
        for (int key : order) {
            for (QWidget *stop : tabStopsIn(m_parts.value(key))) {
                // Each call places one stop directly after the one before it, so previous has to
                // move along for the chain to stay unbroken.
                QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
        QWidget::setTabOrder(previous, m_addPart);
        m_partOrder = order;
    }
    // Without a currency code the prefix is the rupee sign. With one it is the currency's symbol,
    // or the code itself when the currency is not found or its symbol is empty, so "USD" without a
    // symbol shows as "USD ".
    const QString prefix = s.currencyCode ? [&] {
        const auto currency = s.currency();
        return currency && !currency->symbol.isEmpty() ? currency->symbol : *s.currencyCode;
    }() : u"₹"_s;
    for (const PartDraft &part : s.extraParts) {
        QWidget *row = m_parts.value(part.key);
        // The three controls are found by the object names given when the row was made and used
        // without a null check, so the names in both places must match.
        auto *mode = row->findChild<QComboBox *>(u"mode"_s);
        invoice_form::selectData(mode, part.mode);
        auto *bank = row->findChild<BankAccountField *>(u"bank"_s);
        bank->setVisible(modeUsesBank(part.mode));
        bank->update(accountsOf(s), part.bankAccountId);
        auto *amount = row->findChild<SeededLineEdit *>(u"amount"_s);
        amount->setPrefix(prefix + u" "_s);
    }
}

void InvoicePaymentSection::render(const InvoiceFormState &s)
{
    const bool payments = s.isPaymentKind();
    m_modeBox->setVisible(payments);
    // For other kinds the payment controls keep their last values behind the hidden box; they are
    // refreshed by the next render of a payment kind.
    if (!payments)
        return;
    invoice_form::selectData(m_mode, s.paymentMode);
    m_bank->setVisible(modeUsesBank(s.paymentMode));
    m_bank->update(accountsOf(s), s.bankAccountId);
    renderParts(s);
    const int modes = paymentModeLabels().size();
    // The main payment counts as one, so with 4 modes the button goes away at 3 extra parts,
    // leaving no more payments than there are modes.
    m_addPart->setVisible(s.extraParts.size() < modes - 1);
    m_addPart->setText(s.extraParts.isEmpty() ? u"Add another payment type (split payment)"_s
                                              : u"Add another payment type"_s);
    // Follows the text so that a screen reader hears the same wording that is shown.
    m_addPart->setAccessibleName(m_addPart->text());
}

} // namespace orvane

#include "moc_invoice_payment_section.cpp"
