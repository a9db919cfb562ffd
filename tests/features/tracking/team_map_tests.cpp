/*
 * The tests climb from pure functions to widgets: texts and the map link, then projection and
 * framing, then MapView and TeamMap. The arithmetic needs neither a widget nor a server. The tile
 * test answers requests from its fixture's FakeService, while the tap and TeamMap tests use
 * default options. The zoom of 15 expected of a one-place TeamMap rests on the framing rule
 * checked earlier.
 */
#include "features/tracking/team_map.h"
#include "features/tracking/team_texts.h"
#include "shared/map/map_math.h"
#include "shared/map/map_view.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// --- texts ---

struct AgoCase
{
    const char *name;
    qint64 secondsAgo;
    QString expected;
};

class AgoText : public ::testing::TestWithParam<AgoCase>
{ };

TEST_P(AgoText, ReadsTheElapsedTime)
{
    // Both times are passed in, so the clock plays no part. One day earlier is 5 March at 16:07,
    // which the ADay case expects with the day first and in twelve-hour form.
    const QDateTime now(QDate(2025, 3, 6), QTime(16, 7));
    EXPECT_EQ(agoText(now.addSecs(-GetParam().secondsAgo), now), GetParam().expected);
}

// The cases lie on both sides of each change of unit. Units round down: 3599 seconds read 59
// minutes, 86340 read 23 hours, and at 86400 the date takes over. InTheFuture has a negative age,
// five minutes after now.
INSTANTIATE_TEST_SUITE_P(Cases, AgoText,
                         ::testing::Values(AgoCase {"FiftyNineSeconds", 59, u"just now"_s},
                                           AgoCase {"OneMinute", 60, u"1 min ago"_s},
                                           AgoCase {"AlmostAnHour", 59 * 60 + 59, u"59 min ago"_s},
                                           AgoCase {"AnHour", 3600, u"1 h ago"_s},
                                           AgoCase {"AlmostADay", 23 * 3600 + 59 * 60, u"23 h ago"_s},
                                           AgoCase {"ADay", 24 * 3600, u"05/03/2025 4:07 PM"_s},
                                           AgoCase {"InTheFuture", -5 * 60, u"just now"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TeamTexts, MapLinkIsBuiltFromTheTwoNumbersOnly)
{
    EXPECT_EQ(mapUri(u"https://maps.example"_s, 22.5, 79).toString(),
              u"https://maps.example/maps/search/?api=1&query=22.5,79.0"_s);
    EXPECT_TRUE(mapUri(18.52041, -73.1).toString().endsWith(u"query=18.52041,-73.1"_s));
}

TEST(TeamTexts, RadiusIsListedInMetresBelowAKilometre)
{
    EXPECT_EQ(radiusText(500), u"500 m"_s);
    EXPECT_EQ(radiusText(1000), u"1.0 km"_s);
    EXPECT_EQ(radiusText(1500), u"1.5 km"_s);
    EXPECT_EQ(radiusText(5000), u"5.0 km"_s);
}

// --- projection and framing ---

TEST(MapMath, TileNumbersOfKnownPlaces)
{
    // Zoom 1 has two tiles each way, so the origin lies on their shared corner and belongs to the
    // lower right one. At zoom 10, (-0.1278 + 180) / 360 * 1024 is 511.6, hence column 511.
    EXPECT_EQ(map_math::tileOf({0, 0}, 1), QPoint(1, 1));
    EXPECT_EQ(map_math::tileOf({51.5074, -0.1278}, 10), QPoint(511, 340)); // a well-known city centre
    EXPECT_EQ(map_math::tileOf({18.5204, 73.8567}, 12), QPoint(2888, 1833));
    const QPointF w = map_math::worldPixel({18.5204, 73.8567}, 12.3);
    const GeoPoint back = map_math::pointAt(w, 12.3);
    EXPECT_NEAR(back.latitude, 18.5204, 1e-9);
    EXPECT_NEAR(back.longitude, 73.8567, 1e-9);
    EXPECT_NEAR(map_math::metresPerPixel(0, 0), 156543.03, 0.01);
}

TEST(MapMath, FramingOfNothingOnePlaceAndTwoPlaces)
{
    const QSizeF size(600, 320);
    const MapFrame none = map_math::frameFor({}, size);
    EXPECT_EQ(none.centre, (GeoPoint {22.5, 79.0}));
    EXPECT_DOUBLE_EQ(none.zoom, 4.5);
    // The same point twice spans nothing, so it counts as one place and gets the fixed zoom 15
    // instead of a fitted one.
    const MapFrame one = map_math::frameFor({{18.5, 73.8}, {18.5, 73.8}}, size);
    EXPECT_EQ(one.centre, (GeoPoint {18.5, 73.8}));
    EXPECT_DOUBLE_EQ(one.zoom, 15);

    // Two points 2 km apart (north-south) fit inside the 48 px inset.
    const GeoPoint a {18.5, 73.8}, b {18.5 + 2.0 / 111.2, 73.8};
    // The points share a longitude, so the height decides the fit: 320 less two insets of 48
    // leaves 224 px for 2 km, which needs a zoom near 14. Being below 16 shows that the cap did
    // not set it.
    const MapFrame two = map_math::frameFor({a, b}, size);
    EXPECT_LT(two.zoom, 16);
    const double spanPx = map_math::worldPixel(a, two.zoom).y() - map_math::worldPixel(b, two.zoom).y();
    EXPECT_NEAR(spanPx, 320 - 2 * 48, 0.5);
    // Two points a few metres apart are never shown closer than 16.
    EXPECT_DOUBLE_EQ(map_math::frameFor({a, {a.latitude + 0.00001, a.longitude}}, size).zoom, 16);
}

// --- the widget against a loopback tile server ---

class MapViewTest : public ::testing::Test
{
protected:
    MapView::Options options()
    {
        MapView::Options o;
        o.tileBase = QUrl(service.base().toString() + u"/tiles"_s);
        o.userAgent = u"Orvane/test (com.quelmora.orvane_app)"_s;
        return o;
    }

    FakeService service;
};

TEST_F(MapViewTest, TilesAreAskedForWithTheApplicationInTheUserAgentAndAFailureLeavesTheGround)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
    }
    // One place frames at zoom 15, where its point falls near tile column 23106 and row 14668.1. A
    // 400 by 300 view then touches two columns and two rows, 14667 and 14668. The lower row gets
    // the picture and the upper one 404, so four outcomes are awaited and both kinds must occur.
    service.setHandler([png](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path.startsWith(u"/tiles/15/"_s) && r.path.endsWith(u".png"_s))
            return r.path.endsWith(u"/14668.png"_s) ? FakeAnswer::raw(png, 200, "image/png")
                                                    : FakeAnswer::bare(404);
        return std::nullopt;
    });
    MapView map(options());
    map.resize(400, 300);
    map.setLayers({}, {{18.52, 73.85}});
    map.show();
    ASSERT_TRUE(waitUntil([&] { return map.tilesShown() + map.tilesFailed() >= 4; }));
    ASSERT_FALSE(service.requests().isEmpty());
    for (const FakeRequest &r : service.requests())
        EXPECT_TRUE(r.header("User-Agent").contains("com.quelmora.orvane_app")) << r.path.toStdString();
    EXPECT_GT(map.tilesShown(), 0);
    EXPECT_GT(map.tilesFailed(), 0);
    const QImage shot = map.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(MapViewTest, ATapReturnsTheTappedPlaceWithinAPixel)
{
    MapView map(MapView::Options {});
    map.resize(400, 300);
    std::optional<GeoPoint> tapped;
    map.setTapAction([&](GeoPoint at) { tapped = at; });
    map.show();
    map.setView({18.52, 73.85}, 15);
    const QPoint at(300, 70);
    QTest::mouseClick(&map, Qt::LeftButton, {}, at);
    ASSERT_TRUE(tapped);
    const QPointF back = map.pixelOf(*tapped);
    EXPECT_NEAR(back.x(), at.x(), 1.0);
    EXPECT_NEAR(back.y(), at.y(), 1.0);
    // A drag pans and is no tap.
    tapped.reset();
    const GeoPoint before = map.view().centre;
    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 100));
    // The move is built by hand to carry the held left button in its buttons argument; the button
    // argument is NoButton, as Qt has it for moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 130), map.mapToGlobal(QPointF(160, 130)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(160, 130));
    EXPECT_FALSE(tapped);
    EXPECT_NE(map.view().centre, before);
}

