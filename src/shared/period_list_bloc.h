#pragma once

#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/state/bloc.h"
#include "core/state_marks.h"
#include "shared/period_range.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <QCoroTask>

namespace orvane {

// The holder of a list of one period's records (documents, payments), searched in place and deleted one by
// one.
//
// `S` has `range`, `status`, `search`, `error` and `errorRev`, and the records under a name of its own,
// given as `records`. `error` is never carried over by a change; `errorRev` counts the failures to tell, so
// that a view tells the same message again: every failed delete, and a failed load unless it repeats the
// failure already standing (a run of failed reloads is told once).
//
// Events are handled as they arrive, so loads may overlap: an answer or a failure for a period no longer
// chosen is dropped. A failed load keeps the records held. It reloads on every notice of its topic; a done
// delete is announced by the repository and the reload follows. A failed delete reloads too when it may
// have landed (no answer, a server fault) or found the record gone.
template<typename E, typename S, typename R>
class PeriodListBloc : public Bloc<E, S>
{
protected:
    PeriodListBloc(QList<R> S::*records, ChangeBus *bus, DataTopic topic, E reload, QObject *parent = nullptr)
        : Bloc<E, S>(S {}, parent)
        , m_records(records)
    {
        if (bus)
            m_subscription = bus->on({topic}, this, [this, reload](DataTopic) { this->add(reload); });
    }

    void onClose() override { QObject::disconnect(m_subscription); }

    // One period's records and a delete, straight from the repository.
    virtual QCoro::Task<QList<R>> fetch(PeriodRange range) = 0;
    virtual QCoro::Task<> erase(QString id) = 0;

    void reload()
    {
        auto task = load();
        Q_UNUSED(task);
    }

    void changePeriod(const PeriodRange &range)
    {
        S next = this->state();
        next.range = range;
        next.status = LoadStatus::loading;
        next.error.reset();
        this->emit(std::move(next));
        reload();
    }

    // The search filters the held records; it sends nothing.
    void changeSearch(const QString &text)
    {
        S next = this->state();
        next.search = text;
        next.error.reset();
        this->emit(std::move(next));
    }

    void remove(const QString &id)
    {
        auto task = removeNow(id);
        Q_UNUSED(task);
    }

private:
    QCoro::Task<> load()
    {
        auto self = this->template selfAs<PeriodListBloc>();
        if (this->state().status == LoadStatus::initial) {
            S loading = this->state();
            loading.status = LoadStatus::loading;
            loading.error.reset();
            this->emit(std::move(loading));
        }
        const PeriodRange asked = this->state().range;
        auto pending = this->request(&PeriodListBloc::fetch, this, asked);
        ApiResult<QList<R>> loaded = co_await attempt(std::move(pending));
        if (this->isClosed() || this->state().range != asked)
            co_return;
        S next = this->state();
        if (loaded) {
            next.status = LoadStatus::success;
            next.*m_records = std::move(loaded.value());
            next.error.reset();
        } else {
            const QString message = loaded.message();
            if (next.error != message)
                ++next.errorRev;
            next.status = LoadStatus::failure;
            next.error = message;
        }
        this->emit(std::move(next));
    }

    QCoro::Task<> removeNow(QString id)
    {
        auto self = this->template selfAs<PeriodListBloc>();
        auto pending = this->request(&PeriodListBloc::erase, this, id);
        ApiResult<void> done = co_await attempt(std::move(pending));
        if (done || this->isClosed())
            co_return;
        S next = withNewError(this->state(), done.message());
        // Answered "not found", the record is gone already: its row goes now, whatever the reload comes to.
        const bool gone = done.error().status() == 404;
        if (gone) {
            QList<R> &held = next.*m_records;
            held.removeIf([&id](const R &record) { return record.id == id; });
        }
        this->emit(std::move(next));
        // Unless the server refused it, the delete may have landed all the same (the answer never came, the
        // server failed after it), and a record found gone changed the totals: the list reads again.
        if (gone || !done.error().refusal())
            reload();
    }

    QList<R> S::*m_records;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
