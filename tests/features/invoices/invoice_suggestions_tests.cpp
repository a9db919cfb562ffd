/*
 * Checks how typed text picks rows from the item and party lists of an invoice form. A list is
 * first turned into search keys, a query is then run on those keys, and the answer is a list of
 * row numbers in list order. The item cases run once on prepared keys and once on the bare list,
 * so the two ways have to agree. The last test goes through the form state, which holds keys
 * beside its list and must not search with keys that belong to another list.
 */
#include "data/models/item.h"
#include "data/models/party.h"
#include "features/invoices/invoice_form_state.h"
#include "features/invoices/invoice_suggestions.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;

Item item(const QString &name, std::optional<QString> code = std::nullopt)
{
    Item i;
    i.name = name;
    i.itemCode = std::move(code);
    return i;
}

// The numbers in the cases below are positions in this list, so a new entry belongs at the end,
// and even there it changes the cases that match all rows.
const QList<Item> &items()
{
    static const QList<Item> list {
        item(u"Basmati Rice 5 kg"_s, u"8901000000011"_s),
        item(u"Toor Dal"_s),
        item(u"D\u0100L Makhani Mix"_s, u"DM-01"_s), // "DĀL": lower-cased as "dāl"
        item(u"Cola"_s, u"B12"_s),
    };
    return list;
}

struct SuggestionCase
{
    std::string name;
    QString typed;
    QList<int> rows;
};

class ItemSuggestionRule : public testing::TestWithParam<SuggestionCase>
{ };

TEST_P(ItemSuggestionRule, OffersTheMatchingRowsInListOrder)
{
    const SuggestionCase &c = GetParam();
    EXPECT_EQ(itemSuggestions(*itemSuggestionKeys(items()), c.typed), c.rows);
    EXPECT_EQ(itemSuggestions(items(), c.typed), c.rows) << "keys made on the spot";
}

// "1" occurs several times in the code of row 0 and once each in "DM-01" and "B12", yet a row is
// listed once. "ab" would hit row 3 if "cola" and "b12" were joined, and "11toor" would hit if the
// end of row 0 ran into the start of row 1.
INSTANTIATE_TEST_SUITE_P(Typed, ItemSuggestionRule,
                         testing::Values(SuggestionCase {"EmptyOffersAll", u""_s, {0, 1, 2, 3}},
                                         SuggestionCase {"SpacesOfferAll", u"   "_s, {0, 1, 2, 3}},
                                         SuggestionCase {"NameInAnyCaseTrimmed", u" RICE "_s, {0}},
                                         SuggestionCase {"PlainLettersDoNotMatchAccented", u"dal"_s, {1}},
                                         SuggestionCase {"AccentedLowerCased", u"D\u0100l"_s, {2}},
                                         SuggestionCase {"CodeInAnyCase", u"dm-0"_s, {2}},
                                         SuggestionCase {
                                             "EveryRowOnceEvenWithSeveralHits", u"1"_s, {0, 2, 3}},
                                         SuggestionCase {"LetterInEveryName", u"a"_s, {0, 1, 2, 3}},
                                         SuggestionCase {"NameAndCodeDoNotJoin", u"ab"_s, {}},
                                         SuggestionCase {"RowsDoNotJoin", u"11toor"_s, {}},
                                         SuggestionCase {"NothingMatches", u"sugar"_s, {}}),
                         [](const auto &info) { return info.param.name; });

// The phone matches with its space kept, so "5 43" is found inside "98765 43210". "store9" would
// match just if name and phone were joined without a break.
TEST(PartySuggestionRule, NameInLowerCaseOrPhoneAsItIs)
{
    Party sharma;
    sharma.name = u"Sharma General Store"_s;
    sharma.phone = u"98765 43210"_s;
    Party patel;
    patel.name = u"Patel Wholesale"_s;
    const QList<Party> parties {sharma, patel};
    const auto keys = partySuggestionKeys(parties);
    EXPECT_EQ(partySuggestions(*keys, u"GENERAL"_s), QList<int> {0});
    EXPECT_EQ(partySuggestions(*keys, u"5 43"_s), QList<int> {0});
    EXPECT_EQ(partySuggestions(*keys, u"e"_s), (QList<int> {0, 1}));
    EXPECT_EQ(partySuggestions(*keys, u""_s), (QList<int> {0, 1}));
    EXPECT_TRUE(partySuggestions(*keys, u"store9"_s).isEmpty());
}

TEST(SuggestionKeysOfTheState, KeysThatDoNotFitTheListAreMadeAgain)
{
    InvoiceFormState s;
    s.items = items();
    EXPECT_EQ(itemSuggestions(*s.itemSearchKeys(), u"cola"_s), QList<int> {3}) << "no keys held";
    // These keys cover rows 0 and 1, while "cola" is row 3 of the four items, so a search on them
    // could not find it.
    s.itemKeys = itemSuggestionKeys(items().mid(0, 2)); // left from an older load
    EXPECT_EQ(itemSuggestions(*s.itemSearchKeys(), u"cola"_s), QList<int> {3});
    s.itemKeys = itemSuggestionKeys(items());
    EXPECT_EQ(s.itemSearchKeys(), s.itemKeys) << "fitting keys are used as they are";
}

} // namespace
} // namespace orvane
