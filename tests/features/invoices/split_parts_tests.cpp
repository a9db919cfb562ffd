/*
 * Checks the rules that fill in the draft parts of a split: which mode comes next, which bank
 * account goes with a mode, and what number the typed amount yields. Everything runs on hand-built
 * values passed straight to the functions, with no window or backend.
 */
#include "data/models/bank_account.h"
#include "support/test_text.h"
#include "shared/part_draft.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

PartDraft part(int key, const char *mode, std::optional<QString> account = std::nullopt)
{
    return PartDraft {key, s(mode), std::move(account), QString()};
}

TEST(SplitParts, NextModeSkipsTheFirstPartsAndTheUsedModes)
{
    EXPECT_EQ(split_parts::nextMode(s("cash"), {}), s("bank"));
    EXPECT_EQ(split_parts::nextMode(s("bank"), {}), s("cash"));
    // Bank and upi are used by parts and cash is the first argument, so cheque is next. Once all
    // four others are used, the answer falls back to cash.
    EXPECT_EQ(split_parts::nextMode(s("cash"), {part(1, "bank"), part(2, "upi")}), s("cheque"));
    EXPECT_EQ(split_parts::nextMode(s("cash"),
                                    {part(1, "bank"), part(2, "upi"), part(3, "cheque"), part(4, "card")}),
              s("cash"));
}

TEST(SplitParts, AModeChangeKeepsAListedAccountOrTakesTheOnlyOne)
{
    BankAccount current;
    current.id = s("b1");
    BankAccount savings;
    savings.id = s("b2");

    EXPECT_EQ(split_parts::newPart(7, s("cash"), {}, {current}),
              (PartDraft {7, s("bank"), s("b1"), QString()}));
    EXPECT_EQ(split_parts::newPart(7, s("cash"), {}, {current, savings}).bankAccountId, std::nullopt);

    const PartDraft chosen {3, s("bank"), s("b2"), s("40")};
    EXPECT_EQ(split_parts::withMode(chosen, s("card"), {current, savings}),
              (PartDraft {3, s("card"), s("b2"), s("40")}));
    EXPECT_EQ(split_parts::withMode(chosen, s("upi"), {current}).bankAccountId, s("b1")); // b2 is gone
    // Cheque clears the account even though b2 is still listed, unlike card above.
    EXPECT_EQ(split_parts::withMode(chosen, s("cheque"), {current, savings}).bankAccountId, std::nullopt);
    const PartDraft typed {1, s("cash"), std::nullopt, s("1,250.5")};
    const PartDraft unreadable {1, s("cash"), std::nullopt, s("abc")};
    EXPECT_DOUBLE_EQ(typed.value(), 1250.5);
    EXPECT_DOUBLE_EQ(unreadable.value(), 0);
}

} // namespace
} // namespace orvane
