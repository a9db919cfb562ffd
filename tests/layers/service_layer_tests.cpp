/*
 * Puts the include and link rules of ServiceLayers to the test twice: on a small made-up service
 * with known answers, then on the real source tree. The made-up service is a table of files and
 * their includes, two of which break the rules. Single includes are asked of it as parameterized
 * cases, and violations() must report both bad includes along with a refused link. The last test
 * reads the real folder and link list, named by two macros, and passes when no violation is found.
 */
#include "service_layers.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// ---- The rules, on a small made-up service ---------------------------------------------------------------

ServiceLayers smallService(QStringList links = {})
{
    // Keys are paths relative to the service's folder, the same form a quoted include takes, so a
    // target can be looked up here directly. A target that is no key counts as no file of the
    // service: each service header that a case below expects to be allowed has to be listed. A new
    // bad include here also changes the count in the report test.
    QHash<QString, QList<Include>> files {
        {QStringLiteral("main.cpp"), {quoted("service/local_service.h")}},
        {QStringLiteral("store/store.h"), {angled("QSqlQuery")}},
        {QStringLiteral("store/caller.h"), {}},
        {QStringLiteral("books/document_rules.h"), {quoted("store/store.h")}},
        {QStringLiteral("books/books_lock.cpp"), {quoted("routes/collections.h")}}, // up a layer
        {QStringLiteral("http/http_types.h"), {quoted("store/caller.h")}},
        {QStringLiteral("http/api_server.cpp"),
         {quoted("routes/collections.h"), quoted("moc_api_server.cpp")}},
        {QStringLiteral("routes/collections.h"), {quoted("http/http_types.h")}},
        {QStringLiteral("samples/seed.cpp"), {quoted("routes/collections.h")}},
        {QStringLiteral("service/local_service.h"), {quoted("samples/seed.h")}},
        {QStringLiteral("samples/seed.h"), {}},
    };
    return ServiceLayers(files, links);
}

class ServiceIncludeTest : public ::testing::TestWithParam<IncludeCase>
{ };

TEST_P(ServiceIncludeTest, DecidesTheDirection)
{
    // The including file need not be in the small service. Only its folder is taken from the path,
    // so books/x.cpp serves as well as a listed name.
    const IncludeCase &c = GetParam();
    const std::optional<QString> why =
        smallService().forbiddenInclude(QString::fromLatin1(c.file), c.include);
    // The wording of the reason is not compared here, just printed when a case fails; the report
    // test below holds the exact text.
    EXPECT_EQ(!why.has_value(), c.allowed) << (why ? why->toStdString() : std::string("allowed"));
}

// Reach is not inherited: samples/ may include routes/, and routes/ may include http/, yet
// samples/ may not include http/. Absent files also part ways: routes/gone.h is refused because
// routes is a layer without that file, while data/models/money.h passes by its prefix.
const IncludeCase kIncludeCases[] = {
    {"StoreIncludesItself", "store/store.cpp", quoted("store/caller.h"), true},
    {"StoreIncludesBooks", "store/store_schema.cpp", quoted("books/document_rules.h"), false},
    {"StoreIncludesRoutes", "store/store_records.cpp", quoted("routes/collections.h"), false},
    {"StoreIncludesHttp", "store/store.cpp", quoted("http/http_types.h"), false},
    {"BooksIncludesStore", "books/books_lock.cpp", quoted("store/store.h"), true},
    {"BooksIncludesRoutes", "books/document_rules.cpp", quoted("routes/collections.h"), false},
    {"BooksIncludesHttp", "books/money_audit.h", quoted("http/http_types.h"), false},
    {"BooksIncludesSamples", "books/x.cpp", quoted("samples/seed.h"), false},
    {"HttpIncludesStore", "http/request_thread.cpp", quoted("store/store.h"), true},
    {"HttpIncludesRoutes", "http/route_table.cpp", quoted("routes/collections.h"), false},
    {"HttpIncludesBooks", "http/local_service.cpp", quoted("books/document_rules.h"), false},
    {"HttpIncludesSamples", "http/local_service.h", quoted("samples/seed.h"), false},
    {"HttpIncludesTheComposition", "http/x.cpp", quoted("service/local_service.h"), false},
    {"RoutesIncludeEveryLowerLayer", "routes/x.cpp", quoted("http/http_types.h"), true},
    {"RoutesIncludeBooks", "routes/x.cpp", quoted("books/document_rules.h"), true},
    {"RoutesIncludeSamples", "routes/x.cpp", quoted("samples/seed.h"), false},
    {"RoutesIncludeTheComposition", "routes/x.cpp", quoted("service/local_service.h"), false},
    {"SamplesIncludeRoutes", "samples/x.cpp", quoted("routes/collections.h"), true},
    {"SamplesIncludeHttp", "samples/seed.cpp", quoted("http/http_types.h"), false},
    {"TheCompositionIncludesAny", "service/x.cpp", quoted("http/http_types.h"), true},
    {"TheCompositionIncludesSamples", "service/x.cpp", quoted("samples/seed.h"), true},
    {"TheTopIncludesAny", "main.cpp", quoted("service/local_service.h"), true},
    {"ABareNameNamesNoFolder", "routes/x.cpp", quoted("collections.h"), false},
    {"AFileTheServiceHasNot", "routes/x.cpp", quoted("routes/gone.h"), false},
    {"AFolderOutsideTheLayers", "util/x.cpp", quoted("store/store.h"), false},
    {"TheProgramsArithmetic", "books/x.cpp", quoted("data/doc_math/compute_doc.h"), true},
    {"TheProgramsMoney", "store/x.cpp", quoted("data/models/money.h"), true},
    {"TheProgramsScreens", "routes/x.cpp", quoted("features/team/users_screen.h"), false},
    {"TheProgramsRepositories", "books/x.cpp", quoted("data/repositories/x.h"), false},
    {"QtAndSqlite", "store/x.cpp", angled("sqlite3.h"), true},
    {"AServiceFileInAngles", "books/x.cpp", angled("routes/collections.h"), false},
    {"TheMetaObjectCompilersOutput", "http/x.cpp", quoted("moc_http_server.cpp"), true},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, ServiceIncludeTest, ::testing::ValuesIn(kIncludeCases),
                         [](const ::testing::TestParamInfo<IncludeCase> &info) { return info.param.name; });

