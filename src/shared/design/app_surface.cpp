/*
 * Ties a widget to a look through a dynamic property and writes the style sheet rules that select
 * on that property. `set` stores the kind's name on the widget, `of` turns the stored name back
 * into a kind, and `rules` writes selectors with the same names, so one table serves all three.
 * Colours and the ring's width are read from AppColors and AppFocus while `rules` runs and end up
 * as plain text in its result. After a change of accent or of strong focus, the string has to be
 * built and applied again. The order of the rules matters: where two selectors weigh the same, the
 * later one wins.
 */
#include "shared/design/app_surface.h"

#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shared/design/style_property.h"

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

using Kind = AppSurface::Kind;

// The property's name is shared by `set`, `of` and the selectors that `on` writes. Were it spelled
// differently in one of them, the widgets would match no rule.
const char *const kSurfaceProperty = "surface";
// Written by `setIndent` and matched by the padding rules near the end of `rules`.
const char *const kIndentProperty = "sidebarIndent";
// The indent levels the sidebar's rows are given rules for.
const int kIndentLevels = 4;

// One row of the table that pairs a kind with the text that stands for it in the property and in
// the selectors.
struct SurfaceLook
{
    Kind kind;
    const char *name;
};

// The table is built on the first call and kept, so the reference stays valid. `Kind::none` has no
// row on purpose: its lack of a name is what lets `set` take a surface away. A new kind needs a
// row here as well as a rule, or `set` treats it like `none`. Names must differ, because `of`
// returns the first match.
const QList<SurfaceLook> &names()
{
    static const QList<SurfaceLook> list {
        {Kind::card, "card"},
        {Kind::smallCard, "smallCard"},
        {Kind::mediumCard, "mediumCard"},
        {Kind::linkCard, "linkCard"},
        {Kind::outline, "outline"},
        {Kind::framed, "framed"},
        {Kind::focusCard, "focusCard"},
        {Kind::focusPane, "focusPane"},
        {Kind::shadeBox, "shadeBox"},
        {Kind::shade, "shade"},
        {Kind::stripe, "stripe"},
        {Kind::figureBox, "figureBox"},
        {Kind::shadeChip, "shadeChip"},
        {Kind::shadedField, "shadedField"},
        {Kind::successBox, "successBox"},
        {Kind::accentBox, "accentBox"},
        {Kind::errorBanner, "errorBanner"},
        {Kind::accentChip, "accentChip"},
        {Kind::smallAccentChip, "smallAccentChip"},
        {Kind::accentAvatar, "accentAvatar"},
        {Kind::filledAvatar, "filledAvatar"},
        {Kind::tintAvatar, "tintAvatar"},
        {Kind::tintIcon, "tintIcon"},
        {Kind::accentWashDisc, "accentWashDisc"},
        {Kind::successWashDisc, "successWashDisc"},
        {Kind::errorWashDisc, "errorWashDisc"},
        {Kind::pendingWashDisc, "pendingWashDisc"},
        {Kind::indigoAvatar, "indigoAvatar"},
        {Kind::divider, "divider"},
        {Kind::saveBar, "saveBar"},
        {Kind::listRow, "listRow"},
        {Kind::paddedListRow, "paddedListRow"},
        {Kind::chosenRow, "chosenRow"},
        {Kind::chosenItemRow, "chosenItemRow"},
        {Kind::choiceOn, "choiceOn"},
        {Kind::choiceOff, "choiceOff"},
        {Kind::segment, "segment"},
        {Kind::toggleTool, "toggleTool"},
        {Kind::bareMenuButton, "bareMenuButton"},
        {Kind::bareMenuButtonTight, "bareMenuButtonTight"},
        {Kind::pinBox, "pinBox"},
        {Kind::fieldIssue, "fieldIssue"},
        {Kind::fieldCalm, "fieldCalm"},
        {Kind::pill, "pill"},
        {Kind::topRule, "topRule"},
        {Kind::accentDisc, "accentDisc"},
        {Kind::popup, "popup"},
        {Kind::pickList, "pickList"},
        {Kind::headingBar, "headingBar"},
        {Kind::headingButton, "headingButton"},
        {Kind::ruledTable, "ruledTable"},
        {Kind::outlinedMenuButton, "outlinedMenuButton"},
        {Kind::noticeSuccess, "noticeSuccess"},
        {Kind::noticeError, "noticeError"},
        {Kind::wideAction, "wideAction"},
        {Kind::infoBanner, "infoBanner"},
        {Kind::scrim, "scrim"},
        {Kind::sidebarRow, "sidebarRow"},
        {Kind::sidebarRowOpen, "sidebarRowOpen"},
        {Kind::sidebarRowOn, "sidebarRowOn"},
        {Kind::sidebarRail, "sidebarRail"},
        {Kind::sidebarRailOn, "sidebarRailOn"},
        {Kind::clearScroll, "clearScroll"},
    };
    return list;
}

