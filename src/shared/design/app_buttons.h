#pragma once

class QAbstractButton;

namespace orvane {

// Button looks that screens give single buttons.
class AppButtons
{
public:
    enum class Style {
        filled, // the main action, in the accent
        outlined, // secondary, hairline border
        text, // a flat text button in the accent
        destructive, // filled red, white text ("Delete" of confirmations)
        destructiveOutlined, // red text and a pale red border
        tonal, // the accent's soft tint with its dark shade as text
        choice, // outlined; when checked the accent on its soft tint, semi-bold: one side of a row of choices
        compactIcon, // an icon button 34 by 34, icon 18
    };

    // Styles the button; it is styled again with each new theme (accent, focus width) for as long as its
    // sheet still starts with the kit's (rules a screen adds after it are kept).
    static void apply(QAbstractButton *button, Style style);
};

} // namespace orvane