TEST(ServiceLinkRule, SharesOnlyTheArithmeticAndNoScreen)
{
    // Names are tried both plain and wrapped in $<LINK_ONLY:...>: the wrapping must not get SQLite
    // refused, nor hide orvane_core in the list below.
    for (const char *allowed : {"orvane_options", "orvane_doc_math", "Qt6::Core", "Qt6::Network", "Qt6::Sql",
                                "PkgConfig::NETTLE", "$<LINK_ONLY:PkgConfig::SQLITE3>"})
        EXPECT_FALSE(ServiceLayers::forbiddenLink(QString::fromLatin1(allowed))) << allowed;
    for (const char *refused :
         {"orvane_repositories", "$<LINK_ONLY:orvane_core>", "Qt6::Widgets", "Qt6::Gui"})
        EXPECT_TRUE(ServiceLayers::forbiddenLink(QString::fromLatin1(refused))) << refused;
}

TEST(ServiceLayerReport, NamesEveryOffendingFileAndLink)
{
    const QStringList found =
        smallService({QStringLiteral("orvane_doc_math"), QStringLiteral("Qt6::Widgets")}).violations();
    // An ASSERT, since the lines below index found[0] to found[2] and a shorter list would be read
    // past its end. The three are two includes and one link; orvane_doc_math adds none.
    ASSERT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    // Files are reported in sorted order, so books/ comes before http/, and links follow all
    // files.
    EXPECT_EQ(found[0],
              QStringLiteral("devserver/books/books_lock.cpp includes routes/collections.h: books/ "
                             "does not stand on routes/: it may include only store/, books/"));
    EXPECT_TRUE(
        found[1].startsWith(QStringLiteral("devserver/http/api_server.cpp includes routes/collections.h")))
        << found[1].toStdString();
    EXPECT_EQ(found[2],
              QStringLiteral("orvane_devserver_lib links Qt6::Widgets: the service runs on Qt's core, "
                             "network and SQL modules alone"));
}

// ---- The service's own tree -----------------------------------------------------------------------------

TEST(ServiceLayers, SourceTreeKeepsItsDirections)
{
    // read() throws when the folder holds no sources, so a wrong path fails this test instead of
    // passing with nothing to check.
    const ServiceLayers layers =
        ServiceLayers::read(QStringLiteral(ORVANE_SERVICE_DIR), QStringLiteral(ORVANE_SERVICE_LINKS));
    // The rules must see what they guard: the service's own links and its files.
    ASSERT_TRUE(QStringLiteral(ORVANE_SERVICE_LINKS).contains(QLatin1String("orvane_doc_math")));
    // One key without a folder and one with: both show that paths were stored relative to the
    // service's folder, which the layer lookup depends on.
    ASSERT_TRUE(layers.has(QStringLiteral("main.cpp")));
    ASSERT_TRUE(layers.has(QStringLiteral("store/store.h")));
    const QStringList found = layers.violations();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace orvane::test
