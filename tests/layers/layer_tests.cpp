/*
 * Tests the layer rules twice over: first on a small invented tree where the right answer to each
 * question is known, then on the program's real sources. The invented tree feeds a table of single
 * includes, a set of link questions and a full report whose number of lines is fixed. The last
 * test reads the real tree with paths supplied by the build, makes sure the rules recognise some
 * known files, and then expects no violations at all.
 */
#include "layer_rules.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// ---- The rules, on a small made-up tree --------------------------------------------------------------

LayerRules smallTree()
{
    // None of these files breaks a rule by its own includes, so whatever the report finds in this
    // tree comes from the libraries below. key_chip.cpp may include QLabel only because
    // orvane_keyboard lists it as a source.
    QHash<QString, QList<Include>> files {
        {QStringLiteral("core/api_client.h"), {}},
        {QStringLiteral("core/keyboard/key_chip.cpp"), {angled("QLabel")}},
        {QStringLiteral("shared/format.h"), {angled("QString")}},
        {QStringLiteral("shared/notices.h"), {angled("QWidget")}},
        {QStringLiteral("shared/row_text.h"), {quoted("notices.h")}}, // brings in widgets one step away
        {QStringLiteral("features/team/team_state.h"), {}},
        {QStringLiteral("features/team/users_screen.h"), {angled("QWidget")}},
        {QStringLiteral("features/auth/login_screen.h"), {angled("QWidget")}},
        {QStringLiteral("session/auth_bloc.h"), {}},
        {QStringLiteral("shell/sidebar.h"), {angled("QWidget")}},
        {QStringLiteral("main/startup/app_routes.h"), {}},
    };
    // Five libraries are wrong on purpose: orvane_helpers links the widget kit,
    // orvane_repositories gets it through orvane_helpers, orvane_bad_shell links a feature,
    // orvane_state_up links a higher floor, and orvane_bad_core gets there through
    // orvane_state_up. Adding or mending one changes the count expected in LayerReport.
    QList<Area> areas {
        {QStringLiteral("orvane_core"), QStringLiteral("core"), {QStringLiteral("Qt6::Core")}, {}},
        {QStringLiteral("orvane_keyboard"),
         QStringLiteral("core/keyboard"),
         {QStringLiteral("Qt6::Widgets")},
         {QStringLiteral("core/keyboard/key_chip.cpp")}},
        {QStringLiteral("orvane_shared"), QStringLiteral("shared"), {QStringLiteral("Qt6::Widgets")}, {}},
        {QStringLiteral("orvane_repositories"),
         QStringLiteral("data/repositories"),
         {QStringLiteral("orvane_core"), QStringLiteral("orvane_helpers")},
         {}},
        {QStringLiteral("orvane_helpers"),
         QStringLiteral("data/helpers"),
         {QStringLiteral("orvane_shared")},
         {}},
        {QStringLiteral("orvane_session"), QStringLiteral("session"), {QStringLiteral("orvane_core")}, {}},
        {QStringLiteral("orvane_team"),
         QStringLiteral("features/team"),
         {QStringLiteral("orvane_shared")},
         {}},
        {QStringLiteral("orvane_shell"),
         QStringLiteral("shell"),
         {QStringLiteral("orvane_session"), QStringLiteral("orvane_shared")},
         {}},
        {QStringLiteral("orvane_bad_shell"), QStringLiteral("shell"), {QStringLiteral("orvane_team")}, {}},
        {QStringLiteral("orvane_platform"), QStringLiteral("platform"), {QStringLiteral("orvane_core")}, {}},
        {QStringLiteral("orvane_location"),
         QStringLiteral("platform/location"),
         {QStringLiteral("orvane_repositories_ok")},
         {}},
        {QStringLiteral("orvane_repositories_ok"),
         QStringLiteral("data/repositories"),
         {QStringLiteral("orvane_core")},
         {}},
        {QStringLiteral("orvane_bad_core"), QStringLiteral("core"), {QStringLiteral("orvane_state_up")}, {}},
        {QStringLiteral("orvane_state_up"),
         QStringLiteral("core/state"),
         {QStringLiteral("orvane_platform")},
         {}},
    };
    // Stands in for the names read from Qt's folders. A bare widget header that a case uses must
    // be listed here, or it passes as harmless.
    return LayerRules(files, areas,
                      {QStringLiteral("QWidget"), QStringLiteral("QLabel"), QStringLiteral("qwidget.h")});
}

class IncludeRuleTest : public ::testing::TestWithParam<IncludeCase>
{ };

