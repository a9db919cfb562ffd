/*
 * Builds the item dialog by hand and keeps it in step with its cubit. Choices go to the cubit as
 * they are made, and each state change comes back through render(), which redraws everything
 * except the texts of the boxes. Those live in the line edits, found by key, and are gathered only
 * when a save starts. The outcome of a save or delete also arrives as a state: render() ends in
 * react(), which shows the notice and closes or empties the form. build() has to run before fill()
 * and render(), since both use its widgets without checking them.
 */
#include "features/items/item_form_dialog.h"

#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/skip_on_enter.h"
#include "data/models/gst.h"
#include "features/items/catalog_cubit.h"
#include "features/items/catalog_dialogs.h"
#include "shared/app_icons.h"
#include "shared/close_button.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/field_validator.h"
#include "shared/form_keys.h"
#include "shared/format.h"
#include "shared/helper_text.h"
#include "shared/image_slot.h"
#include "shared/inline_spinner.h"
#include "shared/notices.h"
#include "shared/number_input.h"
#include "shared/open_dialog.h"
#include "shared/plain_scroll_area.h"
#include "shared/wheel_guard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Marks the last entry of the category and unit lists. It is compared with the entry's data, so no
// category id or unit short name may equal it.
const QString kAddNew = u"+add"_s;

// The texts handed over as they are (trimmed) and the boxes read as numbers.
const QStringList kTextKeys {u"name"_s, u"hsnCode"_s, u"itemCode"_s, u"location"_s};
// typedValues() looks up a box for each of these keys without a null check, so a key may be listed
// here only if build() adds a box for it. The cubit reads the values under the same keys.
const QStringList kNumberKeys {
    u"salePrice"_s,  u"saleDiscount"_s, u"wholesalePrice"_s, u"wholesaleMinQty"_s, u"purchasePrice"_s,
    u"openingQty"_s, u"openingPrice"_s, u"minStock"_s,       u"cessRate"_s,        u"mrp"_s};

QString rateLabel(double rate)
{
    return u"GST@"_s + numText(rate) + u"%"_s;
}

// Each label needs a value at the same position in `values`; the value becomes the entry's data.
// Two empty lists give an empty box to be filled later.
QComboBox *choice(const QStringList &labels, const QStringList &values, const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    for (int i = 0; i < labels.size(); ++i)
        combo->addItem(labels.at(i), values.at(i));
    combo->setAccessibleName(name);
    WheelGuard::install();
    return combo;
}

QWidget *captioned(const QString &caption, QWidget *input, QWidget *parent)
{
    auto *frame = new QWidget(parent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The label is made before the input moves into the frame. It is therefore the first label
    // found there, which render() relies on when it rewrites a caption.
    auto *label = new QLabel(caption, frame);
    label->setBuddy(input);
    // A name set earlier wins. This matters for the boxes captioned with a single blank, which
    // would otherwise be announced as nothing.
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(caption);
    input->setParent(frame);
    layout->addWidget(label);
    layout->addWidget(input);
    return frame;
}

// The layout is a QVBoxLayout, and callers cast panel()->layout() to that type to add their rows.
// Changing it here means changing those casts.
QWidget *panel(const QString &title, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"panel"_s);
    AppSurface::set(frame, AppSurface::Kind::outline);
    auto *layout = new QVBoxLayout(frame);
    auto *heading = new QLabel(title, frame);
    AppText::setRole(heading, AppText::Role::strong);
    layout->addWidget(heading);
    return frame;
}

} // namespace

// The cubit is built from m_services, as `services` has been moved from by then; m_services must
// therefore be declared before m_cubit. `item` is copied into the cubit, so fill() can still read
// it. The boxes are filled before the state is bound and drawn.
ItemFormDialog::ItemFormDialog(ItemsServices services, std::optional<Item> item, const QString &type,
                               QWidget *parent)
    : QDialog(parent)
    , m_services(std::move(services))
    , m_cubit(std::make_shared<ItemFormCubit>(*m_services.items, item, type, m_services.settings()))
{
    m_discardGuard = new DiscardGuard(this);
    // The guard asks for this at the moment of closing, so it sees the status of that moment and
    // not the one at construction.
    m_discardGuard->setSavingWhen([this] { return m_cubit->state().status == SubmitStatus::submitting; });
    setWindowModality(Qt::WindowModal);
    build();
    fill(item);
    m_cubit.bind(this, &ItemFormDialog::render);
    // The lists of categories and units can change while the form is open, for instance when one
    // is added from here.
    if (m_services.catalog)
        connect(m_services.catalog.get(), &HolderBase::changed, this, &ItemFormDialog::renderCatalog);
    render();
    // Only a new item starts in the first field.
    if (!item)
        FormKeys::focusFirstFieldOnShow(this);
}

// When the guard takes over, it closes through the callback, which goes straight to the base
// class; calling this method again would ask a second time.
void ItemFormDialog::reject()
{
    if (!m_discardGuard->askBeforeClosing([this] { QDialog::reject(); }))
        QDialog::reject();
}

ItemFormDialog::~ItemFormDialog() = default;

// Makes a captioned box without any check and registers it under `key`. The frame has no parent
// yet: it gets one when `row` becomes part of a widget's layout.
QLineEdit *ItemFormDialog::addBox(const QString &key, const QString &label, QBoxLayout *row)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(key);
    edit->setAccessibleName(label);
    QWidget *frame = captioned(label, edit, nullptr);
    row->addWidget(frame, 1);
    m_boxes.insert(key, edit);
    m_boxFrames.insert(key, frame);
    return edit;
}

