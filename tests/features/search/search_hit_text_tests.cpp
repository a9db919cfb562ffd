/*
 * Checks the title and subtitle that a search hit is given for display. The table is built by
 * filling one hit, copying it into a row and then changing a few fields for the next row. A
 * parameterised test passes each row through searchHitTitle and searchHitSubtitle and compares
 * both texts exactly, spaces included.
 */
#include "data/models/utilities.h"
#include "features/search/search_hit_text.h"

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// How each kind of quick-search result reads: one row per case, the record as the search made it.
struct HitText
{
    // Also becomes the test's name, so it must be unique and made of characters GoogleTest allows
    // there.
    const char *name;
    SearchHit hit;
    const char *title;
    const char *subtitle;
};

// GoogleTest finds this by argument lookup and prints the name on failure instead of the bytes of
// the struct.
void PrintTo(const HitText &c, std::ostream *os)
{
    *os << c.name;
}

SearchHit hit(const char *kind, std::optional<QString> type = std::nullopt)
{
    SearchHit h;
    h.kind = QString::fromUtf8(kind);
    h.id = QStringLiteral("x");
    h.type = std::move(type);
    return h;
}

// push_back stores a copy of the hit, so later changes do not reach rows already added.
std::vector<HitText> cases()
{
    std::vector<HitText> rows;
    SearchHit h = hit("party");
    h.name = QStringLiteral("Ravi");
    h.phone = QStringLiteral("98450");
    rows.push_back({"PartyWithPhone", h, "Ravi", "98450"});
    // Without a phone the subtitle falls back to the word for the kind, so the line is not left
    // blank.
    h.phone.reset();
    rows.push_back({"PartyWithoutPhone", h, "Ravi", "Party"});

    h = hit("item", QStringLiteral("product"));
    h.name = QStringLiteral("Soap");
    h.amount = 1200;
    h.stock = 12;
    rows.push_back({"ItemWithStock", h, "Soap", "Item · ₹ 1,200.00 · Stock 12"});
    // A missing stock drops its part altogether, while a missing amount still shows as "-".
    h.stock.reset();
    h.amount.reset();
    rows.push_back({"ItemWithoutPriceOrStock", h, "Soap", "Item · -"});

    h = hit("invoice", QStringLiteral("purchase"));
    // A document's title is trimmed at its ends only: "Purchase", a space and " B-9 " give two
    // spaces inside and none at the end.
    h.number = QStringLiteral(" B-9 ");
    h.partyName = QStringLiteral("Vik");
    h.date = QDate(2024, 4, 1);
    h.amount = 1200;
    rows.push_back({"DocumentKeepsInnerSpaces", h, "Purchase  B-9", "Vik · 01/04/2024 · ₹ 1,200.00"});
    // An unknown type reads as "Sale", and the empty number leaves no space after it.
    h.type = QStringLiteral("mystery");
    h.number.clear();
    rows.push_back({"DocumentOfUnknownTypeWithoutNumber", h, "Sale", "Vik · 01/04/2024 · ₹ 1,200.00"});
    // With no party name the subtitle starts at the date, without a leading separator.
    h = hit("invoice", QStringLiteral("sale"));
    h.number = QStringLiteral("INV-8");
    h.date = QDate(2026, 12, 15);
    h.amount = 51;
    rows.push_back({"TillBillWithoutCustomer", h, "Sale INV-8", "15/12/2026 · ₹ 51.00"});

    h = hit("payment", QStringLiteral("out"));
    // Unlike a document's title, a payment's title keeps the space after the number.
    h.number = QStringLiteral(" P-3 ");
    h.partyName = QStringLiteral("Vik");
    h.date = QDate(2024, 4, 2);
    h.amount = 500;
    rows.push_back({"PaymentOut", h, "Payment-Out  P-3 ", "Vik · 02/04/2024 · ₹ 500.00"});
    h.type = QStringLiteral("in");
    rows.push_back({"PaymentIn", h, "Payment-In  P-3 ", "Vik · 02/04/2024 · ₹ 500.00"});

    h = hit("expense");
    h.number = QStringLiteral("7");
    h.category = QStringLiteral("Travel");
    h.date = QDate(2024, 4, 3);
    h.amount = 250;
    h.description = QStringLiteral("Taxi");
    rows.push_back({"ExpenseWithDescription", h, "Expense 7 · Travel", "03/04/2024 · ₹ 250.00 · Taxi"});
    // An empty number or description takes its separator with it; the missing total becomes "-".
    h.number.clear();
    h.amount.reset();
    h.description.clear();
    rows.push_back({"ExpenseWithoutNumberOrTotal", h, "Expense · Travel", "03/04/2024 · -"});
    return rows;
}

class SearchHitTextTest : public ::testing::TestWithParam<HitText>
{ };

TEST_P(SearchHitTextTest, ReadsAsTheListShowsIt)
{
    const HitText &row = GetParam();
    // The expected texts are read as UTF-8 because the rupee sign does not exist in Latin-1.
    EXPECT_EQ(searchHitTitle(row.hit), QString::fromUtf8(row.title));
    EXPECT_EQ(searchHitSubtitle(row.hit), QString::fromUtf8(row.subtitle));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SearchHitTextTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<HitText> &info) { return info.param.name; });

} // namespace
} // namespace orvane::test
