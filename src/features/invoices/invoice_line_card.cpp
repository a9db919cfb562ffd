/*
 * Shows the document's lines as a table, with a code box above and an add-row button and totals
 * below. User actions go to the cubit or the focus registry, and render() brings the widgets in
 * line with the state that results. Row widgets are kept by line uid and reused, so a row survives
 * edits and reordering of its line. Header and rows are separate grids, held in line by giving
 * them the same column widths after every render.
 */
#include "features/invoices/invoice_line_card.h"

#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/scan_field.h"
#include "core/keyboard/shortcut_label.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_focus.h"
#include "features/invoices/invoice_line_row.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/format.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

// Builds the fixed parts only; rows appear with the first render() that has lines.
InvoiceLineCard::InvoiceLineCard(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, KeyboardPrefsCubit *prefs,
                                 std::function<void(const QString &)> showError, QWidget *parent)
    : InvoiceFormSection(cubit, focus, parent)
    , m_prefs(prefs)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_barcode = new ScanField([this](const QString &code) { return scan(code); }, u"Scan or type item code"_s,
                              prefs, this);
    m_barcode->setAccessibleName(u"Scan or type item code"_s);
    m_barcode->setShowError(std::move(showError));
    m_barcode->setMaximumWidth(320);
    // Enter in the empty box goes on to the next field; with a code it looks the code up.
    m_barcode->setMovesOnWhenEmpty(true);
    // With the return turned off, focus goes to the quantity of the line that took the item.
    m_barcode->setOnScanned([this] { m_focus.quantity(m_scanned); });
    top->addWidget(m_barcode);
    top->addStretch();
    m_taxChoice = new QWidget(this);
    auto *taxLayout = new QHBoxLayout(m_taxChoice);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    auto *taxCaption = new QLabel(u"Prices are entered"_s, m_taxChoice);
    taxLayout->addWidget(taxCaption);
    m_withTax = new QComboBox(m_taxChoice);
    m_withTax->addItem(u"Without Tax"_s, false);
    m_withTax->addItem(u"With Tax"_s, true);
    m_withTax->setAccessibleName(u"Prices are entered"_s);
    taxCaption->setBuddy(m_withTax);
    taxLayout->addWidget(m_withTax);
    // `activated` fires only when the user picks an entry, so setting the index in render() does
    // not send the value back to the cubit.
    connect(m_withTax, &QComboBox::activated, this,
            [this](int index) { m_cubit.pricesIncludeTaxChanged(m_withTax->itemData(index).toBool()); });
    top->addWidget(m_taxChoice);
    layout->addLayout(top);

    m_header = new QWidget(this);
    auto *headerGrid = new QGridLayout(m_header);
    headerGrid->setContentsMargins(4, 4, 4, 4);
    headerGrid->setHorizontalSpacing(6);
    // The position of a heading is its column number: renderHeader() hides columns 5 to 8 by index
    // and fitColumns() measures by index, so a new or moved column must be changed there too.
    int column = 0;
    for (const char *title :
         {"#", "ITEM", "QTY", "UNIT", "PRICE/UNIT", "DISC %", "DISC AMOUNT", "TAX %", "TAX", "AMOUNT", ""}) {
        auto *cell = new QLabel(QString::fromUtf8(title), m_header);
        AppText::setRoles(cell, {AppText::Role::muted, AppText::Role::small, AppText::Role::strong});
        // The columns' least widths, not the headings, decide the width (the same grid as the rows).
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Headings from QTY onwards are right-aligned, except UNIT.
        if (column >= 2 && column != 3)
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        headerGrid->addWidget(cell, 0, column++);
        m_headerCells.append(cell);
    }
    AppSurface::set(m_header, AppSurface::Kind::shade);
    layout->addWidget(m_header);

    // Holds nothing but rows, since render() places them by index.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    AppText::setRole(divider, AppText::Role::hairline);
    layout->addWidget(divider);
    auto *bottom = new QHBoxLayout;
    // The shortcut label fills the button (an icon would sit under it).
    m_addRow = new QPushButton(this);
    // In a dialog, an auto-default button could be pressed by Enter typed in another field.
    m_addRow->setAutoDefault(false);
    AppButtons::apply(m_addRow, AppButtons::Style::outlined);
    auto *label = new ShortcutLabel(u"ADD ROW"_s, AppCommand::addRow, prefs, false, false, m_addRow);
    label->placeIn(m_addRow);
    connect(m_addRow, &QPushButton::clicked, this, [this] { m_focus.addRow(m_cubit); });
    bottom->addWidget(m_addRow);
    bottom->addStretch();
    m_total = new QLabel(this);
    m_total->setTextFormat(Qt::RichText);
    m_total->setAccessibleName(u"Total"_s);
    bottom->addWidget(m_total);
    layout->addLayout(bottom);
}

QList<InvoiceLineRow *> InvoiceLineCard::rows() const
{
    QList<InvoiceLineRow *> out;
    // The on-screen order comes from m_order, as m_rows is only a lookup by uid. render() keeps
    // the two in step, so each uid here has its row.
    for (int uid : m_order)
        out.append(m_rows.value(uid));
    return out;
}

void InvoiceLineCard::setWide(bool wide)
{
    // Remembered for the rows that render() creates later.
    m_wide = wide;
    m_header->setVisible(wide);
    for (InvoiceLineRow *row : std::as_const(m_rows))
        row->setWide(wide);
}

