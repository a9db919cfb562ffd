/*
 * Shows one invoice line as an editable row: a single grid line when wide, a captioned block of
 * several grid rows when narrow. The constructor creates each cell once, arrange() only places,
 * shows and hides them, and render() brings the cubit's state into them. Edits travel the other
 * way, straight to the cubit under the line's uid. The column rules in invoice_columns are kept
 * apart from the row so that other grids can use the same shares and minimum widths. Each render()
 * also renews the keyboard commands, and the focus object is told of the item box so that it can
 * be reached by uid.
 */
#include "features/invoices/invoice_line_row.h"

#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/skip_on_enter.h"
#include "data/models/gst.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_focus.h"
#include "features/invoices/invoice_line_extras.h"
#include "features/invoices/invoice_suggestions.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/field_highlight.h"
#include "shared/format.h"
#include "shared/number_input.h"
#include "shared/wheel_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace invoice_columns {

// Relative shares of the spare width by column. The item column's 6 against the quantity's 2 gives
// it about three times the room where the minimum widths allow. The number and remove columns have
// 0 and stay at their minimum; an index out of range also gives 0.
int stretch(int column)
{
    static constexpr int widths[count] = {0, 6, 2, 2, 3, 2, 3, 3, 2, 3, 0};
    return column >= 0 && column < count ? widths[column] : 0;
}

// The least widths before any content is measured. The first matches the fixed width of the number
// label, and the 36s match the minimum that loosen() sets on the cells.
Widths baseWidths()
{
    return {28, 36, 36, 36, 36, 36, 36, 36, 36, 36, 34};
}

// Applies shares and minimums to a grid whose columns follow the wide order. Columns 5 and 6
// belong to discounts, 7 and 8 to tax.
void apply(QGridLayout *grid, const Widths &least, bool discounts, bool gst)
{
    for (int c = 0; c < count; ++c) {
        // QGridLayout keeps a column's stretch and minimum even when its cells are hidden, so both
        // must be zeroed or a gap remains. With discounts off, columns 5 and 6 give up 2 + 3 of
        // the 26 shares to the others.
        const bool hidden = (!discounts && (c == 5 || c == 6)) || (!gst && (c == 7 || c == 8));
        grid->setColumnStretch(c, hidden ? 0 : stretch(c));
        grid->setColumnMinimumWidth(c, hidden ? 0 : least.at(size_t(c)));
    }
}

} // namespace invoice_columns

namespace {

// Column numbers of the wide layout. They must keep the order of the tables in stretch() and
// baseWidths(), which are indexed by the same numbers.
constexpr int kNumber = 0, kItem = 1, kQty = 2, kUnit = 3, kPrice = 4, kPct = 5, kDisc = 6, kGst = 7,
              kTax = 8, kAmount = 9, kRemove = 10;

// The Ignored policy keeps a cell's size hint out of the layout. Otherwise a long name or unit
// would widen the column in this row alone and it would no longer line up with its neighbours.
void loosen(QWidget *widget)
{
    widget->setMinimumWidth(36);
    widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
}

// How wide `box` must be to show its present entry whole (its list opens as wide as its longest entry).
int shownWidth(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    const QFontMetrics metrics = box->fontMetrics();
    const QSize text(metrics.horizontalAdvance(box->currentText()), metrics.height());
    // The style adds room for the frame and arrow to the bare text size, so the result follows the
    // platform's look.
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
}

// qFuzzyCompare works relative to the size of its arguments and is of no use next to zero. Adding
// 1 to both sides lets a zero rate match too: 0 is compared as 1 with 1, and 5 as 6 with 6.
bool isChoice(double rate)
{
    for (double choice : gstRateChoices()) {
        if (qFuzzyCompare(choice + 1, rate + 1))
            return true;
    }
    return false;
}

} // namespace

