#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include <QCoroTask>

class QPushButton;

namespace orvane {

class DateField;
class InvoiceFormCubit;
class SeededLineEdit;
struct InvoiceFormState;
struct LineDraft;

// The extras under one line: batch with its stock picker and expiry, MRP, cess and serial numbers with
// their stock picker, each under its own setting.
class InvoiceLineExtras : public QWidget
{
    Q_OBJECT

public:
    InvoiceLineExtras(InvoiceFormCubit &cubit, int uid, QWidget *parent = nullptr);

    void render(const InvoiceFormState &state, const LineDraft &line);

    // The pickers (a date, a batch in stock, serial numbers in stock).
    void pickExpiry();
    void pickBatch();
    void pickSerials();

    SeededLineEdit *batch() const { return m_batch; }
    QPushButton *batchPick() const { return m_batchPick; }
    QPushButton *expiry() const { return m_expiry; }
    SeededLineEdit *mrp() const { return m_mrp; }
    SeededLineEdit *cess() const { return m_cess; }
    SeededLineEdit *serials() const { return m_serials; }
    QPushButton *serialPick() const { return m_serialPick; }

private:
    static QCoro::Task<> runBatchPicker(QPointer<InvoiceLineExtras> self,
                                        std::shared_ptr<InvoiceFormCubit> cubit, int uid, QString itemId);
    static QCoro::Task<> runSerialPicker(QPointer<InvoiceLineExtras> self,
                                         std::shared_ptr<InvoiceFormCubit> cubit, int uid, QString itemId);

    InvoiceFormCubit &m_cubit;
    int m_uid;
    QWidget *m_batchRow;
    SeededLineEdit *m_batch;
    QPushButton *m_batchPick;
    QPushButton *m_expiry;
    DateField *m_expiryPicker;
    QWidget *m_mrpBox;
    SeededLineEdit *m_mrp;
    QWidget *m_cessBox;
    SeededLineEdit *m_cess;
    QWidget *m_serialRow;
    SeededLineEdit *m_serials;
    QPushButton *m_serialPick;
};

} // namespace orvane
