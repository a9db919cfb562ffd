#pragma once

#include "core/state/cubit.h"

#include <QSet>

namespace orvane {

struct TutorialState
{
    int step = 0; // 0: the introduction; 1..n: a practice page; n + 1: the end page
    QSet<int> practised; // the steps practised correctly

    bool operator==(const TutorialState &) const = default;
};

// Where the tutorial is and which of its keys were pressed right; fresh for every opening.
class TutorialCubit : public Cubit<TutorialState>
{
    Q_OBJECT

public:
    explicit TutorialCubit(QObject *parent = nullptr)
        : Cubit(TutorialState {}, parent)
    { }

    void go(int step) { emit(TutorialState {step, state().practised}); }
    void practised(int step)
    {
        auto next = state().practised;
        next.insert(step);
        emit(TutorialState {state().step, next});
    }
};

} // namespace orvane
