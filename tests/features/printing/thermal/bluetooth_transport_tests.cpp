/*
 * Sends byte arrays through a BluetoothTransport to fake Low Energy and classic links, and checks
 * what reaches the link and which message the user would get. The printer record's last field
 * decides which of the two links is used. Both paths connect, write the bytes in pieces and
 * disconnect, but the Low Energy fake reports trouble by throwing while the classic one returns
 * false. The transport has to turn either into a PrinterException, which sendThrough() converts to
 * a value the tests can compare.
 */
#include "features/printing/thermal/bluetooth_transport.h"
#include "features/printing/thermal/printer_exception.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane {
namespace {

// Records what the transport asked for and fails on demand through refuse and failAfter. The
// connection details are stored before a refusal is thrown, so they can be inspected after a
// failure too.
class FakeBle : public BleClient
{
public:
    QCoro::Task<> connect(QString deviceId, std::chrono::milliseconds timeout) override
    {
        connectedTo = deviceId;
        connectTimeout = timeout;
        if (refuse)
            throw std::runtime_error("connection timed out");
        co_return;
    }
    QCoro::Task<QList<BleServiceInfo>> discover() override { co_return QList<BleServiceInfo>(services); }
    int mtu() const override { return negotiated; }
    QCoro::Task<> write(QString service, QString characteristic, QByteArray piece,
                        bool withoutResponse) override
    {
        // The count is of pieces already accepted: with 1 the first write succeeds and the second
        // throws. A negative value turns the failure off.
        if (failAfter >= 0 && pieces.size() >= failAfter)
            throw std::runtime_error("GATT write failed");
        target = service + u"/"_s + characteristic;
        pieces.append(piece);
        unacknowledged = withoutResponse;
        co_return;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        throw std::runtime_error("already gone"); // ignored by the send
        // Not reached, but its presence makes the function a coroutine, so the exception travels
        // in the task and surfaces when that is awaited, instead of leaving the call itself.
        co_return;
    }

