#pragma once

#include "core/state/cubit.h"
#include "features/search/search_state.h"

#include <QCoroTask>

#include <chrono>

class QTimer;

namespace orvane {

class UtilitiesRepository;

// Quick search: every change of the text restarts one wait (250 ms); once it runs out, a text of two or
// more characters is searched. An answer for a text that is no longer the box's, or that comes after the
// holder closed, is dropped, as hits and as an error alike.
class SearchCubit : public Cubit<SearchState>
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultWait {250};

    explicit SearchCubit(UtilitiesRepository &repository, std::chrono::milliseconds wait = defaultWait);

    void queryChanged(const QString &text);
    // Whether a search waits for the timer.
    bool waiting() const;

protected:
    void onClose() override; // cancels the waiting search

private:
    QCoro::Task<> search(QString query);

    UtilitiesRepository *m_repository;
    QTimer *m_timer;
    QString m_waitingFor;
};

} // namespace orvane