// Creates the cells, connects them to the cubit, and nests them as row, scope, highlight, body.
// The cubit and the focus object are held by reference, so both must outlive the row.
InvoiceLineRow::InvoiceLineRow(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, int uid, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_focus(focus)
    , m_uid(uid)
{
    setObjectName(u"line-"_s + QString::number(uid));
    m_body = new QWidget;
    m_body->setAutoFillBackground(true);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(4, 2, 4, 2);
    bodyLayout->setSpacing(2);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(2);
    bodyLayout->addLayout(m_grid);

    m_number = new QLabel(m_body);
    m_number->setFixedWidth(28);
    m_item = new SuggestionField(
        QString(), u"Item name"_s, 460,
        [this](const QString &text) {
            // The state is read on every call, so suggestions follow items that changed after the
            // row was built.
            const InvoiceFormState &s = m_cubit.state();
            const bool purchaseSide = s.kind.isPurchase;
            QList<SuggestionRow> rows;
            for (int i : itemSuggestions(*s.itemSearchKeys(), text)) {
                const Item &item = s.items.at(i);
                QString subtitle;
                // A service has no stock to show. A product shows its unit when stock is not
                // maintained, and otherwise its quantity with the unit, such as "Stock: 12 pcs".
                if (item.type != u"product"_s)
                    subtitle = u"Service"_s;
                else if (!s.settings.stockMaintenance)
                    subtitle = item.unit.value_or(u"Product"_s);
                else
                    subtitle =
                        u"Stock: "_s + qty(item.stockQty) + (item.unit ? u" "_s + *item.unit : QString());
                // The last value is the index into the items list, which comes back as source when
                // the row is picked.
                rows.append({item.name, subtitle, money(purchaseSide ? item.purchasePrice : item.salePrice),
                             QColor(), i});
            }
            return rows;
        },
        m_body);
    m_item->editor()->setAccessibleName(u"Item name"_s);
    m_item->setOnTyped([this](const QString &text) { m_cubit.lineNameChanged(m_uid, text); });
    m_item->setOnPicked([this](int source) {
        const auto &items = m_cubit.state().items;
        // The items may have changed between suggesting and picking, so the index is checked
        // before use.
        if (source >= 0 && source < items.size())
            m_cubit.itemSelected(m_uid, items.at(source));
    });
    // Registers the editor under the uid so that focus can be sent to this line; the destructor
    // takes it out again.
    m_focus.itemNodes.insert(uid, m_item->editor());

    const auto numeric = [this](const QString &name, std::function<void(const QString &)> onTyped) {
        auto *edit = new SeededLineEdit(name, std::move(onTyped), m_body);
        edit->makeNumeric();
        tellNumberSlips(edit, name);
        return edit;
    };
    m_qty = numeric(u"Qty"_s, [this](const QString &t) { m_cubit.lineQtyChanged(m_uid, t); });
    m_unit = new QComboBox;
    m_unit->setAccessibleName(u"Unit"_s);
    WheelGuard::markGridCell(m_unit); // Up and Down move between the lines
    m_unitBox = new SkipOnEnter(m_unit, m_body);
    // Uses activated, which fires only on a user's choice. The index changes made by render()
    // would otherwise be written back to the cubit as edits.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        // The NONE entry carries an empty string, which becomes no unit at all.
        const QString unit = m_unit->itemData(index).toString();
        m_cubit.lineUnitChanged(m_uid, unit.isEmpty() ? std::nullopt : std::optional<QString>(unit));
    });
    m_price = numeric(u"Price/Unit"_s, [this](const QString &t) { m_cubit.linePriceChanged(m_uid, t); });
    m_pct = numeric(u"Disc %"_s, [this](const QString &t) { m_cubit.lineDiscountPctChanged(m_uid, t); });
    m_disc =
        numeric(u"Disc Amount"_s, [this](const QString &t) { m_cubit.lineDiscountAmountChanged(m_uid, t); });
    m_gst = new QComboBox(m_body);
    m_gst->setAccessibleName(u"Tax %"_s);
    WheelGuard::markGridCell(m_gst);
    // NONE carries an invalid QVariant, which keeps "no rate" distinct from a rate of 0.
    m_gst->addItem(u"NONE"_s, QVariant());
    for (double rate : gstRateChoices())
        m_gst->addItem(gstRateLabel(rate), rate);
    connect(m_gst, &QComboBox::activated, this, [this](int index) {
        const QVariant rate = m_gst->itemData(index);
        m_cubit.lineGstRateChanged(m_uid,
                                   rate.isValid() ? std::optional<double>(rate.toDouble()) : std::nullopt);
        // Choosing a tax rate ends the line's entry, so focus moves to the item box of the next
        // line. On the last line the loop finds no successor and focus stays put.
        const auto &lines = m_cubit.state().lines;
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (lines.at(i).uid == m_uid) {
                m_focus.item(lines.at(i + 1).uid);
                break;
            }
        }
    });
    m_tax = new QLabel(m_body);
    m_tax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount = new QLabel(m_body);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppText::setRole(m_amount, AppText::Role::bold);
    m_taxLine = new QLabel(m_body);
    m_remove = new QPushButton(AppIcons::named(u"close"_s), QString(), m_body);
    m_remove->setToolTip(u"Remove row"_s);
    m_remove->setAccessibleName(u"Remove row"_s);
    m_remove->setAutoDefault(false);
    AppButtons::apply(m_remove, AppButtons::Style::compactIcon);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_cubit.removeLine(m_uid); });
    // The order matters: the buddies below and arrange() both address these captions by index.
    for (const char *caption : {"Qty", "Unit", "Price/Unit", "Disc %", "Disc Amount", "Tax %"}) {
        auto *label = new QLabel(QString::fromUtf8(caption), m_body);
        AppText::setRoles(label, {AppText::Role::label, AppText::Role::caption});
        m_captions.append(label);
    }
    m_captions.at(0)->setBuddy(m_qty);
    m_captions.at(1)->setBuddy(m_unit);
    m_captions.at(2)->setBuddy(m_price);
    m_captions.at(3)->setBuddy(m_pct);
    m_captions.at(4)->setBuddy(m_disc);
    m_captions.at(5)->setBuddy(m_gst);
    for (QWidget *cell : std::initializer_list<QWidget *> {m_item, m_qty, m_unitBox, m_price, m_pct, m_disc,
                                                           m_gst, m_tax, m_amount})
        loosen(cell);

    m_extras = new InvoiceLineExtras(cubit, uid, m_body);
    bodyLayout->addWidget(m_extras);
    auto *divider = new QFrame(m_body);
    divider->setFrameShape(QFrame::HLine);
    m_divider = divider;
    AppText::setRole(m_divider, AppText::Role::hairline);
    bodyLayout->addWidget(m_divider);

    m_highlight = new FieldHighlight(u"row:"_s + QString::number(uid), m_body);
    // The scope gets its name and its commands from render(), so both start empty.
    m_scope = new KeyboardScope(QString(), {}, m_highlight, this);
    m_scope->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scope);
    arrange();
}