QString nameOf(Kind kind)
{
    for (const SurfaceLook &look : names()) {
        if (look.kind == kind)
            return QString::fromLatin1(look.name);
    }
    // An empty name means "no surface" to `set`. In a selector it would give [surface=""], so
    // `rules` should be fed only kinds that have a row in the table.
    return QString();
}

// A colour at this opacity (0 to 1) as a style sheet writes it.
QString translucent(const QColor &colour, double alpha)
{
    // The alpha goes out as a fraction, such as 0.08, while `styleColor` writes it from 0 to 255.
    // The two forms are not interchangeable inside one hand-written rule.
    return u"rgba(%1, %2, %3, %4)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

// The selector of a surface, with a sub-control or state after it.
QString on(Kind kind, QStringView more = {})
{
    // `on(Kind::focusCard, u":focus")` gives [surface="focusCard"]:focus. No widget type is named,
    // so the rule fits a widget of any class but weighs less than a typed one. Callers put
    // "QPushButton" or "QToolButton" in front where the theme's rules for that type must be
    // outweighed.
    return u"[%1=\"%2\"]%3"_s.arg(QString::fromLatin1(kSurfaceProperty), nameOf(kind), more);
}

} // namespace

void AppSurface::set(QWidget *widget, Kind kind)
{
    const QString value = nameOf(kind);
    // For a kind without a name an invalid QVariant is passed rather than an empty string, so that
    // the property is cleared instead of being set to "".
    setStyleProperty(widget, kSurfaceProperty, value.isEmpty() ? QVariant() : QVariant(value));
}

// The widget must not be null, as it is read at once. A widget without the property yields an
// empty string, which matches no row, so it comes back as `none`, and so does an unknown name.
AppSurface::Kind AppSurface::of(const QWidget *widget)
{
    const QString value = widget->property(kSurfaceProperty).toString();
    for (const SurfaceLook &look : names()) {
        if (QLatin1String(look.name) == value)
            return look.kind;
    }
    return Kind::none;
}

// The level is not checked. Only 0 to 3 have a padding rule, and only on the three `sidebarRow`
// kinds, so another level or another surface leaves the padding to the remaining rules.
void AppSurface::setIndent(QWidget *widget, int level)
{
    setStyleProperty(widget, kIndentProperty, QString::number(level));
}

