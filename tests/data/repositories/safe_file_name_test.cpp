/*
 * Runs safeFileName over names that carry paths, forbidden characters or nothing usable, and
 * compares each result with the bare file name it should become. The table's rows each become one
 * parameterised test. Two separate tests cover the length limit and the fallback argument.
 */
#include "data/repositories/safe_file_name.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct NameCase
{
    const char *name;
    QString given;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the struct's bytes.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class SafeFileNameTest : public ::testing::TestWithParam<NameCase>
{ };

TEST_P(SafeFileNameTest, ReducesToASafeBaseName)
{
    EXPECT_EQ(safeFileName(GetParam().given), GetParam().expected);
}

// The row names become test names, so they must be unique and made of letters and digits. Device
// names match whatever their case and extension: "nul.json" gets the underscore, "console.txt"
// does not.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNameTest,
    ::testing::Values(
        NameCase {"PlainNameKept", QStringLiteral("GSTR9-2024-25.json"),
                  QStringLiteral("GSTR9-2024-25.json")},
        NameCase {"UnicodeKept", QStringLiteral("बिल 7.txt"), QStringLiteral("बिल 7.txt")},
        NameCase {"UnixPathDropped", QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        NameCase {"WindowsPathDropped", QStringLiteral("..\\..\\Windows\\win.ini"),
                  QStringLiteral("win.ini")},
        NameCase {"DriveDropped", QStringLiteral("C:\\boot.ini"), QStringLiteral("boot.ini")},
        NameCase {"ReservedRemoved", QStringLiteral("a<b>c:d\"e|f?g*h.txt"), QStringLiteral("abcdefgh.txt")},
        NameCase {"ControlRemoved", QStringLiteral("re\nport\t\u0007.txt"), QStringLiteral("report.txt")},
        NameCase {"BidiOverrideRemoved", QStringLiteral("inv\u202Etxt.exe"), QStringLiteral("invtxt.exe")},
        NameCase {"LeadingDotsRemoved", QStringLiteral("...hidden"), QStringLiteral("hidden")},
        NameCase {"TrailingDotsAndSpacesRemoved", QStringLiteral(" file.txt. . "),
                  QStringLiteral("file.txt")},
        NameCase {"DeviceNamePrefixed", QStringLiteral("CON"), QStringLiteral("_CON")},
        NameCase {"DeviceNameWithExtension", QStringLiteral("nul.json"), QStringLiteral("_nul.json")},
        NameCase {"ComPortPrefixed", QStringLiteral("com1.txt"), QStringLiteral("_com1.txt")},
        NameCase {"NotADevice", QStringLiteral("console.txt"), QStringLiteral("console.txt")},
        NameCase {"NothingLeftGivesFallback", QStringLiteral("../.."), QStringLiteral("download")},
        NameCase {"EmptyGivesFallback", QString(), QStringLiteral("download")}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(SafeFileName, LongNameIsBoundedAndKeepsItsExtension)
{
    // The input has 305 characters. The result must be exactly as long as the limit and still end
    // in ".json", so the cut has to come out of the stem.
    const QString name = QString(300, QLatin1Char('a')) + QStringLiteral(".json");
    const QString safe = safeFileName(name);
    EXPECT_EQ(safe.size(), kMaxSafeFileNameLength);
    EXPECT_TRUE(safe.endsWith(QStringLiteral(".json")));
}

TEST(SafeFileName, FallbackIsMadeSafeToo)
{
    // "/" leaves no base name, so the second argument is used, and it loses its "x/" by the same
    // reduction.
    EXPECT_EQ(safeFileName(QStringLiteral("/"), QStringLiteral("x/backup.json")),
              QStringLiteral("backup.json"));
}

} // namespace
} // namespace orvane
