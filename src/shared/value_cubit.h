#pragma once

#include "core/state/cubit.h"

namespace orvane {

// Holds one value; `set` makes the value the new state. The value type needs operator==.
template<typename T>
class ValueCubit : public Cubit<T>
{
public:
    explicit ValueCubit(T initial, QObject *parent = nullptr)
        : Cubit<T>(std::move(initial), parent)
    { }

    void set(T value) { this->emit(std::move(value)); }
};

} // namespace orvane