// Adds a box with a validator. A non-empty prefix also limits the typing to numbers, so it is
// meant for prices.
QLineEdit *ItemFormDialog::addBox(const QString &key, const QString &label, QBoxLayout *row, ItemBox check,
                                  const QString &prefix)
{
    QLineEdit *edit = addBox(key, label, row);
    if (!prefix.isEmpty()) {
        acceptOnlyNumbers(edit); // the prices
        // The prefix sits in the box, before the text.
        auto *prefixLabel = new QLabel(prefix, edit);
        AppText::setRole(prefixLabel, AppText::Role::muted);
        prefixLabel->move(8, 0);
        prefixLabel->setFixedHeight(edit->sizeHint().height());
        // Moves the typed text to the right of the prefix. placeSuffixes() has to keep this left
        // margin, as the opening price has both a prefix and a suffix.
        edit->setTextMargins(prefixLabel->sizeHint().width() + 4, 0, 0, 0);
    }
    // The check reads the cubit each time it runs, so it follows the type, the wholesale switch
    // and the discount type without being attached again.
    ItemFormCubit *cubit = m_cubit.get();
    m_validators[key] =
        FieldValidator::attach(edit, [check, cubit, key](const QVariant &value) -> std::optional<QString> {
            // The wholesale boxes count only while a wholesale price is given.
            if ((key == u"wholesalePrice"_s || key == u"wholesaleMinQty"_s) && !cubit->state().wholesale)
                return std::nullopt;
            // A box the chosen type does not show holds nothing the save sends: the stock of a product,
            // the reminder of a service.
            const bool product = cubit->state().isProduct();
            const bool stockBox =
                check == ItemBox::openingQty || check == ItemBox::openingPrice || check == ItemBox::minStock;
            // These are the boxes render() hides. A bad text in one of them must not stop a save,
            // because the user could not see what to correct. For example, letters left in the
            // opening quantity no longer count once the type is switched to service.
            if ((stockBox && !product)
                || (check == ItemBox::serviceReminder
                    && (product || !cubit->settings().serviceRemindersEnabled)))
                return std::nullopt;
            return itemBoxProblem(check, value.toString(), cubit->state().discountType);
        });
    return edit;
}