// Removes the entry only if it still points at this row's editor. Another row registered under the
// same uid keeps its own entry.
InvoiceLineRow::~InvoiceLineRow()
{
    if (m_focus.itemNodes.value(m_uid) == m_item->editor())
        m_focus.itemNodes.remove(m_uid);
}

// The row's widgets in tab order, with the extras after the remove button. The unit is listed as
// the combo box itself, not its m_unitBox wrapper.
QList<QWidget *> InvoiceLineRow::stops() const
{
    // The item box moves with its suggestion field (see InvoiceFormFocus::tabUnits).
    QList<QWidget *> out {m_item, m_qty, m_unit, m_price, m_pct, m_disc, m_gst, m_remove};
    out.append(InvoiceFormFocus::tabUnits(m_extras));
    return out;
}

// Returns early when the layout already fits, so repeated calls with the same value do not rebuild
// the grid.
void InvoiceLineRow::setWide(bool wide)
{
    if (m_arranged && wide == m_wide)
        return;
    m_wide = wide;
    arrange();
}

// In the narrow layout the widths are only stored; arrange() applies them when the row turns wide.
void InvoiceLineRow::setColumnWidths(const invoice_columns::Widths &least)
{
    if (least == m_least)
        return;
    m_least = least;
    if (m_wide)
        invoice_columns::apply(m_grid, m_least, m_discounts, m_gstShown);
}

// Reports only the columns whose content the layout would otherwise ignore. The others stay 0 and
// so drop out of any maximum taken across rows.
invoice_columns::Widths InvoiceLineRow::contentWidths() const
{
    invoice_columns::Widths out {};
    out[kUnit] = shownWidth(m_unit);
    out[kGst] = shownWidth(m_gst);
    out[kTax] = m_tax->sizeHint().width();
    out[kAmount] = m_amount->sizeHint().width();
    return out;
}

