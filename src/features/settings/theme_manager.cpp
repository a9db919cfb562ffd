/*
 * Builds the accent colour panel and keeps it in step with the shared theme holder. A swatch
 * click, Apply with a readable colour, or Reset clears the old error, passes the choice to m_theme
 * when there is one and then calls render(), which reads the accent back and marks the swatches,
 * placeholder and dot from it. The widget stores no accent of its own, so a change made elsewhere
 * reaches it through the holder's changed signal. With a null theme the panel still builds and
 * shows the default accent, but choices change nothing.
 */
#include "features/settings/theme_manager.h"

#include "core/keyboard/focus_markers.h"
#include "features/settings/colour_swatch.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_cubit.h"
#include "shared/status_badge.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The name is read with fromLatin1(), so it must stay within Latin-1.
struct Accent
{
    const char *name;
    QRgb rgb;
};

// Swatches appear in this order. The values are 0xRRGGBB with no alpha byte; QColor::fromRgb()
// ignores alpha and makes the colour opaque, so 0x7C3AED becomes #7C3AED with alpha 255. That
// matters because render() compares alpha as well.
constexpr Accent kAccents[] = {
    {"Violet", 0x7C3AED}, {"Blue", 0x2563EB}, {"Teal", 0x0F766E}, {"Green", 0x16A34A},
    {"Orange", 0xEA580C}, {"Red", 0xDC2626},  {"Pink", 0xDB2777}, {"Slate", 0x475569},
};

// Paints a circle 12 pixels wide in a 14 pixel square; the one pixel margin leaves room for the
// smoothed edge.
QIcon dot(const QColor &colour)
{
    QPixmap pixmap(14, 14);
    // A new pixmap starts with undefined pixels, so it must be cleared before anything is drawn on
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 12, 12));
    return QIcon(pixmap);
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

