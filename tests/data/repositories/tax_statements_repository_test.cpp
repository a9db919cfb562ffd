/*
 * Pins the requests TaxStatementsRepository sends and how it reads codes, deductor details,
 * statements, challans and the annual return. The table covers one call per row, and saving the
 * deductor must also announce the firm topic on the bus. The separate tests cover answers of the
 * wrong shape, the key order of the annual return, and which reads may be served from the cache
 * offline. Deductor details live in the settings of /firm, so reading and saving them share that
 * path.
 */
#include "data/repositories/tax_statements_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace tax_statements_repository_cases {

using Repo = TaxStatementsRepository;
using TaxTable = RepoTable<Repo>;

const char *kChallan = R"({"id":"ch1","kind":"tds","taxYear":"202425","quarter":"Q1","bsrCode":"0510002",
    "challanNo":"00123","depositDate":"2024-07-05","tax":1000,"interest":0,"fee":0,"other":0})";
// The count is written as 12.0 and the file name as a climbing path, so that the row using this
// answer can check that both are cleaned up on reading.
const char *kStatement =
    R"({"form":"140","deductees":12.0,"tax":1000,"deposited":1000,"problems":[],"warnings":[],
    "fileName":"../../Desktop/140Q1.txt","file":"^FH^"})";

// The PAN is in small letters because saving has to send it as "ABCDE1234F". The fields left unset
// go out with their defaults: empty strings, and "1031" for tdsDefaultSection.
Deductor deductor()
{
    Deductor d;
    d.responsibleName = QStringLiteral("Asha");
    d.responsiblePan = QStringLiteral("abcde1234f");
    return d;
}

const std::vector<RepoCase<Repo>> kCases = {
    {"Codes", "GET", "/tax-statements/codes", "", std::nullopt,
     parse(R"({"tdsSections":{"1031":"Contractors","1024":"Rent"},"tcsCodes":{"6CE":"Scrap"}})"),
     [](Repo &r) {
         // The answer names 1031 before 1024 and the expected table the other way round, so
         // callers can't count on the order in which the service wrote the codes.
         const TaxCodes codes = runTask(r.codes());
         EXPECT_EQ(codes.tdsSections,
                   (TaxCodeTable {{QStringLiteral("1024"), QStringLiteral("Rent")},
                                  {QStringLiteral("1031"), QStringLiteral("Contractors")}}));
         EXPECT_EQ(codes.tcsCodes.size(), 1);
     }},
    {"DeductorWithoutSettingsIsAllDefaults", "GET", "/firm", "", std::nullopt,
     parse(R"({"id":"42","name":"A"})"),
     [](Repo &r) {
         // A firm without settings is a valid answer and gives a default Deductor. Settings of
         // another type are not; the wrong shape test below expects them to throw.
         EXPECT_EQ(runTask(r.deductor()), Deductor());
     }},
    {"DeductorFromSettings", "GET", "/firm", "", std::nullopt,
     parse(R"({"settings":{"deductorType":"C","responsibleName":"Asha","invoicePrefix":"S-"}})"),
     [](Repo &r) {
         // invoicePrefix belongs to the same settings object but not to the deductor, so it is
         // passed over. The default section is absent from the answer and falls back to "1031".
         const Deductor d = runTask(r.deductor());
         EXPECT_EQ(d.deductorType, QStringLiteral("C"));
         EXPECT_EQ(d.tdsDefaultSection, QStringLiteral("1031"));
     }},
    {"SaveDeductorSendsOnlyItsKeys",
     "PATCH",
     "/firm",
     "",
     parse(R"({"settings":{"deductorType":"K","responsibleName":"Asha","responsibleDesignation":"",
        "responsiblePan":"ABCDE1234F","responsibleMobile":"","responsibleEmail":"","tdsDefaultSection":"1031",
        "tcsDefaultCode":"","tdsPreviousToken":"","tcsPreviousToken":""}})"),
     parse("{}"),
     [](Repo &r) { runTask(r.saveDeductor(deductor())); },
     {DataTopic::firm}},
    {"StatementFileNameIsMadeSafe", "GET", "/tax-statements/statement", "form=140&taxYear=202425&quarter=Q1",
     std::nullopt, parse(kStatement),
     [](Repo &r) {
         const TaxStatement s =
             runTask(r.statement(QStringLiteral("140"), QStringLiteral("202425"), QStringLiteral("Q1")));
         // Only the last part of "../../Desktop/140Q1.txt" survives, so the name can't point
         // outside the folder a caller picks.
         EXPECT_EQ(s.fileName, QStringLiteral("140Q1.txt"));
         EXPECT_EQ(s.deductees, 12);
     }},
    {"Challans", "GET", "/tax-statements/challans", "kind=tds&taxYear=202425&quarter=Q1", std::nullopt,
     listOf({kChallan}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.challans(QStringLiteral("tds"), QStringLiteral("202425"), QStringLiteral("Q1")))
                       .size(),
                   1);
     }},
    {"AddChallanSendsWholeRupeesAndNoOther", "POST", "/tax-statements/challans", "",
     parse(R"({"kind":"tds","taxYear":"202425","quarter":"Q1","bsrCode":"0510002","challanNo":"00123",
        "depositDate":"2024-07-05","tax":1000,"interest":13,"fee":200,"other":0})"),
     parse("{}"),
     [](Repo &r) {
         // Interest of 12.6 goes out as 13, because the amounts are sent in whole rupees. The call
         // takes no argument for other, yet the key is sent as 0.
         runTask(r.addChallan(QStringLiteral("tds"), QStringLiteral("202425"), QStringLiteral("Q1"),
                              QStringLiteral("0510002"), QStringLiteral("00123"),
                              QStringLiteral("2024-07-05"), 1000, 12.6, 200));
     }},
    {"RemoveChallan", "DELETE", "/tax-statements/challans/ch1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.removeChallan(QStringLiteral("ch1")));
     }},
    {"Gstr9", "GET", "/tax-statements/gstr9", "year=2024-25", std::nullopt,
     parse(R"({"fileName":"GSTR9_2024-25.json","json":{"gstin":"29AAA"}})"),
     [](Repo &r) {
         const JsonFile file = runTask(r.gstr9(QStringLiteral("2024-25")));
         EXPECT_EQ(file.fileName, QStringLiteral("GSTR9_2024-25.json"));
         EXPECT_EQ(file.json, parse(R"({"gstin":"29AAA"})"));
     }},
};