// Rebuilds the grid for the current width and settings. It can run any number of times, because
// the widgets belong to m_body and not to the layout.
void InvoiceLineRow::arrange()
{
    m_arranged = true;
    // takeAt() hands over the layout item, which must be deleted here; the widget inside it lives
    // on.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    // Stretches outlive the removed items, and the narrow layout uses the same column numbers for
    // other cells.
    for (int c = 0; c < invoice_columns::count; ++c)
        m_grid->setColumnStretch(c, 0);
    const auto place = [this](QWidget *w, int row, int column, int columnSpan = 1) {
        m_grid->addWidget(w, row, column, 1, columnSpan);
    };
    if (m_wide) {
        place(m_number, 0, kNumber);
        place(m_item, 0, kItem);
        place(m_qty, 0, kQty);
        place(m_unitBox, 0, kUnit);
        place(m_price, 0, kPrice);
        place(m_pct, 0, kPct);
        place(m_disc, 0, kDisc);
        place(m_gst, 0, kGst);
        place(m_tax, 0, kTax);
        place(m_amount, 0, kAmount);
        place(m_remove, 0, kRemove);
        invoice_columns::apply(m_grid, m_least, m_discounts, m_gstShown);
        for (QLabel *caption : m_captions)
            caption->hide();
        m_taxLine->hide();
        m_tax->setVisible(m_gstShown);
        m_amount->show();
        m_divider->hide();
    } else {
        // Narrow layout: number, item and remove on top, then captions above quantity, unit and
        // price, then captions above the discounts and tax rate, and last the tax text and amount.
        place(m_number, 0, 0);
        place(m_item, 0, 1, 3);
        place(m_remove, 0, 4);
        place(m_captions.at(0), 1, 1);
        place(m_captions.at(1), 1, 2);
        place(m_captions.at(2), 1, 3);
        place(m_qty, 2, 1);
        place(m_unitBox, 2, 2);
        place(m_price, 2, 3);
        place(m_captions.at(3), 3, 1);
        place(m_captions.at(4), 3, 2);
        place(m_captions.at(5), 3, 3);
        place(m_pct, 4, 1);
        place(m_disc, 4, 2);
        place(m_gst, 4, 3);
        place(m_taxLine, 5, 1, 2);
        place(m_amount, 5, 3);
        // The wide tax cell has no place in this layout; m_taxLine shows the same figure with a
        // "Tax" prefix.
        m_tax->hide();
        for (int c = 1; c <= 3; ++c)
            m_grid->setColumnStretch(c, 1);
        // Clears the wide minimums, which would otherwise still reserve room in columns that are
        // now empty.
        for (int c = 0; c < invoice_columns::count; ++c)
            m_grid->setColumnMinimumWidth(c, 0);
        // Captions 0 to 2 are shown in any case, 3 and 4 follow discounts, and 5 follows GST. With
        // discounts off and GST on, that leaves 0, 1, 2 and 5.
        for (int i = 0; i < m_captions.size(); ++i)
            m_captions.at(i)->setVisible(i < 3 || (i < 5 ? m_discounts : m_gstShown));
        m_taxLine->setVisible(m_gstShown);
        m_divider->show();
    }
    for (QWidget *w : {static_cast<QWidget *>(m_pct), static_cast<QWidget *>(m_disc)})
        w->setVisible(m_discounts);
    m_gst->setVisible(m_gstShown);
}

