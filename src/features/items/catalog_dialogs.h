#pragma once

#include "data/models/item.h"

#include <functional>
#include <optional>

class QWidget;

namespace orvane {

class ItemsRepository;

// Adds a category (none given) or renames one. `onSaved` gets the saved category; cancelling calls
// nothing.
void showCategoryDialog(QWidget *context, ItemsRepository &repository,
                        const std::optional<Category> &category,
                        std::function<void(const Category &)> onSaved = {},
                        std::function<void()> onCancelled = {});

// Adds a unit, its short name sent trimmed and in capitals. `onSaved` gets the new unit.
void showUnitDialog(QWidget *context, ItemsRepository &repository,
                    std::function<void(const Unit &)> onSaved = {}, std::function<void()> onCancelled = {});

} // namespace orvane
