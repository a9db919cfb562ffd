/*
 * Checks the rules and the small state holders behind the sidebar without building a window.
 * navFor turns the page table, a user, the firm settings and an optional report catalogue into
 * sections, which navActive, masterRedirect and NavCubit complement with matching, redirection and
 * the set of open sections. The real appPages table is the input, so a change to the pages can
 * call for new expected lists here. SidebarCubit is tested over a store in memory, which can be
 * told to refuse a write.
 */
#include "data/models/app_user.h"
#include "data/models/firm_settings.h"
#include "data/models/report.h"
#include "main/startup/app_pages.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/sidebar_cubit.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

// Sets only the fields these tests depend on. The role and the master flag are independent, so a
// master can be made with no role.
AppUser user(const char *role, bool master = false)
{
    AppUser u;
    u.id = QStringLiteral("u");
    u.firmId = QStringLiteral("f");
    u.role = QString::fromLatin1(role);
    u.master = master;
    return u;
}

// Keeps the order of the sections, so a comparison with the result checks their places as well as
// their presence.
QStringList titles(const QList<NavSection> &sections)
{
    QStringList out;
    for (const NavSection &s : sections)
        out << s.title;
    return out;
}

// Collects only the leaves directly under the section and does not go into its groups. An absent
// section and one without leaves both give an empty list.
QStringList leavesOf(const QList<NavSection> &sections, const QString &title)
{
    QStringList out;
    for (const NavSection &s : sections) {
        if (s.title == title) {
            for (const NavLeaf &l : s.leaves)
                out << l.title;
        }
    }
    return out;
}

// ---- sections per role ----

struct RoleCase
{
    const char *name;
    const char *role;
    bool master;
    QStringList sections;
};

void PrintTo(const RoleCase &c, std::ostream *os)
{
    *os << c.name;
}

class NavForRoleTest : public testing::TestWithParam<RoleCase>
{ };

TEST_P(NavForRoleTest, ListsTheSectionsOfTheRole)
{
    const RoleCase &c = GetParam();
    const AppUser u = user(c.role, c.master);
    EXPECT_EQ(titles(navFor(appPages(), &u, FirmSettings {})), c.sections);
}

// The list for default firm settings, in the order of the sidebar, which is why Accounting is not
// in it. It is defined above the table that copies it because objects at namespace scope are
// initialised from top to bottom.
const QStringList everyone {QStringLiteral("Home"),
                            QStringLiteral("Parties"),
                            QStringLiteral("Items"),
                            QStringLiteral("Sale"),
                            QStringLiteral("Purchase & Expense"),
                            QStringLiteral("Cash & Bank"),
                            QStringLiteral("Reminders"),
                            QStringLiteral("Reports"),
                            QStringLiteral("Utilities"),
                            QStringLiteral("Settings")};

// Owner, admin and accountant share one list. The salesman loses four of its ten sections:
// Purchase & Expense, Cash & Bank, Reports and Utilities. The master row has no role, so its two
// sections come from the flag alone.
INSTANTIATE_TEST_SUITE_P(
    Table, NavForRoleTest,
    testing::Values(
        RoleCase {"owner", "owner", false, everyone}, RoleCase {"admin", "admin", false, everyone},
        RoleCase {"accountant", "accountant", false, everyone},
        RoleCase {"salesman",
                  "salesman",
                  false,
                  {QStringLiteral("Home"), QStringLiteral("Parties"), QStringLiteral("Items"),
                   QStringLiteral("Sale"), QStringLiteral("Reminders"), QStringLiteral("Settings")}},
        RoleCase {"master", "", true, {QStringLiteral("Businesses"), QStringLiteral("Audit log")}}),
    [](const testing::TestParamInfo<RoleCase> &info) { return std::string(info.param.name); });

TEST(NavForTest, SalesmanSettingsAndAdminOnlyUtilities)
{
    const AppUser salesman = user("salesman");
    EXPECT_EQ(leavesOf(navFor(appPages(), &salesman, {}), QStringLiteral("Settings")),
              (QStringList {QStringLiteral("General"), QStringLiteral("Keyboard"), QStringLiteral("Theme")}));

    FirmSettings settings;
    // Accountant and admin get the same settings, with location tracking on, so any difference
    // between their lists comes from the role.
    settings.locationTrackingEnabled = true;
    const AppUser accountant = user("accountant");
    const AppUser admin = user("admin");
    const QStringList forAccountant =
        leavesOf(navFor(appPages(), &accountant, settings), QStringLiteral("Utilities"));
    const QStringList forAdmin = leavesOf(navFor(appPages(), &admin, settings), QStringLiteral("Utilities"));
    for (const char *adminOnly :
         {"Team Locations", "Integrations", "Google Business Profile", "Backup & Restore"}) {
        EXPECT_FALSE(forAccountant.contains(QString::fromUtf8(adminOnly))) << adminOnly;
        EXPECT_TRUE(forAdmin.contains(QString::fromUtf8(adminOnly))) << adminOnly;
    }
    // The exact count makes a page added to or taken from the accountant's settings show up here.
    EXPECT_EQ(leavesOf(navFor(appPages(), &accountant, settings), QStringLiteral("Settings")).size(), 13);
}

