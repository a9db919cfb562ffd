#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace orvane {

class DateField;
class DiscardGuard;
class TaxStatementsCubit;
// What the add-challan dialog hands back: the trimmed texts and the amounts as whole rupees.
struct ChallanInput
{
    QString bsrCode;
    QString challanNo;
    QString depositDate;
    qint64 tax = 0;
    qint64 interest = 0;
    qint64 fee = 0;
};

// A whole-rupee amount as the challan form reads it: trimmed, "," and "₹" removed, empty as 0.
qint64 challanAmount(const QString &text);

// The add-challan dialog: the six fields of the challan counterfoil, each checking itself as it is typed.
// "Add" goes on only when every field passes: it accepts, or, once `addThrough` gave it the page's holder,
// adds the challan and stays for the answer (closing once it is added, keeping what was typed when not).
class ChallanDialog : public QDialog
{
    Q_OBJECT

public:
    // `period` reads like "Q1 2026-27"; `today` is "yyyy-MM-dd".
    ChallanDialog(const QString &period, const QString &today, QWidget *parent = nullptr);

    // "Add" adds the challan through `cubit` and waits for its answer.
    void addThrough(std::shared_ptr<TaxStatementsCubit> cubit);
    ChallanInput input() const;
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first; while the challan is being
    // added it does nothing.
    void reject() override;

    QLineEdit *bsrCode() const { return m_bsr; }
    QLineEdit *challanNo() const { return m_serial; }
    DateField *depositDate() const { return m_date; }
    QLineEdit *tax() const { return m_tax; }
    QLineEdit *interest() const { return m_interest; }
    QLineEdit *fee() const { return m_fee; }
    QPushButton *addButton() const { return m_add; }

private:
    void add();
    void answered();

    QLineEdit *m_bsr;
    QLineEdit *m_serial;
    DateField *m_date;
    QLineEdit *m_tax;
    QLineEdit *m_interest;
    QLineEdit *m_fee;
    QPushButton *m_add;
    DiscardGuard *m_discardGuard = nullptr;
    std::shared_ptr<TaxStatementsCubit> m_cubit;
    int m_sentAt = -1; // the holder's revision when the challan was sent; -1 while none is on its way
};

} // namespace orvane
