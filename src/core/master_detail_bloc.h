#pragma once

#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/state/bloc.h"
#include "core/state_marks.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>

namespace orvane {

// The holder of a list with a chosen entry and that entry's rows (bank accounts and their transactions,
// loans and their statements, expense categories and their expenses).
//
// `S` has `status`, `selectedId`, `error` and `errorRev`, and the list, the rows and the rows' status under
// names of its own, named by `Fields`; with a `search` it takes search events too. `error` is never carried
// over by a change; `errorRev` counts failures so a repeated message shows again.
//
// It reloads on every notice of its topic. A loaded list keeps the chosen entry while it is still listed and
// otherwise chooses the first; the rows then load again. Rows that arrive for an entry no longer chosen are
// dropped. A failed delete is a new error; a done one is announced by the repository and the reload follows.
template<typename E, typename S, typename A, typename R>
class MasterDetailBloc : public Bloc<E, S>
{
public:
    struct Fields
    {
        QList<A> S::*list;
        QList<R> S::*rows;
        LoadStatus S::*rowsStatus;
    };

protected:
    MasterDetailBloc(Fields fields, ChangeBus &bus, DataTopic topic, E reload)
        : Bloc<E, S>(S {})
        , m_fields(fields)
    {
        m_subscription = bus.on({topic}, this, [this, reload](DataTopic) { this->add(reload); });
    }

    void onClose() override { QObject::disconnect(m_subscription); }

    // The list and an entry's rows, straight from the repository.
    virtual QCoro::Task<QList<A>> fetchList() = 0;
    virtual QCoro::Task<QList<R>> fetchRows(QString id) = 0;
    // Whether a reload shows the loading state first: on the first load only, unless the holder says
    // otherwise.
    virtual bool showsLoading() const { return this->state().status == LoadStatus::initial; }

    void changeSearch(const QString &text)
    {
        S next = this->state();
        next.search = text;
        next.error.reset();
        this->emit(std::move(next));
    }

    void select(const QString &id)
    {
        S next = this->state();
        next.selectedId = id;
        next.*m_fields.rowsStatus = LoadStatus::loading;
        (next.*m_fields.rows).clear();
        next.error.reset();
        this->emit(std::move(next));
        auto task = loadRows();
        Q_UNUSED(task);
    }

    QCoro::Task<> load()
    {
        auto self = this->template selfAs<MasterDetailBloc>();
        if (showsLoading()) {
            S loading = this->state();
            loading.status = LoadStatus::loading;
            loading.error.reset();
            this->emit(std::move(loading));
        }
        auto pending = this->request(&MasterDetailBloc::fetchList, this);
        ApiResult<QList<A>> list = co_await attempt(std::move(pending));
        if (this->isClosed())
            co_return;
        if (!list) {
            S failed = this->state();
            failed.status = LoadStatus::failure;
            failed.error = list.message();
            ++failed.errorRev;
            this->emit(std::move(failed));
            co_return;
        }
        S next = this->state();
        next.status = LoadStatus::success;
        QList<A> &entries = next.*m_fields.list;
        entries = std::move(list.value());
        const bool kept = next.selectedId && std::any_of(entries.cbegin(), entries.cend(), [&](const A &a) {
                              return a.id == *next.selectedId;
                          });
        if (!kept)
            next.selectedId = entries.isEmpty() ? std::nullopt : std::optional<QString>(entries.first().id);
        next.error.reset();
        this->emit(std::move(next));
        co_await loadRows();
    }

    QCoro::Task<> loadRows()
    {
        auto self = this->template selfAs<MasterDetailBloc>();
        const std::optional<QString> asked = this->state().selectedId;
        if (!asked) {
            S next = this->state();
            next.*m_fields.rowsStatus = LoadStatus::success;
            (next.*m_fields.rows).clear();
            next.error.reset();
            this->emit(std::move(next));
            co_return;
        }
        auto pending = this->request(&MasterDetailBloc::fetchRows, this, *asked);
        ApiResult<QList<R>> rows = co_await attempt(std::move(pending));
        // Another entry was chosen meanwhile: this answer is for nobody.
        if (this->isClosed() || this->state().selectedId != asked)
            co_return;
        S next = this->state();
        if (rows) {
            next.*m_fields.rowsStatus = LoadStatus::success;
            next.*m_fields.rows = std::move(rows.value());
            next.error.reset();
        } else {
            next.*m_fields.rowsStatus = LoadStatus::failure;
            next.error = rows.message();
            ++next.errorRev;
        }
        this->emit(std::move(next));
    }

    // Runs a delete; only a failure changes the state.
    QCoro::Task<> guard(std::function<QCoro::Task<>()> action)
    {
        auto self = this->template selfAs<MasterDetailBloc>();
        const auto start = [this, &action] {
            return this->request(action);
        };
        ApiResult<void> done = co_await attempt(start);
        if (!done && !this->isClosed())
            this->emit(withNewError(this->state(), done.message()));
    }

private:
    Fields m_fields;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
