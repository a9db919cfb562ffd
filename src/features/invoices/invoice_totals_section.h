#pragma once

#include "features/invoices/invoice_form_section.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class SeededLineEdit;
struct InvoiceFormState;

// The figures of the document and the document-level inputs: tax summary, bill discount, charges, TCS,
// round-off, total, TDS, loyalty points, the home-currency total and, where the kind takes payments, the
// received row and the balance.
class InvoiceTotalsSection : public InvoiceFormSection
{
    Q_OBJECT

public:
    InvoiceTotalsSection(InvoiceFormCubit &cubit, InvoiceFormFocus &focus, QWidget *parent = nullptr);

    void render(const InvoiceFormState &state);

    // The rows by their caption ("Taxable Amount", "Bill Discount", "TCS %", "Total", "Balance", ...).
    QWidget *rowOf(const QString &caption) const { return m_rows.value(caption); }
    // The figure shown on a figure row.
    QString figure(const QString &caption) const;
    bool isShown(const QString &caption) const;
    SeededLineEdit *billDiscount() const { return m_billDiscount; }
    QComboBox *billDiscountMode() const { return m_billDiscountMode; }
    SeededLineEdit *tcs() const { return m_tcs; }
    SeededLineEdit *tds() const { return m_tds; }
    SeededLineEdit *loyalty() const { return m_loyalty; }
    QCheckBox *roundOff() const { return m_roundOff; }
    QCheckBox *receivedInFull() const { return m_receivedInFull; }
    SeededLineEdit *received() const { return m_received; }
    QLabel *receivedFigure() const { return m_receivedFigure; }
    QPushButton *addChargeButton() const { return m_addCharge; }
    QWidget *chargeRow(int key) const { return m_charges.value(key); }

private:
    QLabel *addFigure(const QString &caption);
    void renderCharges(const InvoiceFormState &state);

    QVBoxLayout *m_layout;
    QHash<QString, QWidget *> m_rows;
    QHash<QString, QLabel *> m_figures;
    SeededLineEdit *m_billDiscount;
    QComboBox *m_billDiscountMode;
    QVBoxLayout *m_chargesLayout;
    QHash<int, QWidget *> m_charges;
    QList<int> m_chargeOrder;
    QPushButton *m_addCharge;
    SeededLineEdit *m_tcs;
    QCheckBox *m_roundOff;
    QLabel *m_roundOffValue;
    QLabel *m_total;
    SeededLineEdit *m_tds;
    QLabel *m_loyaltyCaption;
    SeededLineEdit *m_loyalty;
    QLabel *m_earned;
    QCheckBox *m_receivedInFull;
    SeededLineEdit *m_received;
    QLabel *m_receivedFigure;
    QLabel *m_balance;
};

} // namespace orvane