TEST(NavForTest, FollowsTheFirmSettings)
{
    const AppUser owner = user("owner");
    FirmSettings settings;
    EXPECT_FALSE(titles(navFor(appPages(), &owner, settings)).contains(QStringLiteral("Accounting")));
    EXPECT_FALSE(leavesOf(navFor(appPages(), &owner, settings), QStringLiteral("Utilities"))
                     .contains(QStringLiteral("TDS / TCS Statements")));
    EXPECT_EQ(leavesOf(navFor(appPages(), &owner, settings), QStringLiteral("Reminders")),
              QStringList {QStringLiteral("Payment Reminders")});
    settings.accountingEnabled = true;
    settings.tcsEnabled = true;
    settings.serviceRemindersEnabled = true;
    settings.godownsEnabled = true;
    const auto sections = navFor(appPages(), &owner, settings);
    // In the list for default settings Cash & Bank has index 5 and Reminders 6. Accounting at 6
    // therefore stands between them and moves the later sections down by one.
    EXPECT_EQ(titles(sections).indexOf(QStringLiteral("Accounting")), 6);
    EXPECT_TRUE(
        leavesOf(sections, QStringLiteral("Utilities")).contains(QStringLiteral("TDS / TCS Statements")));
    EXPECT_TRUE(leavesOf(sections, QStringLiteral("Utilities")).contains(QStringLiteral("Godowns")));
    EXPECT_EQ(leavesOf(sections, QStringLiteral("Reminders")).size(), 2);
    // Nobody signed in counts as neither salesman nor admin.
    EXPECT_FALSE(leavesOf(navFor(appPages(), nullptr, settings), QStringLiteral("Utilities"))
                     .contains(QStringLiteral("Backup & Restore")));
}

// ---- matching a location ----

struct ActiveCase
{
    // The location may carry a query, and so may the path of the entry it is matched against.
    const char *location;
    const char *navPath;
    bool active;
};

void PrintTo(const ActiveCase &c, std::ostream *os)
{
    *os << c.location << " in " << c.navPath;
}

class NavActiveTest : public testing::TestWithParam<ActiveCase>
{ };

TEST_P(NavActiveTest, Matches)
{
    const ActiveCase &c = GetParam();
    EXPECT_EQ(navActive(QString::fromLatin1(c.location), QString::fromLatin1(c.navPath)), c.active)
        << c.location << " vs " << c.navPath;
}

// The rows fix the rules of the match. The root matches only itself, while other paths match by
// prefix, so /sale-invoices-x belongs to /sale-invoices; /companies does not belong to /company,
// because the letters differ after "compan". An entry with a tab in its query needs that same tab,
// and plain /settings counts as the general tab.
INSTANTIATE_TEST_SUITE_P(Table, NavActiveTest,
                         testing::Values(ActiveCase {"/", "/", true}, ActiveCase {"/parties", "/", false},
                                         ActiveCase {"/parties?open=p1", "/parties", true},
                                         ActiveCase {"/sale-invoices/new", "/sale-invoices", true},
                                         ActiveCase {"/companies", "/company", false},
                                         ActiveCase {"/sale-invoices-x", "/sale-invoices", true},
                                         ActiveCase {"/settings", "/settings?tab=general", true},
                                         ActiveCase {"/settings", "/settings?tab=print", false},
                                         ActiveCase {"/settings?tab=print", "/settings?tab=print", true},
                                         ActiveCase {"/settings?tab=print", "/settings?tab=general", false}),
                         [](const testing::TestParamInfo<ActiveCase> &info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores. The index keeps two cases apart even if their paths
                             // differ only in replaced characters; the first case becomes
                             // 0___in__.
                             std::string name = std::to_string(info.index) + '_' + info.param.location
                                 + "_in_" + info.param.navPath;
                             for (char &ch : name) {
                                 const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')
                                     || (ch >= '0' && ch <= '9');
                                 ch = plain ? ch : '_';
                             }
                             return name;
                         });

TEST(MasterRedirectTest, KeepsTheMasterOnItsPages)
{
    // No value means that the master may stay where it is. The keyboard playbook is open to it
    // beside its own pages, and the ordinary pages, Home included, lead to /platform.
    EXPECT_EQ(masterRedirect(appPages(), QStringLiteral("/platform")), std::nullopt);
    EXPECT_EQ(masterRedirect(appPages(), QStringLiteral("/platform-audit?firm=3")), std::nullopt);
    EXPECT_EQ(masterRedirect(appPages(), QStringLiteral("/keyboard/playbook")), std::nullopt);
    EXPECT_EQ(masterRedirect(appPages(), QStringLiteral("/items")), QStringLiteral("/platform"));
    EXPECT_EQ(masterRedirect(appPages(), QStringLiteral("/")), QStringLiteral("/platform"));
}

// ---- holders ----

