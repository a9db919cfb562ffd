#include "features/expenses/expenses_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/expenses_repository.h"

#include <algorithm>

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
    : Bloc(ExpensesState {})
    , m_repository(&repository)
{
    m_subscription = bus.on({DataTopic::expenses}, this, [this](DataTopic) { add(ExpensesRequested {}); });
}

void ExpensesBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void ExpensesBloc::dispatch(ExpensesEvent event)
{
    if (std::holds_alternative<ExpensesRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *search = std::get_if<ExpenseCategorySearchChanged>(&event)) {
        ExpensesState next = state();
        next.search = search->text;
        next.error.reset();
        emit(std::move(next));
    } else if (auto *selected = std::get_if<ExpenseCategorySelected>(&event)) {
        ExpensesState next = state();
        next.selectedId = selected->id;
        next.expensesStatus = LoadStatus::loading;
        next.expenses.clear();
        next.error.reset();
        emit(std::move(next));
        auto task = loadExpenses();
        Q_UNUSED(task);
    } else if (auto *expense = std::get_if<ExpenseDeleted>(&event)) {
        auto task =
            guard([repository = m_repository, id = expense->id] { return deleteExpense(repository, id); });
        Q_UNUSED(task);
    } else if (auto *category = std::get_if<ExpenseCategoryDeleted>(&event)) {
        auto task =
            guard([repository = m_repository, id = category->id] { return deleteCategory(repository, id); });
        Q_UNUSED(task);
    }
}

QCoro::Task<> ExpensesBloc::load()
{
    auto self = selfAs<ExpensesBloc>();
    if (state().categories.isEmpty()) {
        ExpensesState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    auto pending = request(&ExpensesRepository::categories, m_repository);
    ApiResult<QList<ExpenseCategory>> categories = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!categories) {
        ExpensesState failed = state();
        failed.status = LoadStatus::failure;
        failed.error = categories.message();
        ++failed.errorRev;
        emit(std::move(failed));
        co_return;
    }
    ExpensesState next = state();
    next.status = LoadStatus::success;
    next.categories = std::move(categories.value());
    const bool kept = next.selectedId
        && std::any_of(next.categories.cbegin(), next.categories.cend(),
                       [&](const ExpenseCategory &c) { return c.id == *next.selectedId; });
    if (!kept)
        next.selectedId =
            next.categories.isEmpty() ? std::nullopt : std::optional<QString>(next.categories.first().id);
    next.error.reset();
    emit(std::move(next));
    co_await loadExpenses();
}

QCoro::Task<> ExpensesBloc::loadExpenses()
{
    auto self = selfAs<ExpensesBloc>();
    const std::optional<QString> asked = state().selectedId;
    if (!asked) {
        ExpensesState next = state();
        next.expensesStatus = LoadStatus::success;
        next.expenses.clear();
        next.error.reset();
        emit(std::move(next));
        co_return;
    }
    auto pending = request(&ExpensesRepository::list, m_repository, *asked);
    ApiResult<QList<ExpenseSummary>> expenses = co_await attempt(std::move(pending));
    if (isClosed() || state().selectedId != asked)
        co_return;
    ExpensesState next = state();
    if (expenses) {
        next.expensesStatus = LoadStatus::success;
        next.expenses = std::move(expenses.value());
        next.error.reset();
    } else {
        next.expensesStatus = LoadStatus::failure;
        next.error = expenses.message();
        ++next.errorRev;
    }
    emit(std::move(next));
}

QCoro::Task<> ExpensesBloc::guard(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<ExpensesBloc>();
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> done = co_await attempt(start);
    if (done || isClosed())
        co_return;
    ExpensesState failed = state();
    failed.error = done.message();
    ++failed.errorRev;
    emit(std::move(failed));
}

} // namespace orvane
