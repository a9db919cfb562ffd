#pragma once

#include "core/state/cubit.h"

#include <QList>

namespace orvane {

// A set of values that keeps the order in which they were added.
template<typename T>
class SelectionCubit : public Cubit<QList<T>>
{
public:
    explicit SelectionCubit(QList<T> initial = {}, QObject *parent = nullptr)
        : Cubit<QList<T>>(dedupe(std::move(initial)), parent)
    { }

    // Removes the value when it is selected, otherwise adds it at the end.
    void toggle(const T &value)
    {
        QList<T> next = this->state();
        const qsizetype at = next.indexOf(value);
        if (at >= 0)
            next.removeAt(at);
        else
            next.append(value);
        this->emit(std::move(next));
    }

    bool contains(const T &value) const { return this->state().contains(value); }

private:
    static QList<T> dedupe(QList<T> values)
    {
        QList<T> out;
        for (auto &v : values) {
            if (!out.contains(v))
                out.append(std::move(v));
        }
        return out;
    }
};

} // namespace orvane