TEST(TeamMap, AOnePointTrailDrawsNoLineAndFramesAsOnePlace)
{
    TeamMap map(MapView::Options {}, 240);
    map.resize(500, 240);
    const GeoPoint p {18.52, 73.85};
    map.show({MapMarker {u"Start"_s, p, false}, MapMarker {u"Last"_s, p, true}}, {p}, {});
    // TeamMap's own show takes layers and hides the inherited one, so the widget's must be named
    // in full.
    map.QWidget::show();
    EXPECT_FALSE(map.drawsLine());
    EXPECT_EQ(map.view().centre, p);
    EXPECT_DOUBLE_EQ(map.view().zoom, 15);
    map.show({}, {p, {18.53, 73.86}}, {});
    EXPECT_TRUE(map.drawsLine());
    EXPECT_LE(map.view().zoom, 16); // a new trail frames again
    EXPECT_NE(map.view().centre, p);
}

TEST(TeamMap, FramePointsComeInOrderAndAMovedDraftKeepsTheView)
{
    Geofence shop {u"z1"_s, u"Shop"_s, 18.5, 73.8, 300};
    // The order is markers, trail, zones, draft. Zones and the draft add just their centres: the
    // 300 m of the shop and the 200 m of the draft yield no further points.
    const QList<GeoPoint> points =
        TeamMap::framePoints({MapMarker {u"A"_s, {1, 2}, false}}, {{3, 4}}, {shop}, DraftZone {5, 6, 200});
    EXPECT_EQ(points, (QList<GeoPoint> {{1, 2}, {3, 4}, {18.5, 73.8}, {5, 6}}));

    TeamMap map(MapView::Options {}, 240);
    map.resize(500, 240);
    map.show({}, {}, {shop});
    map.QWidget::show();
    const MapFrame first = map.view();
    map.show({}, {}, {shop}, DraftZone {18.51, 73.81, 200});
    EXPECT_EQ(map.view().centre, first.centre);
    EXPECT_EQ(map.layers().circles.size(), 2);
}

} // namespace
} // namespace orvane::test
