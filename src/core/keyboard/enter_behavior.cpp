/*
 * Gives each Enter behaviour a name, a label and a description, and finds a behaviour again from
 * its name. The switches have no default case, so a compiler that warns about unhandled enum
 * members can point out one that was forgotten. The way back from a name walks allEnterBehaviors,
 * so a new behaviour has to be added to that list as well as to the three switches.
 */
#include "core/keyboard/enter_behavior.h"

namespace orvane {

QString enterBehaviorName(EnterBehavior behavior)
{
    switch (behavior) {
    case EnterBehavior::contextAware:
        return QStringLiteral("contextAware");
    case EnterBehavior::nextField:
        return QStringLiteral("nextField");
    case EnterBehavior::tab:
        return QStringLiteral("tab");
    case EnterBehavior::off:
        return QStringLiteral("off");
    }
    // Reached only by a value that is none of the members above, such as one cast from a number.
    return {};
}

QString enterBehaviorLabel(EnterBehavior behavior)
{
    switch (behavior) {
    case EnterBehavior::contextAware:
        return QStringLiteral("Confirm / context-aware");
    case EnterBehavior::nextField:
        return QStringLiteral("Move to next field");
    case EnterBehavior::tab:
        return QStringLiteral("Follow Tab behaviour");
    case EnterBehavior::off:
        return QStringLiteral("Off");
    }
    return {};
}

QString enterBehaviorDescription(EnterBehavior behavior)
{
    switch (behavior) {
    case EnterBehavior::contextAware:
        return QStringLiteral(
            "Moves to the next field, but search boxes, item pickers and multiline boxes keep "
            "their own Enter.");
    case EnterBehavior::nextField:
        return QStringLiteral(
            "Always moves to the next input, even where Enter would submit. Multiline boxes keep "
            "their new line.");
    case EnterBehavior::tab:
        return QStringLiteral("Moves exactly like Tab, including onto buttons.");
    case EnterBehavior::off:
        return QStringLiteral("Enter only does what the field itself does.");
    }
    return {};
}

// The match is exact: "tab" is found, "Tab" is not.
std::optional<EnterBehavior> enterBehaviorByName(const QString &name)
{
    for (const auto behavior : allEnterBehaviors()) {
        if (enterBehaviorName(behavior) == name)
            return behavior;
    }
    return std::nullopt;
}

const QList<EnterBehavior> &allEnterBehaviors()
{
    // Built once and kept, so the returned reference stays valid; a behaviour missing here cannot
    // be found by name.
    static const QList<EnterBehavior> behaviors {EnterBehavior::contextAware, EnterBehavior::nextField,
                                                 EnterBehavior::tab, EnterBehavior::off};
    return behaviors;
}

} // namespace orvane
