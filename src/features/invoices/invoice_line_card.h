#pragma once

#include "features/invoices/invoice_form_section.h"

#include <QHash>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class InvoiceLineRow;
class KeyboardPrefsCubit;
class ScanField;
struct InvoiceFormState;

// The lines of the document: the barcode box, whether prices include tax, the header (wide), one row per
// line, "ADD ROW" and the running total.
class InvoiceLineCard : public InvoiceFormSection
{
    Q_OBJECT

public:
    InvoiceLineCard(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, KeyboardPrefsCubit *prefs,
                    std::function<void(const QString &)> showError, QWidget *parent = nullptr);

    void setWide(bool wide);
    void render(const InvoiceFormState &state);

    // What Enter in the barcode box does with its text: true when an item has that code.
    bool scan(const QString &code);

    ScanField *barcode() const { return m_barcode; }
    QComboBox *pricesIncludeTax() const { return m_withTax; }
    QWidget *header() const { return m_header; }
    QList<InvoiceLineRow *> rows() const;
    InvoiceLineRow *row(int uid) const { return m_rows.value(uid); }
    QPushButton *addRowButton() const { return m_addRow; }
    QLabel *totalLine() const { return m_total; }

private:
    void fitColumns(const InvoiceFormState &state);
    void renderHeader(const InvoiceFormState &state);

    KeyboardPrefsCubit *m_prefs;
    bool m_wide = true;
    int m_scanned = -1;
    ScanField *m_barcode;
    QWidget *m_taxChoice;
    QComboBox *m_withTax;
    QWidget *m_header;
    QList<QLabel *> m_headerCells;
    QVBoxLayout *m_rowsLayout;
    QHash<int, InvoiceLineRow *> m_rows;
    QList<int> m_order;
    QPushButton *m_addRow;
    QLabel *m_total;
};

} // namespace orvane
