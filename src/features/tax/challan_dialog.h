#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvane {

class DiscardGuard;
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
// "Add" accepts only when every field passes.
class ChallanDialog : public QDialog
{
    Q_OBJECT

public:
    // `period` reads like "Q1 2026-27"; `today` is "yyyy-MM-dd".
    ChallanDialog(const QString &period, const QString &today, QWidget *parent = nullptr);

    ChallanInput input() const;
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first.
    void reject() override;

    QLineEdit *bsrCode() const { return m_bsr; }
    QLineEdit *challanNo() const { return m_serial; }
    QLineEdit *depositDate() const { return m_date; }
    QLineEdit *tax() const { return m_tax; }
    QLineEdit *interest() const { return m_interest; }
    QLineEdit *fee() const { return m_fee; }
    QPushButton *addButton() const { return m_add; }

private:
    void add();

    QLineEdit *m_bsr;
    QLineEdit *m_serial;
    QLineEdit *m_date;
    QLineEdit *m_tax;
    QLineEdit *m_interest;
    QLineEdit *m_fee;
    QPushButton *m_add;
    DiscardGuard *m_discardGuard = nullptr;
};

} // namespace orvane
