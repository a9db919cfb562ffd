#include "core/keyboard/key_chip.h"
#include "shared/app_icons.h"
#include "shared/badge_tone.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/app_theme.h"
#include "shared/design/theme_follow.h"
#include "shared/status_badge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

const QColor violet(0x7C, 0x3A, 0xED);
const QColor teal(0x0F, 0x76, 0x6E);

// A new accent or focus width reaches what is already on screen, as the app root puts it on the application.
class LiveThemeTest : public ::testing::Test
{
protected:
    LiveThemeTest()
    {
        put(violet, false);
        new QVBoxLayout(&window);
    }
    ~LiveThemeTest() override
    {
        put(violet, false);
        qApp->setStyleSheet(QString());
    }
    static void put(const QColor &accent, bool strongFocus)
    {
        AppColors::applyAccent(accent);
        applyTheme(*qApp, buildTheme(strongFocus));
    }
    QPushButton *button(AppButtons::Style style)
    {
        auto *b = new QPushButton(u"Save"_s, &window);
        AppButtons::apply(b, style);
        window.layout()->addWidget(b);
        return b;
    }
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The colour a widget draws just inside its left edge, half way down (clear of text and corners).
    static QColor fillOf(QWidget *w) { return w->grab().toImage().pixelColor(6, w->height() / 2); }

    QWidget window;
};

// The most opaque pixel of an icon: the colour its glyph is drawn in.
QColor glyphColour(const QIcon &icon)
{
    const QImage image = icon.pixmap(24, 24).toImage();
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > best.alpha())
                best = c;
        }
    }
    best.setAlpha(255);
    return best;
}

TEST_F(LiveThemeTest, KitButtonsAndBadgesShownTakeANewAccent)
{
    QPushButton *filled = button(AppButtons::Style::filled);
    QPushButton *sized = button(AppButtons::Style::filled);
    sized->setStyleSheet(sized->styleSheet() + u"QAbstractButton { min-width: 92px; }"_s);
    QPushButton *restyled = button(AppButtons::Style::filled);
    const QString ownSheet = u"QPushButton { background: #123456; }"_s;
    restyled->setStyleSheet(ownSheet);
    auto *badge = new StatusBadge(u"Badge"_s, BadgeTone::brand, &window);
    window.layout()->addWidget(badge);
    show();
    ASSERT_EQ(fillOf(filled), violet);

    put(teal, false);
    EXPECT_EQ(fillOf(filled), teal);
    EXPECT_EQ(fillOf(sized), teal);
    EXPECT_TRUE(sized->styleSheet().endsWith(u"QAbstractButton { min-width: 92px; }"_s))
        << "rules the screen added stay";
    EXPECT_EQ(restyled->styleSheet(), ownSheet) << "a sheet the screen put in place of the kit's stays";
    EXPECT_EQ(fillOf(badge), AppColors::primarySoft()) << "the brand badge on the new accent's tint";

    // Styled again on purpose, a button keeps following the theme in its new look.
    AppButtons::apply(filled, AppButtons::Style::tonal);
    put(violet, false);
    EXPECT_EQ(fillOf(filled), AppColors::primarySoft());
}

// Whether the widget, as drawn now, has pixels of exactly this colour (the inside of its glyphs).
bool drawsIn(QWidget *w, const QColor &colour)
{
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

TEST_F(LiveThemeTest, TextRolesDrawInTheirLookAndANewRoleRedrawsAtOnce)
{
    auto *label = new QLabel(u"MMMM WWWW"_s, &window);
    window.layout()->addWidget(label);
    AppText::setRole(label, AppText::Role::muted);
    show();
    EXPECT_TRUE(drawsIn(label, AppColors::muted()));
    EXPECT_FALSE(drawsIn(label, AppColors::error()));

    // Changed while shown: the next paint is in the new colour, the old one is gone.
    AppText::setRole(label, AppText::Role::negative);
    EXPECT_EQ(label->palette().color(label->foregroundRole()), AppColors::error());
    EXPECT_TRUE(drawsIn(label, AppColors::error()));
    EXPECT_FALSE(drawsIn(label, AppColors::muted()));

    // Roles combine; a weight given with a size wins over the size's own.
    AppText::setRoles(label, {AppText::Role::positive, AppText::Role::subheading, AppText::Role::strong});
    EXPECT_TRUE(drawsIn(label, AppColors::success()));
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_TRUE(AppText::has(label, AppText::Role::strong));

    // Without a role the label is plain body text again.
    AppText::clear(label);
    EXPECT_EQ(label->font().pixelSize(), QApplication::font().pixelSize());
    EXPECT_EQ(label->font().weight(), QFont::Normal);
    EXPECT_TRUE(drawsIn(label, AppColors::ink()));
    EXPECT_FALSE(drawsIn(label, AppColors::success()));
}

// The keyboard framework's key chips draw in the colours the theme names.
TEST_F(LiveThemeTest, KeyChipsDrawInTheThemesColours)
{
    auto *chip = KeyChip::text(u"Ctrl + K"_s, false, &window);
    window.layout()->addWidget(chip);
    show();
    const QImage image = chip->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, chip->height() / 2), AppColors::strongLine()) << "the cap's edge";
    EXPECT_EQ(image.pixelColor(3, chip->height() / 2), AppColors::page()) << "the cap's face";
    EXPECT_TRUE(drawsIn(chip, AppColors::body())) << "the key's name";
    EXPECT_TRUE(drawsIn(chip, AppColors::muted())) << "the plus between the keys";
}

