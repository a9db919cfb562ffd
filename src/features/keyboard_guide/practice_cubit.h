#pragma once

#include "core/keyboard/key_combo.h"
#include "core/state/cubit.h"

#include <optional>

namespace orvane {

enum class PracticeStatus { waiting, correct, wrong };

struct PracticeState
{
    PracticeStatus status = PracticeStatus::waiting;
    std::optional<KeyCombo> last; // the combination pressed last

    bool operator==(const PracticeState &) const = default;
};

// The state of one practice box: waiting until a key is judged, then correct or wrong for the last press.
class PracticeCubit : public Cubit<PracticeState>
{
    Q_OBJECT

public:
    explicit PracticeCubit(QObject *parent = nullptr)
        : Cubit(PracticeState {}, parent)
    { }

    void pressed(KeyCombo combo, bool matched)
    {
        emit(PracticeState {matched ? PracticeStatus::correct : PracticeStatus::wrong, combo});
    }
};

} // namespace orvane
