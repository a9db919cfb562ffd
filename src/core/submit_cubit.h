#pragma once

#include "core/api_result.h"
#include "core/state/cubit.h"
#include "core/submit_state.h"

#include <QCoroTask>

#include <functional>

namespace orvane {

// Runs one action at a time and publishes its result or its error. The action's requests belong to the
// holder: closing it aborts them.
template<typename R>
class SubmitCubit : public Cubit<SubmitState<R>>
{
public:
    using Action = std::function<QCoro::Task<R>()>;

    explicit SubmitCubit(QObject *parent = nullptr)
        : Cubit<SubmitState<R>>(SubmitState<R> {}, parent)
    { }

    // Ignored while an action is under way.
    QCoro::Task<> run(Action action)
    {
        auto self = this->template selfAs<SubmitCubit<R>>();
        if (this->state().status == SubmitStatus::submitting)
            co_return;
        this->emit(SubmitState<R> {SubmitStatus::submitting, std::nullopt, std::nullopt});
        // Started inside the holder's request scope, so closing the holder aborts it.
        const auto start = [this, &action] {
            return this->request(action);
        };
        ApiResult<R> result = co_await attempt(start);
        if (result)
            this->emit(SubmitState<R> {SubmitStatus::success, std::move(result.value()), std::nullopt});
        else
            this->emit(SubmitState<R> {SubmitStatus::failure, std::nullopt, result.message()});
    }
};

} // namespace orvane
