/*
 * Drives a Bluetooth printer search and the ScanCubit that holds its state, with a fake scanner in
 * place of the radio. A test starts a search, feeds it through hear(), end() or fail() on the
 * fake, and then checks two sides: the signals or state that came out, and the start and stop
 * calls that reached the scanner. The expectations follow those calls directly, without waiting
 * for an event loop. Letting go of the scanner matters as much as the results, so listened() is
 * checked wherever a search ends.
 */
#include "fake_ble_scanner.h"
#include "features/printing/thermal/bluetooth_printer_scan.h"
#include "features/printing/thermal/scan_cubit.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeBleScanner;

// Flattens records to text such as "AA Counter", with " classic" appended for that kind, so that a
// failed comparison prints readable lists and a wrong name shows up.
QStringList shown(const QList<BluetoothPrinterInfo> &printers)
{
    QStringList out;
    for (const BluetoothPrinterInfo &p : printers)
        out << p.id + u' ' + p.name + (p.classic ? u" classic"_s : QString());
    return out;
}

// Has to be attached before start(): without Bluetooth the failure and the finish are already
// emitted inside that call, and a later listener would miss both.
struct Heard
{
    QList<QStringList> lists;
    QStringList failures;
    int finished = 0;

    void listen(BluetoothPrinterScan &scan)
    {
        // The scan is also the context object, so these connections end when it is destroyed.
        QObject::connect(&scan, &BluetoothPrinterScan::found, &scan,
                         [this](const QList<BluetoothPrinterInfo> &p) { lists << shown(p); });
        QObject::connect(&scan, &BluetoothPrinterScan::failed, &scan,
                         [this](const QString &m) { failures << m; });
        QObject::connect(&scan, &BluetoothPrinterScan::finished, &scan, [this] { ++finished; });
    }
};

// ---- The search ----------------------------------------------------------------------------------------

TEST(BluetoothPrinterScan, NamesDevicesOncePerIdAndSortsByLowerCaseName)
{
    auto scanner = std::make_shared<FakeBleScanner>();
    auto scan = scanBluetoothPrinters(scanner, 5s);
    Heard heard;
    heard.listen(*scan);
    EXPECT_TRUE(scanner->calls.isEmpty()); // nothing until started
    scan->start();
    EXPECT_EQ(scanner->calls, QStringList {u"start 5000"_s});

    // Three devices heard in one call give one list. CC is dropped, and "printer a" sorts before
    // "printer b", so BB comes ahead of AA.
    scanner->hear({{u"AA"_s, u"printer B"_s, QString()},
                   {u"BB"_s, QString(), u"Printer a"_s}, // no advertised name: the system's name
                   {u"CC"_s, QString(), QString()}}); // no name at all: skipped
    scanner->hear({{u"AA"_s, u"Counter"_s, u"printer B"_s}}); // the same device again replaces its record
    scanner->end();

    // In the second list AA has become "Counter". The advertised name wins over the system's
    // "printer B", and the record moves to the front because "counter" sorts before "printer a".
    EXPECT_EQ(
        heard.lists,
        (QList<QStringList> {{u"BB Printer a"_s, u"AA printer B"_s}, {u"AA Counter"_s, u"BB Printer a"_s}}));
    EXPECT_TRUE(heard.failures.isEmpty());
    EXPECT_EQ(heard.finished, 1);
    EXPECT_FALSE(scanner->listened());
}

