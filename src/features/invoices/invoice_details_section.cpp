/*
 * Builds the top fields of the document editor and keeps them in step with the form state. An edit
 * goes out through a field's callback or a combo box's activated signal, which calls the cubit.
 * State comes back through render(), which writes it into the widgets and hides those that do not
 * apply. Filling the combo boxes in render() does not call the cubit again, because Qt sends
 * activated for a user's choice and not for a change made in code. Two shape strings record what
 * the store and currency lists were last built from.
 */
#include "features/invoices/invoice_details_section.h"

#include "data/models/gst.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_parts.h"
#include "features/invoices/seeded_line_edit.h"
#include "shared/date_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Entries that mean "nothing chosen" carry an empty string as data, so picking "Select" or "₹ INR"
// reaches the cubit as no value instead of an empty code.
std::optional<QString> dataOf(QComboBox *box, int index)
{
    const QString value = box->itemData(index).toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

InvoiceDetailsSection::InvoiceDetailsSection(InvoiceFormCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    const InvoiceKind &kind = cubit.state().kind;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_number = new SeededLineEdit(
        kind.numberLabel, [this](const QString &t) { m_cubit.numberChanged(t); }, this);
    layout->addWidget(invoice_form::labelled(kind.numberLabel, m_number, this));
    m_date = new DateField(
        kind.dateLabel, cubit.state().date, [this](const QString &date) { m_cubit.dateChanged(date); }, this);
    layout->addWidget(m_date);

    m_state = new QComboBox(this);
    m_state->addItem(u"Select"_s, QString());
    for (const GstState &state : gstStateCodes())
        m_state->addItem(state.name, state.code);
    layout->addWidget(invoice_form::labelled(u"State of supply"_s, m_state, this));
    connect(m_state, &QComboBox::activated, this,
            [this](int index) { m_cubit.stateOfSupplyChanged(dataOf(m_state, index)); });

    m_godown = new QComboBox(this);
    // The width follows the 12-character minimum rather than the longest store name, so one long
    // name cannot stretch the column.
    m_godown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_godown->setMinimumContentsLength(12);
    m_godownBox = invoice_form::labelled(u"Store"_s, m_godown, this);
    layout->addWidget(m_godownBox);
    connect(m_godown, &QComboBox::activated, this,
            [this](int index) { m_cubit.godownChanged(dataOf(m_godown, index)); });

    m_due = new DateField(
        u"Due Date"_s, QString(), [this](const QString &date) { m_cubit.dueDateChanged(date); }, this);
    layout->addWidget(m_due);

    m_currencyRow = new QWidget(this);
    auto *currencyLayout = new QHBoxLayout(m_currencyRow);
    currencyLayout->setContentsMargins(0, 0, 0, 0);
    m_currency = new QComboBox(m_currencyRow);
    currencyLayout->addWidget(invoice_form::labelled(u"Currency"_s, m_currency, m_currencyRow), 1);
    connect(m_currency, &QComboBox::activated, this,
            [this](int index) { m_cubit.currencyChanged(dataOf(m_currency, index)); });
    m_rate = new SeededLineEdit(
        u"Exchange rate"_s, [this](const QString &t) { m_cubit.exchangeRateChanged(t); }, m_currencyRow);
    m_rate->makeNumeric();
    m_rateBox = invoice_form::labelled(QString(), m_rate, m_currencyRow);
    currencyLayout->addWidget(m_rateBox, 1);
    layout->addWidget(m_currencyRow);
    layout->addStretch();
}

void InvoiceDetailsSection::render(const InvoiceFormState &s)
{
    // The number has no identity of its own: only a new body seeds it again.
    m_number->seed(u"number"_s, s.number);
    // Writing only a different date leaves the field untouched when the state merely echoes what
    // was just entered there.
    if (m_date->value() != s.date)
        m_date->setValue(s.date);
    invoice_form::selectData(m_state, s.stateOfSupply.value_or(QString()));

    const bool godowns = s.showGodown();
    m_godownBox->setVisible(godowns);
    // Store "g7" among 3 stores gives "g7-3". Even with no store the shape is "-0", which differs
    // from the initial empty string, so the first render with stores on show fills the list.
    const QString godownShape =
        s.extras.godownId.value_or(QString()) + u"-"_s + QString::number(s.godowns.size());
    if (godowns && godownShape != m_godownShape) {
        m_godownShape = godownShape;
        m_godown->clear();
        for (const Godown &godown : s.godowns)
            m_godown->addItem(godown.name, godown.id.value_or(QString()));
    }
    // A store without an id is listed under an empty string, so a missing choice searches for \x01
    // to avoid matching that entry.
    if (godowns)
        invoice_form::selectData(m_godown, s.extras.godownId.value_or(u"\x01"_s));

    const bool due = s.showDueDate() && s.dueDate.has_value();
    m_due->setVisible(due);
    if (due && m_due->value() != *s.dueDate)
        m_due->setValue(*s.dueDate);

    m_currencyRow->setVisible(!s.currencies.isEmpty());
    QString currencyShape;
    for (const Currency &currency : s.currencies)
        currencyShape += currency.code + currency.symbol + u";"_s;
    // The list is rebuilt when a code or symbol changes, for example from "USD$;" to "USD$;EUR€;".
    // Other renders leave the entries alone.
    if (currencyShape != m_currencyShape) {
        m_currencyShape = currencyShape;
        m_currency->clear();
        m_currency->addItem(u"₹ INR"_s, QString());
        for (const Currency &currency : s.currencies)
            m_currency->addItem(currency.symbol + u" "_s + currency.code, currency.code);
    }
    const auto current = s.currency();
    invoice_form::selectData(m_currency, current ? current->code : QString());
    m_rateBox->setVisible(s.currencyCode.has_value());
    if (s.currencyCode) {
        const QString caption = u"1 "_s + *s.currencyCode + u" = ₹"_s;
        if (auto *label = m_rateBox->findChild<QLabel *>())
            label->setText(caption);
        m_rate->setAccessibleName(caption);
        // The seed key holds the currency code, so moving from "rate-USD" to "rate-EUR" seeds the
        // field afresh, while renders within one currency keep the same key.
        m_rate->seed(u"rate-"_s + *s.currencyCode, s.exchangeRate);
    }
}

} // namespace orvane

#include "moc_invoice_details_section.cpp"
