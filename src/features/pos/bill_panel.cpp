#include "features/pos/bill_panel.h"

#include "data/models/payment_modes.h"
#include "features/pos/pos_cubit.h"
#include "shared/app_icons.h"
#include "shared/bank_account_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/split_parts_editor.h"
#include "shared/tab_chain.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QList<BankAccountField::Account> accountsOf(const QList<BankAccount> &accounts)
{
    QList<BankAccountField::Account> out;
    for (const BankAccount &account : accounts)
        out.append({account.id, account.name});
    return out;
}

// `font` grown by `factor`, whether it was set in points or in pixels.
QFont scaled(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppText::setRole(label, AppText::Role::muted);
    return label;
}

// A label that cuts its text with an ellipsis instead of widening the panel.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        setToolTip(text);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

} // namespace

BillPanel::BillPanel(PosCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(&cubit)
{
    setObjectName(u"PosBill"_s);

    m_heading = new QLabel(this);
    QFont headingFont = scaled(m_heading->font(), 1.15);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_clear = new QPushButton(u"Clear"_s, this);
    m_clear->setAccessibleName(u"Clear the bill"_s);
    AppButtons::apply(m_clear, AppButtons::Style::text);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_cubit->clear(); });
    auto *head = new QHBoxLayout;
    head->addWidget(m_heading, 1);
    head->addWidget(m_clear);

    m_linesArea = new QScrollArea(this);
    m_linesArea->setWidgetResizable(true);
    m_linesArea->setFrameShape(QFrame::NoFrame);

    // While a bill is sent, what is scanned for the next customer stands apart from it.
    m_next = new QLabel(this);
    m_next->setObjectName(u"PosNextBill"_s);
    m_next->setAccessibleName(u"Next bill"_s);
    m_next->setWordWrap(true);
    AppSurface::set(m_next, AppSurface::Kind::accentBox);
    AppText::setRole(m_next, AppText::Role::accent);
    m_next->hide();

    // The payment area: at most half the window high (the page sets it), scrolling when longer.
    auto *payment = new QWidget;
    auto *form = new QVBoxLayout(payment);
    form->setContentsMargins(0, 0, 0, 0);
    m_customerCaption = caption(u"Customer (optional)"_s, payment);
    form->addWidget(m_customerCaption);
    m_customer = new QLineEdit(payment);
    m_customer->setAccessibleName(u"Customer (optional)"_s);
    connect(m_customer, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_cubit->customerNameChanged(text); });
    form->addWidget(m_customer);
    form->addWidget(caption(u"Payment"_s, payment));
    m_payment = new QComboBox(payment);
    m_payment->setAccessibleName(u"Payment"_s);
    for (const PaymentModeLabel &mode : paymentModeLabels())
        m_payment->addItem(mode.label, mode.mode);
    connect(m_payment, &QComboBox::activated, this,
            [this](int index) { m_cubit->paymentModeChanged(m_payment->itemData(index).toString()); });
    form->addWidget(m_payment);
    // The field brings its own caption.
    m_bankAccount = new BankAccountField(
        {}, std::nullopt,
        [this](const QString &id) {
            m_cubit->bankAccountChanged(id.isEmpty() ? std::nullopt : std::optional(id));
        },
        payment);
    form->addWidget(m_bankAccount);
    m_splitSlot = new QWidget(payment);
    m_splitSlot->setObjectName(u"SplitPartsSlot"_s);
    new QVBoxLayout(m_splitSlot);
    m_splitSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_splitParts = new SplitPartsEditor(m_splitSlot);
    m_splitSlot->layout()->addWidget(m_splitParts);
    connect(m_splitParts, &SplitPartsEditor::addRequested, this, [this] { m_cubit->addPart(); });
    connect(m_splitParts, &SplitPartsEditor::removeRequested, this,
            [this](int key) { m_cubit->removePart(key); });
    connect(m_splitParts, &SplitPartsEditor::modeChanged, this,
            [this](int key, const QString &mode) { m_cubit->partModeChanged(key, mode); });
    connect(m_splitParts, &SplitPartsEditor::bankAccountChanged, this,
            [this](int key, const std::optional<QString> &id) { m_cubit->partBankAccountChanged(key, id); });
    connect(m_splitParts, &SplitPartsEditor::amountChanged, this,
            [this](int key, const QString &text) { m_cubit->partAmountChanged(key, text); });
    form->addWidget(m_splitSlot);

    m_roundOffRow = new QWidget(payment);
    auto *roundOffLayout = new QHBoxLayout(m_roundOffRow);
    roundOffLayout->setContentsMargins(0, 0, 0, 0);
    roundOffLayout->addWidget(caption(u"Round off"_s, m_roundOffRow), 1);
    m_roundOff = new QLabel(m_roundOffRow);
    roundOffLayout->addWidget(m_roundOff);
    form->addWidget(m_roundOffRow);

    auto *totalRow = new QHBoxLayout;
    auto *totalCaption = new QLabel(u"Total"_s, payment);
    m_total = new QLabel(payment);
    m_total->setAccessibleName(u"Total"_s);
    QFont big = scaled(m_total->font(), 1.6);
    big.setBold(true);
    totalCaption->setFont(big);
    m_total->setFont(big);
    totalRow->addWidget(totalCaption, 1);
    totalRow->addWidget(m_total);
    form->addLayout(totalRow);

    m_save = new QPushButton(u"Save Bill"_s, this);
    AppButtons::apply(m_save, AppButtons::Style::outlined);
    m_savePrint = new QPushButton(AppIcons::named(u"print"_s), u"Save && Print"_s, this);
    AppButtons::apply(m_savePrint, AppButtons::Style::filled);
    connect(m_save, &QPushButton::clicked, this, [this] {
        auto task = m_cubit->save(false);
        Q_UNUSED(task);
    });
    connect(m_savePrint, &QPushButton::clicked, this, [this] {
        auto task = m_cubit->save(true);
        Q_UNUSED(task);
    });
    // The save buttons stand under the payment area, not in it: a long payment (a bank account, split
    // parts) scrolls there, and the buttons stay on screen.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_savePrint, 1);

    m_paymentArea = new QScrollArea(this);
    m_paymentArea->setWidgetResizable(true);
    m_paymentArea->setFrameShape(QFrame::NoFrame);
    m_paymentArea->setWidget(payment);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(head);
    layout->addWidget(m_linesArea, 1);
    layout->addWidget(m_next);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    layout->addWidget(m_paymentArea);
    layout->addLayout(buttons);
}