bool InvoiceLineCard::scan(const QString &code)
{
    const QString trimmed = code.trimmed();
    // A blank code counts as handled and leaves m_scanned as it was.
    if (trimmed.isEmpty())
        return true;
    const auto uid = m_cubit.addByCode(trimmed);
    // False tells the scan field that no line took the code.
    if (!uid)
        return false;
    // Must be set before returning, because the scanned callback moves the focus to this line's
    // quantity.
    m_scanned = *uid;
    return true;
}

void InvoiceLineCard::renderHeader(const InvoiceFormState &s)
{
    for (int c = 0; c < m_headerCells.size(); ++c) {
        // Columns 5 and 6 are the two discount headings, 7 and 8 the two tax headings.
        const bool hidden =
            (!s.settings.itemWiseDiscount && (c == 5 || c == 6)) || (!s.gstEnabled && (c == 7 || c == 8));
        m_headerCells.at(c)->setVisible(!hidden);
    }
}

void InvoiceLineCard::fitColumns(const InvoiceFormState &s)
{
    // Every column is as wide as its heading and, for the choices and figures, the widest content of any
    // row; the header and all rows get the same widths so that they stay in line.
    invoice_columns::Widths least = invoice_columns::baseWidths();
    // The first and last columns keep their base width. The others grow to the heading's size
    // hint, which still reports the text's width although the size policy is Ignored.
    for (int c = 1; c + 1 < invoice_columns::count; ++c)
        least[size_t(c)] = std::max(least[size_t(c)], m_headerCells.at(c)->sizeHint().width());
    // The widest row wins: a base of 60, a heading of 72 and row contents of 80 and 95 give 95 for
    // all rows. Starting from the base widths on each call lets a column shrink again once its
    // widest content is gone.
    for (InvoiceLineRow *row : std::as_const(m_rows)) {
        const invoice_columns::Widths content = row->contentWidths();
        for (size_t c = 0; c < least.size(); ++c)
            least[c] = std::max(least[c], content[c]);
    }
    invoice_columns::apply(static_cast<QGridLayout *>(m_header->layout()), least, s.settings.itemWiseDiscount,
                           s.gstEnabled);
    // Sent only after all rows were measured, as any of them may still widen a column.
    for (InvoiceLineRow *row : std::as_const(m_rows))
        row->setColumnWidths(least);
}

void InvoiceLineCard::render(const InvoiceFormState &s)
{
    m_taxChoice->setVisible(s.gstEnabled);
    // The index follows the order in which the entries were added: 0 is without tax, 1 with tax.
    m_withTax->setCurrentIndex(s.pricesIncludeTax ? 1 : 0);
    renderHeader(s);

    QList<int> order;
    for (const LineDraft &line : s.lines)
        order.append(line.uid);
    // Rows are rebuilt only when lines were added, removed or moved. Typing in a line leaves the
    // order equal, so layout and Tab order are not touched under the user's cursor.
    if (order != m_order) {
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (!order.contains(it.key())) {
                // Later: the row may be the one whose command is running.
                it.value()->hide();
                it.value()->deleteLater();
                // Taken out of the map at once, so the loops below cannot reach a row that awaits
                // deletion; erase() returns the next valid iterator.
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
        for (int uid : order) {
            if (!m_rows.contains(uid)) {
                auto *row = new InvoiceLineRow(m_cubit, m_focus, uid, this);
                // A new row has missed earlier setWide() calls.
                row->setWide(m_wide);
                m_rows.insert(uid, row);
            }
        }
        // After step i, positions 0 to i are final. Going from 1, 2, 3 to 3, 1, 2, the first step
        // moves 3 to the front and the next two leave the rest in order. Hidden rows awaiting
        // deletion are pushed behind the live ones.
        for (int i = 0; i < order.size(); ++i) {
            InvoiceLineRow *row = m_rows.value(order.at(i));
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(i, row);
        }
        // Tab follows the rows' order on screen.
        QWidget *previous = nullptr;
        for (int uid : order) {
            for (QWidget *stop : m_rows.value(uid)->stops()) {
                if (previous)
                    QWidget::setTabOrder(previous, stop);
                previous = stop;
            }
        }
        // Joins the last row's final stop to the add-row button; without lines there is no stop to
        // join.
        if (previous)
            QWidget::setTabOrder(previous, m_addRow);
        // Stored last, once every uid in it has a row, which rows() relies on.
        m_order = order;
    }
    // Every row is rendered, even when one line changed, because document-wide values such as the
    // bill discount or the tax setting can alter any row's figures. The number passed starts at 1.
    for (int i = 0; i < s.lines.size(); ++i)
        m_rows.value(s.lines.at(i).uid)->render(s, s.lines.at(i), i + 1);
    // Has to follow the row rendering, since the widths are measured from what the rows now show.
    fitColumns(s);

    // Built as HTML for the rich-text label. The discount part appears only while item-wise
    // discount is on, like its columns.
    QString total = u"<span style='font-weight:600'>TOTAL&nbsp;&nbsp;&nbsp;</span>Qty "_s + qty(s.totalQty())
        + u"&nbsp;&nbsp;&nbsp;"_s;
    if (s.settings.itemWiseDiscount)
        total += u"Discount "_s + s.fmt(s.totalDiscount()).toHtmlEscaped() + u"&nbsp;&nbsp;&nbsp;"_s;
    // A currency's symbol is the user's text: escaped, it shows as typed.
    total += u"<b>"_s + s.fmt(s.subtotal()).toHtmlEscaped() + u"</b>"_s;
    m_total->setText(total);
}

} // namespace orvane

#include "moc_invoice_line_card.cpp"
