/*
 * Connects the generic master-detail bloc to the expenses repository, with categories as the list
 * and expenses as the rows. The constructor tells the base which state fields to use and which
 * topic and event go with a reload. dispatch turns events into base calls such as load, select and
 * guard, and the fetch overrides supply the data.
 */
#include "features/expenses/expenses_bloc.h"

#include "data/repositories/expenses_repository.h"

namespace orvane {

namespace {

QCoro::Task<> deleteExpense(ExpensesRepository *repository, QString id)
{
    co_await repository->del(std::move(id));
}

QCoro::Task<> deleteCategory(ExpensesRepository *repository, QString id)
{
    co_await repository->deleteCategory(std::move(id));
}

} // namespace

ExpensesBloc::ExpensesBloc(ExpensesRepository &repository, ChangeBus &bus)
    : MasterDetailBloc({&ExpensesState::categories, &ExpensesState::expenses, &ExpensesState::expensesStatus},
                       bus, DataTopic::expenses, ExpensesRequested {})
    , m_repository(&repository)
{ }

QCoro::Task<QList<ExpenseCategory>> ExpensesBloc::fetchList()
{
    // The repository's task is handed on as it is, so this is a plain function and not a
    // coroutine.
    return m_repository->categories();
}

QCoro::Task<QList<ExpenseSummary>> ExpensesBloc::fetchRows(QString id)
{
    return m_repository->list(std::move(id));
}

bool ExpensesBloc::showsLoading() const
{
    return state().categories.isEmpty();
}

void ExpensesBloc::dispatch(ExpensesEvent event)
{
    if (std::holds_alternative<ExpensesRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *search = std::get_if<ExpenseCategorySearchChanged>(&event)) {
        changeSearch(search->text);
    } else if (auto *selected = std::get_if<ExpenseCategorySelected>(&event)) {
        select(selected->id);
    } else if (auto *expense = std::get_if<ExpenseDeleted>(&event)) {
        // The lambda copies the repository pointer and the id, as event is local to dispatch and
        // may be gone before the deletion ends.
        auto task =
            guard([repository = m_repository, id = expense->id] { return deleteExpense(repository, id); });
        Q_UNUSED(task);
    } else if (auto *category = std::get_if<ExpenseCategoryDeleted>(&event)) {
        auto task =
            guard([repository = m_repository, id = category->id] { return deleteCategory(repository, id); });
        Q_UNUSED(task);
    }
}

} // namespace orvane

#include "moc_expenses_bloc.cpp"
