/*
 * Tests LocationRepository from two sides. The table drives its server calls with fixes passed in
 * by the rows, while the fixture tests drive currentFix() and backgroundFixes() against a fake
 * location service. Those tests set the fake's answers first, run the repository, then read the
 * fake's counters and its last stream to see how far the repository went. The order under test is
 * services, then permission, then position.
 */
#include "data/repositories/location_repository.h"

#include "repository_harness.h"

#include <stdexcept>

namespace orvane::test {
namespace location_repository_cases {

// A location service that answers as the test sets it and counts what was asked.
class FakeFixStream : public GeoFixStream
{
public:
    void start() override { started = true; }
    void cancel() override { cancelled = true; }
    bool started = false;
    bool cancelled = false;
};

// Answers are read when a call runs, so a test can change them between two calls on the same
// repository.
class FakeLocation : public LocationService
{
public:
    QCoro::Task<bool> servicesEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        // A grant is returned but not stored in permission, so the next check still sees the old
        // value and the repository has to ask again.
        ++requests;
        co_return answerToRequest;
    }
    QCoro::Task<GeoFix> currentPosition() override
    {
        // Counted before the failure is thrown, so a failed attempt counts as well.
        ++positionsAsked;
        if (failPosition)
            throw std::runtime_error("no fix");
        co_return GeoFix {12.97, 77.59, 8};
    }
    std::unique_ptr<GeoFixStream> positions(bool highAccuracy, int distanceFilterM) override
    {
        streamHighAccuracy = highAccuracy;
        streamDistance = distanceFilterM;
        auto stream = std::make_unique<FakeFixStream>();
        // The caller owns the stream. This raw pointer only lets a test reach it, and is good no
        // longer than the owner keeps the stream alive.
        lastStream = stream.get();
        return stream;
    }

    // The defaults let a fix through: services on, permission held, no failure. A test changes
    // only what it needs to block.
    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission answerToRequest = LocationPermission::denied;
    bool failPosition = false;
    int requests = 0;
    int positionsAsked = 0;
    bool streamHighAccuracy = false;
    int streamDistance = 0;
    // Stays null until positions() is called, which tests use as proof that the service was never
    // asked for a stream.
    FakeFixStream *lastStream = nullptr;
};

// One instance for the whole process, so anything a table row changed in it would carry over to
// later rows. Tests that set its answers use the fixture's own instance.
FakeLocation &sharedLocation()
{
    static FakeLocation location;
    return location;
}

// The repository over the shared fake service, constructible from the client alone for the table.
struct Repo : LocationRepository
{
    // Taking neither a bus nor a prefs store, this constructor leads makeRepo to its last branch.
    explicit Repo(ApiClient &api)
        : LocationRepository(api, sharedLocation())
    { }
};
using LocationTable = RepoTable<Repo>;

const char *kFence = R"({"id":"z1","name":"Shop","latitude":12.9,"longitude":77.5,"radiusM":150})";

const std::vector<RepoCase<Repo>> kCases = {
    {"RecordWithoutReference", "POST", "/locations", "",
     parse(R"({"latitude":12.97,"longitude":77.59,"accuracy":8,"context":"ping"})"), parse("{}"),
     [](Repo &r) {
         // Without a reference the body must lack the refId key altogether; a null refId would not
         // equal the expected object.
         runTask(r.record(GeoFix {12.97, 77.59, 8}, QStringLiteral("ping")));
     }},
    {"RecordOfASale", "POST", "/locations", "",
     parse(R"({"latitude":12.97,"longitude":77.59,"accuracy":8,"context":"sale","refId":"i1"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.record(GeoFix {12.97, 77.59, 8}, QStringLiteral("sale"), QStringLiteral("i1")));
     }},
    {"Latest", "GET", "/locations/latest", "", std::nullopt,
     listOf({R"({"userId":"u1","fullName":"Asha","role":"owner"})"}),
     [](Repo &r) {
         // The answer names a user but gives no position, and reading it must leave latitude
         // unset.
         EXPECT_FALSE(runTask(r.latest()).first().latitude);
     }},
    {"Trail", "GET", "/locations/trail", "userId=u1&date=2024-04-01", std::nullopt,
     listOf({R"({"latitude":1,"longitude":2,"recordedAt":"2024-04-01T10:00:00Z","context":"ping"})"}),
     [](Repo &r) {
         // The query is compared as raw text, so userId has to come before date.
         EXPECT_EQ(runTask(r.trail(QStringLiteral("u1"), QStringLiteral("2024-04-01"))).size(), 1);
     }},
    {"DaySummary", "GET", "/locations/summary", "userId=u1&date=2024-04-01", std::nullopt,
     parse(R"({"distanceKm":4.5,"visits":[]})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.daySummary(QStringLiteral("u1"), QStringLiteral("2024-04-01"))).distanceKm, 4.5);
     }},
    {"Geofences", "GET", "/locations/geofences", "", std::nullopt, listOf({kFence}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.geofences()).first().radiusM, 150);
     }},
    {"AddGeofence", "POST", "/locations/geofences", "",
     parse(R"({"name":"Shop","latitude":12.9,"longitude":77.5,"radiusM":150})"), parse("{}"),
     [](Repo &r) {
         runTask(r.addGeofence(QStringLiteral("Shop"), 12.9, 77.5, 150));
     }},
    {"RemoveGeofence", "DELETE", "/locations/geofences/z1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.removeGeofence(QStringLiteral("z1")));
     }},
};

