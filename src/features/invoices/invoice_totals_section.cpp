/*
 * Lays out the totals column once and repaints it from each form state. The constructor files the
 * rows in m_rows, and render() shows, hides and fills them by the same strings, so a caption
 * changed in one place must change in the other. Edits travel the opposite way: the boxes hand
 * their text to the cubit, and the figures are read back from the state. Only the charge rows come
 * and go, and they are matched to the state by charge key.
 */
#include "features/invoices/invoice_totals_section.h"

#include "data/models/payment_modes.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_focus.h"
#include "features/invoices/invoice_form_parts.h"
#include "features/invoices/seeded_line_edit.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/number_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A mode that has no label is shown as its own raw text.
QString mainModeLabel(const QString &mode)
{
    return paymentModeLabel(mode).value_or(mode);
}

} // namespace

InvoiceTotalsSection::InvoiceTotalsSection(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, QWidget *parent)
    : InvoiceFormSection(cubit, focus, parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);

    // Rows appear on screen in the order they are added to m_layout, so the order of the
    // statements below is the order the user sees.
    addFigure(u"Taxable Amount"_s);
    addFigure(u"Tax (GST)"_s);

    auto *discountInput = new QWidget(this);
    auto *discountLayout = new QHBoxLayout(discountInput);
    discountLayout->setContentsMargins(0, 0, 0, 0);
    m_billDiscount = new SeededLineEdit(
        u"Bill Discount"_s, [this](const QString &t) { m_cubit.billDiscountChanged(t); }, discountInput);
    m_billDiscount->makeNumeric();
    // As a line's boxes do, each number box of the totals says at once when what is typed is no number.
    tellNumberSlips(m_billDiscount, u"Bill Discount"_s);
    discountLayout->addWidget(m_billDiscount, 1);
    m_billDiscountMode = new QComboBox(discountInput);
    m_billDiscountMode->setAccessibleName(u"Bill discount as"_s);
    // The item data says what the choice means: true for a percentage, false for an amount.
    // render() relies on the positions as well: it selects index 0 for a percentage and rewrites
    // the text of index 1 with the document's currency symbol, so the two items must keep their
    // order.
    m_billDiscountMode->addItem(u" %"_s, true);
    m_billDiscountMode->addItem(u" ₹"_s, false);
    discountLayout->addWidget(m_billDiscountMode);
    // activated comes only from a choice made by the user. The setCurrentIndex() call in render()
    // does not emit it, so a repaint sends nothing back to the cubit.
    connect(m_billDiscountMode, &QComboBox::activated, this, [this](int index) {
        m_cubit.billDiscountModeChanged(m_billDiscountMode->itemData(index).toBool());
    });
    auto *discountCaption = new QLabel(u"Bill Discount"_s, this);
    discountCaption->setBuddy(m_billDiscount);
    m_rows.insert(u"Bill Discount"_s, invoice_form::inputRow(discountCaption, discountInput, this));
    m_layout->addWidget(m_rows.value(u"Bill Discount"_s));

    addFigure(u"Discount allowed"_s);

    auto *charges = new QWidget(this);
    auto *chargesOuter = new QVBoxLayout(charges);
    chargesOuter->setContentsMargins(0, 0, 0, 0);
    // The charge rows have a layout of their own above the button, so renderCharges() can place
    // them by position from 0 without counting the button.
    m_chargesLayout = new QVBoxLayout;
    chargesOuter->addLayout(m_chargesLayout);
    m_addCharge = new QPushButton(AppIcons::named(u"add"_s), u"Add charge"_s, charges);
    m_addCharge->setAccessibleName(u"Add charge"_s);
    // Inside a dialog an auto-default button can be pressed by Enter; with this off, Enter in a
    // box does not add a charge.
    m_addCharge->setAutoDefault(false);
    AppButtons::apply(m_addCharge, AppButtons::Style::text);
    connect(m_addCharge, &QPushButton::clicked, this, [this] { m_cubit.addCharge(); });
    chargesOuter->addWidget(m_addCharge, 0, Qt::AlignRight);
    // This key is not a caption on screen; "earned" and "received" below are such keys too.
    m_rows.insert(u"charges"_s, charges);
    m_layout->addWidget(charges);

    m_tcs = new SeededLineEdit(
        u"TCS %"_s, [this](const QString &t) { m_cubit.tcsRateChanged(t); }, this);
    m_tcs->makeNumeric();
    tellNumberSlips(m_tcs, u"TCS %"_s);
    auto *tcsCaption = new QLabel(u"TCS %"_s, this);
    tcsCaption->setBuddy(m_tcs);
    m_rows.insert(u"TCS %"_s, invoice_form::inputRow(tcsCaption, m_tcs, this));
    m_layout->addWidget(m_rows.value(u"TCS %"_s));
    addFigure(u"TCS"_s);

    m_roundOff = new QCheckBox(u"Round Off"_s, this);
    m_roundOff->setAccessibleName(u"Round Off"_s);
    // clicked, unlike toggled, is not emitted by setChecked(), so render() can set the box without
    // calling the cubit.
    connect(m_roundOff, &QCheckBox::clicked, this, [this](bool on) { m_cubit.roundOffToggled(on); });
    m_roundOffValue = new QLabel(this);
    m_roundOffValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_roundOffValue->setAccessibleName(u"Round Off"_s);
    m_rows.insert(u"Round Off"_s, invoice_form::inputRow(m_roundOff, m_roundOffValue, this));
    m_layout->addWidget(m_rows.value(u"Round Off"_s));

    auto *totalCaption = new QLabel(u"Total"_s, this);
    AppText::setRole(totalCaption, AppText::Role::display);
    m_total = new QLabel(this);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppSurface::set(m_total, AppSurface::Kind::figureBox);
    AppText::setRole(m_total, AppText::Role::bold);
    m_total->setAccessibleName(u"Total"_s);
    // The total is styled differently from the rows of addFigure(), so it is entered in both maps
    // by hand; figure() and isShown() then find it like the others.
    m_figures.insert(u"Total"_s, m_total);
    m_rows.insert(u"Total"_s, invoice_form::inputRow(totalCaption, m_total, this));
    m_layout->addWidget(m_rows.value(u"Total"_s));

    m_tds = new SeededLineEdit(
        u"TDS %"_s, [this](const QString &t) { m_cubit.tdsRateChanged(t); }, this);
    m_tds->makeNumeric();
    tellNumberSlips(m_tds, u"TDS %"_s);
    auto *tdsCaption = new QLabel(u"TDS %"_s, this);
    tdsCaption->setBuddy(m_tds);
    m_rows.insert(u"TDS %"_s, invoice_form::inputRow(tdsCaption, m_tds, this));
    m_layout->addWidget(m_rows.value(u"TDS %"_s));
    addFigure(u"TDS held back by payer"_s);

    m_loyalty = new SeededLineEdit(
        u"Redeem points"_s, [this](const QString &t) { m_cubit.loyaltyRedeemChanged(t); }, this);
    m_loyalty->makeNumeric();
    // Takes off whatever validator the box has by now, so it must stay after makeNumeric().
    m_loyalty->setValidator(nullptr);
    tellNumberSlips(m_loyalty, u"Redeem points"_s);
    m_loyaltyCaption = new QLabel(this);
    m_loyaltyCaption->setBuddy(m_loyalty);
    m_rows.insert(u"Redeem points"_s, invoice_form::inputRow(m_loyaltyCaption, m_loyalty, this));
    m_layout->addWidget(m_rows.value(u"Redeem points"_s));
    addFigure(u"Points value"_s);
    m_earned = new QLabel(this);
    AppText::setRoles(m_earned, {AppText::Role::muted, AppText::Role::small});
    m_rows.insert(u"earned"_s, m_earned);
    m_layout->addWidget(m_earned);
    addFigure(u"Booked in ₹"_s);

    m_receivedInFull = new QCheckBox(this);
    m_receivedInFull->setAccessibleName(u"Received in full"_s);
    m_focus.receivedInFullNode = m_receivedInFull;
    connect(m_receivedInFull, &QCheckBox::clicked, this,
            [this](bool on) { m_cubit.receivedInFullToggled(on); });
    // Holds two pages: the box for typing an amount, and a plain figure for when the amount
    // follows from the state. render() reaches this stack through the parent of m_received, so the
    // box must remain a direct page of it.
    auto *receivedStack = new QStackedWidget(this);
    // As high as the box: the card's spare height goes below the rows, not into the box.
    receivedStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_received = new SeededLineEdit(
        u"Received"_s, [this](const QString &t) { m_cubit.receivedChanged(t); }, receivedStack);
    m_received->makeNumeric();
    // The label is read while the section is being built, so the cubit's state must already hold
    // its kind by then.
    tellNumberSlips(m_received, m_cubit.state().kind.paidLabel);
    m_receivedFigure = new QLabel(receivedStack);
    m_receivedFigure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppSurface::set(m_receivedFigure, AppSurface::Kind::figureBox);
    receivedStack->addWidget(m_received);
    receivedStack->addWidget(m_receivedFigure);
    m_rows.insert(u"received"_s, invoice_form::inputRow(m_receivedInFull, receivedStack, this));
    m_layout->addWidget(m_rows.value(u"received"_s));
    addFigure(u"Total paid"_s);
    addFigure(u"Linked payments"_s);

    auto *balanceCaption = new QLabel(u"Balance"_s, this);
    AppText::setRole(balanceCaption, AppText::Role::strong);
    m_balance = new QLabel(this);
    m_balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_balance->setAccessibleName(u"Balance"_s);
    m_figures.insert(u"Balance"_s, m_balance);
    m_rows.insert(u"Balance"_s, invoice_form::inputRow(balanceCaption, m_balance, this));
    m_layout->addWidget(m_rows.value(u"Balance"_s));
    m_layout->addStretch();
}