// Creates the widgets in the order they appear and wires them to the cubit. The combo boxes are
// connected through activated, which Qt sends only for a pick by the user, so the setCurrentIndex
// calls in render() do not come back as new choices.
void ItemFormDialog::build()
{
    const FirmSettings &settings = m_cubit->settings();
    const std::optional<Item> &item = m_cubit->item();
    auto *outer = new QVBoxLayout(this);

    // Header: title, the product / service switch and the close button.
    auto *header = new QHBoxLayout;
    m_title = new QLabel(item ? u"Edit Item"_s : u"Add Item"_s, this);
    setWindowTitle(m_title->text());
    AppText::setRole(m_title, AppText::Role::title);
    header->addWidget(m_title);
    header->addStretch();
    m_product = new QPushButton(u"Product"_s, this);
    m_service = new QPushButton(u"Service"_s, this);
    // A button group is exclusive by default, so one of the two types stays checked.
    auto *types = new QButtonGroup(this);
    for (QPushButton *b : {m_product, m_service}) {
        b->setCheckable(true);
        // In a QDialog push buttons are auto-default, and Enter in a text box would press one of
        // them. The form handles its save keys itself, so this is switched off for its push
        // buttons.
        b->setAutoDefault(false);
        AppButtons::apply(b, AppButtons::Style::outlined);
        types->addButton(b);
        header->addWidget(b);
    }
    // clicked is not sent by setChecked, so render() can set the switch without getting back here.
    connect(m_product, &QPushButton::clicked, this, [this] { chooseType(u"product"_s); });
    connect(m_service, &QPushButton::clicked, this, [this] { chooseType(u"service"_s); });
    QToolButton *close = addCloseButton(header, this);
    close->setIcon(AppIcons::named(u"close"_s));
    close->setAutoRaise(true);
    outer->addLayout(header);

    QScrollArea *scroll = plainScrollArea(this);
    // The parent of all form content; validation, clearing of marks and the search for the first
    // field work on this widget.
    m_form = new QWidget(scroll);
    auto *body = new QVBoxLayout(m_form);

    // Row 1: name, HSN, unit.
    auto *row1 = new QHBoxLayout;
    // Rows listed in m_rows are stacked vertically when the window is narrow, see placeRows().
    m_rows << row1;
    addBox(u"name"_s, u"Item Name *"_s, row1, ItemBox::name);
    QLineEdit *hsn = addBox(u"hsnCode"_s, u"Item HSN"_s, row1, ItemBox::hsn);
    hsn->setInputMethodHints(Qt::ImhDigitsOnly);
    // Left empty here; renderCatalog() fills it, and the category box below, from the catalog.
    m_unit = choice({}, {}, u"Unit"_s, nullptr);
    row1->addWidget(captioned(u"Unit"_s, m_unit, nullptr), 1);
    connect(m_unit, &QComboBox::activated, this, &ItemFormDialog::unitPicked);
    body->addLayout(row1);

    // Row 2: category, item code with "Assign Code", the service reminder.
    auto *row2 = new QHBoxLayout;
    m_rows << row2;
    m_category = choice({}, {}, u"Category"_s, nullptr);
    row2->addWidget(captioned(u"Category"_s, m_category, nullptr), 1);
    connect(m_category, &QComboBox::activated, this, &ItemFormDialog::categoryPicked);
    // Added without a check, so m_validators has no entry for this key.
    QLineEdit *code = addBox(u"itemCode"_s, u"Item Code"_s, row2);
    auto *assign = new QPushButton(u"Assign Code"_s, code);
    AppButtons::apply(assign, AppButtons::Style::text);
    assign->setAutoDefault(false);
    assign->setObjectName(u"assignCode"_s);
    assign->setAccessibleName(u"Assign Code"_s);
    // A layout on the line edit itself keeps the button at the right end of the box at any width.
    auto *codeLayout = new QHBoxLayout(code);
    codeLayout->setContentsMargins(0, 0, 2, 0);
    codeLayout->addStretch();
    // Inside the box the button would pass for the box itself: Enter goes on from the code to the sale
    // price, Tab still reaches the button.
    codeLayout->addWidget(new SkipOnEnter(assign, code));
    // Keeps a long code from running underneath the button.
    code->setTextMargins(0, 0, assign->sizeHint().width(), 0);
    connect(assign, &QPushButton::clicked, this, &ItemFormDialog::assignCode);
    auto *reminderRow = new QHBoxLayout;
    QLineEdit *reminder =
        addBox(u"serviceReminderDays"_s, u"Service reminder after"_s, reminderRow, ItemBox::serviceReminder);
    reminder->setInputMethodHints(Qt::ImhDigitsOnly);
    // Box, "days" and helper text share one frame so that render() can hide them together. The
    // inner row is not in m_rows, so "days" stays beside its box in a narrow window too.
    m_reminderFrame = new QWidget;
    auto *reminderColumn = new QVBoxLayout(m_reminderFrame);
    reminderColumn->setContentsMargins(0, 0, 0, 0);
    reminderRow->addWidget(new QLabel(u"days"_s));
    reminderColumn->addLayout(reminderRow);
    reminderColumn->addWidget(new HelperText(u"Reminds you this long after each sale"_s));
    row2->addWidget(m_reminderFrame, 1);
    body->addLayout(row2);

    // A picked image takes the same way as the other choices: to the cubit, and back into the slot
    // through render().
    m_image = new ImageSlot(
        *m_services.files, *m_services.dialogs, u"Item image"_s, std::nullopt,
        [this](const std::optional<QString> &id) { m_cubit->imageChanged(id); }, 120, 90,
        AppIcons::named(u"image"_s), m_form);
    body->addWidget(m_image, 0, Qt::AlignLeft);

    // Pricing.
    m_pricing = new QWidget;
    auto *pricing = new QVBoxLayout(m_pricing);
    QWidget *sale = panel(u"Sale Price"_s, m_pricing);
    auto *saleLayout = static_cast<QVBoxLayout *>(sale->layout());
    auto *saleRow = new QHBoxLayout;
    m_rows << saleRow;
    addBox(u"salePrice"_s, u"Sale Price"_s, saleRow, ItemBox::salePrice, u"₹ "_s);
    m_saleTax = choice({u"Without Tax"_s, u"With Tax"_s}, {u"0"_s, u"1"_s}, u"Sale price tax"_s, nullptr);
    // The blank caption takes up the height of a real one, so the combo box lines up with the
    // price box beside it.
    saleRow->addWidget(captioned(u" "_s, m_saleTax, nullptr), 1);
    // The position carries the meaning: 0 is without tax, 1 is with tax. render() sets the index
    // by the same rule, so the order of the entries must not change on its own.
    connect(m_saleTax, &QComboBox::activated, this, [this](int i) { m_cubit->saleTaxChanged(i == 1); });
    saleLayout->addLayout(saleRow);
    auto *discountRow = new QHBoxLayout;
    m_rows << discountRow;
    QLineEdit *discount =
        addBox(u"saleDiscount"_s, u"Disc. On Sale Price"_s, discountRow, ItemBox::saleDiscount);
    m_discountType =
        choice({u"Percentage"_s, u"Amount"_s}, {u"percent"_s, u"amount"_s}, u"Discount type"_s, nullptr);
    discountRow->addWidget(captioned(u" "_s, m_discountType, nullptr), 1);
    // The cubit gets the new type first, because the validator reads it from there. An amount of
    // 150 is then checked again under the percentage limit as soon as the type changes. An empty
    // box is left alone.
    connect(m_discountType, &QComboBox::activated, this, [this, discount](int i) {
        m_cubit->discountTypeChanged(m_discountType->itemData(i).toString());
        // The limit of the discount follows its type.
        if (!discount->text().isEmpty()) {
            if (FieldValidator *validator = m_validators.value(u"saleDiscount"_s))
                validator->validate();
        }
    });
    saleLayout->addLayout(discountRow);
    // The row sits in a widget of its own so that both boxes and the remove button can be hidden
    // at once.
    m_wholesaleRow = new QWidget(sale);
    auto *wholesale = new QHBoxLayout(m_wholesaleRow);
    wholesale->setContentsMargins(0, 0, 0, 0);
    m_rows << wholesale;
    addBox(u"wholesalePrice"_s, u"Wholesale Price"_s, wholesale, ItemBox::wholesalePrice, u"₹ "_s);
    addBox(u"wholesaleMinQty"_s, u"Minimum Wholesale Qty"_s, wholesale, ItemBox::wholesaleMinQty);
    auto *dropWholesale = new QToolButton(m_wholesaleRow);
    dropWholesale->setIcon(AppIcons::named(u"close"_s));
    dropWholesale->setToolTip(u"Remove wholesale price"_s);
    dropWholesale->setAccessibleName(u"Remove wholesale price"_s);
    dropWholesale->setAutoRaise(true);
    // The typed wholesale numbers stay in the hidden boxes: they return if the row is opened
    // again, and until then the save sends null for them.
    connect(dropWholesale, &QToolButton::clicked, this, [this] { m_cubit->wholesaleToggled(false); });
    wholesale->addWidget(dropWholesale);
    saleLayout->addWidget(m_wholesaleRow);
    m_addWholesale = new QPushButton(u"Add Wholesale Price"_s, sale);
    AppButtons::apply(m_addWholesale, AppButtons::Style::text);
    m_addWholesale->setAutoDefault(false);
    connect(m_addWholesale, &QPushButton::clicked, this, [this] { m_cubit->wholesaleToggled(true); });
    saleLayout->addWidget(m_addWholesale, 0, Qt::AlignLeft);
    pricing->addWidget(sale);

    auto *mrpRow = new QHBoxLayout;
    addBox(u"mrp"_s, u"MRP"_s, mrpRow, ItemBox::mrp, u"₹ "_s);
    // The same frame that addBox() has just registered, so this must come after that call.
    m_mrpFrame = m_boxFrames.value(u"mrp"_s);
    mrpRow->addStretch(1);
    pricing->addLayout(mrpRow);

    auto *sides = new QHBoxLayout;
    m_rows << sides;
    QWidget *purchase = panel(u"Purchase Price"_s, m_pricing);
    auto *purchaseRow = new QHBoxLayout;
    m_rows << purchaseRow;
    addBox(u"purchasePrice"_s, u"Purchase Price"_s, purchaseRow, ItemBox::purchasePrice, u"₹ "_s);
    m_purchaseTax =
        choice({u"Without Tax"_s, u"With Tax"_s}, {u"0"_s, u"1"_s}, u"Purchase price tax"_s, nullptr);
    purchaseRow->addWidget(captioned(u" "_s, m_purchaseTax, nullptr), 1);
    connect(m_purchaseTax, &QComboBox::activated, this,
            [this](int i) { m_cubit->purchaseTaxChanged(i == 1); });
    static_cast<QVBoxLayout *>(purchase->layout())->addLayout(purchaseRow);
    sides->addWidget(purchase, 1);
    QWidget *taxes = panel(u"Taxes"_s, m_pricing);
    auto *taxLayout = static_cast<QVBoxLayout *>(taxes->layout());
    // "None" has empty data, and the handler below turns empty data into no rate. A rate of 0
    // would have the data of a number and so stays apart from "None".
    QStringList rateLabels {u"None"_s};
    QStringList rateValues {QString()};
    for (double rate : gstRateChoices()) {
        rateLabels << rateLabel(rate);
        // render() finds the chosen rate by comparing texts, so both places have to write it with
        // numText.
        rateValues << numText(rate);
    }
    m_taxRate = choice(rateLabels, rateValues, u"Tax Rate"_s, nullptr);
    taxLayout->addWidget(captioned(u"Tax Rate"_s, m_taxRate, nullptr));
    connect(m_taxRate, &QComboBox::activated, this, [this](int i) {
        const QString value = m_taxRate->itemData(i).toString();
        m_cubit->gstRateChanged(value.isEmpty() ? std::nullopt : parseNum(value));
    });
    auto *cessRow = new QHBoxLayout;
    addBox(u"cessRate"_s, u"Compensation Cess %"_s, cessRow, ItemBox::cessRate);
    m_cessFrame = m_boxFrames.value(u"cessRate"_s);
    taxLayout->addLayout(cessRow);
    sides->addWidget(taxes, 1);
    pricing->addLayout(sides);
    pricing->addStretch();

    // Stock.
    m_stock = new QWidget;
    auto *stock = new QVBoxLayout(m_stock);
    auto *stockRow1 = new QHBoxLayout;
    m_rows << stockRow1;
    QLineEdit *openingQty = addBox(u"openingQty"_s, u"Opening Quantity"_s, stockRow1, ItemBox::openingQty);
    // The unit labels are children of their line edits; placeSuffixes() gets the edit back through
    // parentWidget().
    m_openingQtySuffix = new QLabel(openingQty);
    QLineEdit *atPrice = addBox(u"openingPrice"_s, u"At Price"_s, stockRow1, ItemBox::openingPrice, u"₹ "_s);
    m_atPriceSuffix = new QLabel(atPrice);
    m_openingDate = new DateField(u"As Of Date"_s, m_cubit->state().openingDate,
                                  [this](const QString &iso) { m_cubit->openingDateChanged(iso); });
    stockRow1->addWidget(m_openingDate, 1);
    stock->addLayout(stockRow1);
    auto *stockRow2 = new QHBoxLayout;
    m_rows << stockRow2;
    QLineEdit *minStock = addBox(u"minStock"_s, u"Min Stock To Maintain"_s, stockRow2, ItemBox::minStock);
    m_minStockSuffix = new QLabel(minStock);
    // captioned() gives each frame a QVBoxLayout, which is what this cast counts on; the hint ends
    // up below the box.
    static_cast<QVBoxLayout *>(m_boxFrames.value(u"minStock"_s)->layout())
        ->addWidget(new HelperText(u"Shows a low-stock alert at or below this"_s));
    addBox(u"location"_s, u"Location"_s, stockRow2);
    stock->addLayout(stockRow2);
    stock->addStretch();
    for (QLabel *suffix : {m_openingQtySuffix, m_atPriceSuffix, m_minStockSuffix}) {
        AppText::setRole(suffix, AppText::Role::muted);
        // The filter goes on the line edit and not on the label, as it is the edit's resize that
        // moves the label.
        suffix->parentWidget()->installEventFilter(this);
    }

    m_pricingHeading = new QLabel(u"Pricing"_s, m_form);
    AppText::setRole(m_pricingHeading, AppText::Role::strong);
    body->addWidget(m_pricingHeading);
    m_tabs = new QTabWidget(m_form);
    // The order matters: render() and chooseType() address Pricing as tab 0 and Stock as tab 1.
    m_tabs->addTab(m_pricing, u"Pricing"_s);
    m_tabs->addTab(m_stock, u"Stock"_s);
    body->addWidget(m_tabs, 1);
    // Comes after the content has its layout, as QScrollArea requires.
    scroll->setWidget(m_form);

    // Footer.
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    // The doubled ampersand shows as a single one; a lone "&" would mark a shortcut letter.
    m_secondary = new QPushButton(item ? u"Delete"_s : u"Save && New"_s, this);
    AppButtons::apply(m_secondary,
                      item ? AppButtons::Style::destructiveOutlined : AppButtons::Style::outlined);
    m_primary = new QPushButton(item ? u"Update"_s : u"Save"_s, this);
    AppButtons::apply(m_primary, AppButtons::Style::filled);
    m_primary->setAutoDefault(false);
    m_secondary->setAutoDefault(false);
    // Measured while the button still has its text. render() empties the text during a save, and
    // without this minimum the button could shrink around the spinner.
    m_primary->setMinimumWidth(m_primary->sizeHint().width());
    auto *spinnerLayout = new QHBoxLayout(m_primary);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new InlineSpinner(Qt::white, m_primary);
    m_spinner->hide();
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    footer->addWidget(m_secondary);
    footer->addWidget(m_primary);
    // The footer is added before the form, which is then inserted at position 1, between the
    // header and the footer.
    outer->addLayout(footer);
    connect(m_primary, &QPushButton::clicked, this, [this] { save(false); });
    // The second button has two roles that never mix: delete for an existing item, save and start
    // over for a new one.
    if (item)
        connect(m_secondary, &QPushButton::clicked, this, &ItemFormDialog::askDelete);
    else
        connect(m_secondary, &QPushButton::clicked, this, [this] { save(true); });

    // The save keys press the primary button; Escape closes.
    outer->insertWidget(1,
                        FormKeys::scope(
                            scroll, [this] { save(false); }, [this] { reject(); }, this),
                        1);
    FormKeys::buttonsLast(m_form, {m_secondary, m_primary});

    Q_UNUSED(settings);
    Q_UNUSED(discount);
    resize(900, 720);
}

