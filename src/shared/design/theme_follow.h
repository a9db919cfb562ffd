#pragma once

#include <functional>

class QObject;

namespace orvane {

// Looks that bake the accent or the focus width into a widget's own style sheet, palette or picture follow
// the theme through this: `restyle` runs at once and again each time a new theme is put on the application,
// for as long as `owner` lives. Colours read at paint time need none of it.
void followTheme(QObject *owner, std::function<void()> restyle);
// The same without the first run, for a look the caller has just set.
void onThemeChanged(QObject *owner, std::function<void()> restyle);

// Runs every follower; applyTheme calls it once the new palette and style sheet are on the application.
void notifyThemeChanged();

} // namespace orvane
