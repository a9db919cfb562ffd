/*
 * Tests the logic beneath the print button: reading stored options, the DirectPrintCubit that
 * loads, saves and prints, and the Low Energy helpers that choose a characteristic and cut the
 * bytes. The cubit reaches the store through a PrinterStore, and print() combines a function that
 * builds the bytes for the current options with a transport that sends them. A save changes the
 * state after the store has accepted it, and a failure at either step of a print ends up as a
 * message in the state.
 */
#include "core/api_exception.h"
#include "features/printing/thermal/ble_write_target.h"
#include "features/printing/thermal/direct_print_cubit.h"
#include "features/printing/thermal/printer_exception.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane {
namespace {

// A secure store whose writes (or reads) can be made to fail as the platform's would.
class FlakySecureStore : public test::MemorySecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // This override is not a coroutine, so the exception leaves the call itself rather than
        // the returned task. A caller has to have the call, and not just the await, inside its try
        // block.
        if (failReads)
            throw std::runtime_error("keyring locked");
        return MemorySecureStore::read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        if (failWrites)
            throw std::runtime_error("keyring locked");
        return MemorySecureStore::write(key, value);
    }
    bool failReads = false;
    bool failWrites = false;
};

// Takes a while to send, then succeeds or fails with `failure`.
class SlowTransport : public ReceiptTransport
{
public:
    bool available() const override { return true; }
    QString label() const override { return u"slow"_s; }
    QCoro::Task<> send(QByteArray bytes) override
    {
        // The pause keeps a print in flight long enough for a test to look at the submitting state
        // and to press print again.
        co_await QCoro::sleepFor(30ms);
        if (failure)
            throw PrinterException(*failure);
        // Reached on success only, so the list holds completed sends and not attempts.
        sent.append(bytes);
    }
    QList<QByteArray> sent;
    std::optional<QString> failure;
};

// Loads in its constructor, so a test begins with a cubit that has already read the empty store.
// The store is declared before the cubit that works on it and is therefore destroyed after it.
struct Rig
{
    Rig() { runTask(cubit->load()); }
    // T may be void, as returning a void call is allowed, so one helper serves both the tasks that
    // yield a bool and those that yield nothing.
    template<typename T>
    static T runTask(QCoro::Task<T> task)
    {
        return test::runTask(std::move(task));
    }

    FlakySecureStore secure;
    std::shared_ptr<DirectPrintCubit> cubit =
        std::make_shared<DirectPrintCubit>(std::make_shared<PrinterStore>(secure));
    std::shared_ptr<SlowTransport> transport = std::make_shared<SlowTransport>();
    QList<PrinterPrefs> asked;
    DirectPrintCubit::BytesFor bytes = [this](PrinterPrefs prefs) -> QCoro::Task<QByteArray> {
        asked.append(prefs);
        // Puts the code page into the bytes, so the text that was sent shows which options the
        // builder received.
        co_return QByteArray("receipt:") + prefs.codePage.toLatin1();
    };
};

TEST(PrinterPrefs, ReadsStoredTextLeniently)
{
    // Text that is not a JSON object gives the defaults. Inside an object each field is judged
    // alone: the unknown "latin9" becomes "ascii", while the string "true", the number 1 and null
    // are not booleans and fall back to false, false and true.
    const struct
    {
        std::optional<QString> stored;
        PrinterPrefs expected;
    } cases[] = {
        {std::nullopt, PrinterPrefs {}},
        {u"not json"_s, PrinterPrefs {}},
        {u"[1,2]"_s, PrinterPrefs {}},
        {uR"({"codePage":"cp858","openDrawer":true,"logo":true,"qr":false})"_s,
         PrinterPrefs {u"cp858"_s, true, true, false}},
        {uR"({"codePage":"latin9","openDrawer":"true","logo":1,"qr":null})"_s,
         PrinterPrefs {u"ascii"_s, false, false, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrinterPrefs::fromText(c.stored), c.expected)
            << c.stored.value_or(u"(none)"_s).toStdString();
    // Drawer and QR differ from their defaults here, so a field lost on the way to JSON and back
    // would be noticed.
    const PrinterPrefs round {u"cp1252"_s, true, false, false};
    EXPECT_EQ(PrinterPrefs::fromJson(round.toJson()), round);
}

TEST(DirectPrintCubit, LoadsTheStoredChoices)
{
    Rig empty;
    EXPECT_EQ(empty.cubit->state(), DirectPrintState {});

    FlakySecureStore secure;
    secure.values = {{u"receipt_printer_host"_s, u"10.0.0.7"_s},
                     {u"receipt_printer_bluetooth"_s, uR"({"id":"AA:BB","name":"Till","classic":true})"_s},
                     {u"receipt_printer_prefs"_s, uR"({"codePage":"cp437","openDrawer":true})"_s}};
    auto cubit = std::make_shared<DirectPrintCubit>(std::make_shared<PrinterStore>(secure));
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().address, u"10.0.0.7"_s);
    ASSERT_TRUE(cubit->state().bluetooth);
    EXPECT_EQ(cubit->state().bluetooth->name, u"Till"_s);
    // The stored text has neither logo nor QR, so these take their defaults of false and true.
    EXPECT_EQ(cubit->state().prefs, (PrinterPrefs {u"cp437"_s, true, false, true}));

    // Without the "classic" entry the kind of link is unknown, so the record is dropped as a whole
    // instead of being guessed at.
    secure.values[u"receipt_printer_bluetooth"_s] = uR"({"id":"AA:BB","name":"Till"})"_s; // incomplete
    secure.failReads = false;
    test::runTask(cubit->load());
    EXPECT_FALSE(cubit->state().bluetooth);

    // The load must swallow the exception as well: if it escaped, runTask() would not return
    // normally and the address could not be checked.
    secure.failReads = true; // an unreadable store keeps what is shown
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().address, u"10.0.0.7"_s);
}

