#pragma once

#include <initializer_list>

class QString;
class QWidget;

namespace orvane {

// Text looks that screens give labels (and dividers): one rule per role in the application's style sheet,
// so a screen names what a text is and the theme decides how it looks. A widget may carry a tone, a size and
// a weight at once ({muted, caption}); later groups win where they overlap ({subheading, strong} is 15px 600).
class AppText
{
public:
    enum class Role {
        // Tones (the colour of the text, or of a divider's line).
        muted, // secondary text: subtitles, notes, captions
        faint, // hints, the side that does not apply
        label, // captions beside inputs of the document forms
        hairline, // dividers
        negative, // errors, amounts owed, overdue
        positive, // settled, paid, balances in credit
        warning, // open, pending
        pending, // an uncleared cheque
        // Sizes (bold unless a weight is given as well).
        small, // 11px, regular
        caption, // 12px, regular
        subheading, // 15px
        heading, // 16px
        title, // 17px: dialog titles
        display, // 18px: totals beside a title
        pageTitle, // 20px
        headline, // 22px: a figure that is the point of its card
        hero, // 24px
        // Weights.
        strong, // 600
        bold, // 700
    };

    // Gives the widget these roles in place of any it had and draws it again in the new look.
    static void setRole(QWidget *widget, Role role);
    static void setRoles(QWidget *widget, std::initializer_list<Role> roles);
    static void clear(QWidget *widget);
    static bool has(const QWidget *widget, Role role);

    // The rules the theme puts in the application's style sheet.
    static QString rules();
};

} // namespace orvane
