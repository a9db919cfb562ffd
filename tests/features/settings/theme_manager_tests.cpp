/*
 * Works the accent colour picker by keys and clicks and checks that a choice arrives everywhere it
 * should. A colour goes from the custom box or a swatch into the ThemeCubit, and from there to the
 * checked swatch, the stored preference and the preview buttons. The accent and the style sheet
 * belong to the whole process, so tests have to put them back.
 */
#include "features/settings/colour_swatch.h"
#include "features/settings/theme_manager.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_theme.h"
#include "shared/design/theme_cubit.h"
#include "support/memory_prefs_store.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

class ThemeManagerTest : public testing::Test
{
protected:
    ThemeManagerTest() { manager.show(); }
    ~ThemeManagerTest() override
    {
        // AppColors keeps the accent in static state. Without this reset a test that picked teal
        // would leave it to the next one, which expects to start from the default.
        theme->close();
        AppColors::applyAccent(AppColors::defaultAccent());
    }
    // Joins the names of all checked swatches, so a match with one single name also proves that no
    // other swatch is checked.
    QString checkedSwatches() const
    {
        QStringList names;
        for (ColourSwatch *spot : manager.swatches()) {
            if (spot->isChecked())
                names.append(spot->accessibleName());
        }
        return names.join(u","_s);
    }
    void typeAndEnter(const QString &text)
    {
        QLineEdit *box = manager.customBox();
        box->setFocus();
        // With the old text selected, the first key typed replaces it, so a test can enter one
        // value after another.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The order of these three matters: the cubit is made over `prefs` and the manager over the
    // cubit, and they are destroyed the other way round.
    test::MemoryPrefsStore prefs;
    std::shared_ptr<ThemeCubit> theme = std::make_shared<ThemeCubit>(prefs, nullptr);
    ThemeManager manager {theme};
};

TEST_F(ThemeManagerTest, SixHexDigitsAndEnterPickTheSwatchOfThatColour)
{
    EXPECT_EQ(checkedSwatches(), u"Violet"_s);
    typeAndEnter(u"0f766e"_s);
    // The digits are read in pairs: 0f is red, 76 green and 6e blue. The input has no # and is in
    // lower case, while the placeholder and the stored value have the # and capitals.
    EXPECT_EQ(theme->state(), QColor(0x0F, 0x76, 0x6E));
    EXPECT_EQ(checkedSwatches(), u"Teal"_s);
    EXPECT_EQ(manager.errorText(), QString());
    EXPECT_EQ(manager.customBox()->text(), u"0f766e"_s) << "the box keeps its text";
    EXPECT_EQ(manager.customBox()->placeholderText(), u"#0F766E"_s);
    EXPECT_EQ(prefs.read(ThemeCubit::keyFor(std::nullopt)), u"#0F766E"_s) << "stored for this device";
}

TEST_F(ThemeManagerTest, TooFewOrTooManyDigitsChangeNothingAndResetClearsEverything)
{
    // Five digits, then seven: one short of six and one over. The second starts with the valid
    // 0f766e, so cutting it to length would wrongly pick teal.
    for (const QString &wrong : {u"0f766"_s, u"#0f766e1"_s}) {
        typeAndEnter(wrong);
        EXPECT_EQ(manager.errorText(), u"Enter a colour like #7C3AED (6 hex digits)"_s)
            << wrong.toStdString();
        EXPECT_EQ(theme->state(), AppColors::defaultAccent());
    }
    manager.findChild<QPushButton *>(u"resetAccent"_s)->click();
    EXPECT_EQ(manager.errorText(), QString());
    EXPECT_EQ(manager.customBox()->text(), QString());
    EXPECT_EQ(theme->state(), AppColors::defaultAccent());
    EXPECT_EQ(checkedSwatches(), u"Violet"_s);
}

TEST_F(ThemeManagerTest, ASwatchPickedFromTheKeyboardBecomesTheAccent)
{
    // Swatches count from 0, so this is the sixth; the check of its name stops the test if the
    // order changes.
    ColourSwatch *red = manager.swatches().at(5);
    ASSERT_EQ(red->accessibleName(), u"Red"_s);
    red->setFocus();
    QTest::keyClick(red, Qt::Key_Space);
    EXPECT_EQ(theme->state(), QColor(0xDC, 0x26, 0x26));
    EXPECT_EQ(checkedSwatches(), u"Red"_s);
}

// With the program's keys, Enter on a focused swatch picks it as Space does.
TEST_F(ThemeManagerTest, EnterOnASwatchPicksItWithTheProgramsKeys)
{
    test::ProgramKeys keys;
    QApplication::setActiveWindow(&manager);
    ColourSwatch *teal = nullptr;
    for (ColourSwatch *spot : manager.swatches()) {
        if (spot->accessibleName() == u"Teal"_s)
            teal = spot;
    }
    ASSERT_NE(teal, nullptr);
    teal->setFocus();
    // A widget has the keyboard focus only while its window is active, which may take a moment, so
    // the key is sent after the wait.
    ASSERT_TRUE(test::waitUntil([teal] { return teal->hasFocus(); }));
    QTest::keyClick(teal, Qt::Key_Return);
    EXPECT_EQ(theme->state(), QColor(0x0F, 0x76, 0x6E));
    EXPECT_EQ(checkedSwatches(), u"Teal"_s);
}

// The app root puts a new theme on the application at each new accent: the card shown takes it at once.
TEST_F(ThemeManagerTest, ThePreviewShownTakesTheNewAccentAtOnce)
{
    QObject::connect(theme.get(), &HolderBase::changed, &manager,
                     [] { applyTheme(*qApp, buildTheme(false)); });
    QPushButton *primary = nullptr;
    QPushButton *tonal = nullptr;
    for (QPushButton *b : manager.findChildren<QPushButton *>()) {
        if (b->text() == u"Primary"_s)
            primary = b;
        if (b->text() == u"Tonal"_s)
            tonal = b;
    }
    ASSERT_TRUE(primary && tonal);
    // Draws the button and reads one pixel 6 from the left edge at half its height. That spot has
    // to lie on the plain fill, clear of border and label.
    auto fillOf = [](QWidget *w) {
        return w->grab().toImage().pixelColor(6, w->height() / 2);
    };
    ASSERT_EQ(fillOf(primary), AppColors::defaultAccent());

    ColourSwatch *teal = manager.swatches().at(2);
    teal->setFocus();
    QTest::keyClick(teal, Qt::Key_Space);
    const QColor primaryShown = fillOf(primary);
    const QColor tonalShown = fillOf(tonal);
    // Read while teal is still the accent, since the soft colour follows from it.
    const QColor soft = AppColors::primarySoft();
    // The sheet was set on the application and would outlive this test. The colours are already in
    // locals, so clearing it does not affect the checks below.
    qApp->setStyleSheet(QString());
    EXPECT_EQ(primaryShown, QColor(0x0F, 0x76, 0x6E));
    EXPECT_EQ(tonalShown, soft);
}

} // namespace
} // namespace orvane
