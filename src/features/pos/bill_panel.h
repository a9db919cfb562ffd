#pragma once

#include "features/pos/pos_state.h"
#include "shared/widget_forwards.h"

#include <QWidget>

#include <functional>

namespace orvane {

class BankAccountField;
class PosCubit;
class SplitPartsEditor;

// The bill being rung up: its lines with Less / More, the customer, how it is paid, the round-off and total,
// and the two save buttons. Rebuilt from the holder's state on every change.
class BillPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BillPanel(PosCubit &cubit, QWidget *parent = nullptr);

    void render(const PosState &state);
    // Offers to add a bank account, where a payment needs one and the firm has none; the bill stays.
    void setOnAddBankAccount(std::function<void()> onAdd);

    // Where the split-payment editor stands.
    QWidget *splitPartsSlot() const { return m_splitSlot; }
    SplitPartsEditor *splitPartsEditor() const { return m_splitParts; }
    QLineEdit *customerField() const { return m_customer; }
    QComboBox *paymentField() const { return m_payment; }
    BankAccountField *bankAccountField() const { return m_bankAccount; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *savePrintButton() const { return m_savePrint; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *heading() const { return m_heading; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *roundOffLabel() const { return m_roundOff; }
    QScrollArea *paymentArea() const { return m_paymentArea; }
    // What was scanned for the next bill while this one is sent or waits after a failed send.
    QLabel *nextBill() const { return m_next; }
    QLabel *customerCaption() const { return m_customerCaption; }

    // The panel's Tab stops in the order the panel reads: the lines' steppers, customer, payment, Clear,
    // then the save buttons.
    QList<QWidget *> tabStops() const;

private:
    void renderLines(const PosState &state);
    QWidget *lineRow(const CartLine &line, bool sending);

    PosCubit *m_cubit;
    QLabel *m_heading;
    QPushButton *m_clear;
    QScrollArea *m_linesArea;
    QWidget *m_lines = nullptr;
    QList<CartLine> m_shownCart;
    bool m_shownSending = false;
    bool m_linesShown = false;
    QLabel *m_next;
    QScrollArea *m_paymentArea;
    QLabel *m_customerCaption;
    QLineEdit *m_customer;
    QComboBox *m_payment;
    BankAccountField *m_bankAccount;
    QWidget *m_splitSlot;
    SplitPartsEditor *m_splitParts;
    QWidget *m_roundOffRow;
    QLabel *m_roundOff;
    QLabel *m_total;
    QPushButton *m_save;
    QPushButton *m_savePrint;
    int m_shownBillRev = -1;
    bool m_customerForNext = false;
};

} // namespace orvane
