/*
 * Checks the wording of rupee amounts in the Indian system of thousand, lakh and crore. A table
 * fixes the exact text for edge cases such as paise, signs, rounding and NaN, and a second test
 * compares whole rupees with the Python num2words package, whose output is first reshaped to the
 * same style. That comparison runs an external interpreter and is skipped when the package is not
 * installed.
 */
#include "data/models/amount_words.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

struct WordsCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    double amount;
    const char *text;
};

class AmountWordsTest : public ::testing::TestWithParam<WordsCase>
{ };

TEST_P(AmountWordsTest, WritesTheAmount)
{
    EXPECT_EQ(amountInWords(GetParam().amount), QString::fromUtf8(GetParam().text));
}

// Paise come from rounding the amount times 100: 0.005 gives 0.5 and rounds up to one paisa, while
// 1.005 gives 100.49999999999999 and rounds down to 100. The crore count is itself spelled in
// groups, so 100000000000 is 10000 crore, "Ten Thousand Crore".
INSTANTIATE_TEST_SUITE_P(
    Table, AmountWordsTest,
    ::testing::Values(
        WordsCase {"Zero", 0, "Zero Rupees only"},
        WordsCase {"HalfRupee", 0.5, "Zero Rupees and Fifty Paise only"},
        WordsCase {"OneRupeeStaysPlural", 1, "One Rupees only"},
        WordsCase {"OnePaisaStaysPlural", 0.01, "Zero Rupees and One Paise only"},
        WordsCase {"NoAndAfterHundred", 101.01, "One Hundred One Rupees and One Paise only"},
        WordsCase {"Lakh", 120000, "One Lakh Twenty Thousand Rupees only"},
        WordsCase {
            "AllGroups", 1234567.89,
            "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Rupees and Eighty Nine Paise only"},
        WordsCase {"Crore", 10000000, "One Crore Rupees only"},
        WordsCase {"HundredCrore", 1000000000, "One Hundred Crore Rupees only"},
        WordsCase {"CroreCountGroupedItself", 100000000000, "Ten Thousand Crore Rupees only"},
        WordsCase {"SignDropped", -250, "Two Hundred Fifty Rupees only"},
        WordsCase {"TensWithoutUnits", 40, "Forty Rupees only"},
        WordsCase {"NoHyphen", 42, "Forty Two Rupees only"},
        WordsCase {"HalfPaisaRoundsUp", 0.005, "Zero Rupees and One Paise only"},
        WordsCase {"StoredBelowHalfRoundsDown", 1.005, "One Rupees only"},
        WordsCase {"AllNines", 99999.99,
                   "Ninety Nine Thousand Nine Hundred Ninety Nine Rupees and Ninety Nine Paise only"},
        WordsCase {"NotANumberIsZero", std::numeric_limits<double>::quiet_NaN(), "Zero Rupees only"}),
    [](const auto &info) { return std::string(info.param.name); });

// Whole rupees, sampled up to 9,99,99,99,999, agree with an independent Indian-English speller once its
// "and", commas and hyphens are dropped and every word is capitalised.
TEST(AmountWordsAgainstPeer, WholeRupeesMatchIndependentSpeller)
{
    QList<qint64> amounts {0, 1, 19, 20, 99, 100, 999, 1000, 99999, 100000, 9999999, 10000000, 9999999999};
    // The fixed seed gives the same amounts on each run, so a failure can be repeated.
    QRandomGenerator random(1729);
    for (int i = 0; i < 300; ++i) {
        // Lengths cycle from 1 to 10 digits, 30 samples each, so small amounts are not crowded out
        // by large ones. For 3 digits top is 1000 and the sample lies from 0 to 999.
        const int digits = 1 + i % 10;
        qint64 top = 1;
        for (int d = 0; d < digits; ++d)
            top *= 10;
        amounts << static_cast<qint64>(random.bounded(static_cast<double>(top)));
    }
    QStringList numbers;
    for (qint64 n : amounts)
        numbers << QString::number(n);

    // All the numbers go to one interpreter run as arguments; with -c they start at sys.argv[1].
    QStringList args {u"-c"_s,
                      u"import sys\n"
                      "from num2words import num2words\n"
                      "for n in sys.argv[1:]:\n"
                      "    print(num2words(int(n), lang='en_IN'))\n"_s};
    args += numbers;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, args);
    // Also false if the interpreter cannot be started, so that fails the test instead of skipping
    // it.
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString errors = QString::fromUtf8(python.readAllStandardError());
    if (python.exitCode() != 0 && errors.contains(u"No module named"_s))
        GTEST_SKIP() << "python3-num2words is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(python.exitCode(), 0) << errors.toStdString();
    const QStringList peer =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Results are paired with amounts by position, which needs exactly one output line per number.
    ASSERT_EQ(peer.size(), amounts.size());

    static const QRegularExpression separators(u"[,\\-]"_s);
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        QStringList words;
        for (QString w : QString(peer.at(i)).replace(separators, u" "_s).split(u' ', Qt::SkipEmptyParts)) {
            // Compared as a whole word, so the "and" inside "thousand" stays.
            if (w == u"and"_s)
                continue;
            w[0] = w.at(0).toUpper();
            words << w;
        }
        const QString expected = words.join(u' ') + u" Rupees only"_s;
        // Every amount is far below 2^53, so the conversion to double is exact.
        EXPECT_EQ(amountInWords(static_cast<double>(amounts.at(i))), expected) << amounts.at(i);
    }
}

} // namespace
} // namespace orvane
