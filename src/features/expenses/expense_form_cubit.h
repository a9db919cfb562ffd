#pragma once

#include "core/state/cubit.h"
#include "features/expenses/expense_form_state.h"
#include "shared/split_payment_edits.h"

#include <QJsonObject>
#include <QMetaObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class CashBankRepository;
class ChangeBus;
class ExpensesRepository;
class FirmRepository;

// The expense form's holder: one new expense (optionally preset to a category) or one existing expense.
// Loads the categories, bank accounts, expense items, the firm's GST flag and the expense, computes every
// figure from the typed texts, checks in a fixed order and saves. Every expenses notice reloads the
// categories and expense items, nothing else.
class ExpenseFormCubit : public Cubit<ExpenseFormState>,
                         public SplitPaymentEdits<ExpenseFormCubit, ExpenseFormState>
{
    Q_OBJECT
    friend class SplitPaymentEdits<ExpenseFormCubit, ExpenseFormState>;

public:
    ExpenseFormCubit(ExpensesRepository &expenses, CashBankRepository &cashBank, ChangeBus &bus,
                     std::optional<QString> categoryId = std::nullopt,
                     std::optional<QString> expenseId = std::nullopt, FirmRepository *firm = nullptr,
                     QString today = {});

    const std::optional<QString> &expenseId() const { return m_expenseId; }

    QCoro::Task<> load();

    void categoryChanged(const std::optional<QString> &id);
    void numberChanged(const QString &text);
    void dateChanged(const QString &iso);
    void addLine();
    void removeLine(int id);
    void lineNameChanged(int id, const QString &text);
    void lineQtyChanged(int id, const QString &text);
    void linePriceChanged(int id, const QString &text);
    void lineGstRateChanged(int id, std::optional<double> rate);
    void itemDefSelected(int id, const ExpenseItemDef &def);
    void pricesIncludeTaxChanged(bool flag);
    void roundOffToggled(bool flag);
    void descriptionChanged(const QString &text);
    void supplierStateChanged(const std::optional<QString> &code);
    void supplierGstinChanged(const QString &text);
    QCoro::Task<> save(bool andNew);
    // Something was typed or chosen since the form was loaded or started afresh after Save & New.
    bool hasChanges() const;

    // The request body of a save from `state`: no totals, tax or line amounts; the main payment part is the
    // total less the other parts.
    static QJsonObject bodyOf(const ExpenseFormState &state);

protected:
    void onClose() override;

private:
    // Publishes `next`; a loaded state with a new form revision becomes the baseline of hasChanges.
    void emit(ExpenseFormState next);
    void change(const std::function<void(ExpenseFormState &)> &edit);
    void changeLine(int id, const std::function<void(ExpenseLineDraft &)> &edit);
    // The split payment's edits, made as every other edit of the form.
    void changePayment(std::function<void(ExpenseFormState &)> edit);
    int newPartKey();
    ExpenseLineDraft blankLine();
    QCoro::Task<> reloadLists();

    ExpensesRepository *m_expenses;
    CashBankRepository *m_cashBank;
    FirmRepository *m_firm;
    std::optional<QString> m_expenseId;
    QMetaObject::Connection m_subscription;
    int m_counter = 0;
    std::optional<ExpenseFormState> m_baseline;
};

} // namespace orvane