// Writes only the line edits; the combo boxes, date and image are drawn from the state by
// render(). With no item it just empties the boxes, which is how "Save & New" starts over.
void ItemFormDialog::fill(const std::optional<Item> &item)
{
    for (QLineEdit *edit : std::as_const(m_boxes))
        edit->clear();
    if (!item)
        return;
    const auto setText = [this](const QString &key, const QString &text) {
        // The key must be one that build() has added, as a missing box would be a null pointer
        // here.
        m_boxes.value(key)->setText(text);
    };
    setText(u"name"_s, item->name);
    setText(u"hsnCode"_s, item->hsnCode.value_or(QString()));
    setText(u"itemCode"_s, item->itemCode.value_or(QString()));
    setText(u"salePrice"_s, numText(item->salePrice));
    // A discount of 0 shows as an empty box, while a sale price of 0 is written out. Nothing is
    // lost, since the cubit sends an empty discount as 0 again.
    setText(u"saleDiscount"_s, item->saleDiscount == 0 ? QString() : numText(item->saleDiscount));
    setText(u"wholesalePrice"_s, item->wholesalePrice ? numText(item->wholesalePrice) : QString());
    setText(u"wholesaleMinQty"_s, item->wholesaleMinQty ? numText(item->wholesaleMinQty) : QString());
    setText(u"purchasePrice"_s, numText(item->purchasePrice));
    setText(u"openingQty"_s, item->openingQty == 0 ? QString() : numText(item->openingQty));
    setText(u"openingPrice"_s, item->openingPrice ? numText(item->openingPrice) : QString());
    setText(u"minStock"_s, item->minStock ? numText(item->minStock) : QString());
    setText(u"location"_s, item->location.value_or(QString()));
    setText(u"serviceReminderDays"_s,
            item->serviceReminderDays ? QString::number(*item->serviceReminderDays) : QString());
    setText(u"cessRate"_s, item->cessRate ? numText(item->cessRate) : QString());
    setText(u"mrp"_s, item->mrp ? numText(item->mrp) : QString());
}

