/*
 * Checks which sections the settings page shows for a role and a tab, and that changing tabs keeps
 * both the page and its draft. A table drives the role checks: each case opens the page through
 * SettingsRig and compares the titles of the visible sections with the expected list. The
 * remaining tests open the page once, then work it through setTab(), key presses or its cubit.
 */
#include "features/settings/settings_cubit.h"
#include "features/settings/settings_groups.h"
#include "features/settings/settings_section.h"
#include "features/settings/settings_view.h"
#include "settings_rig.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Visibility is asked relative to the screen, so it depends on what the page itself hides. The
// titles keep the order of sections(), and the comparison with a case is strict about that order.
QStringList shownSections(const test::SettingsRig &s)
{
    QStringList titles;
    for (SettingsSection *section : s.screen->view()->sections()) {
        if (section->isVisibleTo(s.screen.get()))
            titles.append(section->title());
    }
    return titles;
}

// ---- sections per role and group ----

struct RoleCase
{
    // Ends up in the gtest name, so it has to be unique and made of letters, digits and
    // underscores.
    const char *name;
    const char *role; // "": nobody signed in
    const char *group;
    QStringList sections;
};

// gtest prints a parameter through this operator, so a failing case is reported by its name.
std::ostream &operator<<(std::ostream &out, const RoleCase &c)
{
    return out << c.name;
}

// These lists are copied into kRoles when the program starts. Objects in one file are initialised
// from top to bottom, so they have to stay above it.
const QStringList kGeneralForAccountant {u"Salesmen"_s, u"Backup"_s, u"Account"_s};
const QStringList kGeneralForAdmins {u"Salesmen"_s, u"Backup"_s, u"Company"_s, u"Account"_s};
const QStringList kTally {u"Set up the connector"_s, u"Tally companies"_s};

// An empty list is a real expectation: the group opens with its title and no section. With nobody
// signed in, General shows what an accountant gets, without the Company section of admins and
// owners.
const RoleCase kRoles[] = {
    {"salesman_general", "salesman", "general", {u"Account"_s}},
    {"salesman_print", "salesman", "print", {}},
    {"salesman_tally", "salesman", "tally", {}},
    {"salesman_keyboard", "salesman", "keyboard", {u"Keyboard"_s}},
    {"salesman_theme", "salesman", "theme", {u"Theme"_s}},
    {"accountant_general", "accountant", "general", kGeneralForAccountant},
    {"accountant_tally", "accountant", "tally", kTally},
    {"admin_general", "admin", "general", kGeneralForAdmins},
    {"owner_general", "owner", "general", kGeneralForAdmins},
    {"owner_tax", "owner", "tax", {u"Taxes & GST"_s, u"Taxes and charges"_s}},
    {"owner_item", "owner", "item", {u"Item"_s, u"Stock"_s}},
    {"owner_party", "owner", "party", {u"Party"_s, u"Loyalty points"_s}},
    {"owner_transaction", "owner", "transaction", {u"Transactions"_s, u"Credit limit and item pictures"_s}},
    {"nobody_general", "", "general", kGeneralForAccountant},
    {"nobody_theme", "", "theme", {u"Theme"_s}},
};

class RoleTest : public testing::TestWithParam<RoleCase>
{ };

TEST_P(RoleTest, ShowsTheSectionsOfTheGroupThatTheRoleGets)
{
    const RoleCase &c = GetParam();
    test::SettingsRig s;
    s.open({}, QString::fromLatin1(c.group), QString::fromLatin1(c.role));
    EXPECT_EQ(s.screen->view()->titleText(), settingsGroupTitle(QString::fromLatin1(c.group)));
    EXPECT_EQ(shownSections(s), c.sections);
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleTest, testing::ValuesIn(kRoles),
                         [](const testing::TestParamInfo<RoleCase> &info) { return info.param.name; });

TEST(SettingsGroupsTest, ASalesmanNeverSeesTheSaveBar)
{
    test::SettingsRig s;
    s.open({}, u"general"_s, u"salesman"_s);
    s.screen->cubit().change([](const FirmSettings &f) {
        return f.copyWith([](FirmSettings &c) { c.gstEnabled = !c.gstEnabled; });
    });
    // Makes sure the bar is hidden because of the role, and not because there is nothing to save.
    ASSERT_TRUE(s.screen->cubit().dirty());
    EXPECT_FALSE(s.barShown());
}

TEST(SettingsGroupsTest, TheTallyCardsAreMadeOnceWhenTheirGroupIsFirstShown)
{
    test::SettingsRig s;
    int made = 0;
    // Set before open(), which hands the function to the page. Each call counts, so making the
    // cards again on the second visit to the tab would give 2.
    s.tallyWidgets = [&made] {
        ++made;
        return std::pair<QWidget *, QWidget *> {new QLabel(u"guide"_s), new QLabel(u"companies"_s)};
    };
    s.open({}, u"general"_s, u"accountant"_s);
    EXPECT_EQ(made, 0) << "nothing asks Tally while another group is shown";
    s.screen->setTab(u"tally"_s);
    s.screen->setTab(u"print"_s);
    s.screen->setTab(u"tally"_s);
    EXPECT_EQ(made, 1);
    QStringList texts;
    // Each label is read with the name of the card that holds it, so swapping the two widgets
    // would fail: the first of the pair belongs to the connector, the second to the companies.
    for (const QLabel *label : s.screen->findChildren<QLabel *>()) {
        if (label->text() == u"guide"_s || label->text() == u"companies"_s)
            texts.append(label->text() + u"@"_s + label->parentWidget()->accessibleName());
    }
    EXPECT_EQ(texts, (QStringList {u"guide@Set up the connector"_s, u"companies@Tally companies"_s}));
}

// ---- tabs ----

TEST(SettingsGroupsTest, AnUnknownTabShowsGeneralAndAnotherTabKeepsTheDraft)
{
    test::SettingsRig s;
    s.open({}, u"nonsense"_s);
    EXPECT_EQ(s.screen->group(), u"general"_s);
    EXPECT_EQ(s.screen->view()->titleText(), u"General"_s);

    s.screen->setTab(u"tax"_s);
    QAbstractButton *gst = s.button(u"Enable GST"_s);
    ASSERT_TRUE(gst->isVisibleTo(s.screen.get()));
    QTest::keyClick(gst, Qt::Key_Space);
    s.screen->setTab(u"print"_s);
    EXPECT_EQ(s.screen->view()->titleText(), u"Print"_s);
    // The switch found under Tax is looked at again here, so leaving a group has to hide its
    // widgets and not delete them.
    EXPECT_FALSE(gst->isVisibleTo(s.screen.get()));
    EXPECT_TRUE(s.barShown());
    EXPECT_FALSE(s.draft().gstEnabled);
    EXPECT_EQ(s.rig.service.requestsTo("GET", u"/firm"_s).size(), 1) << "the page was not loaded again";
}

} // namespace
} // namespace orvane
