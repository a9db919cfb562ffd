/*
 * Turns the current AppColors and the focus mode into a palette and one long style sheet, then
 * puts both on the running application. buildTheme touches no widget, though it does store the
 * focus mode in AppFocus. applyTheme installs the result first and only then has the followers of
 * theme_follow restyle themselves. A new accent therefore has to be in AppColors before buildTheme
 * runs, and shows once applyTheme has run.
 */
#include "shared/design/app_theme.h"

#include "core/keyboard/key_chip.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/wheel_guard.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>

namespace orvane {

namespace {

constexpr int bodyPixelSize = 13;

} // namespace

AppTheme buildTheme(bool strongFocus)
{
    // Comes before the ring width is read, because the focus mode decides that width.
    AppFocus::setStrong(strongFocus);
    // The focus border width that the rules below share. Where a focused control gets this border,
    // its padding shrinks to match: with w = 3 a push button has 3 + 12 = 15px at each side, the
    // same as its idle 1 + 14, so the label does not shift sideways.
    const int w = AppFocus::ring().width;
    const QString primary = AppColors::primary().name();
    const QString dark = AppColors::primaryDark().name();
    const QString soft = AppColors::primarySoft().name();
    const QString ink = AppColors::ink().name();
    // A 4 % tint of the accent. It is written out with HexArgb further down, since the plain
    // name() used for the other colours drops the alpha and would give the full accent.
    QColor hover = AppColors::primary();
    hover.setAlphaF(0.04f);

    AppTheme theme;
    theme.strongFocus = strongFocus;
    QPalette &p = theme.palette;
    p.setColor(QPalette::Window, AppColors::page());
    p.setColor(QPalette::WindowText, AppColors::ink());
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, AppColors::page());
    p.setColor(QPalette::Text, AppColors::ink());
    p.setColor(QPalette::PlaceholderText, AppColors::faint());
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, AppColors::body());
    p.setColor(QPalette::Highlight, AppColors::primary());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, AppColors::ink());
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, AppColors::primary());
    // setColor without a group writes the active, inactive and disabled groups alike. The disabled
    // colours must therefore come after the general ones, or those would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, AppColors::faint());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, AppColors::faint());
    p.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::faint());

    // The fixed colours the rules below name, as a style sheet writes them.
    const QString line = AppColors::hairline().name();
    // A line colour for check box borders and scroll bar handles; it has nothing to do with
    // strongFocus.
    const QString strong = AppColors::strongLine().name();
    const QString faint = AppColors::faint().name();
    const QString muted = AppColors::muted().name();
    const QString body = AppColors::body().name();
    const QString page = AppColors::page().name();
    const QString error = AppColors::error().name();
    const QString idleLine = AppColors::disabledBorder().name();

    // In the pieces below, arg() fills the lowest-numbered marker still left, and a call with
    // several strings fills the next ones in turn. For the inputs, arg(w) takes %1, then primary
    // takes %2 and line %3. The arguments must follow the marker numbers, not the order in which
    // the markers appear in the text, so a new marker in the middle means renumbering the later
    // ones.
    QString s;
    // Inputs: hairline border, the accent when focused, red when marked invalid.
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {"
             " background: white; border: 1px solid %3; border-radius: 8px; padding: 5px 8px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,"
             " QDoubleSpinBox:focus, QDateEdit:focus { border: %1px solid %2; }"
             "QLineEdit:disabled, QComboBox:disabled { border-color: %4; color: %5; }"
             "QLineEdit[invalid=\"true\"], QComboBox[invalid=\"true\"] { border: 1px solid %6; }"
             "QLineEdit[invalid=\"true\"]:focus, QComboBox[invalid=\"true\"]:focus { border: %1px solid "
             "%6; }")
             .arg(w)
             .arg(primary, line, idleLine, faint, error);
    // Drop-downs: one flat look, a plain chevron instead of the bevelled arrow.
    s += QStringLiteral(
             "QComboBox { padding-right: 28px; }"
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 24px; border: none; background: transparent; }"
             "QComboBox::down-arrow { image: url(:/icons/expand_more.svg); width: 18px; height: 18px; }"
             "QComboBox QAbstractItemView { background: white; border: 1px solid %3;"
             " selection-background-color: %1; selection-color: %2; outline: none; }")
             .arg(soft, dark, line);
    // Buttons without a look of their own: outlined, ink focus ring (and no second, dotted focus frame
    // around the label).
    s += QStringLiteral("QPushButton { background: %6; color: %7; border: 1px solid %8;"
                        " border-radius: 8px; min-height: 34px; padding: 0 14px; font-weight: 600;"
                        " outline: none; }"
                        "QPushButton:hover { background: %3; }"
                        "QPushButton:focus { border: %1px solid %2; padding: 0 %4px; }"
                        "QPushButton:disabled { color: %9; }"
                        "QToolButton { border-radius: 8px; padding: 4px; outline: none; }"
                        "QToolButton:focus { border: %1px solid %2; padding: %5px; }")
             .arg(w)
             .arg(ink, hover.name(QColor::HexArgb))
             // The ring takes the place of the padding: a focused label keeps its room.
             .arg(15 - w)
             .arg(std::max(0, 4 - w))
             .arg(page, body, line, faint);
    // The focus rule stands after the checked one. Both have the same rank, so a box that is
    // checked and focused keeps its accent fill but shows the ink border.
    s += QStringLiteral(
             "QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; }"
             "QCheckBox::indicator { border: 1.5px solid %4; border-radius: 4px; background: white; }"
             "QCheckBox::indicator:checked { background: %1; border-color: %1; image: "
             "url(:/icons/check_white.svg); }"
             "QCheckBox::indicator:focus { border: %2px solid %3; }")
             .arg(primary)
             .arg(w)
             .arg(ink, strong);
    // A focused tab heading shows the focus colour over it (the selected one is the focused one).
    s += QStringLiteral("QTabBar::tab { color: %2; padding: 8px 14px; font-weight: 500; }"
                        "QTabBar::tab:selected { color: %1; font-weight: 600; border-bottom: 2px solid %1; }"
                        "QTabBar::tab:focus { background: %3; }")
             .arg(primary, muted, styleColor(AppFocus::fill()));
    // The selected menu item uses the same pair as the drop-down lists and the palette-independent
    // rules above: the soft accent behind, its dark shade for the text.
    s += QStringLiteral("QToolTip { color: white; background: %3; border: none; border-radius: 6px;"
                        " padding: 4px 8px; font-size: 12px; }"
                        "QMenu { background: white; border: 1px solid %4; border-radius: 8px; padding: 4px; }"
                        "QMenu::item { padding: 6px 16px; border-radius: 6px; }"
                        "QMenu::item:selected { background: %1; color: %2; }")
             .arg(soft, dark, ink, line);
    // The 12px here replaces the 13px application font for table cells; header sections set their
    // own 11px.
    s += QStringLiteral("QTableView { background: white; border: none; gridline-color: %2; font-size: 12px;"
                        " selection-background-color: %1; selection-color: %3; }"
                        "QHeaderView::section { background: %4; color: %5; font-size: 11px;"
                        " font-weight: 700; border: none; border-bottom: 1px solid %2; padding: 0 14px;"
                        " min-height: 36px; }")
             .arg(soft, line, ink, page, muted);
    // A radius of 3px is half the 6px thickness, which rounds the ends of the handle fully. One
    // handle rule serves both directions: min-height keeps a vertical handle long enough to grab
    // in a long list, min-width a horizontal one. The zero-sized line controls remove the arrow
    // buttons.
    s += QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; }"
                        "QScrollBar:horizontal { height: 6px; background: transparent; }"
                        "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 24px;"
                        " min-width: 24px; }"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }")
             .arg(strong);
    // Cards: the one look of the kit (white, hairline border, rounded corners), for any frame marked "card".
    s += QStringLiteral("QFrame[card=\"true\"] { background: white; border: 1px solid %1;"
                        " border-radius: 10px; }")
             .arg(line);
    s += QStringLiteral("QProgressBar { background: %1; border: none; }"
                        "QProgressBar::chunk { background: %2; }")
             .arg(soft, primary);
    // An attribute selector outranks a bare type selector, so a text role given to a widget wins
    // over the plain type rules above wherever both set the same thing.
    s += AppText::rules();
    s += AppSurface::rules();
    s += badgeRules();
    theme.styleSheet = s;
    return theme;
}