TEST_F(LiveThemeTest, SurfacesDrawTheThemesLookFollowANewAccentAndOutweighTheTypesRules)
{
    auto *chip = new QLabel(u"This Month"_s, &window);
    auto *badge = new QLabel(u"Connected"_s, &window);
    auto *row = new QPushButton(u"Cash"_s, &window);
    auto *plain = new QPushButton(u"Save"_s, &window);
    for (QWidget *w : std::initializer_list<QWidget *> {chip, badge, row, plain})
        window.layout()->addWidget(w);
    AppSurface::set(chip, AppSurface::Kind::accentChip);
    setBadgeLook(badge, BadgeShape::tag, BadgeTone::success);
    AppSurface::set(row, AppSurface::Kind::listRow);
    show();
    EXPECT_EQ(fillOf(chip), AppColors::primarySoft());
    EXPECT_EQ(fillOf(badge), badgeBackground(BadgeTone::success));

    put(teal, false);
    EXPECT_EQ(fillOf(chip), AppColors::primarySoft()) << "the chip in the new accent's tint";

    // The theme frames a focused button; a list row keeps no frame, whatever the order of the rules.
    QApplication::setActiveWindow(&window);
    const auto edge = [](QWidget *w) {
        w->setFocus();
        return w->grab().toImage().pixelColor(0, w->height() / 2);
    };
    ASSERT_EQ(edge(plain), AppColors::ink());
    EXPECT_NE(edge(row), AppColors::ink());

    // Taken away, the look goes with it.
    AppSurface::set(chip, AppSurface::Kind::none);
    EXPECT_NE(fillOf(chip), AppColors::primarySoft());
}

// Each side of a two-way choice ("No Limit" / "Custom Limit") and a segmented button shows the focus ring
// while focused, and keeps its size.
TEST_F(LiveThemeTest, ChoiceSidesAndSegmentsShowTheFocusRing)
{
    QList<QPushButton *> sides;
    for (const AppSurface::Kind kind :
         {AppSurface::Kind::choiceOn, AppSurface::Kind::choiceOff, AppSurface::Kind::segment}) {
        auto *side = new QPushButton(u"No Limit"_s, &window);
        side->setCheckable(true);
        AppSurface::set(side, kind);
        window.layout()->addWidget(side);
        sides << side;
    }
    auto *elsewhere = new QPushButton(u"Save"_s, &window);
    window.layout()->addWidget(elsewhere);
    show();
    QApplication::setActiveWindow(&window);
    for (QPushButton *side : sides) {
        SCOPED_TRACE(side->property("surface").toString().toStdString());
        elsewhere->setFocus();
        const QSize idle = side->sizeHint();
        EXPECT_NE(side->grab().toImage().pixelColor(0, side->height() / 2), AppColors::ink());
        side->setFocus();
        ASSERT_TRUE(side->hasFocus());
        EXPECT_EQ(side->grab().toImage().pixelColor(0, side->height() / 2), AppColors::ink());
        EXPECT_EQ(side->sizeHint(), idle) << "the ring moved the side";
    }
}

TEST_F(LiveThemeTest, StrongFocusWidensTheRingOfButtonsShown)
{
    QPushButton *outlined = button(AppButtons::Style::outlined);
    show();
    EXPECT_TRUE(outlined->styleSheet().contains(u"border: 2px solid #111827"_s));
    put(violet, true);
    EXPECT_TRUE(outlined->styleSheet().contains(u"border: 3px solid #111827"_s));
    put(violet, false);
    EXPECT_TRUE(outlined->styleSheet().contains(u"border: 2px solid #111827"_s));
}

TEST_F(LiveThemeTest, IconsWithoutAColourAreDrawnInTheAccentOfTheMoment)
{
    const QIcon accent = AppIcons::named(u"lock"_s);
    const QIcon black = AppIcons::named(u"lock"_s, Qt::black);
    EXPECT_EQ(glyphColour(accent), violet);
    put(teal, false);
    EXPECT_EQ(glyphColour(accent), teal);
    EXPECT_EQ(glyphColour(black), QColor(Qt::black)) << "a colour given stays";
    EXPECT_FALSE(accent.pixmap(24, 24, QIcon::Disabled).isNull());
}

// A filled button's icon, made in the accent as most are ("Add Loan A/C", "Back Up Now"), is drawn in the
// button's white, so it does not vanish into the accent fill; greyed with the button when disabled.
TEST_F(LiveThemeTest, AFilledButtonsIconStandsOutOfItsFill)
{
    const auto inkOf = [](const QIcon &icon, QIcon::Mode mode) {
        const QImage image =
            icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
        QColor ink;
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (const QColor c = image.pixelColor(x, y); c.alpha() > alpha) {
                    alpha = c.alpha();
                    ink = c;
                }
            }
        }
        return ink;
    };
    for (const auto style : {AppButtons::Style::filled, AppButtons::Style::destructive}) {
        auto *button = new QPushButton(AppIcons::named(u"add"_s), u"Add Loan A/C"_s, &window);
        AppButtons::apply(button, style);
        EXPECT_EQ(inkOf(button->icon(), QIcon::Normal).rgb(), QColor(Qt::white).rgb());
        EXPECT_EQ(inkOf(button->icon(), QIcon::Disabled).rgb(), AppColors::faint().rgb());
        put(teal, false);
        EXPECT_EQ(inkOf(button->icon(), QIcon::Normal).rgb(), QColor(Qt::white).rgb())
            << "after a new accent";
        put(violet, false);
    }
}

TEST_F(LiveThemeTest, FollowersRunAtOnceAndOnEachThemeWhileTheirOwnerLives)
{
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    followTheme(owner.get(), [&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
    put(teal, false);
    EXPECT_EQ(runs, 2);
    owner.reset();
    put(violet, false);
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace orvane
