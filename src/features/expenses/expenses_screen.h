#pragma once

#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

#include <functional>

namespace orvane {

class ChangeBus;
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
    PagedDataTable *categoryTable() const;
    PagedDataTable *expenseTable() const;

    // Where "Add Expense" leads: the new-expense form, preset to the chosen category when there is one.
    static QString newExpenseLocation(const std::optional<QString> &categoryId);
    static QString editLocation(const QString &expenseId);

    // These act on the category or expense with the id as it is held now; one no longer held is left alone.
    void openCategory(const QString &id);
    void addExpense();
    void addCategory();
    void renameCategory(const QString &id);
    void deleteCategory(const QString &id);
    void openExpense(const QString &id);
    void deleteExpense(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *buildContent() override;

private:
    struct Parts;

    void render(const ExpensesState &state);
    void renderDetail(Parts &parts, const ExpensesState &state);
    void categoryMenu(const QString &id, const QPoint &at);
    void expenseMenu(const QString &id, const QPoint &at);
    const ExpenseCategory *currentCategory() const;
    const ExpenseSummary *currentExpense() const;

    ExpensesRepository *m_repository;
    FileDialogs *m_dialogs;
    std::function<QString()> m_firmName;
    Push m_push;
    BoundHolder<ExpensesBloc> m_bloc;
};

} // namespace orvane