// Can be run again for each new theme. The application-wide settings go on first, because the
// followers notified afterwards build their own looks on top of them.
void applyTheme(QApplication &app, const AppTheme &theme)
{
    WheelGuard::install();
    AppIcons::fontFamily(); // the chevron of the drop-downs lives beside the icon font
    // create() returns null when the style is not available, and the current style then stays.
    // setStyle takes ownership of the new object.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(theme.palette);
    // The body size is the application font's, not a style-sheet rule: a rule on every widget would win over
    // the sizes headings set on their own fonts.
    QFont body = QApplication::font();
    // pixelSize() is -1 for a font given in points, so such a font is changed as well. Once the
    // size is 13 the later runs skip setFont, which would otherwise send a font change through the
    // widgets again.
    if (body.pixelSize() != bodyPixelSize) {
        body.setPixelSize(bodyPixelSize);
        QApplication::setFont(body);
    }
    app.setStyleSheet(theme.styleSheet);
    KeyChip::setColors({AppColors::body(), AppColors::page(), AppColors::strongLine(), AppColors::muted()});
    // Looks baked into widgets' own sheets follow; whatever reads the accent while painting draws again.
    notifyThemeChanged();
    // Covers hidden widgets too. update() only schedules a repaint, so the painting itself happens
    // later, with all the new settings in place.
    const QList<QWidget *> widgets = QApplication::allWidgets();
    for (QWidget *w : widgets)
        w->update();
}

} // namespace orvane
