#pragma once

#include "data/models/firm_settings.h"

#include <functional>
#include <memory>

namespace orvane {

class CatalogCubit;
class ChangeBus;
class FileDialogs;
class FilesRepository;
class FirmCubit;
class ItemsRepository;
class KeyboardPrefsCubit;

// What the items screen and its dialogs stand on: the repositories, the change bus, the file dialogs, the
// signed-in firm's catalog and its settings (read through settingsOf, and followed where a screen listens).
struct ItemsServices
{
    ItemsRepository *items = nullptr;
    FilesRepository *files = nullptr;
    ChangeBus *bus = nullptr;
    FileDialogs *dialogs = nullptr;
    std::shared_ptr<CatalogCubit> catalog;
    std::shared_ptr<FirmCubit> firm; // may be null: every setting at its default
    // Where the settings come from when not from `firm` (a screen shown outside a signed-in firm).
    std::function<FirmSettings()> settingsSource;
    // The user's keyboard preferences: the keys the Add and ADJUST ITEM buttons show (none: the standard
    // mode, no keys shown).
    std::shared_ptr<KeyboardPrefsCubit> keyboard;
    // The signed-in user is a salesman: stock is adjusted by the other roles only, so it is not offered.
    bool salesman = false;

    FirmSettings settings() const;
};

} // namespace orvane
