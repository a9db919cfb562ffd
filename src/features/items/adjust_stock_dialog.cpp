/*
 * Lays out the stock adjustment form and connects it to an AdjustStockCubit. The type and date
 * live in the cubit's state and come back through render(), while quantity, price and details stay
 * in their boxes until save() reads them. save() validates, parses and hands the values to
 * submit(), whose state changes drive the save button and the outcome shown. Closing the dialog is
 * passed on to the cubit.
 */
#include "features/items/adjust_stock_dialog.h"

#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/field_validator.h"
#include "shared/format.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Adds a caption and, under it, a line edit followed by a muted label for the unit. The label is
// handed back through suffixOut, which must not be null; the caller fills it and decides whether
// it shows.
QLineEdit *boxWithSuffix(const QString &label, const QString &name, QLabel **suffixOut, QVBoxLayout *layout,
                         QWidget *parent)
{
    auto *caption = new QLabel(label, parent);
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    auto *suffix = new QLabel(parent);
    AppText::setRole(suffix, AppText::Role::muted);
    row->addWidget(edit, 1);
    row->addWidget(suffix);
    layout->addWidget(caption);
    layout->addLayout(row);
    *suffixOut = suffix;
    return edit;
}

} // namespace

AdjustStockDialog::AdjustStockDialog(ItemsRepository &repository, const Item &item, QWidget *parent)
    : FormDialog(parent)
    , m_cubit(std::make_shared<AdjustStockCubit>(repository, item.id))
{
    setTitle(u"Stock Adjustment"_s);
    setFixedWidth(460);
    QVBoxLayout *layout = formLayout();
    const QString unit = item.unit.value_or(QString());
    m_summary = new QLabel(item.name + u" · current stock "_s + qty(item.stockQty) + u" "_s + unit, form());
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto *switchRow = new QHBoxLayout;
    m_add = new QPushButton(u"Add Stock"_s, form());
    m_reduce = new QPushButton(u"Reduce Stock"_s, form());
    // A QButtonGroup is exclusive by default, so one of the two stays checked and clicking the
    // checked one does not release it.
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {m_add, m_reduce}) {
        b->setCheckable(true);
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could press
        // one of these and change the type.
        b->setAutoDefault(false);
        AppButtons::apply(b, AppButtons::Style::outlined);
        group->addButton(b);
        switchRow->addWidget(b);
    }
    // Connected to clicked and not toggled: render() calls setChecked(), which emits toggled, and
    // that would feed each redraw back into the cubit.
    connect(m_add, &QPushButton::clicked, this, [this] { m_cubit->typeChanged(u"add"_s); });
    connect(m_reduce, &QPushButton::clicked, this, [this] { m_cubit->typeChanged(u"reduce"_s); });
    layout->addLayout(switchRow);

    m_date = new DateField(
        u"Adjustment Date"_s, m_cubit->state().date,
        [this](const QString &iso) { m_cubit->dateChanged(iso); }, form());
    layout->addWidget(m_date);

    m_quantity = boxWithSuffix(u"Total Qty *"_s, u"quantity"_s, &m_quantitySuffix, layout, form());
    acceptOnlyNumbers(m_quantity);
    m_quantitySuffix->setText(unit);
    m_quantitySuffix->setVisible(!unit.isEmpty());
    FieldValidator::attach(m_quantity,
                           Validators::number(u"Quantity"_s, {.required = true, .positive = true}));
    m_price = boxWithSuffix(u"At Price"_s, u"price"_s, &m_priceSuffix, layout, form());
    // The item's purchase price is only a starting value. The validator below does not require
    // one, so the box may be emptied.
    m_price->setText(numText(item.purchasePrice));
    // The price is per unit, so a unit "kg" shows as "/ kg". An item without a unit has both
    // suffixes hidden.
    m_priceSuffix->setText(unit.isEmpty() ? QString() : u"/ "_s + unit);
    m_priceSuffix->setVisible(!unit.isEmpty());
    FieldValidator::attach(m_price, Validators::number(u"Price"_s, {.nonNegative = true}));
    auto *detailsCaption = new QLabel(u"Details"_s, form());
    m_details = new QLineEdit(form());
    m_details->setObjectName(u"details"_s);
    m_details->setAccessibleName(u"Details"_s);
    detailsCaption->setBuddy(m_details);
    layout->addWidget(detailsCaption);
    layout->addWidget(m_details);

    finishForm([this] { save(); });

    m_cubit.bind(this, &AdjustStockDialog::render);
    render();
    // finished is emitted for accept and reject alike, so closed() runs whichever way the dialog
    // ends.
    connect(this, &QDialog::finished, this, [this] { m_cubit->closed(); });
    // The quantity is what the user came to type.
    QMetaObject::invokeMethod(
        this, [this] { m_quantity->setFocus(); }, Qt::QueuedConnection);
}

// Brings the widgets in line with the cubit's state. The quantity, price and details boxes are
// left alone, so a redraw cannot overwrite what is being typed.
void AdjustStockDialog::render()
{
    const AdjustStockState &s = m_cubit->state();
    // A type other than "add" shows as reducing, so exactly one button is checked and drawn tonal.
    const bool adding = s.type == u"add"_s;
    m_add->setChecked(adding);
    m_reduce->setChecked(!adding);
    AppButtons::apply(m_add, adding ? AppButtons::Style::tonal : AppButtons::Style::outlined);
    AppButtons::apply(m_reduce, adding ? AppButtons::Style::outlined : AppButtons::Style::tonal);
    m_date->setValue(s.date);
    saveButton()->setEnabled(s.status != SubmitStatus::submitting);
    showSaveOutcome(s.status, s.error, u"Stock adjusted"_s);
}

void AdjustStockDialog::save()
{
    // render() disables the button while a save runs, so this check also stops a save() that did
    // not come from the button.
    if (!saveButton()->isEnabled() || !validateForm(this, form()))
        return;
    const std::optional<double> quantity = parseNum(m_quantity->text());
    if (!quantity)
        return;
    // A price that does not parse, such as an empty box, goes on as an empty optional and ends up
    // as null in the request body. The quantity has no such fallback and must parse.
    auto task = m_cubit->submit(*quantity, parseNum(m_price->text()), m_details->text().trimmed());
    // A QCoro task starts running when it is called and goes on after its Task object is
    // destroyed, so the result can be dropped here; the outcome arrives through render().
    Q_UNUSED(task);
}

AdjustStockDialog *showAdjustStockDialog(QWidget *context, ItemsRepository &repository, const Item &item)
{
    auto *dialog = new AdjustStockDialog(repository, item, context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_adjust_stock_dialog.cpp"
