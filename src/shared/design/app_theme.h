#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace orvane {

// The application's look: a palette and a style sheet built from the current AppColors.
struct AppTheme
{
    QPalette palette;
    QString styleSheet;
    bool strongFocus = false;
};

// Stores `strongFocus` for AppFocus (the keyboard-only mode draws 3-wide focus outlines), then builds the
// theme from the current accent. Called again whenever the accent or the keyboard mode changes.
AppTheme buildTheme(bool strongFocus);

// Puts the theme on the application (Fusion style, the palette, the style sheet) and on the widgets already
// shown: the looks registered with followTheme are made again and every widget draws again.
void applyTheme(QApplication &app, const AppTheme &theme);

} // namespace orvane
