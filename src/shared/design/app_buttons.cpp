#include "shared/design/app_buttons.h"

#include "core/keyboard/focus_markers.h"

#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shared/design/theme_follow.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace orvane {

namespace {

const char *const kStyleProperty = "appButtonStyle";
const char *const kSheetProperty = "appButtonSheet";

// What the caller added after the kit's sheet ("min-width: ..."), kept when the button is styled again.
QString ownRules(const QAbstractButton *button)
{
    const QString kit = button->property(kSheetProperty).toString();
    const QString sheet = button->styleSheet();
    return !kit.isEmpty() && sheet.startsWith(kit) ? sheet.mid(kit.size()) : QString();
}

// The icon drawn in one colour (its shape kept), at the size a button shows it and twice that for dense
// screens, greyed when the button is disabled.
QIcon inkedIn(const QIcon &icon, const QSize &size, const QColor &ink, const QColor &disabled)
{
    QIcon inked;
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto &[mode, color] :
             {std::pair {QIcon::Normal, ink}, std::pair {QIcon::Disabled, disabled}}) {
            QPixmap pixmap = icon.pixmap(size * scale, QIcon::Normal);
            if (pixmap.isNull())
                continue;
            pixmap.setDevicePixelRatio(1.0);
            {
                QPainter painter(&pixmap);
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.fillRect(pixmap.rect(), color);
            }
            pixmap.setDevicePixelRatio(scale);
            inked.addPixmap(pixmap, mode);
        }
    }
    return inked;
}

} // namespace

void AppButtons::apply(QAbstractButton *button, Style style)
{
    const auto ring = AppFocus::ring();
    // The ring takes the place of the side padding, so the label keeps its width when focused (it was cut
    // by the ring's width on each side).
    const int ownBorder =
        style == Style::outlined || style == Style::destructiveOutlined || style == Style::choice ? 1 : 0;
    const QString sidePadding = style == Style::compactIcon
        ? QString()
        : QStringLiteral(" padding: 0 %1px;").arg(14 - (ring.width - ownBorder));
    const QString focus = QStringLiteral("QAbstractButton:focus { border: %1px solid %2;%3 }")
                              .arg(ring.width)
                              .arg(ring.color.name(), sidePadding);
    const QString base =
        QStringLiteral("QAbstractButton { border-radius: 8px; min-height: 36px; padding: 0 14px;"
                       " font-size: 13px; font-weight: 600; outline: none; %1 }");
    QString sheet;
    QString checked; // after the focus rule: a checked side keeps its accent border when focused
    switch (style) {
    case Style::filled:
        sheet = base.arg(QStringLiteral("background: %1; color: white; border: none;")
                             .arg(AppColors::primary().name()))
            + QStringLiteral("QAbstractButton:disabled { background: %1; color: %2; }")
                  .arg(AppColors::hairline().name(), AppColors::faint().name());
        break;
    case Style::outlined:
    case Style::choice:
        sheet = base.arg(
            QStringLiteral("background: %1; color: %2; border: 1px solid %3;")
                .arg(AppColors::page().name(), AppColors::body().name(), AppColors::hairline().name()));
        // Greyed when disabled, as a filled button is, so that a button that cannot act looks it.
        sheet += QStringLiteral("QAbstractButton:disabled { color: %1; }").arg(AppColors::faint().name());
        if (style == Style::choice)
            checked = QStringLiteral("QAbstractButton:checked { background: %1; color: %2; "
                                     "border: 1px solid %2; font-weight: 600; }")
                          .arg(AppColors::primarySoft().name(), AppColors::primary().name());
        break;
    case Style::text:
        sheet = base.arg(QStringLiteral("background: transparent; color: %1; border: none;")
                             .arg(AppColors::primary().name()))
            + QStringLiteral("QAbstractButton:disabled { color: %1; }").arg(AppColors::faint().name());
        break;
    case Style::destructive:
        sheet = base.arg(QStringLiteral("background: %1; color: white; border: none;")
                             .arg(AppColors::destructive().name()));
        break;
    case Style::destructiveOutlined:
        sheet = base.arg(QStringLiteral("background: transparent; color: %1; border: 1px solid %2;")
                             .arg(AppColors::error().name(), AppColors::destructiveLine().name()));
        break;
    case Style::tonal:
        sheet = base.arg(QStringLiteral("background: %1; color: %2; border: none;")
                             .arg(AppColors::primarySoft().name(), AppColors::primaryDark().name()));
        break;
    case Style::compactIcon:
        sheet = QStringLiteral(
            "QAbstractButton { min-width: 34px; min-height: 34px; max-width: 34px; max-height: 34px;"
            " padding: 0; border: none; border-radius: 8px; background: transparent; }");
        button->setIconSize(QSize(18, 18));
        break;
    }
    const QString own = ownRules(button);
    const bool following = button->property(kStyleProperty).isValid();
    const QString kit = sheet + focus + checked;
    button->setProperty(kSheetProperty, kit);
    button->setProperty(kStyleProperty, static_cast<int>(style));
    // What the keys need to know: a destructive action is never the main one the save keys press.
    if (style == Style::destructive)
        setButtonStyle(button, ButtonStyle::destructive);
    else if (style == Style::destructiveOutlined)
        setButtonStyle(button, ButtonStyle::destructiveOutlined);
    button->setStyleSheet(kit + own);
    // An icon on a filled button takes the button's own white, whatever colour it was made in: in the accent
    // it would vanish into the fill.
    if ((style == Style::filled || style == Style::destructive) && !button->icon().isNull())
        button->setIcon(inkedIn(button->icon(), button->iconSize(), Qt::white, AppColors::faint()));
    if (following)
        return;
    // A new accent or focus width styles the button again, unless its sheet was since replaced by another.
    onThemeChanged(button, [button] {
        const QString kit = button->property(kSheetProperty).toString();
        if (button->styleSheet().startsWith(kit))
            apply(button, static_cast<Style>(button->property(kStyleProperty).toInt()));
    });
}

} // namespace orvane