// Redraws the whole dialog from the state and may run any number of times. It never writes the
// texts of the boxes, so what the user is typing survives each change.
void ItemFormDialog::render()
{
    const ItemFormState &s = m_cubit->state();
    const FirmSettings &settings = m_cubit->settings();
    const std::optional<Item> &item = m_cubit->item();
    const bool product = s.isProduct();

    m_product->setChecked(product);
    m_service->setChecked(!product);
    // The chosen side of the switch stands out.
    AppButtons::apply(m_product, product ? AppButtons::Style::tonal : AppButtons::Style::outlined);
    AppButtons::apply(m_service, product ? AppButtons::Style::outlined : AppButtons::Style::tonal);
    // The first label in the frame is the caption. The accessible name has to follow it, as
    // captioned() set it only once.
    m_boxFrames.value(u"name"_s)->findChild<QLabel *>()->setText(product ? u"Item Name *"_s
                                                                         : u"Service Name *"_s);
    m_boxes.value(u"name"_s)->setAccessibleName(product ? u"Item Name *"_s : u"Service Name *"_s);
    m_boxFrames.value(u"hsnCode"_s)
        ->findChild<QLabel *>()
        ->setText(product ? u"Item HSN"_s : u"Service SAC"_s);
    m_boxes.value(u"hsnCode"_s)->setAccessibleName(product ? u"Item HSN"_s : u"Service SAC"_s);
    m_reminderFrame->setVisible(!product && settings.serviceRemindersEnabled);
    m_image->setCaption(product ? u"Item image"_s : u"Service image"_s);
    m_image->setFileId(s.imageFileId);

    m_tabs->setTabVisible(1, product);
    m_tabs->tabBar()->setVisible(product);
    // With the tab bar hidden for a service, this heading takes its place.
    m_pricingHeading->setVisible(!product);
    // Stock may be the current page when the type changes, so the form goes back to Pricing.
    if (!product)
        m_tabs->setCurrentIndex(0);

    m_saleTax->setCurrentIndex(s.saleIncludesTax ? 1 : 0);
    m_purchaseTax->setCurrentIndex(s.purchaseIncludesTax ? 1 : 0);
    // findData gives -1 for a value that is not listed, and an index of -1 would leave the box
    // blank; the maximum turns it into 0, the first entry.
    m_discountType->setCurrentIndex(std::max(0, m_discountType->findData(s.discountType)));
    m_taxRate->setCurrentIndex(s.gstRate ? std::max(0, m_taxRate->findData(numText(s.gstRate))) : 0);
    m_wholesaleRow->setVisible(s.wholesale);
    // The firm's setting governs only the offer to add a wholesale price. An item that already has
    // one keeps its row.
    m_addWholesale->setVisible(!s.wholesale && settings.wholesalePriceEnabled);
    // This and the next condition match those in the cubit's body(), so a box is on show exactly
    // when its key is sent. Change them together.
    m_mrpFrame->setVisible(settings.mrpEnabled || (item && item->mrp));
    m_cessFrame->setVisible(settings.cessEnabled || (item && item->cessRate));
    m_openingDate->setValue(s.openingDate);
    const QString unit = s.unit.value_or(QString());
    m_openingQtySuffix->setText(unit);
    m_minStockSuffix->setText(unit);
    // For the unit "kg" the quantities show "kg" and the price shows "/ kg"; without a unit all
    // three stay empty.
    m_atPriceSuffix->setText(unit.isEmpty() ? QString() : u"/ "_s + unit);
    // Runs after the texts are set, because the width of each label decides its place and the
    // margin.
    placeSuffixes();

    const bool submitting = s.status == SubmitStatus::submitting;
    m_primary->setEnabled(!submitting);
    m_secondary->setEnabled(!submitting);
    // A small spinner stands in for the text while the save or delete runs.
    m_primary->setText(submitting ? QString() : (item ? u"Update"_s : u"Save"_s));
    m_spinner->setVisible(submitting);
    // Called on each render, but returns early when neither the choices nor the list sizes have
    // changed.
    renderCatalog();
    // Comes last, since it may close the dialog or empty the form, and everything should be drawn
    // by then.
    react();
}

