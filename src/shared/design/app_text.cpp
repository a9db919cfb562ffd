/*
 * Maps text roles to a colour, pixel size, weight or extra declaration, and turns that table into
 * style-sheet rules that select on a dynamic property. A widget holds its roles as one
 * space-separated string in that property; setRole, setRoles and clear replace the whole string,
 * and setStyleProperty has the widget polished again. The looks show only once rules() is part of
 * the application's style sheet, which buildTheme and applyTheme see to. Widgets and rules take
 * their role names from the same table, so the two match.
 */
#include "shared/design/app_text.h"

#include "shared/design/app_colors.h"
#include "shared/design/style_property.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace orvane {

namespace {

using Role = AppText::Role;

// Used both to set the property and to write the selectors in rules().
const char *const kRoleProperty = "textRole";

struct RoleLook
{
    Role role;
    const char *name;
    QColor color; // invalid: the tone is left alone
    int pixelSize = 0; // 0: the size is left alone
    int weight = 0; // 0: the weight is left alone
    const char *more = ""; // any further declarations
};

// In style-sheet order: tones, then sizes, then weights, so a weight given with a size wins.
QList<RoleLook> looks()
{
    // Built anew on each call, so the colours are those AppColors holds now and a changed accent
    // is picked up.
    return {
        {Role::ink, "ink", AppColors::ink()},
        {Role::body, "body", AppColors::body()},
        {Role::muted, "muted", AppColors::muted()},
        {Role::faint, "faint", AppColors::faint()},
        {Role::label, "label", AppColors::label()},
        {Role::hairline, "hairline", AppColors::hairline()},
        {Role::negative, "negative", AppColors::error()},
        {Role::destructive, "destructive", AppColors::destructive()},
        {Role::positive, "positive", AppColors::success()},
        {Role::warning, "warning", AppColors::warning()},
        {Role::pending, "pending", AppColors::pending()},
        {Role::accent, "accent", AppColors::primaryDark()},
        {Role::inverse, "inverse", QColor(Qt::white)},
        {Role::inverseSoft, "inverseSoft", AppColors::inverseSoft()},
        {Role::struck, "struck", QColor(), 0, 0, " text-decoration: line-through;"},
        {Role::small, "small", QColor(), 11},
        {Role::caption, "caption", QColor(), 12},
        {Role::minorHeading, "minorHeading", QColor(), 14, 700},
        {Role::subheading, "subheading", QColor(), 15, 700},
        {Role::heading, "heading", QColor(), 16, 700},
        {Role::title, "title", QColor(), 17, 700},
        {Role::display, "display", QColor(), 18, 700},
        {Role::pageTitle, "pageTitle", QColor(), 20, 700},
        {Role::headline, "headline", QColor(), 22, 700},
        {Role::hero, "hero", QColor(), 24, 700},
        {Role::medium, "medium", QColor(), 0, 500},
        {Role::strong, "strong", QColor(), 0, 600},
        {Role::bold, "bold", QColor(), 0, 700},
    };
}

QString nameOf(Role role)
{
    for (const RoleLook &look : looks()) {
        if (look.role == role)
            return QString::fromLatin1(look.name);
    }
    return QString();
}

// The joined string is compared as text, so a property never set equals an empty list: clear() on
// a widget without roles returns here and costs no polishing.
void put(QWidget *widget, const QStringList &names)
{
    const QString value = names.join(QLatin1Char(' '));
    if (widget->property(kRoleProperty).toString() == value)
        return;
    setStyleProperty(widget, kRoleProperty, value);
}

} // namespace

void AppText::setRole(QWidget *widget, Role role)
{
    put(widget, {nameOf(role)});
}

void AppText::setRoles(QWidget *widget, std::initializer_list<Role> roles)
{
    QStringList names;
    for (Role role : roles)
        names << nameOf(role);
    put(widget, names);
}

void AppText::clear(QWidget *widget)
{
    put(widget, {});
}

// Compares whole words, so "inverse" is not found in a widget that only carries "inverseSoft".
bool AppText::has(const QWidget *widget, Role role)
{
    return widget->property(kRoleProperty).toString().split(QLatin1Char(' ')).contains(nameOf(role));
}

QColor AppText::colorOf(Role tone)
{
    for (const RoleLook &look : looks()) {
        if (look.role == tone)
            return look.color;
    }
    return QColor();
}

// NaN fails both comparisons and comes out muted, like 0.
AppText::Role AppText::balanceTone(double value)
{
    if (value > 0)
        return Role::positive;
    if (value < 0)
        return Role::negative;
    return Role::muted;
}

// Writes one rule per table row, in table order, leaving out what the row does not set. Caption
// gives [textRole~="caption"] { font-size: 12px; }. The ~= operator matches one word of the list,
// and between rules of equal rank the later one wins: heading with strong is 16px at 600,
// whichever order the caller named them in.
QString AppText::rules()
{
    QString s;
    for (const RoleLook &look : looks()) {
        QString body;
        if (look.color.isValid())
            body += QStringLiteral(" color: %1;").arg(styleColor(look.color));
        if (look.pixelSize)
            body += QStringLiteral(" font-size: %1px;").arg(look.pixelSize);
        if (look.weight)
            body += QStringLiteral(" font-weight: %1;").arg(look.weight);
        body += QString::fromLatin1(look.more);
        s += QStringLiteral("[%1~=\"%2\"] {%3 }")
                 .arg(QString::fromLatin1(kRoleProperty), QString::fromLatin1(look.name), body);
    }
    return s;
}

} // namespace orvane
