/*
 * Turns a badge's shape and tone into two dynamic properties on a widget, and writes the style
 * sheet rules that select on those properties. The widget carries only names, while sizes and
 * colours live in the rules, so a badge shows its look once the text from badgeRules() is part of
 * the style sheet in force. Both sides read the same tables and property names, which keeps
 * selectors and properties in step.
 */
#include "shared/badge_tone.h"

#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/design/style_property.h"

#include <QString>
#include <QWidget>

namespace orvane {

// With no default label, the compiler can warn when a new tone is left out here. Neutral leaves
// the switch and shares the final return with values outside the enum.
QColor badgeText(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::success:
        return AppColors::successInk();
    case BadgeTone::danger:
        return AppColors::dangerInk();
    case BadgeTone::warning:
        return AppColors::warningInk();
    case BadgeTone::info:
        return AppColors::infoInk();
    case BadgeTone::brand:
        return AppColors::primaryDark();
    case BadgeTone::plain:
        return AppColors::label();
    case BadgeTone::indigo:
        return AppColors::body();
    case BadgeTone::neutral:
        break;
    }
    return AppColors::neutralInk();
}

// Pairs with badgeText(): a new tone needs a case in both, or one half of the badge falls back to
// neutral.
QColor badgeBackground(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::success:
        return AppColors::successFill();
    case BadgeTone::danger:
        return AppColors::dangerFill();
    case BadgeTone::warning:
        return AppColors::warningFill();
    case BadgeTone::info:
        return AppColors::infoFill();
    case BadgeTone::brand:
        return AppColors::primarySoft();
    case BadgeTone::plain:
        return AppColors::shade();
    case BadgeTone::indigo:
        return AppColors::indigoSoft();
    case BadgeTone::neutral:
        break;
    }
    return AppColors::neutralFill();
}

namespace {

// These names are set on the widget and also written into the selectors, so both uses have to go
// through the constants.
const char *const kShapeProperty = "badge";
const char *const kToneProperty = "badgeTone";

struct ShapeLook
{
    BadgeShape shape;
    const char *name;
    const char *rule;
};

// Shapes set corners, padding and font but no colour. The two properties therefore combine freely:
// 4 shape rules and 8 tone rules cover 32 looks.
constexpr ShapeLook kShapes[] = {
    {BadgeShape::status, "status",
     "border-radius: 10px; padding: 2px 8px; font-size: 11px; font-weight: 600;"},
    {BadgeShape::step, "step", "border-radius: 8px; padding: 2px 8px;"},
    {BadgeShape::tag, "tag", "border-radius: 9px; padding: 2px 8px;"},
    {BadgeShape::small, "small", "border-radius: 8px; padding: 1px 8px; font-size: 11px;"},
};

struct ToneName
{
    BadgeTone tone;
    const char *name;
};

constexpr ToneName kTones[] = {
    {BadgeTone::success, "success"}, {BadgeTone::danger, "danger"}, {BadgeTone::warning, "warning"},
    {BadgeTone::info, "info"},       {BadgeTone::brand, "brand"},   {BadgeTone::neutral, "neutral"},
    {BadgeTone::plain, "plain"},     {BadgeTone::indigo, "indigo"},
};

} // namespace

// Both properties are set independently, so calling this again replaces the earlier look. A value
// with no table entry would leave its property unchanged.
void setBadgeLook(QWidget *label, BadgeShape shape, BadgeTone tone)
{
    for (const ShapeLook &look : kShapes) {
        if (look.shape == shape)
            setStyleProperty(label, kShapeProperty, QString::fromLatin1(look.name));
    }
    for (const ToneName &t : kTones) {
        if (t.tone == tone)
            setStyleProperty(label, kToneProperty, QString::fromLatin1(t.name));
    }
}

QString badgeRules()
{
    QString s;
    // The first entry becomes [badge="status"] { border-radius: 10px; ... }.
    for (const ShapeLook &look : kShapes)
        s += QStringLiteral("[%1=\"%2\"] { %3 }")
                 .arg(QLatin1String(kShapeProperty), QLatin1String(look.name), QLatin1String(look.rule));
    // Colours are written as fixed #rrggbb text, without alpha, so a changed accent shows only
    // after the rules are built again and applied.
    for (const ToneName &t : kTones)
        s += QStringLiteral("[%1=\"%2\"] { color: %3; background: %4; }")
                 .arg(QLatin1String(kToneProperty), QLatin1String(t.name), badgeText(t.tone).name(),
                      badgeBackground(t.tone).name());
    return s;
}

QColor balanceColor(double value)
{
    return AppText::colorOf(AppText::balanceTone(value));
}

} // namespace orvane
