#pragma once

#include <initializer_list>

class QColor;
class QString;
class QWidget;

namespace orvane {

// Text looks that screens give labels (and dividers): one rule per role in the application's style sheet,
// so a screen names what a text is and the theme decides how it looks. A widget may carry a tone, a size and
// a weight at once ({muted, caption}); later groups win where they overlap ({subheading, strong} is 15px
// 600).
class AppText
{
public:
    enum class Role {
        // Tones (the colour of the text, or of a divider's line).
        ink, // the darkest text, as headings and names are by default
        body, // dialog content in the body grey
        muted, // secondary text: subtitles, notes, captions
        faint, // hints, the side that does not apply
        label, // captions beside inputs of the document forms
        hairline, // dividers
        negative, // errors, amounts owed, overdue
        destructive, // what is lost or locked: an unpaid remainder, closed books
        positive, // settled, paid, balances in credit
        warning, // open, pending
        pending, // an uncleared cheque
        accent, // the accent's dark shade, on its soft tint
        inverse, // white, on the accent
        inverseSoft, // white at 90 %, beside white text on the accent
        struck, // crossed out: a step that is done
        // Sizes (bold unless a weight is given as well).
        small, // 11px, regular
        caption, // 12px, regular
        minorHeading, // 14px
        subheading, // 15px
        heading, // 16px
        title, // 17px: dialog titles
        display, // 18px: totals beside a title
        pageTitle, // 20px
        headline, // 22px: a figure that is the point of its card
        hero, // 24px
        // Weights.
        medium, // 500
        strong, // 600
        bold, // 700
    };

    // Gives the widget these roles in place of any it had and draws it again in the new look.
    static void setRole(QWidget *widget, Role role);
    static void setRoles(QWidget *widget, std::initializer_list<Role> roles);
    static void clear(QWidget *widget);
    static bool has(const QWidget *widget, Role role);

    // The colour a tone draws in (for text painted by hand or coloured spans); invalid for other roles.
    static QColor colorOf(Role tone);
    // Green above 0, red below 0, grey at 0 (and -0).
    static Role balanceTone(double value);

    // The rules the theme puts in the application's style sheet.
    static QString rules();
};

} // namespace orvane