void BillPanel::setOnAddBankAccount(std::function<void()> onAdd)
{
    m_bankAccount->setOnAdd(onAdd);
    m_splitParts->setOnAddBankAccount(std::move(onAdd));
}

QWidget *BillPanel::lineRow(const CartLine &line, bool sending)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(new ElidedLabel(line.item.name, row));
    QString price = money(line.unitPrice());
    if (line.discount() > 0)
        price += u"  −"_s + money(line.discount());
    text->addWidget(caption(price, row));
    layout->addLayout(text, 1);

    const Item item = line.item;
    auto *less = new QToolButton(row);
    less->setText(u"−"_s);
    less->setToolTip(u"Less"_s);
    less->setAccessibleName(u"Less "_s + item.name);
    connect(less, &QToolButton::clicked, this, [this, item] { m_cubit->changeQty(item, -1); });
    // The quantity is typed too: the figure is taken on Enter or on leaving the box; 0 takes the line off,
    // and a box left empty shows the line's quantity again.
    auto *quantity = new QLineEdit(qty(line.quantity), row);
    quantity->setObjectName(u"quantity"_s);
    quantity->setAccessibleName(u"Quantity "_s + item.name);
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,5}"_s), quantity));
    quantity->setFixedWidth(quantity->fontMetrics().horizontalAdvance(u"00000"_s) + 28);
    connect(quantity, &QLineEdit::editingFinished, this, [this, item, box = QPointer<QLineEdit>(quantity)] {
        // After this step: taking the figure rebuilds the rows, this box among them.
        QMetaObject::invokeMethod(
            this,
            [this, item, box] {
                if (!box)
                    return;
                const int now = m_cubit->state().quantityOf(item.id);
                bool typed = false;
                const int wanted = box->text().trimmed().toInt(&typed);
                if (!typed)
                    box->setText(qty(now));
                else if (wanted != now && now > 0)
                    m_cubit->setQty(item, wanted);
            },
            Qt::QueuedConnection);
    });
    auto *more = new QToolButton(row);
    more->setText(u"+"_s);
    more->setToolTip(u"More"_s);
    more->setAccessibleName(u"More "_s + item.name);
    connect(more, &QToolButton::clicked, this, [this, item] { m_cubit->changeQty(item, 1); });
    auto *amount = new QLabel(money(line.amount()), row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setMinimumWidth(90);
    // The bill being sent keeps its lines as sent.
    less->setEnabled(!sending);
    quantity->setEnabled(!sending);
    more->setEnabled(!sending);
    layout->addWidget(less);
    layout->addWidget(quantity);
    layout->addWidget(more);
    layout->addWidget(amount);
    return row;
}