ORVANE_REPOSITORY_TABLE(LocationTable, kCases);

// Each test gets a new fixture, so counters start at zero. The repository is declared last because
// it is built from the harness client and the fake, and it is destroyed before them.
class LocationDeviceTest : public ::testing::Test
{
protected:
    struct StreamOutcome
    {
        QList<GeoFix> fixes;
        bool finished = false;
    };

    Harness h;
    FakeLocation location;
    LocationRepository repo {h.api, location};
};

TEST_F(LocationDeviceTest, ServicesOffGiveNothingWithoutAskingPermission)
{
    location.enabled = false;
    // Permission is denied as well, so a repository that looked at permission before the services
    // would raise the request count and fail.
    location.permission = LocationPermission::denied;
    EXPECT_FALSE(runTask(repo.currentFix()));
    EXPECT_EQ(location.requests, 0);

    auto stream = repo.backgroundFixes();
    StreamOutcome out;
    // Connected before start(), so an end signalled during start() is not missed.
    QObject::connect(stream.get(), &GeoFixStream::finished, stream.get(), [&out] { out.finished = true; });
    stream->start();
    EXPECT_TRUE(waitUntil([&] { return out.finished; }));
    EXPECT_EQ(location.lastStream, nullptr);
}

TEST_F(LocationDeviceTest, DeniedPermissionIsAskedOnceAndAGrantTakesTheFix)
{
    location.permission = LocationPermission::denied;
    location.answerToRequest = LocationPermission::whileInUse;
    // The check says denied, the one request grants, and the fix follows. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(runTask(repo.currentFix()), (GeoFix {12.97, 77.59, 8}));
    EXPECT_EQ(location.requests, 1);

    // The fake still reports denied after the earlier grant, so this call asks again and the count
    // goes from 1 to 2, now without a fix.
    location.answerToRequest = LocationPermission::denied;
    EXPECT_FALSE(runTask(repo.currentFix()));
    EXPECT_EQ(location.requests, 2);
}

TEST_F(LocationDeviceTest, DeniedForEverAsksNothing)
{
    // Unlike plain denied, this answer must end the call with no request and no position asked.
    location.permission = LocationPermission::deniedForever;
    EXPECT_FALSE(runTask(repo.currentFix()));
    EXPECT_EQ(location.requests, 0);
    EXPECT_EQ(location.positionsAsked, 0);
}

TEST_F(LocationDeviceTest, FailingServiceGivesNothing)
{
    // Services and permission pass by default, so the call reaches currentPosition(), whose
    // runtime_error must turn into an empty result and not leave the task.
    location.failPosition = true;
    EXPECT_FALSE(runTask(repo.currentFix()));
}

TEST_F(LocationDeviceTest, AllowedStreamPassesPositionsOnAtFiftyMetres)
{
    auto stream = repo.backgroundFixes();
    QList<GeoFix> fixes;
    bool finished = false;
    QObject::connect(stream.get(), &GeoFixStream::fix, stream.get(),
                     [&fixes](const GeoFix &f) { fixes.append(f); });
    QObject::connect(stream.get(), &GeoFixStream::finished, stream.get(), [&finished] { finished = true; });
    EXPECT_EQ(location.lastStream, nullptr) << "nothing before start";
    stream->start();
    // Stops the test on failure, because the lines below dereference lastStream.
    ASSERT_TRUE(waitUntil([&] { return location.lastStream && location.lastStream->started; }));
    EXPECT_TRUE(location.streamHighAccuracy);
    EXPECT_EQ(location.streamDistance, 50);
    // Nothing waits between these signals and the checks, so the outer stream must pass both on at
    // once.
    Q_EMIT location.lastStream->fix(GeoFix {1, 2, 3});
    Q_EMIT location.lastStream->finished();
    EXPECT_EQ(fixes, QList<GeoFix> {(GeoFix {1, 2, 3})});
    EXPECT_TRUE(finished);
    // Cancelling must still reach the inner stream after it has finished, and that stream must
    // still exist for the check that follows.
    stream->cancel();
    EXPECT_TRUE(location.lastStream->cancelled);
}

} // namespace location_repository_cases
} // namespace orvane::test