TEST(NavCubitTest, OpensTheSectionOfTheStartLocationAndRevealsOncePerLocation)
{
    // The start location opens the section that holds it. Home stands for itself and has nothing
    // to open, so its set is empty.
    EXPECT_EQ(NavCubit(QStringLiteral("/cash-in-hand"), navSections(appPages())).state(),
              QSet<QString> {QStringLiteral("Cash & Bank")});
    EXPECT_TRUE(NavCubit(QStringLiteral("/"), navSections(appPages())).state().isEmpty());
    EXPECT_EQ(NavCubit(QStringLiteral("/settings"), navSections(appPages())).state(),
              QSet<QString> {QStringLiteral("Settings")});

    NavCubit nav(QStringLiteral("/reports/4"), navSections(appPages()));
    // A section's key is its title, and a group's key is the section's title, a slash and the
    // group's title.
    const QStringList keys {QStringLiteral("Reports"), QStringLiteral("Reports/GST")};
    nav.reveal(QStringLiteral("/reports/4"), keys);
    EXPECT_TRUE(nav.state().contains(QStringLiteral("Reports/GST")));
    nav.toggle(QStringLiteral("Reports/GST"));
    nav.reveal(QStringLiteral("/reports/4"), keys); // same location: the user's choice stands
    EXPECT_FALSE(nav.state().contains(QStringLiteral("Reports/GST")));
    // A location not yet revealed opens the keys again, although the user had closed the group at
    // the earlier one.
    nav.reveal(QStringLiteral("/reports/5"), keys);
    EXPECT_TRUE(nav.state().contains(QStringLiteral("Reports/GST")));
}

TEST(SidebarCubitTest, KeepsTheCollapsedFlagAndSurvivesAFailedWrite)
{
    test::MemoryPrefsStore prefs;
    auto sidebar = std::make_shared<SidebarCubit>(prefs);
    sidebar->load();
    EXPECT_FALSE(sidebar->state());
    test::runTask(sidebar->toggle());
    EXPECT_TRUE(sidebar->state());
    EXPECT_EQ(prefs.values.value(QStringLiteral("sidebar_collapsed")), QStringLiteral("true"));

    // A second cubit over the same store stands in for the next start of the program and must read
    // back the stored flag.
    auto again = std::make_shared<SidebarCubit>(prefs);
    again->load();
    EXPECT_TRUE(again->state());
    // The store now refuses the write, yet the toggle must still take effect in memory: the state
    // goes from true to false.
    prefs.refuseWrites = 1;
    test::runTask(again->toggle());
    EXPECT_FALSE(again->state());
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// ---- the report groups of the catalogue ----

TEST(NavReportsTest, CatalogueGroupsFillTheReportsSectionAndOpenOnAReport)
{
    const AppUser owner = user("owner");
    // The third report returns to the group of the first, so the order shows how groups form: one
    // for each title, placed by its first report, with the reports inside in catalogue order. One
    // group bears the title of a section, Cash & Bank, and must not be confused with it.
    const QList<ReportDef> catalogue {
        {QStringLiteral("s1"), QStringLiteral("Sales by Party"), QStringLiteral("Sales"), {}},
        {QStringLiteral("b1"), QStringLiteral("Bank Statement"), QStringLiteral("Cash & Bank"), {}},
        {QStringLiteral("s2"), QStringLiteral("Daily Sales"), QStringLiteral("Sales"), {}},
    };
    const QList<NavSection> plain = navFor(appPages(), &owner, FirmSettings {});
    // Returns a copy of the Reports section. The list passed in must hold one, since the search
    // result is dereferenced at once.
    const auto reportsOf = [](const QList<NavSection> &sections) {
        return *std::find_if(sections.begin(), sections.end(),
                             [](const NavSection &s) { return s.title == QLatin1String("Reports"); });
    };
    EXPECT_TRUE(reportsOf(plain).isLink()); // no catalogue yet: the resting page

    const QList<NavSection> grouped = navFor(appPages(), &owner, FirmSettings {}, catalogue);
    EXPECT_EQ(titles(grouped), titles(plain)); // the same sections in the same places
    const NavSection reports = reportsOf(grouped);
    EXPECT_FALSE(reports.isLink());
    // An ASSERT, because the lines below index both groups.
    ASSERT_EQ(reports.groups.size(), 2);
    EXPECT_EQ(reports.groups[0].title, QStringLiteral("Sales"));
    EXPECT_EQ(reports.groups[0].leaves,
              (QList<NavLeaf> {{QStringLiteral("Sales by Party"), QStringLiteral("/reports/s1")},
                               {QStringLiteral("Daily Sales"), QStringLiteral("/reports/s2")}}));
    EXPECT_EQ(reports.groups[1].leaves.value(0).path, QStringLiteral("/reports/b1"));

    // Starting on a report opens its section and its group. The second key carries the section's
    // title in front, so the Cash & Bank section itself stays closed.
    EXPECT_EQ(NavCubit(QStringLiteral("/reports/b1"), grouped).state(),
              (QSet<QString> {QStringLiteral("Reports"), QStringLiteral("Reports/Cash & Bank")}));
}

} // namespace
} // namespace orvane