TEST(DirectPrintCubit, SavesWriteTheStoreFirst)
{
    Rig rig;
    EXPECT_TRUE(Rig::runTask(rig.cubit->saveHost(u"  192.168.1.50:9101 "_s)));
    EXPECT_EQ(rig.secure.values.value(u"receipt_printer_host"_s), u"192.168.1.50:9101"_s);
    EXPECT_EQ(rig.cubit->state().address, u"192.168.1.50:9101"_s);
    // Sets the code page and the drawer, and leaves logo and QR as they were, which the reload at
    // the end confirms.
    Rig::runTask(rig.cubit->savePrefs(rig.cubit->state().prefs.copyWith(u"cp858"_s, true)));
    Rig::runTask(rig.cubit->saveBluetooth(BluetoothPrinterInfo {u"id-1"_s, u"Counter"_s, false}));

    // Taken after three successful saves, so there is an address, a printer and options that a
    // failed save could damage. The values tried next all differ from the saved ones.
    const DirectPrintState before = rig.cubit->state();
    const auto stored = rig.secure.values;
    rig.secure.failWrites = true;
    EXPECT_FALSE(Rig::runTask(rig.cubit->saveHost(u"10.0.0.9"_s)));
    EXPECT_FALSE(Rig::runTask(rig.cubit->savePrefs(PrinterPrefs {})));
    EXPECT_FALSE(Rig::runTask(rig.cubit->saveBluetooth(BluetoothPrinterInfo {u"id-2"_s, u"Other"_s, true})));
    EXPECT_EQ(rig.cubit->state(), before);
    EXPECT_EQ(rig.secure.values, stored);

    // What was stored is what the next holder on this device starts with.
    auto next = std::make_shared<DirectPrintCubit>(std::make_shared<PrinterStore>(rig.secure));
    test::runTask(next->load());
    EXPECT_EQ(next->state().address, u"192.168.1.50:9101"_s);
    EXPECT_EQ(next->state().prefs, (PrinterPrefs {u"cp858"_s, true, false, true}));
    EXPECT_EQ(next->state().bluetooth, (BluetoothPrinterInfo {u"id-1"_s, u"Counter"_s, false}));
}

TEST(DirectPrintCubit, PrintsOnceAtATimeAndCountsEveryOutcome)
{
    Rig rig;
    Rig::runTask(rig.cubit->savePrefs(PrinterPrefs {u"cp437"_s, false, false, true}));
    // Not awaited yet: print() runs up to the transport's pause and hands back control, so the
    // submitting state is already visible on the next line.
    QCoro::Task<> first = rig.cubit->print(rig.transport, rig.bytes);
    EXPECT_EQ(rig.cubit->state().status, SubmitStatus::submitting);
    Rig::runTask(rig.cubit->print(rig.transport, rig.bytes)); // ignored while the first is sent
    // Runs the first print to its end. The task is moved because a QCoro task cannot be copied.
    Rig::runTask(std::move(first));
    EXPECT_EQ(rig.transport->sent, (QList<QByteArray> {"receipt:cp437"}));
    // The ignored press did not even ask for the bytes, and it does not count as an attempt
    // either.
    EXPECT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.cubit->state().status, SubmitStatus::success);
    EXPECT_EQ(rig.cubit->state().message, u"Sent to the printer"_s);
    EXPECT_EQ(rig.cubit->state().attempts, 1);

    Rig::runTask(rig.cubit->print(rig.transport, rig.bytes)); // the same message again is a new state
    EXPECT_EQ(rig.cubit->state().message, u"Sent to the printer"_s);
    // The rising count is what sets this state apart from the last one, as status and message are
    // the same. Without it a listener would not notice a second success.
    EXPECT_EQ(rig.cubit->state().attempts, 2);

    rig.transport->failure =
        u"Could not reach the printer at x:1 (refused). Check its IP address and that it is on."_s;
    Rig::runTask(rig.cubit->print(rig.transport, rig.bytes));
    EXPECT_EQ(rig.cubit->state().status, SubmitStatus::failure);
    // The transport's own text reaches the user unchanged.
    EXPECT_EQ(rig.cubit->state().message, rig.transport->failure);
    EXPECT_EQ(rig.cubit->state().attempts, 3);
    EXPECT_EQ(rig.cubit->state().prefs.codePage, u"cp437"_s); // the choices stay for the next press

    // Fails while the bytes are being built. The statement after the throw is not reached, but it
    // makes the lambda a coroutine, so the exception arrives through the task.
    DirectPrintCubit::BytesFor noDocument = [](PrinterPrefs) -> QCoro::Task<QByteArray> {
        throw ApiException(u"Invoice not found"_s);
        co_return QByteArray();
    };
    Rig::runTask(rig.cubit->print(rig.transport, noDocument));
    // The transport is still set to fail, so seeing the builder's message proves that the send was
    // not tried.
    EXPECT_EQ(rig.cubit->state().message, u"Invoice not found"_s);
    EXPECT_EQ(rig.cubit->state().attempts, 4);
}