    QList<BleServiceInfo> services;
    // The Low Energy default before any negotiation. Three bytes of each packet go to the protocol
    // header, which leaves 20 for data.
    int negotiated = 23;
    bool refuse = false;
    int failAfter = -1;
    QString connectedTo, target;
    std::chrono::milliseconds connectTimeout {};
    QList<QByteArray> pieces;
    bool unacknowledged = false;
    int disconnects = 0;
};

class FakeClassic : public ClassicPrinterLink
{
public:
    bool bluetoothOn() const override { return on; }
    QCoro::Task<bool> connect(QString) override { co_return reachable; }
    QCoro::Task<bool> write(QByteArray piece) override
    {
        // Works like failAfter above, but reports the refusal as false: with 1 the first piece is
        // taken and the second is not. A negative value accepts everything.
        if (takes >= 0 && pieces.size() >= takes)
            co_return false;
        pieces.append(piece);
        co_return true;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        co_return;
    }
    bool on = true, reachable = true;
    int takes = -1;
    QList<QByteArray> pieces;
    int disconnects = 0;
};

struct Sent
{
    std::optional<QString> error;
};

// Catches PrinterException alone. A plain runtime_error from a fake that the transport failed to
// translate would escape and fail the test.
Sent sendThrough(BluetoothTransport &transport, const QByteArray &bytes)
{
    try {
        test::runTask(transport.send(bytes));
    } catch (const PrinterException &e) {
        return {e.message()};
    }
    return {};
}

QList<qsizetype> sizes(const QList<QByteArray> &pieces)
{
    QList<qsizetype> out;
    for (const QByteArray &p : pieces)
        out.append(p.size());
    return out;
}

TEST(BluetoothTransport, LowEnergyWritesPiecesToThePickedCharacteristic)
{
    auto ble = std::make_shared<FakeBle>();
    ble->services = {{u"0000FFE0-0000-1000-8000-00805F9B34FB"_s, {{u"FFE1"_s, true, true}}},
                     {u"1234"_s, {{u"x"_s, true, false}}}};
    BluetoothTransport transport({u"AA:BB"_s, u"Till"_s, false}, ble, std::make_shared<FakeClassic>());
    EXPECT_EQ(transport.label(), u"Bluetooth: Till"_s);
    EXPECT_FALSE(sendThrough(transport, QByteArray(50, 'x')).error);
    EXPECT_EQ(ble->connectedTo, u"AA:BB"_s);
    EXPECT_EQ(ble->connectTimeout, 15s);
    EXPECT_EQ(ble->target, u"0000FFE0-0000-1000-8000-00805F9B34FB/FFE1"_s);
    EXPECT_EQ(sizes(ble->pieces), (QList<qsizetype> {20, 20, 10})); // no MTU negotiated: 20-byte pieces
    // The characteristic offers both kinds of write, and the one without response is used.
    EXPECT_TRUE(ble->unacknowledged);
    // The fake's disconnect() throws, yet the send above reported no error: a failed goodbye must
    // not spoil a finished print.
    EXPECT_EQ(ble->disconnects, 1);

    // The same fake serves the second send, so the old pieces have to go first. An MTU of 185
    // would leave 182 bytes, but pieces are capped at 180, and 400 bytes become 180, 180 and 40.
    ble->pieces.clear();
    ble->negotiated = 185;
    EXPECT_EQ(sendThrough(transport, QByteArray(400, 'x')).error, std::nullopt);
    EXPECT_EQ(sizes(ble->pieces), (QList<qsizetype> {180, 180, 40}));
}

TEST(BluetoothTransport, LowEnergyFailuresDisconnectAndNameThePrinter)
{
    const struct
    {
        const char *name;
        std::function<void(FakeBle &)> given;
        QString message;
    } cases[] = {
        {"nothing writable",
         [](FakeBle &b) {
             // Neither kind of write is offered, so there is no characteristic to pick.
             b.services = {{u"ffe0"_s, {{u"ro"_s, false, false}}}};
         },
         u"Till does not accept print data over Bluetooth Low Energy. Pair it in your phone’s Bluetooth "
         u"settings "
         "and choose it from the paired list."_s},
        {"connection refused", [](FakeBle &b) { b.refuse = true; },
         u"Printing over Bluetooth failed: connection timed out. Is Till switched on, in range and not "
         u"connected "
         "to another phone?"_s},
        {"write fails midway",
         [](FakeBle &b) {
             // The 60 bytes are cut into three pieces of 20. The first is accepted and the second
             // throws, so the failure falls in the middle of the receipt.
             b.services = {{u"ffe0"_s, {{u"c"_s, true, false}}}};
             b.failAfter = 1;
         },
         u"Printing over Bluetooth failed: GATT write failed. Is Till switched on, in range and not "
         u"connected to "
         "another phone?"_s},
    };
    for (const auto &c : cases) {
        auto ble = std::make_shared<FakeBle>();
        c.given(*ble);
        BluetoothTransport transport({u"AA:BB"_s, u"Till"_s, false}, ble, std::make_shared<FakeClassic>());
        EXPECT_EQ(sendThrough(transport, QByteArray(60, 'x')).error, c.message) << c.name;
        // Expected even when the connection was refused, so the disconnect does not depend on a
        // successful connect.
        EXPECT_EQ(ble->disconnects, 1) << c.name;
    }
}

TEST(BluetoothTransport, ClassicSendsLargePiecesAndReportsEachFailure)
{
    auto classic = std::make_shared<FakeClassic>();
    BluetoothTransport transport({u"00:11"_s, u"Counter"_s, true}, std::make_shared<FakeBle>(), classic);
    EXPECT_FALSE(sendThrough(transport, QByteArray(10000, 'x')).error);
    // Classic pieces hold up to 4096 bytes: two full ones make 8192, and 1808 remain.
    EXPECT_EQ(sizes(classic->pieces), (QList<qsizetype> {4096, 4096, 1808}));
    EXPECT_EQ(classic->disconnects, 1);

    const struct
    {
        const char *name;
        std::function<void(FakeClassic &)> given;
        QString message;
        // Zero when Bluetooth is off, because the send gives up before trying to connect. Once a
        // connection has been attempted, even in vain, one disconnect follows.
        int disconnects;
    } cases[] = {
        {"off", [](FakeClassic &c) { c.on = false; }, u"Bluetooth is off. Turn it on and try again."_s, 0},
        {"unreachable", [](FakeClassic &c) { c.reachable = false; },
         u"Could not connect to Counter. Is it switched on, in range and paired?"_s, 1},
        {"stops taking data", [](FakeClassic &c) { c.takes = 1; }, u"Counter stopped accepting data."_s, 1},
    };
    for (const auto &c : cases) {
        auto link = std::make_shared<FakeClassic>();
        c.given(*link);
        BluetoothTransport failing({u"00:11"_s, u"Counter"_s, true}, std::make_shared<FakeBle>(), link);
        // 5000 bytes need two pieces, 4096 and 904, so a link that takes one piece fails on the
        // second.
        EXPECT_EQ(sendThrough(failing, QByteArray(5000, 'x')).error, c.message) << c.name;
        EXPECT_EQ(link->disconnects, c.disconnects) << c.name;
    }
}

} // namespace
} // namespace orvane
