/*
 * Declares the section that shows a document's basic details, sends edits to the form cubit and
 * takes new state through render(). The accessors hand out child widgets that stay owned by the
 * section.
 */
#pragma once

#include <QWidget>

class QComboBox;

namespace orvane {

class DateField;
class InvoiceFormCubit;
class SeededLineEdit;
struct InvoiceFormState;

// Number, date, state of supply, store, due date and currency of the document being edited.
class InvoiceDetailsSection : public QWidget
{
    Q_OBJECT

public:
    explicit InvoiceDetailsSection(InvoiceFormCubit &cubit, QWidget *parent = nullptr);

    void render(const InvoiceFormState &state);

    SeededLineEdit *number() const { return m_number; }
    DateField *date() const { return m_date; }
    QComboBox *stateOfSupply() const { return m_state; }
    QWidget *godownBox() const { return m_godownBox; }
    QComboBox *godown() const { return m_godown; }
    DateField *dueDate() const { return m_due; }
    QWidget *currencyRow() const { return m_currencyRow; }
    QComboBox *currency() const { return m_currency; }
    QWidget *rateBox() const { return m_rateBox; }
    SeededLineEdit *rate() const { return m_rate; }

private:
    // Held by reference and used in the widget callbacks, so the cubit must outlive this section.
    InvoiceFormCubit &m_cubit;
    SeededLineEdit *m_number;
    DateField *m_date;
    QComboBox *m_state;
    QWidget *m_godownBox;
    QComboBox *m_godown;
    DateField *m_due;
    QWidget *m_currencyRow;
    QComboBox *m_currency;
    QWidget *m_rateBox;
    SeededLineEdit *m_rate;
    // Fingerprint of the store list as last built; render() refills the combo box when a new one
    // differs.
    QString m_godownShape;
    QString m_currencyShape;
};

} // namespace orvane
