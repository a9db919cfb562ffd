/*
 * Pins down how TallyConnectorSettings is read from JSON, written back, compared and put into
 * words. The small read() helper parses a literal and hands its object to fromJson(), which yields
 * either a complete settings value or nothing. The remaining tests fill a settings value by hand
 * and check toJson(), scheduleText(), the hour and minute taken from the time text, and equality.
 */
#include "features/tally/tally_connector_settings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Text that does not parse gives a null document whose object() is empty, so a typo in a literal
// reads as all defaults instead of failing.
std::optional<TallyConnectorSettings> read(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return TallyConnectorSettings::fromJson(doc.object());
}

TEST(TallyConnectorSettings, ReadsStoredValuesAndDefaultsWhatIsMissing)
{
    const auto empty = read("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, TallyConnectorSettings {});
    EXPECT_EQ(empty->host, u"localhost"_s);
    EXPECT_EQ(empty->port, 9000);
    EXPECT_TRUE(empty->autoSync);
    EXPECT_FALSE(empty->atTime);
    EXPECT_EQ(empty->intervalMinutes, 15);
    EXPECT_EQ(empty->time, u"20:00"_s);
    EXPECT_TRUE(empty->excluded.isEmpty());

    // The fraction of 9100.7 is cut off, a null counts as missing and gives the default 15, and
    // the second "g1" is dropped while the first keeps its place.
    const auto stored = read(R"({"host":"tally-pc","port":9100.7,"auto":false,"atTime":true,"time":"07:30",
                                 "intervalMinutes":null,"excluded":["g1","g2","g1"]})");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->host, u"tally-pc"_s);
    EXPECT_EQ(stored->port, 9100);
    EXPECT_FALSE(stored->autoSync);
    EXPECT_TRUE(stored->atTime);
    EXPECT_EQ(stored->time, u"07:30"_s);
    EXPECT_EQ(stored->intervalMinutes, 15);
    EXPECT_EQ(stored->excluded, (QStringList {u"g1"_s, u"g2"_s}));
    EXPECT_EQ(read(R"({"intervalMinutes":-2.9})")->intervalMinutes, -2) << "cut toward zero";
}

TEST(TallyConnectorSettings, AValueOfTheWrongTypeFailsTheWholeRead)
{
    // One bad element spoils the whole list, and 1e300 is a number but far beyond an int, so it
    // fails instead of being clamped.
    for (const char *json : {R"({"host":5})", R"({"port":"9000"})", R"({"auto":1})", R"({"atTime":"yes"})",
                             R"({"intervalMinutes":true})", R"({"time":2000})", R"({"excluded":"g1"})",
                             R"({"excluded":["g1",7]})", R"({"port":1e300})"}) {
        EXPECT_FALSE(read(json)) << json;
    }
}

TEST(TallyConnectorSettings, WritesItsKeysInOrderAndReadsThemBack)
{
    TallyConnectorSettings s;
    s.host = u"pc"_s;
    s.port = 9001;
    s.excluded = {u"b"_s, u"a"_s};
    // Compared as bytes because the key order matters: a QJsonObject sorts its keys, so it could
    // not show "host" before "auto". "b" before "a" shows the list is written unsorted.
    EXPECT_EQ(s.toJson(),
              QByteArray(R"({"host":"pc","port":9001,"auto":true,"atTime":false,)"
                         R"("intervalMinutes":15,"time":"20:00","excluded":["b","a"]})"));
    EXPECT_EQ(TallyConnectorSettings::fromJson(QJsonDocument::fromJson(s.toJson()).object()), s);
}

TEST(TallyConnectorSettings, ScheduleText)
{
    struct Case
    {
        bool autoSync;
        bool atTime;
        int minutes;
        const char *expected;
    };
    // With autoSync off, atTime makes no difference to the text.
    const Case cases[] = {
        {true, false, 1, "Syncs every minute"},
        {true, false, 2, "Syncs every 2 minutes"},
        {true, false, 1440, "Syncs every 1440 minutes"},
        {true, true, 15, "Syncs every day at 21:15"},
        {false, true, 15, "Syncs only when you press Sync"},
        {false, false, 15, "Syncs only when you press Sync"},
    };
    for (const Case &c : cases) {
        TallyConnectorSettings s;
        s.autoSync = c.autoSync;
        s.atTime = c.atTime;
        s.intervalMinutes = c.minutes;
        s.time = u"21:15"_s;
        EXPECT_EQ(s.scheduleText(), QString::fromUtf8(c.expected));
    }
}

TEST(TallyConnectorSettings, TimeReadsHourAndMinuteWithFallbacks)
{
    // Each half falls back on its own: "x:30" takes hour 20 but keeps minute 30, and "9:y" keeps 9
    // with minute 0.
    const std::tuple<const char *, int, int> cases[] = {
        {"07:05", 7, 5}, {"x:30", 20, 30}, {"9:y", 9, 0}, {"", 20, 0}};
    for (const auto &[time, hour, minute] : cases) {
        TallyConnectorSettings s;
        s.time = QString::fromUtf8(time);
        EXPECT_EQ(s.timeHour(), hour) << time;
        EXPECT_EQ(s.timeMinute(), minute) << time;
    }
}

TEST(TallyConnectorSettings, EqualityTakesExcludedAsASet)
{
    TallyConnectorSettings a;
    TallyConnectorSettings b;
    a.excluded = {u"g1"_s, u"g2"_s};
    b.excluded = {u"g2"_s, u"g1"_s};
    EXPECT_EQ(a, b);
    b.excluded = {u"g2"_s, u"g3"_s};
    EXPECT_NE(a, b);
    // Copying first leaves the port as the only difference.
    b = a;
    b.port = 9001;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace orvane::test