void BillPanel::renderLines(const PosState &state)
{
    if (m_linesShown && state.cart == m_shownCart && state.sending() == m_shownSending)
        return;
    // Keep the focus on the same kind of button of the same item when the rows are rebuilt.
    QString focusedName;
    if (QWidget *focused = focusWidget(); focused && m_lines && m_lines->isAncestorOf(focused))
        focusedName = focused->accessibleName();
    m_linesShown = true;
    m_shownCart = state.cart;
    m_shownSending = state.sending();
    auto *lines = new QWidget;
    auto *layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (state.cart.isEmpty()) {
        auto *empty = caption(u"Tap items to add them to the bill"_s, lines);
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
    } else {
        for (qsizetype i = 0; i < state.cart.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame(lines);
                divider->setFrameShape(QFrame::HLine);
                AppText::setRole(divider, AppText::Role::hairline);
                layout->addWidget(divider);
            }
            layout->addWidget(lineRow(state.cart.at(i), state.sending()));
        }
        layout->addStretch(1);
    }
    m_linesArea->setWidget(lines); // deletes the former rows
    m_lines = lines;
    if (!focusedName.isEmpty()) {
        for (QWidget *child : lines->findChildren<QWidget *>()) {
            if (child->accessibleName() == focusedName) {
                child->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void BillPanel::render(const PosState &state)
{
    m_heading->setText(u"Bill · "_s + qty(state.itemCount()) + u" items"_s);
    const bool sending = state.sending();
    m_clear->setVisible(!state.cart.isEmpty());
    m_clear->setEnabled(!sending);
    renderLines(state);
    // While the bill is sent the customer field takes the next customer's name. Once the send failed it is
    // the bill's own again, for the bill on screen, and the next customer typed meanwhile is named with the
    // next bill; after every finished bill it holds the new bill's customer (empty unless one was typed).
    const bool forNext = state.customerForNextBill();
    const QString nextCustomer = state.nextCustomerName.value_or(QString()).trimmed();
    const bool nextCustomerApart = !forNext && !nextCustomer.isEmpty();
    const bool nextShown = !state.nextCart.isEmpty() || nextCustomerApart;
    m_next->setVisible(nextShown);
    if (nextShown) {
        QStringList parts;
        for (const CartLine &line : state.nextCart)
            parts << line.item.name + u" × "_s + qty(line.quantity);
        if (nextCustomerApart)
            parts << u"customer "_s + nextCustomer;
        m_next->setText(u"Next bill (after this one is saved): "_s + parts.join(u", "_s));
    }

    m_customerCaption->setText(forNext ? u"Next bill's customer (optional)"_s : u"Customer (optional)"_s);
    // The field is keyed on the bill and on whose customer it takes; a kept bill emptied hands its place,
    // customer and all, to the next one without either changing, so a name that differs is shown too.
    const QString customer = forNext ? state.nextCustomerName.value_or(QString()) : state.customerName;
    if (state.billRev != m_shownBillRev || forNext != m_customerForNext || m_customer->text() != customer) {
        m_shownBillRev = state.billRev;
        m_customerForNext = forNext;
        m_customer->setText(customer);
    }
    m_payment->setEnabled(!sending);
    m_bankAccount->setEnabled(!sending);
    m_splitParts->setEnabled(!sending);
    const int modeIndex = m_payment->findData(state.paymentMode);
    if (modeIndex >= 0 && modeIndex != m_payment->currentIndex())
        m_payment->setCurrentIndex(modeIndex);
    const bool bank = modeUsesBank(state.paymentMode);
    m_bankAccount->setVisible(bank);
    if (bank)
        m_bankAccount->update(accountsOf(state.bankAccounts), state.bankAccountId);

    m_splitParts->setParts(state.extraParts, state.bankAccounts);

    // Money, like the total beneath it: a rounding down reads "-₹ 0.20", not a bare "-0.2".
    const double roundOff = state.roundOff();
    m_roundOffRow->setVisible(roundOff != 0);
    m_roundOff->setText(numText(roundOff));
    m_total->setText(money(state.total()));
    m_save->setEnabled(!sending);
    m_savePrint->setEnabled(!sending);
}

QList<QWidget *> BillPanel::tabStops() const
{
    QList<QWidget *> stops;
    if (m_lines) {
        // Each line's Less, quantity and More, line by line.
        for (QWidget *w : m_lines->findChildren<QWidget *>()) {
            if (qobject_cast<QToolButton *>(w) || w->objectName() == u"quantity"_s)
                stops << w;
        }
    }
    stops << m_customer << m_payment << tabStopsUnder(m_bankAccount) << tabStopsUnder(m_splitParts) << m_clear
          << m_save << m_savePrint;
    return stops;
}

} // namespace orvane

#include "moc_bill_panel.cpp"
