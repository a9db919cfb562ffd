#pragma once

#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class ChangeBus;
class ExpenseCategoryModel;
class ExpenseSummaryModel;
class ExpensesBloc;
class ExpensesRepository;
class FileDialogs;
class PagedDataTable;
struct ExpenseCategory;
struct ExpenseSummary;
struct ExpensesState;

// "/expenses": the expense categories with what was spent in each beside the chosen category's expenses.
// Categories are added, renamed and deleted here; expenses are entered on the expense form, opened by route
// through `push`.
class ExpensesScreen : public MasterDetailScreen
{
    Q_OBJECT

public:
    using Push = std::function<void(const QString &location)>;

    ExpensesScreen(ExpensesRepository &repository, ChangeBus &bus, FileDialogs &dialogs,
                   std::function<QString()> firmName, Push push, QWidget *parent = nullptr);
    ~ExpensesScreen() override;

    ExpensesBloc &holder() const { return *m_bloc; }
    PagedDataTable *categoryTable() const { return m_categories; }
    PagedDataTable *expenseTable() const { return m_expenses; }
    QWidget *detail() const { return m_detail; }

    // Where "Add Expense" leads: the new-expense form, preset to the chosen category when there is one.
    static QString newExpenseLocation(const std::optional<QString> &categoryId);
    static QString editLocation(const QString &expenseId);

    void openCategory(const ExpenseCategory &category);
    void addExpense();
    void addCategory();
    void renameCategory(const ExpenseCategory &category);
    void deleteCategory(const ExpenseCategory &category);
    void openExpense(const ExpenseSummary &expense);
    void deleteExpense(const ExpenseSummary &expense);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *buildContent() override;
    void forgetContent() override;
    void renderAgain() override;

private:
    void render(const ExpensesState &state);
    void renderDetail(const ExpensesState &state);
    void categoryMenu(const ExpenseCategory &category, const QPoint &at);
    void expenseMenu(const ExpenseSummary &expense, const QPoint &at);
    const ExpenseCategory *currentCategory() const;
    const ExpenseSummary *currentExpense() const;

    ExpensesRepository *m_repository;
    FileDialogs *m_dialogs;
    std::function<QString()> m_firmName;
    Push m_push;
    BoundHolder<ExpensesBloc> m_bloc;
    QLineEdit *m_search = nullptr;
    QLabel *m_noMatch = nullptr;
    ExpenseCategoryModel *m_categoryModel = nullptr;
    PagedDataTable *m_categories = nullptr;
    QVBoxLayout *m_detailHolder = nullptr;
    QWidget *m_detail = nullptr;
    QString m_detailSignature;
    ExpenseSummaryModel *m_expenseModel = nullptr;
    PagedDataTable *m_expenses = nullptr;
};

} // namespace orvane