ORVANE_REPOSITORY_TABLE(TaxTable, kCases);

TEST(TaxStatementsRepositoryReads, AnswersOfTheWrongShapeFail)
{
    // Three different faults have to end in JsonReadError: settings that are a string, a codes
    // answer without tcsCodes, and an annual return whose json is null. None may turn into an
    // empty result.
    Harness h;
    TaxStatementsRepository repo(h.api, h.bus);
    h.service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(parse(R"({"settings":"x"})")));
    EXPECT_THROW(runTask(repo.deductor()), JsonReadError);
    h.service.on("GET", QStringLiteral("/tax-statements/codes"),
                 FakeAnswer::json(parse(R"({"tdsSections":{}})")));
    EXPECT_THROW(runTask(repo.codes()), JsonReadError);
    h.service.on("GET", QStringLiteral("/tax-statements/gstr9"),
                 FakeAnswer::json(parse(R"({"fileName":"a","json":null})")));
    EXPECT_THROW(runTask(repo.gstr9(QStringLiteral("2024-25"))), JsonReadError);
}

TEST(TaxStatementsRepositoryReads, AnnualReturnKeepsTheServersKeyOrder)
{
    Harness h;
    h.signIn();
    TaxStatementsRepository repo(h.api, h.bus);
    // Served as raw text, because building the answer from a QJsonObject would sort b after a, and
    // table17 before table4, before the repository could read it.
    h.service.on("GET", QStringLiteral("/tax-statements/gstr9"),
                 FakeAnswer::raw(R"({"fileName":"g.json","json":{"table4":{"b":1,"a":2},"table17":[]}})", 200,
                                 "application/json"));
    const JsonFile file = runTask(repo.gstr9(QStringLiteral("2024-25")));
    // The indented text keeps the order as served, with two spaces a level and an empty array on
    // one line.
    EXPECT_EQ(file.indented,
              QByteArray("{\n  \"table4\": {\n    \"b\": 1,\n    \"a\": 2\n  },\n  \"table17\": []\n}"));
    // The parsed value can't keep that order: QJsonObject sorts its keys, and "table17" comes
    // before "table4" because the characters 1 and 4 are compared. Code that needs the service's
    // order must use the indented text.
    EXPECT_EQ(file.json.toObject().keys(),
              (QStringList {QStringLiteral("table17"), QStringLiteral("table4")}));
}

TEST(TaxStatementsRepositoryOffline, StatementIsNeverFromTheCacheButChallansAre)
{
    Harness h;
    h.signIn();
    h.service.on("GET", QStringLiteral("/tax-statements/statement"), FakeAnswer::json(parse(kStatement)));
    h.service.on("GET", QStringLiteral("/tax-statements/challans"), FakeAnswer::json(listOf({kChallan})));
    TaxStatementsRepository online(h.api, h.bus);
    runTask(online.statement(QStringLiteral("140"), QStringLiteral("202425"), QStringLiteral("Q1")));
    runTask(online.challans(QStringLiteral("tds"), QStringLiteral("202425"), QStringLiteral("Q1")));
    // The cached copy may be written after the calls above return, so the test waits for the prefs
    // to hold more than one key before it reads offline.
    ASSERT_TRUE(waitUntil([&] { return h.prefs.keys().size() > 1; }));
    TaxStatementsRepository offline(h.offline, h.bus);
    EXPECT_EQ(runTask(offline.challans(QStringLiteral("tds"), QStringLiteral("202425"), QStringLiteral("Q1")))
                  .size(),
              1);
    // The same statement was fetched online a moment ago, so this failure shows that it isn't
    // served from the cache, while the challans just read are.
    EXPECT_THROW(
        runTask(offline.statement(QStringLiteral("140"), QStringLiteral("202425"), QStringLiteral("Q1"))),
        ApiException);
}

} // namespace tax_statements_repository_cases
} // namespace orvane::test
