#pragma once

#include <QWidget>

#include <array>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace orvane {

class FieldHighlight;
class InvoiceFormCubit;
class InvoiceFormFocus;
class InvoiceLineExtras;
class KeyboardScope;
class SeededLineEdit;
class SuggestionField;
struct InvoiceFormState;
struct LineDraft;

// The widths of the wide table's columns, shared by the header and the rows: each column is at least as
// wide as its least width, and what is left is shared by the relative widths.
namespace invoice_columns {
// "#", item, qty, unit, price, disc %, disc amount, tax %, tax, amount, remove.
constexpr int count = 11;
using Widths = std::array<int, count>;
int stretch(int column);
// The fixed "#" and remove columns, and the least width of the others before their content is measured.
Widths baseWidths();
// Lays `grid` out in these columns; the discount and tax columns take no room when they are not shown.
void apply(QGridLayout *grid, const Widths &least, bool discounts, bool gst);
} // namespace invoice_columns

// One document line: a keyboard scope of its own ("Item row " and its position) with its highlight, laid
// out as a table row (wide) or a block of labelled fields (narrow), and its extras under it.
class InvoiceLineRow : public QWidget
{
    Q_OBJECT

public:
    InvoiceLineRow(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, int uid, QWidget *parent = nullptr);
    ~InvoiceLineRow() override;

    int uid() const { return m_uid; }
    void setWide(bool wide);
    // The least widths of the wide table's columns (the same for the header and every row).
    void setColumnWidths(const invoice_columns::Widths &least);
    // What the row's content needs in the wide table's columns: the unit and tax-rate choices, the tax and
    // the amount, each with what it shows now; 0 for the other columns.
    invoice_columns::Widths contentWidths() const;
    void render(const InvoiceFormState &state, const LineDraft &line, int position);

    // The row's commands.
    void removeRow();
    void duplicateRow();

    KeyboardScope *scope() const { return m_scope; }
    FieldHighlight *highlight() const { return m_highlight; }
    SuggestionField *item() const { return m_item; }
    SeededLineEdit *quantity() const { return m_qty; }
    SeededLineEdit *price() const { return m_price; }
    SeededLineEdit *discountPct() const { return m_pct; }
    SeededLineEdit *discountAmount() const { return m_disc; }
    QComboBox *unit() const { return m_unit; }
    QComboBox *taxRate() const { return m_gst; }
    QLabel *tax() const { return m_tax; }
    QLabel *amount() const { return m_amount; }
    QPushButton *removeButton() const { return m_remove; }
    InvoiceLineExtras *extras() const { return m_extras; }
    // The focusable fields of the row in reading order (for the card's tab chain).
    QList<QWidget *> stops() const;

private:
    void arrange();

    InvoiceFormCubit &m_cubit;
    InvoiceFormFocus &m_focus;
    int m_uid;
    int m_position = 0;
    bool m_wide = true;
    bool m_arranged = false;
    invoice_columns::Widths m_least = invoice_columns::baseWidths();
    bool m_discounts = true;
    bool m_gstShown = true;
    KeyboardScope *m_scope;
    FieldHighlight *m_highlight;
    QWidget *m_body;
    QGridLayout *m_grid;
    QLabel *m_number;
    SuggestionField *m_item;
    SeededLineEdit *m_qty;
    QWidget *m_unitBox;
    QComboBox *m_unit;
    SeededLineEdit *m_price;
    SeededLineEdit *m_pct;
    SeededLineEdit *m_disc;
    QComboBox *m_gst;
    QLabel *m_tax;
    QLabel *m_amount;
    QLabel *m_taxLine;
    QPushButton *m_remove;
    QList<QLabel *> m_captions; // qty, unit, price, disc %, disc amount, tax %
    InvoiceLineExtras *m_extras;
    QWidget *m_divider;
    QString m_unitShape;
};

} // namespace orvane
