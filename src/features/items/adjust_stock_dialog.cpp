#include "features/items/adjust_stock_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/notices.h"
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
    suffix->setStyleSheet(u"color: #6B7280;"_s);
    row->addWidget(edit, 1);
    row->addWidget(suffix);
    layout->addWidget(caption);
    layout->addLayout(row);
    *suffixOut = suffix;
    return edit;
}

} // namespace

AdjustStockDialog::AdjustStockDialog(ItemsRepository &repository, const Item &item, QWidget *parent)
    : QDialog(parent)
    , m_cubit(std::make_shared<AdjustStockCubit>(repository, item.id))
{
    setWindowTitle(u"Stock Adjustment"_s);
    setFixedWidth(460);
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(u"Stock Adjustment"_s, this);
    heading->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
    outer->addWidget(heading);

    m_form = new QWidget(this);
    auto *layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString unit = item.unit.value_or(QString());
    m_summary = new QLabel(item.name + u" · current stock "_s + qty(item.stockQty) + u" "_s + unit, m_form);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto *switchRow = new QHBoxLayout;
    m_add = new QPushButton(u"Add Stock"_s, m_form);
    m_reduce = new QPushButton(u"Reduce Stock"_s, m_form);
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {m_add, m_reduce}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        AppButtons::apply(b, AppButtons::Style::outlined);
        group->addButton(b);
        switchRow->addWidget(b);
    }
    connect(m_add, &QPushButton::clicked, this, [this] { m_cubit->typeChanged(u"add"_s); });
    connect(m_reduce, &QPushButton::clicked, this, [this] { m_cubit->typeChanged(u"reduce"_s); });
    layout->addLayout(switchRow);

    m_date = new DateField(
        u"Adjustment Date"_s, m_cubit->state().date,
        [this](const QString &iso) { m_cubit->dateChanged(iso); }, m_form);
    layout->addWidget(m_date);

    m_quantity = boxWithSuffix(u"Total Qty *"_s, u"quantity"_s, &m_quantitySuffix, layout, m_form);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_quantitySuffix->setText(unit);
    m_quantitySuffix->setVisible(!unit.isEmpty());
    FieldValidator::attach(m_quantity,
                           Validators::number(u"Quantity"_s, {.required = true, .positive = true}));
    m_price = boxWithSuffix(u"At Price"_s, u"price"_s, &m_priceSuffix, layout, m_form);
    m_price->setText(numText(item.purchasePrice));
    m_priceSuffix->setText(unit.isEmpty() ? QString() : u"/ "_s + unit);
    m_priceSuffix->setVisible(!unit.isEmpty());
    FieldValidator::attach(m_price, Validators::number(u"Price"_s, {.nonNegative = true}));
    auto *detailsCaption = new QLabel(u"Details"_s, m_form);
    m_details = new QLineEdit(m_form);
    m_details->setObjectName(u"details"_s);
    m_details->setAccessibleName(u"Details"_s);
    detailsCaption->setBuddy(m_details);
    layout->addWidget(detailsCaption);
    layout->addWidget(m_details);

    outer->addWidget(FormKeys::scope(
        m_form, [this] { save(); }, [this] { reject(); }, this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(u"Cancel"_s, this);
    AppButtons::apply(cancel, AppButtons::Style::text);
    m_save = new QPushButton(u"Save"_s, this);
    AppButtons::apply(m_save, AppButtons::Style::filled);
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AdjustStockDialog::save);
    FormKeys::buttonsLast(m_form, {cancel, m_save});
    FormKeys::submitFromLastField(m_form, [this] { save(); });

    m_cubit.bind(this, &AdjustStockDialog::render);
    render();
    // The quantity is what the user came to type.
    QMetaObject::invokeMethod(
        this, [this] { m_quantity->setFocus(); }, Qt::QueuedConnection);
}

void AdjustStockDialog::render()
{
    const AdjustStockState &s = m_cubit->state();
    const bool adding = s.type == u"add"_s;
    m_add->setChecked(adding);
    m_reduce->setChecked(!adding);
    AppButtons::apply(m_add, adding ? AppButtons::Style::tonal : AppButtons::Style::outlined);
    AppButtons::apply(m_reduce, adding ? AppButtons::Style::outlined : AppButtons::Style::tonal);
    m_date->setValue(s.date);
    m_save->setEnabled(s.status != SubmitStatus::submitting);
    if (s.status == m_lastStatus)
        return;
    m_lastStatus = s.status;
    if (s.status == SubmitStatus::success) {
        showSuccess(parentWidget() ? parentWidget() : this, u"Stock adjusted"_s);
        accept();
    } else if (s.status == SubmitStatus::failure) {
        showError(this, s.error.value_or(QString()));
    }
}

void AdjustStockDialog::save()
{
    if (!m_save->isEnabled() || !validateForm(this, m_form))
        return;
    const std::optional<double> quantity = parseNum(m_quantity->text());
    if (!quantity)
        return;
    auto task = m_cubit->submit(*quantity, parseNum(m_price->text()), m_details->text().trimmed());
    Q_UNUSED(task);
}

AdjustStockDialog *showAdjustStockDialog(QWidget *context, ItemsRepository &repository, const Item &item)
{
    auto *dialog = new AdjustStockDialog(repository, item, context);
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane
