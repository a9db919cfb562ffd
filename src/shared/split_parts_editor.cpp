/*
 * Keeps one row of controls per part key in step with the list its owner passes to setParts. What
 * the user does leaves as a signal with the part's key; the owner changes its list and calls
 * setParts again, which drops, makes, moves and refills rows. m_byKey finds a row's controls by
 * key and m_keys holds the shown order, from which the add button, the share line and the tab
 * order are worked out.
 */
#include "shared/split_parts_editor.h"

#include "data/models/bank_account.h"
#include "data/models/payment_modes.h"
#include "shared/app_icons.h"
#include "shared/bank_account_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/flow_layout.h"
#include "shared/format.h"
#include "shared/number_input.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr int gap = 8;

QList<BankAccountField::Account> accountPairs(const QList<BankAccount> &accounts)
{
    QList<BankAccountField::Account> pairs;
    pairs.reserve(accounts.size());
    for (const BankAccount &a : accounts)
        pairs.append({a.id, a.name});
    return pairs;
}

// Asks the window for its focus widget, which it remembers even while another window is active. It
// must be called before the row is hidden, since hiding moves the focus away.
bool holdsFocus(const QWidget *row)
{
    const QWidget *focused = row->window() ? row->window()->focusWidget() : nullptr;
    return focused && (focused == row || row->isAncestorOf(focused));
}

} // namespace

SplitPartsEditor::SplitPartsEditor(QWidget *parent)
    : QWidget(parent)
    , m_symbol(u"₹"_s)
    , m_firstAddText(u"Add another payment type (split payment)"_s)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    m_firstShare = new QLabel(this);
    m_firstShare->setObjectName(u"firstShare"_s);
    // Plain text keeps a symbol or an unknown mode from being read as markup.
    m_firstShare->setTextFormat(Qt::PlainText);
    AppText::setRole(m_firstShare, AppText::Role::muted);
    m_firstShare->hide();
    layout->addWidget(m_firstShare);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(gap);
    layout->addLayout(m_rows);
    m_add = new QPushButton(AppIcons::named(u"add"_s), m_firstAddText, this);
    AppButtons::apply(m_add, AppButtons::Style::text);
    // In a dialog, an auto-default button could be pressed by Enter typed in a field, which would
    // add a part unasked.
    m_add->setAutoDefault(false);
    m_add->setAccessibleName(m_firstAddText);
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The flag is set only while the signal runs, so a new row takes the focus when the owner
        // calls setParts from within it. Parts that arrive in any other way leave the focus alone.
        m_focusNewRow = true;
        Q_EMIT addRequested();
        m_focusNewRow = false;
    });
}

SplitPartsEditor::~SplitPartsEditor() = default;

void SplitPartsEditor::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    // Only the rows already there need this; makeRow reads m_symbol for later ones.
    for (const Row &row : std::as_const(m_byKey))
        row.symbol->setText(m_symbol + u' ');
    updateFirstShare();
}

void SplitPartsEditor::setFirstShare(const QString &mode, std::optional<double> amount)
{
    m_firstShareMode = mode;
    m_firstShareAmount = amount;
    updateFirstShare();
}

QString SplitPartsEditor::firstShareText() const
{
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the window is not yet shown. The check matters because a hidden label keeps its last text.
    return m_firstShare->isHidden() ? QString() : m_firstShare->text();
}

void SplitPartsEditor::updateFirstShare()
{
    // Depends on both the amount and the rows, so setFirstShare and setParts each lead here, in
    // whichever order they are called.
    const bool shown = m_firstShareAmount && !m_keys.isEmpty();
    if (shown) {
        m_firstShare->setText(paymentModeLabel(m_firstShareMode).value_or(m_firstShareMode) + u" share: "_s
                              + moneyIn(m_symbol, *m_firstShareAmount));
    }
    m_firstShare->setVisible(shown);
}

void SplitPartsEditor::setFirstAddText(const QString &text)
{
    m_firstAddText = text;
    updateAddButton();
}

void SplitPartsEditor::setOnAddBankAccount(std::function<void()> onAdd)
{
    // Kept as well as passed on, so that makeRow can give it to rows made later.
    m_onAddBankAccount = std::move(onAdd);
    for (const Row &row : std::as_const(m_byKey))
        row.bank->setOnAdd(m_onAddBankAccount);
}

QList<int> SplitPartsEditor::shownKeys() const
{
    return m_keys;
}

QComboBox *SplitPartsEditor::modeBox(int key) const
{
    // An unknown key yields a default Row, whose pointers are all null; the other three lookups
    // rely on the same.
    return m_byKey.value(key).mode;
}

BankAccountField *SplitPartsEditor::bankField(int key) const
{
    return m_byKey.value(key).bank;
}