void ItemFormDialog::renderCatalog()
{
    const ItemFormState &s = m_cubit->state();
    // Without a catalog the lists still work: they hold "None", the entry for adding, and a unit
    // the item already carries.
    const CatalogState catalog = m_services.catalog ? m_services.catalog->state() : CatalogState {};
    // Built afresh only when the chosen ids or the number of choices change.
    const QString shape = s.categoryId.value_or(u"-"_s) + u"|"_s + QString::number(catalog.categories.size())
        + u"|"_s + s.unit.value_or(u"-"_s) + u"|"_s + QString::number(catalog.units.size());
    // For category "c1" out of 3 and no unit out of 12 the text is "c1|3|-|12". Picking another
    // category or adding a unit changes it, and typing does not, so an open list is not rebuilt
    // without need.
    if (shape == m_catalogShape)
        return;
    m_catalogShape = shape;
    {
        // Emptying and refilling moves the current index several times; the blocker silences that
        // until the end of this block.
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItem(u"None"_s, QString());
        // 0 is "None", which also stays chosen when the category id is not in the list.
        int current = 0;
        for (const Category &c : catalog.categories) {
            m_category->addItem(c.name, c.id);
            // The entry just added is the last one, so its index is the count less one.
            if (s.categoryId == c.id)
                current = m_category->count() - 1;
        }
        m_category->addItem(u"+ Add new category"_s, kAddNew);
        m_category->setCurrentIndex(current);
    }
    {
        const QSignalBlocker block(m_unit);
        m_unit->clear();
        m_unit->addItem(u"None"_s, QString());
        int current = 0;
        for (const Unit &u : catalog.units) {
            // A unit named "Kilogram" with the short name "kg" reads "Kilogram (kg)"; only the
            // short name is kept as data and compared with the state.
            m_unit->addItem(u.name + u" ("_s + u.shortName + u")"_s, u.shortName);
            if (s.unit == u.shortName)
                current = m_unit->count() - 1;
        }
        // An item may carry a unit the firm's list lacks (imported, or the unit deleted since): it shows
        // as it is, so that the form neither hides it behind "None" nor drops it on an untouched save.
        if (current == 0 && s.unit && !s.unit->isEmpty()) {
            m_unit->addItem(*s.unit, *s.unit);
            current = m_unit->count() - 1;
        }
        m_unit->addItem(u"+ Add new unit"_s, kAddNew);
        m_unit->setCurrentIndex(current);
    }
}

