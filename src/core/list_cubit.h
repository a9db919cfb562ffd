#pragma once

#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/list_state.h"
#include "core/state/cubit.h"

#include <QCoroTask>

#include <functional>

namespace orvane {

// A list loaded through a loader, reloaded whenever one of the followed data topics is announced, and
// changed one action at a time, each followed by a reload, as is a failed one that may have landed. Every
// failure becomes a message. The loader's and
// the actions' requests belong to the holder: closing it aborts them.
template<typename T>
class ListCubit : public Cubit<ListState<T>>
{
public:
    using Loader = std::function<QCoro::Task<QList<T>>()>;
    using Action = std::function<QCoro::Task<>()>;

    explicit ListCubit(Loader loader, ChangeBus *bus = nullptr, QSet<DataTopic> topics = {},
                       QObject *parent = nullptr)
        : Cubit<ListState<T>>(ListState<T> {}, parent)
        , m_loader(std::move(loader))
    {
        if (bus && !topics.isEmpty()) {
            m_subscription = bus->on(std::move(topics), this, [this](DataTopic) {
                if (!this->isClosed())
                    startLoad();
            });
        }
    }

    // Loads the list; a reload keeps the current list on screen until the new one arrives.
    QCoro::Task<> load()
    {
        auto self = this->template selfAs<ListCubit<T>>();
        // Started inside the holder's request scope, so closing the holder aborts it.
        const auto start = [this] {
            return this->request(m_loader);
        };
        ApiResult<QList<T>> loaded = co_await attempt(start);
        if (this->isClosed())
            co_return;
        ListState<T> next = this->state();
        next.busy = false;
        if (loaded) {
            next.status = LoadStatus::success;
            next.items = std::move(loaded.value());
            next.error.reset();
        } else if (next.status == LoadStatus::success) {
            next.error = loaded.message();
            ++next.errorRev;
        } else {
            next.status = LoadStatus::failure;
            next.items.clear();
            next.error = loaded.message();
        }
        this->emit(std::move(next));
    }

    // Runs one change and reloads after it. False when another change is under way or the action failed.
    QCoro::Task<bool> run(Action action)
    {
        auto self = this->template selfAs<ListCubit<T>>();
        if (this->state().busy)
            co_return false;
        ListState<T> busy = this->state();
        busy.busy = true;
        busy.error.reset();
        this->emit(std::move(busy));
        const auto start = [this, &action] {
            return this->request(action);
        };
        ApiResult<void> done = co_await attempt(start);
        if (!done) {
            report(done.message());
            // A change whose answer never came, or that the server failed on, may have landed all the same:
            // the list reads again. One the server refused changed nothing.
            if (done.error().mayHaveLanded() && !this->isClosed())
                co_await load();
            co_return false;
        }
        co_await load();
        co_return true;
    }

protected:
    void onClose() override { QObject::disconnect(m_subscription); }

    // Ends a change with `message` shown over the list, which stays as it is.
    void report(const QString &message)
    {
        ListState<T> failed = this->state();
        failed.busy = false;
        failed.error = message;
        ++failed.errorRev;
        this->emit(std::move(failed));
    }

private:
    void startLoad()
    {
        auto task = load();
        Q_UNUSED(task);
    }

    Loader m_loader;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