// The caption is both the text shown and the key in the two maps, so each must be unique: a
// repeated caption would replace the earlier entries and leave that row out of reach of render().
QLabel *InvoiceTotalsSection::addFigure(const QString &caption)
{
    QLabel *figure = nullptr;
    QWidget *row = invoice_form::figureRow(caption, &figure, this);
    m_rows.insert(caption, row);
    m_figures.insert(caption, figure);
    m_layout->addWidget(row);
    return figure;
}

// Gives an empty string for a row that has no registered figure, such as "Bill Discount". The text
// is read even from a hidden row, where it may date from an earlier state, so check isShown() as
// well.
QString InvoiceTotalsSection::figure(const QString &caption) const
{
    QLabel *label = m_figures.value(caption);
    return label ? label->text() : QString();
}

// Asks for the row's own hidden flag instead of isVisible(), so a row counts as shown even while
// its window is not on screen. An unknown caption gives false.
bool InvoiceTotalsSection::isShown(const QString &caption) const
{
    QWidget *row = m_rows.value(caption);
    return row && !row->isHidden();
}

// Brings the rows in line with the state by key. With rows 1, 2, 3 and a state of 1, 3, 4, row 2
// goes, row 4 is made, and rows 1 and 3 stay with their cursor and text. When keys and order are
// unchanged nothing is touched: a charge's boxes are seeded only when its row is made. Keys must
// be unique within the state.
void InvoiceTotalsSection::renderCharges(const InvoiceFormState &s)
{
    QList<int> order;
    for (const ChargeDraft &charge : s.extras.charges)
        order.append(charge.key);
    if (order != m_chargeOrder) {
        for (auto it = m_charges.begin(); it != m_charges.end();) {
            if (!order.contains(it.key())) {
                // Deletion waits for the event loop, so a row is not destroyed while its own
                // remove button may still be handling the click. Hiding it first takes it off the
                // screen at once.
                it.value()->hide();
                it.value()->deleteLater();
                // erase() returns the next entry, which is why the iterator is advanced only in
                // the other branch.
                it = m_charges.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = 0; i < s.extras.charges.size(); ++i) {
            const ChargeDraft &charge = s.extras.charges.at(i);
            if (m_charges.contains(charge.key))
                continue;
            // The handlers capture the key by value, not the position or the reference to the
            // charge, so they still name the right charge after others are added or removed.
            const int key = charge.key;
            auto *row = new QWidget(this);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *name = new SeededLineEdit(
                u"Charge name"_s, [this, key](const QString &t) { m_cubit.chargeNameChanged(key, t); }, row);
            name->setPlaceholderText(u"Charge name"_s);
            name->seed(u"charge-"_s + QString::number(key), charge.name);
            auto *amount = new SeededLineEdit(
                u"Charge amount"_s, [this, key](const QString &t) { m_cubit.chargeAmountChanged(key, t); },
                row);
            amount->makeNumeric();
            amount->seed(u"charge-"_s + QString::number(key), charge.amount);
            amount->setFixedWidth(140);
            auto *remove = new QPushButton(AppIcons::named(u"close"_s), QString(), row);
            remove->setToolTip(u"Remove charge"_s);
            remove->setAccessibleName(u"Remove charge"_s);
            remove->setAutoDefault(false);
            AppButtons::apply(remove, AppButtons::Style::compactIcon);
            connect(remove, &QPushButton::clicked, this, [this, key] { m_cubit.removeCharge(key); });
            layout->addWidget(name, 1);
            layout->addWidget(amount);
            layout->addWidget(remove);
            m_charges.insert(key, row);
        }
        // After step i the first i + 1 places hold the right rows. With 1, 3 in the layout and an
        // order of 1, 4, 3, row 1 returns to place 0, row 4 goes in at 1, and row 3 is taken out
        // and put back at 2. A new row is not in the layout yet, and removeWidget() does nothing
        // for it.
        for (int i = 0; i < order.size(); ++i) {
            QWidget *row = m_charges.value(order.at(i));
            m_chargesLayout->removeWidget(row);
            m_chargesLayout->insertWidget(i, row);
        }
        m_chargeOrder = order;
    }
}

void InvoiceTotalsSection::render(const InvoiceFormState &s)
{
    const DocTotals doc = s.doc();
    const bool payments = s.isPaymentKind();
    // A null value leaves the figure's text alone, which is how the input rows are only shown or
    // hidden. A hidden row keeps its old text. The caption must be a key of m_rows, because the
    // row is used without a null check.
    const auto show = [this](const QString &caption, bool shown, const QString &value = QString()) {
        m_rows.value(caption)->setVisible(shown);
        if (QLabel *figure = m_figures.value(caption); figure && shown && !value.isNull())
            figure->setText(value);
    };
    // Both rows depend on the tax, so a document with no tax hides its taxable amount too.
    const bool taxed = doc.tax() > 0;
    show(u"Taxable Amount"_s, taxed, s.fmt(s.taxableTotal()));
    show(u"Tax (GST)"_s, taxed, s.fmt(s.taxTotal()));

    show(u"Bill Discount"_s, s.settings.billDiscountEnabled);
    // The key passed with the text contains extrasRev, so it changes whenever that number does;
    // the TCS, TDS and points boxes follow the same pattern, while the received box has a fixed
    // key.
    m_billDiscount->seed(u"bd-"_s + QString::number(s.extras.extrasRev), s.extras.billDiscount);
    m_billDiscountMode->setItemText(1, u" "_s + s.currencySymbol());
    m_billDiscountMode->setCurrentIndex(s.extras.billDiscountIsPct ? 0 : 1);
    show(u"Discount allowed"_s, doc.billDiscount > 0, s.fmt(doc.billDiscount));

    show(u"charges"_s, s.settings.additionalChargesEnabled);
    renderCharges(s);

    show(u"TCS %"_s, s.showTcs());
    m_tcs->seed(u"tcs-"_s + QString::number(s.extras.extrasRev), s.extras.tcsRate);
    show(u"TCS"_s, doc.tcs > 0, s.fmt(doc.tcs));

    m_roundOff->setChecked(s.roundOff);
    m_roundOffValue->setText(s.roundOff ? numText(s.roundOffValue()) : u"-"_s);
    m_total->setText(s.fmt(doc.total));

    show(u"TDS %"_s, s.showTds());
    m_tds->seed(u"tds-"_s + QString::number(s.extras.extrasRev), s.extras.tdsRate);
    show(u"TDS held back by payer"_s, doc.tds > 0 && payments, s.fmt(doc.tds));

    const bool loyalty = s.showLoyalty();
    show(u"Redeem points"_s, loyalty);
    m_loyaltyCaption->setText(u"Redeem points ("_s + QString::number(s.loyaltyAvailable())
                              + u" available)"_s);
    m_loyalty->seed(u"lp-"_s + QString::number(s.extras.extrasRev), s.extras.loyaltyRedeem);
    show(u"Points value"_s, loyalty && s.loyaltyAmount() > 0, s.fmt(s.loyaltyAmount()));
    const qint64 earned = s.loyaltyEarned();
    m_earned->setVisible(loyalty && earned > 0);
    m_earned->setText(u"This bill earns "_s + QString::number(earned) + u" points"_s);
    // Without a base total the row is hidden and a null text is passed, so the empty optional is
    // never read.
    const auto base = s.baseTotal();
    show(u"Booked in ₹"_s, base.has_value(), base ? money(*base) : QString());

    const QString paid = s.kind.paidLabel;
    // In a split payment this row stands for the first part only, so its caption adds that part's
    // mode in brackets, while "Total paid" shows the received value of the whole document.
    const bool split = !s.extraParts.isEmpty();
    show(u"received"_s, payments);
    // The amount is not typed for a cash document or one received in full. Cash draws the box
    // checked even when receivedInFull is false, and disables it so that it cannot be cleared.
    const bool fixed = s.isCash || s.receivedInFull;
    m_receivedInFull->setChecked(fixed);
    m_receivedInFull->setEnabled(!s.isCash);
    m_receivedInFull->setText(split ? paid + u" ("_s + mainModeLabel(s.paymentMode) + u")"_s : paid);
    m_receivedInFull->setAccessibleName(m_receivedInFull->text() + u" in full"_s);
    auto *stack = static_cast<QStackedWidget *>(m_received->parentWidget());
    stack->setCurrentWidget(fixed ? static_cast<QWidget *>(m_receivedFigure) : m_received);
    m_receivedFigure->setText(s.fmt(s.firstPartValue()));
    m_received->setPrefix(s.currencySymbol() + u" "_s);
    m_received->seed(u"received"_s, s.received);
    m_received->setAccessibleName(paid);
    // The box is offered for focus only while its page is the one on show; otherwise the node is
    // null, and users of it must expect that.
    m_focus.receivedNode = fixed ? nullptr : m_received;

    show(u"Total paid"_s, payments && split, s.fmt(s.receivedValue()));
    // The caption label is not kept as a member, so the first label found in the row is taken.
    // Only the visible text follows the kind; the key in the maps stays "Total paid".
    if (auto *caption = m_rows.value(u"Total paid"_s)->findChild<QLabel *>())
        caption->setText(u"Total "_s + paid);
    show(u"Linked payments"_s, payments && s.linkedAmount > 0, s.fmt(s.linkedAmount));
    show(u"Balance"_s, payments);
    const double balance = s.balance();
    m_balance->setText(s.fmt(balance));
    // A balance of exactly 0 takes the positive role, as does one below 0.
    AppText::setRoles(m_balance,
                      {balance > 0 ? AppText::Role::negative : AppText::Role::positive, AppText::Role::bold});
}

} // namespace orvane

#include "moc_invoice_totals_section.cpp"