QLineEdit *SplitPartsEditor::amountBox(int key) const
{
    return m_byKey.value(key).amount;
}

QToolButton *SplitPartsEditor::removeButton(int key) const
{
    return m_byKey.value(key).remove;
}

// Keys must differ within `parts`, as one key owns one row. Rows whose key stays are reused, never
// rebuilt, so their focus and cursor survive.
void SplitPartsEditor::setParts(const QList<PartDraft> &parts, const QList<BankAccount> &accounts)
{
    QList<int> keys;
    keys.reserve(parts.size());
    for (const PartDraft &part : parts)
        keys.append(part.key);

    // Rows whose part is gone leave; where one held the focus, it moves to the row now in its place.
    int focusIndex = -1;
    // m_keys is still the old list here, so i is the place the row had before the change.
    for (int i = 0; i < m_keys.size(); ++i) {
        const int key = m_keys.at(i);
        if (keys.contains(key))
            continue;
        const Row row = m_byKey.take(key);
        if (holdsFocus(row.widget))
            focusIndex = i;
        m_rows->removeWidget(row.widget);
        // Out of the window's focus chain at once; deleted later, as this may run inside the row's own click.
        row.widget->hide();
        row.widget->setParent(nullptr);
        row.widget->deleteLater();
    }

    // -1 means no row was made, so keys must be 0 or more for a new row to take the focus. If
    // several are made, the last one counts.
    int newKey = -1;
    for (int i = 0; i < parts.size(); ++i) {
        const PartDraft &part = parts.at(i);
        if (!m_byKey.contains(part.key)) {
            m_byKey.insert(part.key, makeRow(part));
            newKey = part.key;
        }
        const Row &row = m_byKey[part.key];
        // A new row is not in the layout yet and gives -1, so this step places it too. After part
        // 2 of 1, 2, 3 leaves, part 3 already stands at index 1 and is not touched.
        if (m_rows->indexOf(row.widget) != i) {
            m_rows->removeWidget(row.widget);
            m_rows->insertWidget(i, row.widget);
        }
        // A layout shows a row added to a shown editor only later; show it now, so it takes focus at once.
        row.widget->show();
        fillRow(row, part, accounts);
    }
    // Must come before the three calls below, which read m_keys; linkFocusChain also needs the
    // bank fields as fillRow left them.
    m_keys = keys;
    updateAddButton();
    updateFirstShare();
    linkFocusChain();

    if (m_focusNewRow && newKey >= 0) {
        m_byKey.value(newKey).mode->setFocus(Qt::TabFocusReason);
    } else if (focusIndex >= 0) {
        // Removing the focused part 2 of 1, 2, 3 gives focusIndex 1, now part 3, whose mode box
        // takes the focus. Removing part 3 instead gives index 2, past the end, so the amount of
        // part 2 takes it; with no rows left, the add button does.
        if (focusIndex < m_keys.size())
            m_byKey.value(m_keys.at(focusIndex)).mode->setFocus(Qt::TabFocusReason);
        else if (!m_keys.isEmpty())
            m_byKey.value(m_keys.last()).amount->setFocus(Qt::TabFocusReason);
        else
            m_add->setFocus(Qt::TabFocusReason);
    }
}

