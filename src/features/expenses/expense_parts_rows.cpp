/*
 * Lays out one row per further payment part and passes the user's changes to the owner's
 * callbacks. setParts matches parts to existing rows by key, has makeRow build the missing ones,
 * updates the boxes and drops rows whose part is gone. The button handlers only report, so a row
 * appears or disappears only when the owner calls setParts again. A callback left unset is
 * skipped.
 */
#include "features/expenses/expense_parts_rows.h"

#include "data/models/payment_modes.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

ExpensePartsRows::ExpensePartsRows(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    layout->addLayout(m_list);
    m_add = new QPushButton(AppIcons::named(u"add"_s), QString(), this);
    m_add->setObjectName(u"addPart"_s);
    // Inside a QDialog a push button is auto-default, so Enter in a field could otherwise press it
    // and add a part.
    m_add->setAutoDefault(false);
    AppButtons::apply(m_add, AppButtons::Style::text);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_actions.onAdd)
            m_actions.onAdd();
    });
    layout->addWidget(m_add, 0, Qt::AlignLeft);
}

QWidget *ExpensePartsRows::makeRow(const PartDraft &part)
{
    // The handlers capture the key rather than a position, because rows move as parts come and go.
    // The bank box is left empty here and the mode unselected; setParts sets both right after.
    const int key = part.key;
    auto *row = new QWidget(this);
    row->setObjectName(u"part:"_s + QString::number(key));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *mode = new QComboBox(row);
    mode->setObjectName(u"mode"_s);
    mode->setAccessibleName(u"Payment Type"_s);
    mode->setFixedWidth(120);
    for (const PaymentModeLabel &m : paymentModeLabels())
        mode->addItem(m.label, m.mode);
    line->addWidget(mode);
    auto *bank = new QComboBox(row);
    bank->setObjectName(u"bank"_s);
    bank->setAccessibleName(u"Bank Account"_s);
    bank->setFixedWidth(180);
    line->addWidget(bank);
    auto *symbol = new QLabel(u"₹"_s, row);
    line->addWidget(symbol);
    auto *amount = new QLineEdit(part.amount, row);
    amount->setObjectName(u"amount"_s);
    amount->setAccessibleName(u"Amount"_s);
    amount->setAlignment(Qt::AlignRight);
    amount->setFixedWidth(120);
    line->addWidget(amount);
    auto *remove = new QToolButton(row);
    remove->setIcon(AppIcons::named(u"close"_s));
    remove->setToolTip(u"Remove"_s);
    remove->setAccessibleName(u"Remove"_s);
    line->addWidget(remove);
    line->addStretch();
    connect(mode, &QComboBox::activated, this, [this, key, mode](int index) {
        if (!m_rendering && m_actions.onModeChanged)
            m_actions.onModeChanged(key, mode->itemData(index).toString());
    });
    connect(bank, &QComboBox::activated, this, [this, key, bank](int index) {
        // The placeholder entry carries an empty id, which is reported as nullopt, meaning no
        // account.
        const QString id = bank->itemData(index).toString();
        if (!m_rendering && m_actions.onBankAccountChanged)
            m_actions.onBankAccountChanged(key, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    connect(amount, &QLineEdit::textEdited, this, [this, key](const QString &text) {
        if (m_actions.onAmountChanged)
            m_actions.onAmountChanged(key, text);
    });
    connect(remove, &QToolButton::clicked, this, [this, key] {
        if (m_actions.onRemove)
            m_actions.onRemove(key);
    });
    return row;
}

QList<QWidget *> ExpensePartsRows::rows() const
{
    QList<QWidget *> out;
    // The hash has no order of its own, so the order on screen comes from m_order.
    for (int key : m_order)
        out << m_rows.value(key);
    return out;
}

void ExpensePartsRows::setParts(const QList<PartDraft> &parts, const QList<BankAccount> &accounts,
                                bool retype)
{
    m_rendering = true;
    QHash<int, QWidget *> kept;
    for (const PartDraft &part : parts) {
        // take also removes the row from m_rows, so what is left there after the loop belongs to
        // parts that are gone.
        QWidget *row = m_rows.take(part.key);
        const bool fresh = !row;
        if (fresh)
            row = makeRow(part);
        kept.insert(part.key, row);
        // Taking the row out and adding it at the end puts the rows in the order of parts, while a
        // kept widget holds on to its typed text.
        m_list->removeWidget(row);
        m_list->addWidget(row);
        auto *mode = row->findChild<QComboBox *>(u"mode"_s);
        const int modeIndex = mode->findData(part.mode);
        // A mode that is not among the known labels gets an entry showing its raw value, so the
        // part's mode can still be selected.
        if (modeIndex < 0)
            mode->addItem(part.mode, part.mode);
        mode->setCurrentIndex(mode->findData(part.mode));
        auto *bank = row->findChild<QComboBox *>(u"bank"_s);
        bank->clear();
        bank->addItem(u"Select bank account"_s, QString());
        for (const BankAccount &a : accounts)
            bank->addItem(a.name, a.id);
        // clear() dropped the choice, so it is set again. No account, or one that is not in
        // accounts, shows the placeholder; the part itself is not changed.
        const int bankIndex = part.bankAccountId ? bank->findData(*part.bankAccountId) : 0;
        bank->setCurrentIndex(bankIndex < 0 ? 0 : bankIndex);
        bank->setVisible(modeUsesBank(part.mode) && !accounts.isEmpty());
        auto *amount = row->findChild<QLineEdit *>(u"amount"_s);
        // A kept row's amount is left alone unless retype is set, so a refresh does not overwrite
        // what is being typed.
        if ((retype || fresh) && amount->text() != part.amount)
            amount->setText(part.amount);
    }
    // deleteLater is needed because setParts may be running inside a click on that row's own
    // remove button; hiding takes the row off the screen until then.
    for (QWidget *gone : std::as_const(m_rows)) {
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;
    m_order.clear();
    for (const PartDraft &part : parts)
        m_order << part.key;
    const int modes = int(paymentModeLabels().size());
    // One mode is left for the main payment, which is not among these parts: with 4 modes the
    // button shows at 2 parts and hides at 3.
    m_add->setVisible(parts.size() < modes - 1);
    m_add->setText(parts.isEmpty() ? u"Add another payment type (split payment)"_s
                                   : u"Add another payment type"_s);
    m_rendering = false;
}

} // namespace orvane