TEST(Bluetooth, PiecesAndChunkSizes)
{
    // Three bytes are taken off the MTU for the header and the result is kept between 20 and 180:
    // 100 gives 97, 517 would give 514 and is cut to 180, and 0 is raised to 20.
    const std::pair<int, int> chunks[] = {{23, 20}, {185, 180}, {100, 97}, {0, 20}, {517, 180}};
    for (const auto &[mtu, size] : chunks)
        EXPECT_EQ(bleChunkSize(mtu), size) << mtu;
    const QList<QByteArray> pieces = splitBytes(QByteArray(1000, 'x'), 180);
    QList<qsizetype> sizes;
    for (const QByteArray &p : pieces)
        sizes.append(p.size());
    EXPECT_EQ(sizes, (QList<qsizetype> {180, 180, 180, 180, 180, 100}));
    // Empty input gives no pieces at all, rather than one empty piece that would still cause a
    // write.
    EXPECT_TRUE(splitBytes(QByteArray(), 20).isEmpty());
}

TEST(Bluetooth, PicksTheWriteCharacteristic)
{
    const auto svc = [](const QString &uuid, QList<BleCharacteristicInfo> chars) {
        return BleServiceInfo {uuid, std::move(chars)};
    };
    // A known service outranks the faster write without response, so ffe0 with A beats 1234 with
    // B. Within one service the faster write wins, so n1 is taken although r comes first, and n2
    // loses the tie by order. The identifiers come back in the spelling the device reported,
    // capitals included.
    const struct
    {
        const char *name;
        QList<BleServiceInfo> services;
        std::optional<std::pair<QString, QString>> pick;
    } cases[] = {
        {"known service beats a faster write elsewhere",
         {svc(u"ffe0"_s, {{u"A"_s, true, false}}), svc(u"1234"_s, {{u"B"_s, true, true}})},
         std::pair(u"ffe0"_s, u"A"_s)},
        {"base UUID in capitals is the short known service",
         {svc(u"abcd"_s, {{u"x"_s, true, true}}),
          svc(u"000018F0-0000-1000-8000-00805F9B34FB"_s, {{u"Y-Char"_s, true, false}})},
         std::pair(u"000018F0-0000-1000-8000-00805F9B34FB"_s, u"Y-Char"_s)},
        {"without response adds one; first of equals wins",
         {svc(u"fff0"_s, {{u"r"_s, true, false}, {u"n1"_s, false, true}, {u"n2"_s, false, true}})},
         std::pair(u"fff0"_s, u"n1"_s)},
        {"nothing writable", {svc(u"ffe0"_s, {{u"ro"_s, false, false}})}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pickWriteCharacteristic(c.services), c.pick) << c.name;
}

TEST(Bluetooth, PrinterRecordsCompareByIdAndKind)
{
    const BluetoothPrinterInfo ble {u"id"_s, u"A"_s, false};
    EXPECT_EQ(ble, (BluetoothPrinterInfo {u"id"_s, u"renamed"_s, false}));
    EXPECT_NE(ble, (BluetoothPrinterInfo {u"id"_s, u"A"_s, true}));
    // Records that compare equal must also hash equally, or a renamed printer would not be found
    // again in a QHash or QSet.
    EXPECT_EQ(qHash(ble), qHash(BluetoothPrinterInfo {u"id"_s, u"renamed"_s, false}));
}

} // namespace
} // namespace orvane
