#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace orvane {

// Load the list again (also "Retry").
struct PartiesRequested
{ };

// A followed data topic was announced; handled like PartiesRequested. Added by the holder itself.
struct PartiesChanged
{ };

struct PartiesSearchChanged
{
    QString text;
};

struct PartiesGroupChanged
{
    std::optional<QString> groupId; // none: all parties
};

struct PartySelected
{
    QString id;
};

using PartiesEvent =
    std::variant<PartiesRequested, PartiesChanged, PartiesSearchChanged, PartiesGroupChanged, PartySelected>;

} // namespace orvane