// Builds and wires a row; fillRow sets its mode and bank account afterwards. The handlers capture
// the key, not an index, so they still name the right part after rows move.
SplitPartsEditor::Row SplitPartsEditor::makeRow(const PartDraft &part)
{
    const int key = part.key;
    Row row;
    row.widget = new QWidget(this);
    row.widget->setObjectName(u"SplitPartRow"_s);
    row.widget->setProperty("partKey", key);
    auto *flow = new FlowLayout(row.widget, gap);

    row.mode = new QComboBox(row.widget);
    row.mode->setObjectName(u"partMode"_s);
    row.mode->setAccessibleName(u"Payment Type"_s);
    row.mode->setToolTip(u"Payment Type"_s);
    row.mode->setFixedWidth(120);
    // The mode goes in as item data, which fillRow searches and the handler below sends; the label
    // is only for show.
    for (const PaymentModeLabel &m : paymentModeLabels())
        row.mode->addItem(m.label, m.mode);
    flow->addWidget(row.mode);
    // activated comes only from the user's choice, not from setCurrentIndex, so fillRow causes no
    // signal back to the owner.
    connect(row.mode, &QComboBox::activated, this, [this, key, box = row.mode](int index) {
        if (index >= 0)
            Q_EMIT modeChanged(key, box->itemData(index).toString());
    });

    row.bank = new BankAccountField(
        {}, std::nullopt,
        [this, key](const QString &id) {
            // An empty id is reported as no account, so the owner never gets an empty text as an
            // id.
            Q_EMIT bankAccountChanged(key, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        },
        row.widget);
    row.bank->setObjectName(u"partBank"_s);
    row.bank->setOnAdd(m_onAddBankAccount);
    row.bank->setFixedWidth(180);
    flow->addWidget(row.bank);

    auto *amountCell = new QWidget(row.widget);
    amountCell->setFixedWidth(120);
    auto *amountLayout = new QHBoxLayout(amountCell);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(0);
    row.symbol = new QLabel(m_symbol + u' ', amountCell);
    amountLayout->addWidget(row.symbol);
    row.amount = new QLineEdit(amountCell);
    row.amount->setObjectName(u"partAmount"_s);
    row.amount->setAccessibleName(u"Amount"_s);
    row.amount->setPlaceholderText(u"Amount"_s);
    row.amount->setAlignment(Qt::AlignRight);
    acceptOnlyNumbers(row.amount);
    tellNumberSlips(row.amount, u"Amount"_s);
    row.amount->setText(part.amount);
    row.symbol->setBuddy(row.amount);
    amountLayout->addWidget(row.amount, 1);
    flow->addWidget(amountCell);
    // textEdited stays silent on setText, so a text set by the owner is not sent back to it.
    connect(row.amount, &QLineEdit::textEdited, this,
            [this, key](const QString &text) { Q_EMIT amountChanged(key, text); });

    row.remove = new QToolButton(row.widget);
    row.remove->setObjectName(u"partRemove"_s);
    row.remove->setIcon(AppIcons::named(u"close"_s));
    row.remove->setToolTip(u"Remove"_s);
    row.remove->setAccessibleName(u"Remove"_s);
    row.remove->setAutoRaise(true);
    // A tool button takes focus by Tab only by default. Taking it on a click as well lets setParts
    // see that the removed row held the focus and move it to a neighbour.
    row.remove->setFocusPolicy(Qt::StrongFocus);
    flow->addWidget(row.remove);
    connect(row.remove, &QToolButton::clicked, this, [this, key] { Q_EMIT removeRequested(key); });
    return row;
}

void SplitPartsEditor::fillRow(const Row &row, const PartDraft &part, const QList<BankAccount> &accounts)
{
    // A mode missing from the box gives -1, which leaves nothing selected.
    const int modeIndex = row.mode->findData(part.mode);
    if (row.mode->currentIndex() != modeIndex)
        row.mode->setCurrentIndex(modeIndex);
    const bool usesBank = modeUsesBank(part.mode);
    // For a mode without a bank the field is emptied as well as hidden, so it does not go on
    // holding an account the part no longer uses.
    row.bank->update(accountPairs(accounts), usesBank ? part.bankAccountId : std::nullopt);
    row.bank->setVisible(usesBank);
    // The owner echoes what was typed; only a different text (set by the owner) replaces the box's text.
    if (row.amount->text() != part.amount)
        row.amount->setText(part.amount);
}

void SplitPartsEditor::linkFocusChain()
{
    // Rows made after the add button join the window's chain at its end: put every row's controls, in
    // order, between what comes before this editor and the add button.
    // The anchor must take focus itself: Qt leaves the order alone for a widget that takes none (a slot).
    QWidget *before = m_add->previousInFocusChain();
    // Walks back past this editor's own controls and widgets that take no focus. The chain is a
    // ring, so the walk may come round to the add button.
    while (before && before != m_add && (isAncestorOf(before) || before->focusPolicy() == Qt::NoFocus))
        before = before->previousInFocusChain();
    // Coming full circle means nothing outside takes focus; the chain then starts at the first row
    // with no anchor.
    if (before == m_add)
        before = nullptr;
    QList<QWidget *> chain;
    for (int key : std::as_const(m_keys)) {
        const Row &row = m_byKey[key];
        chain << row.mode;
        // A field without a combo box may have an add button instead, which joins only while the
        // field is not hidden. A hidden combo box may join, since Tab skips hidden widgets.
        if (QComboBox *accounts = row.bank->comboBox())
            chain << accounts;
        else if (QPushButton *addAccount = row.bank->addButton(); addAccount && !row.bank->isHidden())
            chain << addAccount;
        chain << row.amount << row.remove;
    }
    chain << m_add;
    QWidget *previous = before;
    for (QWidget *widget : std::as_const(chain)) {
        // Each call puts `widget` right after `previous`, so going front to back gives: anchor,
        // mode, bank, amount and remove of each row, then the add button.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// The first-part text applies only while there are no rows; set while rows exist, it waits until
// they are gone. With three parts the button still shows, with four it hides.
void SplitPartsEditor::updateAddButton()
{
    const QString text = m_keys.isEmpty() ? m_firstAddText : u"Add another payment type"_s;
    m_add->setText(text);
    m_add->setAccessibleName(text);
    m_add->setVisible(m_keys.size() < maxParts);
}

} // namespace orvane

#include "moc_split_parts_editor.cpp"