// Brings the row in line with the state. It starts with the layout, which is rebuilt only when
// discounts or GST were switched.
void InvoiceLineRow::render(const InvoiceFormState &s, const LineDraft &line, int position)
{
    const bool discounts = s.settings.itemWiseDiscount;
    if (discounts != m_discounts || s.gstEnabled != m_gstShown) {
        m_discounts = discounts;
        m_gstShown = s.gstEnabled;
        arrange();
    }
    if (position != m_position) {
        m_position = position;
        m_scope->setName(u"Item row "_s + QString::number(position));
    }
    m_number->setText(QString::number(position) + (m_wide ? QString() : u"."_s));
    // Stripes mark even positions in the wide layout only; the narrow one separates lines with the
    // divider instead.
    const bool shaded = m_wide && position % 2 == 0;
    AppSurface::set(m_body, shaded ? AppSurface::Kind::stripe : AppSurface::Kind::none);
    m_body->setObjectName(u"rowBody"_s);

    const QString uid = QString::number(line.uid);
    const QString row = QString::number(line.rowRev);
    // The item box follows the holder whenever the holder rebuilt the row (a pick or a scan).
    const QString itemIdentity = uid + u"-item-"_s + row;
    // Between rebuilds the text is left alone, so a render caused by typing does not write over
    // the box being typed in.
    if (m_item->property("identity").toString() != itemIdentity) {
        m_item->setProperty("identity", itemIdentity);
        m_item->setText(line.name);
    }
    m_qty->seed(uid + u"-qty-"_s + row, line.qty);
    m_price->seed(uid + u"-price-"_s + row + u"-"_s + QString::number(line.priceRev), line.price);
    m_pct->seed(uid + u"-pct-"_s + row + u"-"_s + QString::number(line.pctRev), line.discountPct);
    m_disc->seed(uid + u"-disc-"_s + row + u"-"_s + QString::number(line.amountRev), line.discountAmount);

    // Distinct short names in their given order. The line's own unit is added if the list lacks
    // it, so that it can still be shown and selected.
    QStringList units;
    for (const Unit &unit : s.units) {
        if (!units.contains(unit.shortName))
            units.append(unit.shortName);
    }
    if (line.unit && !line.unit->isEmpty() && !units.contains(*line.unit))
        units.append(*line.unit);
    // The joined names serve as a fingerprint, and the combo box is refilled only when it changes.
    // The separator keeps "a", "bc" apart from "ab", "c". The count test covers a first render
    // without units, where the fingerprint is empty but NONE must still be added.
    const QString unitShape = units.join(u"\x1f"_s);
    if (unitShape != m_unitShape || m_unit->count() == 0) {
        m_unitShape = unitShape;
        m_unit->clear();
        m_unit->addItem(u"NONE"_s, QString());
        for (const QString &unit : units)
            m_unit->addItem(unit, unit);
    }
    // Index 0 is NONE. It serves a line without a unit and also a failed findData(), which returns
    // -1.
    const int unitAt = line.unit ? m_unit->findData(*line.unit) : 0;
    m_unit->setCurrentIndex(unitAt < 0 ? 0 : unitAt);

    // A missing rate or one outside the offered choices selects NONE.
    const int gstAt = line.gstRate && isChoice(*line.gstRate) ? m_gst->findData(*line.gstRate) : 0;
    m_gst->setCurrentIndex(gstAt < 0 ? 0 : gstAt);
    // A dash marks a line with no rate, as distinct from a rate whose tax comes to zero.
    const QString tax = line.gstRate ? s.fmt(s.taxOf(line.uid)) : u"-"_s;
    m_tax->setText(tax);
    m_taxLine->setText(u"Tax "_s + tax);
    m_amount->setText(s.fmt(s.amountOf(line.uid)));

    m_extras->setVisible(s.showLineExtras());
    if (s.showLineExtras())
        m_extras->render(s, line);
    m_highlight->setIssue(s.issue);

    // Built anew on each render because the set depends on the line: a blank one offers no
    // duplicate command.
    KeyboardScope::Handlers handlers;
    handlers.insert(AppCommand::removeRow, [this] { removeRow(); });
    if (!line.isBlank())
        handlers.insert(AppCommand::duplicateRow, [this] { duplicateRow(); });
    handlers.insert(AppCommand::lookup, [this] { m_focus.lookupItem(m_uid); });
    m_scope->setHandlers(std::move(handlers));
}

// The keyboard command for removing a line. Unlike a click on the remove button, it also moves
// focus to a neighbouring line.
void InvoiceLineRow::removeRow()
{
    // Taken as locals because the row may be destroyed as a result of removeLine(); nothing after
    // that call may touch a member.
    InvoiceFormCubit &cubit = m_cubit;
    InvoiceFormFocus &focus = m_focus;
    const int uid = m_uid;
    int at = -1;
    const auto &before = cubit.state().lines;
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i).uid == uid)
            at = i;
    }
    cubit.removeLine(uid);
    const auto &after = cubit.state().lines;
    if (after.isEmpty())
        return;
    // The line that moved up into the gap gets the focus, or the new last line if the end was
    // removed. Removing index 2 of 3 leaves two lines, and the clamp turns 2 into 1.
    focus.item(after.at(std::clamp<int>(at, 0, after.size() - 1)).uid);
}

void InvoiceLineRow::duplicateRow()
{
    // duplicateLine() returns the uid of the copy, which receives the focus; an empty result
    // leaves focus where it is.
    if (const auto copy = m_cubit.duplicateLine(m_uid))
        m_focus.item(*copy);
}

} // namespace orvane

#include "moc_invoice_line_row.cpp"