TEST_P(IncludeRuleTest, DecidesTheDirection)
{
    const IncludeCase &c = GetParam();
    // A new tree for each case keeps remembered widget answers from one case out of the next. On
    // failure the reason given by the rule is printed.
    const std::optional<QString> why = smallTree().forbiddenInclude(QString::fromLatin1(c.file), c.include);
    EXPECT_EQ(!why.has_value(), c.allowed) << (why ? why->toStdString() : std::string("allowed"));
}

// Many of these files are not in the small tree, as most rules need only the path. Following
// headers does need entries: shared/row_text.h leads to shared/notices.h and from there to
// QWidget, which refuses the holder. key_combo.cpp is listed by no library and therefore counts as
// logic, unlike key_chip.cpp beside it. In SameFloorBesideItself "file_lock.h" resolves to nothing
// and has no folder, so no rule applies to it.
const IncludeCase kIncludeCases[] = {
    {"LogicIncludesLogic", "session/auth_bloc.h", quoted("core/api_client.h"), true},
    {"LogicIncludesQtCore", "core/api_client.h", angled("QString"), true},
    {"LogicIncludesWidgetHeader", "core/api_client.h", angled("QWidget"), false},
    {"LogicIncludesWidgetModulePath", "data/models/x.h", angled("QtWidgets/QLabel"), false},
    {"LogicIncludesPrintSupport", "platform/x.cpp", angled("QtPrintSupport/QPrinter"), false},
    {"LogicIncludesSharedEvenWithoutWidgets", "data/repositories/x.cpp", quoted("shared/format.h"), false},
    {"LogicIncludesFeature", "session/x.cpp", quoted("features/team/team_state.h"), false},
    {"LogicIncludesShell", "core/x.cpp", quoted("shell/sidebar.h"), false},
    {"KeyboardWidgetHalfMayUseWidgets", "core/keyboard/key_chip.cpp", angled("QLabel"), true},
    {"KeyboardLogicHalfMayNot", "core/keyboard/key_combo.cpp", angled("QLabel"), false},
    {"HolderIncludesItsOwnState", "features/team/team_cubit.cpp", quoted("features/team/team_state.h"), true},
    {"HolderIncludesSession", "features/team/team_cubit.cpp", quoted("session/auth_bloc.h"), true},
    {"HolderIncludesWidgetFreeKit", "features/team/team_cubit.cpp", quoted("shared/format.h"), true},
    {"HolderIncludesWidgetHeader", "features/team/team_cubit.h", angled("QWidget"), false},
    {"HolderIncludesScreen", "features/team/team_cubit.cpp", quoted("features/team/users_screen.h"), false},
    {"HolderIncludesKitWidgetThroughAHeader", "shared/x_cubit.cpp", quoted("shared/row_text.h"), false},
    {"HolderIncludesOtherArea", "features/team/team_cubit.cpp", quoted("features/auth/x_state.h"), false},
    {"HolderIncludesShell", "features/team/team_state.h", quoted("shell/nav_section.h"), false},
    {"ScreenMayUseWidgets", "features/team/users_screen.cpp", angled("QWidget"), true},
    {"ShellIncludesSession", "shell/sidebar.cpp", quoted("session/auth_bloc.h"), true},
    {"ShellIncludesFeature", "shell/sidebar.cpp", quoted("features/team/users_screen.h"), false},
    {"FeatureIncludesStartup", "features/team/users_screen.cpp", quoted("main/startup/app_routes.h"), false},
    {"StartupIncludesFeature", "main/startup/x.cpp", quoted("features/auth/login_screen.h"), true},
    // core, data, platform and session stand on one another in that order
    {"CoreIncludesPlatform", "core/token_store.cpp", quoted("platform/keychain_secure_store.h"), false},
    {"CoreIncludesData", "core/api_client.cpp", quoted("data/models/party.h"), false},
    {"CoreIncludesSession", "core/keyboard/key_combo.cpp", quoted("session/roles.h"), false},
    {"DataIncludesPlatform", "data/repositories/x.cpp", quoted("platform/file_lock.h"), false},
    {"PlatformIncludesSession", "platform/x.cpp", quoted("session/auth_bloc.h"), false},
    {"PlatformImplementsCoreInterface", "platform/keychain_secure_store.h", quoted("core/secure_store.h"),
     true},
    {"PlatformIncludesData", "platform/location/x.cpp", quoted("data/repositories/x.h"), true},
    {"DataIncludesCore", "data/repositories/x.cpp", quoted("core/api_client.h"), true},
    {"SessionIncludesPlatform", "session/passcode_store.cpp", quoted("platform/keychain_secure_store.h"),
     true},
    {"SameFloorBesideItself", "platform/x.cpp", quoted("file_lock.h"), true},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, IncludeRuleTest, ::testing::ValuesIn(kIncludeCases),
                         [](const ::testing::TestParamInfo<IncludeCase> &info) { return info.param.name; });

