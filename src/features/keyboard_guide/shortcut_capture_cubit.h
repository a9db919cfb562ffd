#pragma once

#include "core/keyboard/key_combo.h"
#include "core/state/cubit.h"

#include <optional>

namespace orvane {

// The key combination pressed in the shortcut editor so far; none until the first one.
class ShortcutCaptureCubit : public Cubit<std::optional<KeyCombo>>
{
    Q_OBJECT

public:
    explicit ShortcutCaptureCubit(QObject *parent = nullptr)
        : Cubit(std::nullopt, parent)
    { }

    void capture(KeyCombo combo) { emit(combo); }
};

} // namespace orvane