void ItemFormDialog::categoryPicked(int index)
{
    const QString value = m_category->itemData(index).toString();
    if (value != kAddNew) {
        m_cubit->categoryChanged(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        return;
    }
    // The category dialog answers later, when this form may be gone; the pointer is then null and
    // the answer is dropped.
    QPointer<ItemFormDialog> self(this);
    const std::optional<QString> previous = m_cubit->state().categoryId;
    // The previous choice stands until the new category is saved; cancelling puts it back on show.
    m_catalogShape.clear();
    // The box now stands on "+ Add new category" while the state has not changed, so the old shape
    // would still match and nothing would be redrawn. An emptied shape matches no real one, as
    // each contains separators.
    renderCatalog();
    showCategoryDialog(
        this, *m_services.items, std::nullopt,
        [self](const Category &saved) {
            if (self) {
                // If the catalog does not hold the new category yet, the box shows "None" for the
                // moment. When the list grows, its size changes the shape, and the rebuilt box
                // finds the id.
                self->m_cubit->categoryChanged(saved.id);
                self->m_category->setFocus();
            }
        },
        [self, previous] {
            if (self) {
                self->m_cubit->categoryChanged(previous);
                self->m_category->setFocus();
            }
        });
}

void ItemFormDialog::unitPicked(int index)
{
    const QString value = m_unit->itemData(index).toString();
    if (value != kAddNew) {
        m_cubit->unitChanged(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
        return;
    }
    // Works like the category above, but by short name. A new unit shows at once even if the
    // catalog lacks it, because renderCatalog() adds an entry for an unknown unit.
    QPointer<ItemFormDialog> self(this);
    const std::optional<QString> previous = m_cubit->state().unit;
    m_catalogShape.clear();
    renderCatalog();
    showUnitDialog(
        this, *m_services.items,
        [self](const Unit &saved) {
            if (self) {
                self->m_cubit->unitChanged(saved.shortName);
                self->m_unit->setFocus();
            }
        },
        [self, previous] {
            if (self) {
                self->m_cubit->unitChanged(previous);
                self->m_unit->setFocus();
            }
        });
}

void ItemFormDialog::chooseType(const QString &type)
{
    // Leaves the Stock page before the state change hides its tab.
    if (type == u"service"_s)
        m_tabs->setCurrentIndex(0);
    m_cubit->typeChanged(type);
    render();
}

void ItemFormDialog::assignCode()
{
    // Replaces whatever the box holds. The code is only text until the form is saved.
    m_boxes.value(u"itemCode"_s)->setText(drawItemCode(*QRandomGenerator::global()));
}

// Reads each listed box, hidden ones included; the cubit's body() decides which values count for
// the chosen type. A number box that is empty gives none rather than 0.
ItemTypedValues ItemFormDialog::typedValues() const
{
    ItemTypedValues values;
    for (const QString &key : kTextKeys)
        values.texts.insert(key, m_boxes.value(key)->text().trimmed());
    for (const QString &key : kNumberKeys)
        values.numbers.insert(key, parseNum(m_boxes.value(key)->text()));
    values.serviceReminderDays = reminderDays(m_boxes.value(u"serviceReminderDays"_s)->text());
    return values;
}

void ItemFormDialog::save(bool andNew)
{
    // The save keys get here without the button, so disabling the button alone would not stop a
    // second save.
    if (m_cubit->state().status == SubmitStatus::submitting)
        return;
    if (!validateForm(this, m_form)) {
        // A stock box with an error may lie on the page behind Pricing. The first one whose text
        // is not a number is brought into view: "abc" counts, an empty box does not. The tab is
        // switched before the focus is set, since a box on a hidden page cannot take it.
        if (m_cubit->state().isProduct()) {
            for (const QString &key : {u"openingQty"_s, u"openingPrice"_s, u"minStock"_s}) {
                QLineEdit *edit = m_boxes.value(key);
                if (!edit->text().trimmed().isEmpty() && !parseNum(edit->text())) {
                    m_tabs->setCurrentWidget(m_stock);
                    edit->setFocus();
                    break;
                }
            }
        }
        return;
    }
    m_andNew = andNew;
    // The coroutine runs on after its task object is dropped. Its outcome comes back as a state
    // change and is handled in react().
    auto task = m_cubit->save(typedValues(), andNew);
    Q_UNUSED(task);
}

void ItemFormDialog::askDelete()
{
    const std::optional<Item> &item = m_cubit->item();
    // A new item has nothing to delete, and during a save or delete the question is not asked.
    if (!item || m_cubit->state().status == SubmitStatus::submitting)
        return;
    QPointer<ItemFormDialog> self(this);
    // The deletion starts only from the callback, which may come after the form has gone, hence
    // the guarded pointer.
    confirmDelete(this, u"Do you really want to delete \""_s + item->name + u"\"?"_s, u"Delete item"_s,
                  [self] {
                      if (self) {
                          auto task = self->m_cubit->remove();
                          Q_UNUSED(task);
                      }
                  });
}

// Acts on a change of status, not on each state. render() calls it for each change, and without
// the comparison an edit after a failed save would show the old error again.
void ItemFormDialog::react()
{
    const ItemFormState &s = m_cubit->state();
    if (s.status == m_lastStatus)
        return;
    // Stored before acting, so that a render set off by the steps below returns early instead of
    // repeating them.
    m_lastStatus = s.status;
    // After a save or delete that closes the form, the notice belongs on the parent, which stays.
    // Errors and "Save & New" use the dialog itself, as it remains open.
    QWidget *context = parentWidget() ? parentWidget() : this;
    switch (s.status) {
    case SubmitStatus::failure:
        showError(this, s.error.value_or(QString()));
        break;
    case SubmitStatus::success:
        switch (s.result) {
        case ItemFormResult::saved:
            showSuccess(context, m_cubit->item() ? u"Item updated"_s : u"Item saved"_s);
            accept();
            break;
        case ItemFormResult::savedAndNew:
            showSuccess(this, u"Item saved"_s);
            // The cubit has already put the choices back to their defaults, so only the texts are
            // left to empty. The marks are cleared after that, because emptying a required box may
            // raise a new one. The guard is rearmed once the form is blank.
            fill(std::nullopt);
            clearValidation(m_form);
            m_tabs->setCurrentWidget(m_pricing);
            m_discardGuard->rearm();
            if (QWidget *first = FormKeys::firstField(m_form))
                first->setFocus();
            break;
        case ItemFormResult::deleted:
            showSuccess(context, u"Item deleted"_s);
            accept();
            break;
        case ItemFormResult::none:
            break;
        }
        break;
    default:
        break;
    }
}

// Puts each unit label at the right end of its box and reserves room for it, so that typed text
// does not run underneath.
void ItemFormDialog::placeSuffixes()
{
    for (QLabel *suffix : {m_openingQtySuffix, m_atPriceSuffix, m_minStockSuffix}) {
        auto *edit = static_cast<QLineEdit *>(suffix->parentWidget());
        const bool shown = !suffix->text().isEmpty();
        // The label has to take the size of its new text first, as the position is worked out from
        // its width.
        suffix->adjustSize();
        // In a box 200 wide a label of 20 goes to x = 172, which leaves 8 to its right.
        suffix->move(edit->width() - suffix->width() - 8, (edit->height() - suffix->height()) / 2);
        suffix->setVisible(shown);
        const QMargins m = edit->textMargins();
        // For that label of 20 the right margin is 32, so the text ends 4 before the label. The
        // left margin is kept for the currency prefix, and an empty unit gives the space back.
        edit->setTextMargins(m.left(), 0, shown ? suffix->width() + 12 : 0, 0);
    }
}

// Watches the line edits that carry a unit. The event is passed on to the base class, so the edit
// still handles its own resize.
bool ItemFormDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The unit stays at the right end of its box whatever the box's width.
    if (event->type() == QEvent::Resize)
        placeSuffixes();
    return QDialog::eventFilter(watched, event);
}

void ItemFormDialog::placeRows()
{
    // The width of the window behind the dialog decides, not that of the dialog, which is never
    // opened wider than 900.
    const QWidget *window = parentWidget() ? parentWidget()->window() : this;
    // At 759 the rows are stacked, at 760 they run side by side. showItemForm() uses the same
    // limit for the size of the dialog, so both should change together.
    const bool narrow = window->width() < 760;
    for (QBoxLayout *row : std::as_const(m_rows))
        row->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void ItemFormDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Also covers the first layout, as a dialog gets a resize event when it is first shown.
    placeRows();
}

// Opens the form over `context` and returns without waiting for the user. `onSaved` runs after
// each successful save, so "Save & New" can call it several times; a deletion does not call it.
ItemFormDialog *showItemForm(QWidget *context, const ItemsServices &services, const std::optional<Item> &item,
                             const QString &type, std::function<void(const Item &)> onSaved)
{
    auto *dialog = new ItemFormDialog(services, item, type, context);
    if (onSaved) {
        ItemFormCubit *holder = &dialog->holder();
        // Remembers the last item reported. It is shared because the handler cannot change its own
        // captures and has to keep this from one signal to the next.
        auto reported = std::make_shared<std::optional<Item>>();
        QObject::connect(holder, &HolderBase::changed, dialog, [holder, onSaved, reported] {
            const ItemFormState &s = holder->state();
            // After "Save & New" the state keeps its success and the saved item while the next one
            // is being entered, so each choice sends another signal with the same item. The
            // comparison lets it through once.
            if (s.status == SubmitStatus::success && s.saved && *reported != s.saved
                && (s.result == ItemFormResult::saved || s.result == ItemFormResult::savedAndNew)) {
                *reported = s.saved;
                onSaved(*s.saved);
            }
        });
    }
    if (QWidget *window = context ? context->window() : nullptr) {
        const bool narrow = window->width() < 760;
        // A window of 700 by 900 is covered completely. One of 800 by 600 gives a dialog of 800 by
        // 600, and one of 1400 by 1000 gives 900 by 720.
        dialog->resize(narrow ? window->size()
                              : QSize(std::min(900, window->width()), std::min(720, window->height())));
    }
    openDialog(dialog, context);
    return dialog;
}

} // namespace orvane

#include "moc_item_form_dialog.cpp"