TEST(LinkRule, NamesTheChainToAForbiddenLibrary)
{
    const LayerRules rules = smallTree();
    // Qt6::Core is an outside library too, but it is not among the widget links.
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_core")));
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_session")));
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_keyboard")))
        << "the widget half may link widgets";
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_team"))) << "screens may link the kit";
    // The shell gets widgets through orvane_shared, which is allowed; only a library under
    // features/ would count against it.
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_shell")));

    // orvane_core and orvane_helpers both pass, being on a lower and the same floor as data. The
    // walk then meets orvane_shared behind orvane_helpers, and the message must show that middle
    // step.
    const std::optional<QString> repositories = rules.forbiddenLink(QStringLiteral("orvane_repositories"));
    ASSERT_TRUE(repositories);
    EXPECT_EQ(*repositories,
              QStringLiteral("links orvane_shared (orvane_repositories -> orvane_helpers -> orvane_shared)"));
    const std::optional<QString> shell = rules.forbiddenLink(QStringLiteral("orvane_bad_shell"));
    ASSERT_TRUE(shell);
    EXPECT_TRUE(shell->startsWith(QStringLiteral("links orvane_team"))) << shell->toStdString();

    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_platform"))) << "a floor may link the one below";
    // Goes down two floors in a row: platform/location links a data library, which links the core.
    EXPECT_FALSE(rules.forbiddenLink(QStringLiteral("orvane_location")));
    // The direct link to orvane_state_up stays within core and is fine. The fault is one step
    // further, where platform (floor 2) is above core (floor 0).
    const std::optional<QString> core = rules.forbiddenLink(QStringLiteral("orvane_bad_core"));
    ASSERT_TRUE(core);
    EXPECT_EQ(
        *core,
        QStringLiteral("links orvane_platform (orvane_bad_core -> orvane_state_up -> orvane_platform)"));
}

TEST(LayerReport, NamesEveryOffendingFile)
{
    const QStringList found = smallTree().violations();
    // A fault is reported for the library that has it and also for each logic library that
    // inherits it, hence five lines from three bad links. Together with the five filters below,
    // the count rules out any further line.
    EXPECT_EQ(found.size(), 5) << found.join(QLatin1Char('\n')).toStdString();
    // The folder in brackets follows a name only at the head of a line, so orvane_helpers inside
    // the chain reported for orvane_repositories is not counted here.
    EXPECT_TRUE(
        found.filter(QStringLiteral("orvane_helpers (src/data/helpers/CMakeLists.txt) links orvane_shared"))
            .size()
        == 1);
    EXPECT_TRUE(
        found.filter(QStringLiteral("orvane_repositories (src/data/repositories/CMakeLists.txt)")).size()
        == 1);
    EXPECT_TRUE(found.filter(QStringLiteral("orvane_bad_shell (src/shell/CMakeLists.txt)")).size() == 1);
    EXPECT_TRUE(
        found.filter(QStringLiteral("orvane_bad_core (src/core/CMakeLists.txt) links orvane_platform")).size()
        == 1);
    EXPECT_TRUE(
        found.filter(QStringLiteral("orvane_state_up (src/core/state/CMakeLists.txt) links orvane_platform"))
            .size()
        == 1);
}

// ---- The program's own tree ----------------------------------------------------------------------------

TEST(Layers, SourceTreeKeepsItsDirections)
{
    // The three macros must expand to string literals, because QStringLiteral works on nothing
    // else. read() throws if the manifest cannot be opened or no widget headers are found, and the
    // test then fails instead of passing on empty tables.
    const LayerRules rules =
        LayerRules::read(QStringLiteral(ORVANE_SOURCE_DIR), QStringLiteral(ORVANE_AREA_MANIFEST),
                         QStringLiteral(ORVANE_QT_HEADERS));
    // The rules must see what they guard: the session and the repositories are logic, the screens are not.
    ASSERT_TRUE(rules.isLogic(QStringLiteral("session/auth_bloc.cpp")));
    // These two files share a folder and differ only by the library the manifest gives them, so
    // the pair also shows that the manifest's source lists were read and match the paths under
    // src/.
    ASSERT_TRUE(rules.isLogic(QStringLiteral("core/keyboard/key_combo.cpp")));
    ASSERT_FALSE(rules.isLogic(QStringLiteral("core/keyboard/key_chip.cpp")));
    // Decided by the file name alone; empty_state.h has a holder's ending but is on the list of
    // exceptions.
    ASSERT_TRUE(rules.isHolder(QStringLiteral("features/company/company_cubit.cpp")));
    ASSERT_FALSE(rules.isHolder(QStringLiteral("shared/empty_state.h")));

    // On failure the whole list is printed, one line per violation, so a single run shows
    // everything there is to mend.
    const QStringList found = rules.violations();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace orvane::test