ThemeManager::ThemeManager(std::shared_ptr<ThemeCubit> theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(std::move(theme))
{
    setObjectName(QStringLiteral("themeManager"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(heading(QStringLiteral("Accent colour"), this));
    auto *about =
        new QLabel(QStringLiteral("Buttons, links, the active menu item and highlights use this colour. "
                                  "It is saved for your login on this device."),
                   this);
    about->setWordWrap(true);
    AppText::setRoles(about, {AppText::Role::muted, AppText::Role::caption});
    layout->addWidget(about);

    auto *spots = new QHBoxLayout;
    for (const Accent &accent : kAccents) {
        const QColor colour = QColor::fromRgb(accent.rgb);
        auto *spot = new ColourSwatch(colour, QString::fromLatin1(accent.name), this);
        spot->setObjectName(QStringLiteral("accentSwatch"));
        m_swatches.append(spot);
        spots->addWidget(spot);
        // m_error is created further down; the lambda reads it only on a click, when the
        // constructor has long finished.
        connect(spot, &ColourSwatch::clicked, this, [this, colour] {
            m_error->clear();
            m_error->hide();
            if (m_theme)
                m_theme->choose(colour);
            // Runs without a theme too, so the marks follow the accent in force and not the click.
            render();
        });
    }
    spots->addStretch(1);
    layout->addLayout(spots);

    auto *customLine = new QHBoxLayout;
    auto *customColumn = new QVBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Custom colour"), this);
    m_custom = new QLineEdit(this);
    m_custom->setObjectName(QStringLiteral("customColour"));
    m_custom->setAccessibleName(QStringLiteral("Custom colour"));
    m_custom->setFixedWidth(240);
    caption->setBuddy(m_custom);
    // The default accent is only a starting picture; render() at the end of the constructor
    // replaces it with the current one.
    m_dot = m_custom->addAction(dot(AppColors::defaultAccent()), QLineEdit::LeadingPosition);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("customColourError"));
    AppText::setRoles(m_error, {AppText::Role::negative, AppText::Role::caption});
    m_error->hide();
    customColumn->addWidget(caption);
    customColumn->addWidget(m_custom);
    customColumn->addWidget(m_error);
    customLine->addLayout(customColumn);
    auto *applyButton = new QPushButton(QStringLiteral("Apply"), this);
    AppButtons::apply(applyButton, AppButtons::Style::outlined);
    auto *resetButton = new QPushButton(QStringLiteral("Reset to default"), this);
    resetButton->setObjectName(QStringLiteral("resetAccent"));
    AppButtons::apply(resetButton, AppButtons::Style::text);
    customLine->addWidget(applyButton, 0, Qt::AlignTop | Qt::AlignLeft);
    customLine->addWidget(resetButton, 0, Qt::AlignTop | Qt::AlignLeft);
    customLine->setAlignment(applyButton, Qt::AlignBottom);
    customLine->addStretch(1);
    layout->addLayout(customLine);
    setHasOwnSubmit(m_custom); // Enter applies the colour instead of moving on
    connect(m_custom, &QLineEdit::returnPressed, this, &ThemeManager::apply);
    connect(applyButton, &QPushButton::clicked, this, &ThemeManager::apply);
    connect(resetButton, &QPushButton::clicked, this, &ThemeManager::reset);

    layout->addWidget(heading(QStringLiteral("Preview"), this));
    auto *preview = new QHBoxLayout;
    auto *primary = new QPushButton(QStringLiteral("Primary"), this);
    AppButtons::apply(primary, AppButtons::Style::filled);
    auto *tonal = new QPushButton(QStringLiteral("Tonal"), this);
    AppButtons::apply(tonal, AppButtons::Style::tonal);
    auto *outlined = new QPushButton(QStringLiteral("Outlined"), this);
    AppButtons::apply(outlined, AppButtons::Style::outlined);
    auto *badge = new StatusBadge(QStringLiteral("Badge"), BadgeTone::brand, this);
    auto *bar = new QProgressBar(this);
    bar->setFixedWidth(120);
    bar->setRange(0, 100);
    // A fixed 60 of 100 shows both the filled and the empty part of the bar.
    bar->setValue(60);
    bar->setTextVisible(false);
    bar->setMaximumHeight(8);
    // The preview is for looking at: its buttons take no focus and do nothing.
    for (QPushButton *b : {primary, tonal, outlined})
        b->setFocusPolicy(Qt::NoFocus);
    preview->addWidget(primary);
    preview->addWidget(tonal);
    preview->addWidget(outlined);
    preview->addWidget(badge);
    preview->addWidget(bar);
    preview->addStretch(1);
    layout->addLayout(preview);

    if (m_theme)
        connect(m_theme.get(), &HolderBase::changed, this, &ThemeManager::render);
    // Must come after m_custom and m_dot are created, since render() uses both without a null
    // check.
    render();
}

// isHidden() is true only after an explicit hide, so a message is still reported while the page
// itself is off screen; isVisible() would be false then.
QString ThemeManager::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void ThemeManager::render()
{
    const QColor accent = m_theme ? m_theme->state() : AppColors::defaultAccent();
    for (ColourSwatch *spot : std::as_const(m_swatches)) {
        // Compares packed ARGB values, because QColor's own comparison also looks at the colour
        // model. An accent of #2563EB checks Blue alone, and a custom colour that equals no preset
        // leaves them all unchecked.
        spot->setChecked(spot->colour().rgba() == accent.rgba());
        spot->update();
    }
    // As a placeholder the accent shows only while the box is empty, so text being typed is not
    // overwritten when the theme changes.
    m_custom->setPlaceholderText(accentHex(accent));
    m_dot->setIcon(dot(accent));
    // The preview's buttons, badge and bar follow the new theme by themselves (applied by the app root).
}

// Parses first and touches the theme only with a valid colour: a bad entry shows the message and
// leaves both the accent and the typed text as they were. The text stays in the box after a
// success as well.
void ThemeManager::apply()
{
    const std::optional<QColor> colour = parseAccent(m_custom->text());
    if (!colour) {
        m_error->setText(QStringLiteral("Enter a colour like #7C3AED (6 hex digits)"));
        m_error->show();
        return;
    }
    m_error->clear();
    m_error->hide();
    if (m_theme)
        m_theme->choose(*colour);
    render();
}

// Emptying the box lets the placeholder set by render() show again, so the user sees the accent
// that is now in force.
void ThemeManager::reset()
{
    m_custom->clear();
    m_error->clear();
    m_error->hide();
    if (m_theme)
        m_theme->reset();
    render();
}

} // namespace orvane

#include "moc_theme_manager.cpp"