TEST(BluetoothPrinterScan, FailuresArriveAsMessagesAndEndTheSearch)
{
    struct Case
    {
        const char *name;
        bool bluetooth;
        QString clientError;
        QString message;
        QStringList calls;
    };
    // Without Bluetooth the scanner is never started, hence the empty call list. The other case
    // shows the default duration of 8000 ms.
    const QList<Case> cases {
        {"NoBluetooth", false, {}, u"This device does not support Bluetooth."_s, {}},
        {"ClientFails",
         true,
         u"Adapter is powered off"_s,
         u"Could not search for Bluetooth printers: Adapter is powered off. Is Bluetooth on, and allowed for "
         u"this "
         u"app?"_s,
         {u"start 8000"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto scanner = std::make_shared<FakeBleScanner>();
        scanner->bluetooth = c.bluetooth;
        auto scan = scanBluetoothPrinters(scanner);
        Heard heard;
        heard.listen(*scan);
        scan->start();
        // The case without Bluetooth has already failed in start(), so there is no client error to
        // inject.
        if (!c.clientError.isEmpty())
            scanner->fail(c.clientError);
        EXPECT_EQ(heard.failures, QStringList {c.message});
        // A failed search also reports that it finished, exactly once, so a listener can rely on
        // that signal alone to end its progress display.
        EXPECT_EQ(heard.finished, 1);
        EXPECT_EQ(scanner->calls, c.calls);
        EXPECT_FALSE(scanner->listened());
    }
}

TEST(BluetoothPrinterScan, LeavingEarlyStopsAScanStillRunning)
{
    auto scanner = std::make_shared<FakeBleScanner>();
    // The returned scan is a temporary that dies at the end of this statement, and its destruction
    // is what sends the stop.
    scanBluetoothPrinters(scanner)->start();
    EXPECT_EQ(scanner->calls, (QStringList {u"start 8000"_s, u"stop"_s}));
    EXPECT_FALSE(scanner->listened());

    // A client that has already stopped by itself is not told to stop again.
    auto quiet = std::make_shared<FakeBleScanner>();
    {
        // The inner block ends the scan's life before the calls are compared. The flag must be
        // cleared inside it, because destruction is the moment a stop would be sent.
        auto scan = scanBluetoothPrinters(quiet);
        scan->start();
        quiet->scanning = false;
    }
    EXPECT_EQ(quiet->calls, QStringList {u"start 8000"_s});
}

// ---- The picker's holder -------------------------------------------------------------------------------

TEST(ScanCubit, FollowsTheSearchAndSearchesAgain)
{
    auto scanner = std::make_shared<FakeBleScanner>();
    auto cubit = std::make_shared<ScanCubit>(scanner);
    // Created: scanning at once.
    EXPECT_EQ(cubit->state(), (ScanState {{}, true, std::nullopt}));
    EXPECT_EQ(scanner->calls, QStringList {u"start 8000"_s});

    scanner->hear({{u"AA"_s, u"Till"_s, QString()}});
    const QList<BluetoothPrinterInfo> one {{u"AA"_s, u"Till"_s, false}};
    EXPECT_EQ(cubit->state(), (ScanState {one, true, std::nullopt}));

    // An error keeps what was found and ends the search.
    scanner->fail(u"Operation not permitted"_s);
    EXPECT_EQ(cubit->state().devices, one);
    EXPECT_FALSE(cubit->state().scanning);
    // An assertion that aborts the test, since the next line dereferences the optional.
    ASSERT_TRUE(cubit->state().error);
    EXPECT_TRUE(cubit->state().error->startsWith(u"Could not search for Bluetooth printers: Operation"_s));

    // Searching again clears the error and keeps the list until a new one comes.
    cubit->scan();
    EXPECT_EQ(cubit->state(), (ScanState {one, true, std::nullopt}));
    scanner->end();
    EXPECT_EQ(cubit->state(), (ScanState {one, false, std::nullopt}));

    // Searching while a search runs leaves the old one (stopping it) before starting anew.
    cubit->scan();
    cubit->scan();
    // The first search failed and the second ended, so neither needs a stop. The third is still
    // running when the fourth is asked for, which puts the one stop between the last two starts.
    EXPECT_EQ(scanner->calls,
              (QStringList {u"start 8000"_s, u"start 8000"_s, u"start 8000"_s, u"stop"_s, u"start 8000"_s}));
    EXPECT_TRUE(scanner->listened());

    // A renamed printer shows its new name.
    scanner->hear({{u"AA"_s, u"Front till"_s, QString()}});
    // Records compare equal by id and kind, so comparing whole lists would pass even with the old
    // name. The name is therefore read directly.
    EXPECT_EQ(cubit->state().devices.first().name, u"Front till"_s);

    // Closed: the search stops and nothing more is published.
    cubit->close();
    EXPECT_EQ(scanner->calls.last(), u"stop"_s);
    EXPECT_FALSE(scanner->listened());
}

} // namespace
} // namespace orvane