QString AppSurface::rules()
{
    // `name()` writes "#rrggbb" without the alpha, which suits these opaque colours. The
    // see-through ones below go through `translucent` or `styleColor` instead.
    const QString hairline = AppColors::hairline().name();
    const QString primary = AppColors::primary().name();
    const QString soft = AppColors::primarySoft().name();
    const QString dark = AppColors::primaryDark().name();
    const QString shade = AppColors::shade().name();
    // The chosen and focused rows of a list: the list accent at 8 % and 14 %.
    const QString chosen = translucent(AppColors::listBlue(), 0.08);
    const QString focused = translucent(AppColors::listBlue(), 0.14);
    QString s;
    s += u"%1 { background: white; border: 1px solid %2; border-radius: 12px; }"_s.arg(on(Kind::card),
                                                                                       hairline);
    s += u"%1 { background: white; border: 1px solid %2; border-radius: 8px; }"_s.arg(on(Kind::smallCard),
                                                                                      hairline);
    s += u"%1 { background: white; border: 1px solid %2; border-radius: 10px; }"_s.arg(on(Kind::mediumCard),
                                                                                       hairline);
    s += u"%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(on(Kind::outline), hairline);
    s += u"%1 { border: 1px solid %2; }"_s.arg(on(Kind::framed), hairline);
    // Each `arg` call fills the lowest-numbered places still open: the first one takes %1 to %3,
    // the next %4, the last %5. The order of the chain therefore has to follow the numbers in the
    // text.
    s += u"%1 { background: white; border: 1px solid %2; border-radius: 12px; }"
         "%3 { border: %4px solid %5; }"_s.arg(on(Kind::focusCard), hairline, on(Kind::focusCard, u":focus"))
             .arg(AppFocus::ring().width)
             .arg(primary);
    // Both rules use %2 for the border, so a single `arg` gives them the same width. Focus then
    // changes only the border's colour, and the contents stay where they are.
    s += u"%1 { border: %2px solid transparent; }"
         "%3 { border: %2px solid %4; }"_s.arg(on(Kind::focusPane))
             .arg(AppFocus::ring().width)
             .arg(on(Kind::focusPane, u":focus"), AppFocus::ring().color.name());
    s += u"%1 { background: %2; border-radius: 6px; }"_s.arg(on(Kind::shadeBox), shade);
    s += u"%1 { background: %2; }"_s.arg(on(Kind::shade), shade);
    s += u"%1 { background: %2; }"_s.arg(on(Kind::stripe), AppColors::page().name());
    s += u"%1 { background: %2; border: 1px solid %3; border-radius: 4px; padding: 4px 8px; }"_s.arg(
        on(Kind::figureBox), shade, hairline);
    s += u"%1 { background: %2; border-radius: 10px; padding: 2px 8px; font-size: 12px; }"_s.arg(
        on(Kind::shadeChip), shade);
    // Limited to QLineEdit, so the same surface on a widget of another class gets no fill from
    // this rule.
    s += u"QLineEdit%1 { background: %2; }"_s.arg(on(Kind::shadedField), shade);
    s += u"%1 { background: %2; border-radius: 6px; }"_s.arg(on(Kind::successBox),
                                                             AppColors::successSoft().name());
    s += u"%1 { background: %2; border-radius: 8px; }"_s.arg(on(Kind::accentBox), soft);
    s += u"%1 { background: %2; color: %3; border-radius: 8px; padding: 10px; }"_s.arg(
        on(Kind::errorBanner), AppColors::errorSoft().name(), AppColors::error().name());
    s += u"%1 { background: %2; color: %3; border-radius: 10px; padding: 2px 8px; }"_s.arg(
        on(Kind::accentChip), soft, dark);
    s += u"%1 { border-radius: 8px; padding: 2px 8px; font-size: 11px; background: %2; color: %3; }"_s.arg(
        on(Kind::smallAccentChip), soft, dark);
    // Kept as a QColor beside the text in `primary`, because the washes below need its red, green
    // and blue apart.
    const QColor accent = AppColors::primary();
    // A radius of 18px is half of a 36px badge, which makes the square a circle. The 22px of the
    // wash discs and the 28px of `accentDisc` do the same for 44px and 56px, so a change of size
    // needs a change of radius here.
    s += u"%1 { border-radius: 18px; font-weight: 700; background: %2; color: %3; }"_s.arg(
        on(Kind::accentAvatar), soft, primary);
    s += u"%1 { border-radius: 18px; font-weight: 700; background: %2; color: white; }"_s.arg(
        on(Kind::filledAvatar), primary);
    s += u"%1 { border-radius: 18px; font-weight: 600; color: %2; background: %3; }"_s.arg(
        on(Kind::tintAvatar), primary, translucent(accent, 0.12));
    s += u"%1 { border-radius: 18px; background: %2; }"_s.arg(on(Kind::tintIcon), translucent(accent, 0.1));
    for (const auto &[kind, colour] :
         {std::pair {Kind::accentWashDisc, accent}, std::pair {Kind::successWashDisc, AppColors::success()},
          std::pair {Kind::errorWashDisc, AppColors::error()},
          std::pair {Kind::pendingWashDisc, AppColors::pending()}}) {
        // The loop's values are const, so the alpha is set on a copy. `styleColor` then keeps that
        // alpha in the text, where `name()` would drop it.
        QColor wash = colour;
        wash.setAlphaF(0.12f);
        s += u"%1 { border-radius: 22px; background: %2; }"_s.arg(on(kind), styleColor(wash));
    }
    s += u"%1 { border-radius: 18px; background: %2; color: %3; font-weight: 700; }"_s.arg(
        on(Kind::indigoAvatar), AppColors::indigoTint().name(), AppColors::indigoDark().name());
    s += u"%1 { background: %2; border: none; }"_s.arg(on(Kind::divider), hairline);
    s += u"%1 { background: white; border-top: 1px solid %2; }"_s.arg(on(Kind::saveBar),
                                                                      AppColors::strongLine().name());
    // Typed and last, so they outweigh the theme's "QPushButton:focus" frame.
    for (const auto &[kind, padding] :
         {std::pair {Kind::listRow, QString()}, std::pair {Kind::paddedListRow, u" padding: 6px 10px;"_s}}) {
        const QString row = u"QPushButton"_s + on(kind);
        // The focus rule comes after the checked one and weighs the same, so a row that is both
        // shows the focus tint. The padding is given in both the resting and the focus rule, so a
        // focus rule of the theme cannot change it.
        s += u"%1 { text-align: left; border: none; border-radius: 6px;%2 }"
             "%1:checked { background: %3; }"
             "%1:focus { background: %4; border: none;%2 }"_s.arg(row, padding, chosen, focused);
    }
    s += u"QPushButton%1 { background: %2; border: none; border-radius: 6px; }"_s.arg(on(Kind::chosenRow),
                                                                                      soft);
    s += u"%1 { background: %2; }"_s.arg(on(Kind::chosenItemRow), chosen);
    // A chosen row, and a row of the kit's that takes a click, show the focus in the focus colour: the
    // chosen look alone is the same with the focus elsewhere.
    const QString focusFill = styleColor(AppFocus::fill());
    // The pseudo-state makes these selectors weigh more than the two resting rules above. In a
    // style sheet "--" stands for the "::" of a C++ namespace, because "::" itself introduces a
    // sub-control. The fill is see-through, hence `styleColor`.
    s += u"QPushButton%1:focus, %2, orvane--ClickRow:focus { background: %3; }"_s.arg(
        on(Kind::chosenRow), on(Kind::chosenItemRow, u":focus"), focusFill);
    // A focused side shows the focus ring in place of its border; the padding gives up what the ring takes,
    // so neither side moves.
    const AppFocus::Ring focusRing = AppFocus::ring();
    for (const Kind kind : {Kind::choiceOn, Kind::choiceOff}) {
        const QString side = u"QPushButton"_s + on(kind);
        // At rest the border and padding take 1 + 6 = 7px above and below and 1 + 12 = 13px at the
        // sides. A ring of 2 leaves a padding of 5px and 11px, a ring of 3 leaves 4px and 10px, so
        // the sums stay 7 and 13. `std::max` keeps a wider ring from giving a negative padding.
        // The extra text for `choiceOn` has its own %1 filled before it is inserted, so the later
        // `arg` calls find no stray place in it.
        s += u"%1 { color: %2; border: 1px solid %3; border-radius: 6px; padding: 6px 12px;%4 }"
             "%1:focus { border: %5px solid %6; padding: %7px %8px; }"_s
                 .arg(side, kind == Kind::choiceOn ? primary : AppColors::muted().name(),
                      kind == Kind::choiceOn ? primary : hairline,
                      kind == Kind::choiceOn ? u" background: %1; font-weight: 600;"_s.arg(soft) : QString())
                 .arg(focusRing.width)
                 .arg(focusRing.color.name())
                 .arg(std::max(0, 7 - focusRing.width))
                 .arg(std::max(0, 13 - focusRing.width));
    }
    const QString segment = u"QPushButton"_s + on(Kind::segment);
    // The focus rule stands last, so its border replaces the accent border of a checked segment,
    // while the checked fill, text colour and weight remain.
    s += u"%1 { background: white; border: 1px solid %2; padding: 6px 14px; }"
         "%1:checked { background: %3; color: %4; border-color: %5; font-weight: 600; }"
         "%1:focus { border: %6px solid %7; }"_s
             .arg(segment, AppColors::strongLine().name(), soft, dark, primary)
             .arg(AppFocus::ring().width)
             .arg(AppColors::ink().name());
    const QString link = u"QPushButton"_s + on(Kind::linkCard);
    // The padding is repeated under :focus so that a padding in the theme's own focus rule cannot
    // shift the card's contents.
    s += u"%1 { background: white; border: 1px solid %2; border-radius: 8px; padding: 0; min-height: 56px;"
         " max-height: 58px; }"
         "%1:focus { border: %3px solid %4; padding: 0; }"_s.arg(link, hairline)
             .arg(AppFocus::ring().width)
             .arg(AppColors::ink().name());
    const QString tool = u"QToolButton"_s + on(Kind::toggleTool);
    // Nothing is set for the resting state, which is left to the other rules. The two states set
    // different properties apart from the radius, so a checked button with the focus shows both
    // the tint and the ring.
    s += u"%1:checked { background: %2; border-radius: 6px; }"
         "%1:focus { border: %3px solid %4; border-radius: 6px; }"_s.arg(tool, soft)
             .arg(AppFocus::ring().width)
             .arg(AppFocus::ring().color.name());
    s += u"%1 { image: none; }"_s.arg(on(Kind::bareMenuButton, u"::menu-indicator"));
    s += u"%1 { image: none; width: 0px; }"_s.arg(on(Kind::bareMenuButtonTight, u"::menu-indicator"));
    // The property takes a decimal Unicode code point: 8226 is U+2022, the bullet.
    s += u"%1 { lineedit-password-character: 8226; }"_s.arg(on(Kind::pinBox));
    const QString error = AppColors::error().name();
    // The fill has the same red, green and blue as `dangerFill`, with an alpha of 89 out of 255,
    // about 35 %. It is written out here, so a change to that colour does not reach it.
    s += u"%1 { border: 1.5px solid %2; background: rgba(254, 226, 226, 89); border-radius: 8px; }"_s.arg(
        on(Kind::fieldIssue), error);
    // The border is as wide as the one of `fieldIssue`, only transparent, so switching a field
    // between the two surfaces does not move it.
    s += u"%1 { border: 1.5px solid transparent; background: transparent; border-radius: 8px; }"_s.arg(
        on(Kind::fieldCalm));
    s += u"%1 { border: 1px solid %2; border-radius: 14px; }"_s.arg(on(Kind::pill),
                                                                    AppColors::strongLine().name());
    s += u"%1 { border-top: 1px solid %2; background: white; }"_s.arg(on(Kind::topRule), hairline);
    s += u"%1 { background: %2; border-radius: 28px; }"_s.arg(on(Kind::accentDisc), soft);
    s += u"%1 { background: white; border-radius: 8px; }"_s.arg(on(Kind::popup));
    const QColor fill = AppFocus::fill();
    // The channels are whole numbers from 0 to 255, the alpha included: an opacity of 0.2 comes
    // out as 51, and 0.28 with strong focus as 71. The state follows the sub-control, so only the
    // selected entry is coloured, not the list.
    s += u"%1 { background: rgba(%2, %3, %4, %5); color: %6; }"_s.arg(on(Kind::pickList, u"::item:selected"))
             .arg(fill.red())
             .arg(fill.green())
             .arg(fill.blue())
             .arg(fill.alpha())
             .arg(AppColors::ink().name());
    s += u"%1 { background: %2; }"_s.arg(on(Kind::headingBar), AppColors::page().name());
    const QString heading = u"QToolButton"_s + on(Kind::headingButton);
    // A heading shows the focus as a ring in the room its transparent border keeps, so it never moves.
    s += u"%1 { font-size: 12px; font-weight: 600; color: %2; border: %3px solid transparent;"
         " border-radius: 6px; padding: 0 2px; }"
         "%1:focus { border-color: %4; padding: 0 2px; }"_s.arg(heading, AppColors::muted().name())
             .arg(AppFocus::ring().width)
             .arg(AppFocus::ring().color.name());
    s += u"QTableView%1 { border-bottom: 1px solid %2; padding: 0 14px; }"_s.arg(
        on(Kind::ruledTable, u"::item"), hairline);
    const QString menuButton = u"QToolButton"_s + on(Kind::outlinedMenuButton);
    // Focused, the outline becomes the ring and the padding gives up what the ring adds.
    s += u"%1 { border: 1px solid %2; border-radius: 8px; background: white; }"
         "%1:focus { border: %3px solid %4; padding: %5px; }"
         "%1::menu-indicator { image: none; }"_s.arg(menuButton, hairline)
             .arg(AppFocus::ring().width)
             .arg(AppFocus::ring().color.name())
             .arg(std::max(0, 5 - AppFocus::ring().width));
    for (const auto &[kind, colour] : {std::pair {Kind::noticeSuccess, AppColors::success()},
                                       std::pair {Kind::noticeError, AppColors::error()}})
        s +=
            u"%1 { background: %2; color: white; border-radius: 8px; padding: 10px 16px; font-size: 13px; }"_s
                .arg(on(kind), colour.name());
    // The kit's buttons set no width in their own sheet, so this rule is not outweighed by it.
    s += u"QAbstractButton%1 { min-width: 92px; }"_s.arg(on(Kind::wideAction));
    s += u"%1 { background: %2; }"_s.arg(on(Kind::infoBanner), AppColors::infoSoft().name());
    QColor veil = AppColors::ink();
    // An alpha of 60 out of 255 is about 24 %. `styleColor` is needed below, since `name()` would
    // turn the veil into solid ink.
    veil.setAlpha(60);
    s += u"%1 { background: %2; }"_s.arg(on(Kind::scrim), styleColor(veil));
    // The sidebar's rows: typed and last, so they outweigh the theme's button rules in every state.
    const int ring = AppFocus::ring().width;
    const QString faint = AppColors::faint().name();
    for (const Kind kind : {Kind::sidebarRow, Kind::sidebarRowOpen}) {
        const QString row = u"QPushButton"_s + on(kind);
        // The focus rule follows the hover rule with equal weight, so a focused row under the
        // pointer keeps the stronger wash of 30 and its ring. The two kinds differ only in the
        // colour of their text.
        s += u"%1 { text-align: left; border: none; border-radius: 6px; color: %2; background: transparent;"
             " font-weight: 400; min-height: 0; }"
             "%1:hover { background: rgba(255, 255, 255, 18); }"
             "%1:focus { background: rgba(255, 255, 255, 30); border: %3px solid white; }"_s
                 .arg(row, kind == Kind::sidebarRow ? faint : u"white"_s)
                 .arg(ring);
    }
    const QString onRow = u"QPushButton"_s + on(Kind::sidebarRowOn);
    // Focus adds only the white ring here; the accent fill stays, so the row of the shown page can
    // still be told apart.
    s += u"%1 { text-align: left; border: none; border-radius: 6px; color: white; font-weight: 600;"
         " background: %2; min-height: 0; }"
         "%1:focus { border: %3px solid white; }"_s.arg(onRow, primary)
             .arg(ring);
    for (const Kind kind : {Kind::sidebarRow, Kind::sidebarRowOpen, Kind::sidebarRowOn}) {
        // Writes one rule for each kind and level, with the left padding growing by 16px: 8, 24,
        // 40 and 56px. Level 2 gives QPushButton[surface="sidebarRow"][sidebarIndent="2"] a left
        // padding of 8 + 2 * 16 = 40px. The second attribute makes the selector outweigh a plain
        // "QPushButton:focus", and the row rules above set no padding, so the indent holds when
        // the focus comes and goes.
        for (int level = 0; level < kIndentLevels; ++level)
            s += u"QPushButton%1[%2=\"%3\"] { padding: 6px 8px 6px %4px; }"_s.arg(
                on(kind), QString::fromLatin1(kIndentProperty), QString::number(level),
                QString::number(8 + level * 16));
    }
    // The rail's buttons show the focus as the rows do: a white ring, and a lighter ground on the plain ones.
    s += u"QToolButton%1 { border: none; }"
         "QToolButton%1:focus { background: rgba(255, 255, 255, 30); border: %2px solid white;"
         " border-radius: 6px; }"_s.arg(on(Kind::sidebarRail))
             .arg(ring);
    // The focus rule leaves the background alone, so the accent still marks the button while the
    // ring is shown.
    s += u"QToolButton%1 { background: %2; border-radius: 6px; }"
         "QToolButton%1:focus { border: %3px solid white; }"_s.arg(on(Kind::sidebarRailOn), primary)
             .arg(ring);
    // In a scroll area the first "> QWidget" step is the viewport and the second is the page
    // placed in it. Widgets deeper inside the page are not reached and keep their own backgrounds.
    s += u"QScrollArea%1, QScrollArea%1 > QWidget > QWidget { background: transparent; }"_s.arg(
        on(Kind::clearScroll));
    return s;
}

} // namespace orvane
