#pragma once

class QString;
class QWidget;

namespace orvane {

// Looks that screens give boxes, chips and buttons: one rule per surface in the application's style sheet,
// so a screen names what a box is and the theme decides how it looks (as `AppText` does for texts). A
// widget carries one surface; it covers the widget itself, not what it holds. A surface's rule outweighs the
// theme's rules for the widget's type (a list row keeps no focus frame).
class AppSurface
{
public:
    enum class Kind {
        none,
        card, // white, the hairline border, 12px corners: a section of a page
        smallCard, // the same with 8px corners: a card of a form or a list
        mediumCard, // the same with 10px corners
        linkCard, // a white button of 56-58px in 8px corners, the ink's ring when focused: a link to a page
        outline, // the hairline border and 8px corners on the page's own ground
        framed, // the hairline border, square corners: a grid of fields
        focusCard, // a card that takes the focus: the accent's ring when focused
        focusPane, // a pane that scrolls and takes the focus (a preview's pages): the focus ring when
                   // focused, its room kept at rest so nothing moves
        shadeBox, // the shaded fill of a total, 6px corners
        shade, // the shaded fill of a heading row
        stripe, // the page's ground behind every other row
        figureBox, // a figure in a shaded, bordered box with 4px corners
        shadeChip, // a 12px tag on the shaded fill
        shadedField, // a box filled with the shade: a name the firm set, not to be typed over
        successBox, // the success tint, 6px corners: what went well
        accentBox, // the accent's soft tint, 8px corners: the detail of a chosen point
        errorBanner, // an error told above a form: the error tint and colour, padded
        accentChip, // a rounded tag in the accent's soft tint and dark shade
        smallAccentChip, // the same, smaller: a role beside a name
        // Round badges of 36px: an initial or an icon.
        accentAvatar, // the accent on its soft tint, bold
        filledAvatar, // white on the accent, bold: the one that is you
        tintAvatar, // the accent on a 12 % wash of it
        tintIcon, // a 10 % wash of the accent behind an icon
        // Discs of 44px in a 12 % wash of their colour behind a figure's icon.
        accentWashDisc,
        successWashDisc,
        errorWashDisc,
        pendingWashDisc,
        indigoAvatar, // dark indigo on its tint, bold
        divider, // a line of the hairline colour
        saveBar, // white, with a stronger line on top: the bar of unsaved changes
        listRow, // a left-aligned flat row of a list, tinted when chosen and when focused
        paddedListRow, // the same with room around its text
        chosenRow, // a flat row of a list in the accent's soft tint: the one chosen
        chosenItemRow, // a row in the list's tint: the one chosen
        choiceOn, // the chosen side of a two-way choice: the accent on its soft tint, semi-bold
        choiceOff, // the other side: grey in a hairline border
        segment, // one button of a row of choices: the chosen one in the accent's soft tint
        toggleTool, // a tool button that stays pressed: the accent's soft tint when checked
        bareMenuButton, // a tool button whose menu shows no arrow
        bareMenuButtonTight, // the same, with no room kept for the arrow either
        pinBox, // a box of PIN digits: dots for the hidden characters
        fieldIssue, // a field the form's check points at: a red frame on a faint red fill
        fieldCalm, // the same field at rest: the frame's room kept, nothing drawn
        pill, // a stronger-lined tag with 14px corners: an attached file
        topRule, // white, with the hairline on top: a bar under a table
        accentDisc, // a 56px disc in the accent's soft tint behind an icon
        popup, // white with 8px corners: a list that drops down over the page
        pickList, // a list whose chosen entry takes the focus fill
        headingBar, // the page's ground behind a list's column headings
        headingButton, // a column heading that sorts: small, semi-bold, grey, no frame
        ruledTable, // a table whose cells have room at the sides and a hairline below
        outlinedMenuButton, // a white tool button in a hairline frame whose menu shows no arrow
        noticeSuccess, // a passing notice: white on green
        noticeError, // a passing notice: white on red
        wideAction, // a button kept at least 92px wide inside its padding: a main action whose text sits in a
                    // label the button does not measure
        infoBanner, // the informing tint behind a note over the page
        scrim, // the ink at a quarter's opacity over the page while a drawer is open
        // The dark sidebar's rows, left-aligned and flat, with their room on the left set by `setIndent`.
        sidebarRow, // faint text, a light wash when hovered or focused
        sidebarRowOpen, // the same in white: an open section, the company
        sidebarRowOn, // white and semi-bold on the accent: the page shown
        sidebarRail, // a button of the collapsed sidebar, frameless
        sidebarRailOn, // the same on the accent: its page is shown
        clearScroll, // a scroll area and its page that let the ground behind them show
    };

    // Gives the widget this surface in place of the one it had and draws it again in the new look.
    static void set(QWidget *widget, Kind kind);
    static Kind of(const QWidget *widget);
    // How deep a sidebar row sits: each level moves its text 16px to the right.
    static void setIndent(QWidget *widget, int level);

    // The rules the theme puts in the application's style sheet: read when it is built, so they follow the
    // accent and the focus ring's width.
    static QString rules();
};

} // namespace orvane
