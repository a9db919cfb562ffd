#pragma once

#include "core/change_bus.h"
#include "data/models/firm_settings.h"

#include <QString>

#include <optional>

namespace orvane {

// The settings screen's copy of the firm's preferences: the copy last loaded or saved, and the draft the
// controls show and edit.
struct SettingsState
{
    LoadStatus loadStatus = LoadStatus::loading; // loading until the first answer
    std::optional<FirmSettings> saved; // none until the first successful load
    FirmSettings draft;
    // Rises on each successful load, each successful save and each discard, never on a change: text boxes
    // take the draft's value again when it moves, and keep what is typed while it stays.
    int rev = 0;
    SubmitStatus status = SubmitStatus::idle; // the last save
    std::optional<QString> error; // the message of the last failed load or save

    // The draft differs from the saved copy (an edited party field counts even when typed back).
    bool dirty() const { return saved && draft != *saved; }

    bool operator==(const SettingsState &) const = default;
};

} // namespace orvane
