/*
 * Checks how a typed printer address is parsed and how NetworkTransport sends a receipt over TCP.
 * A FakeReceiptPrinter on the loopback address plays the printer and records what arrives; it can
 * also refuse connections or stop reading. runTask drives each send to its end, and failureOf
 * turns a PrinterException into its message, so the wording shown to the user is part of what is
 * checked.
 */
#include "features/printing/thermal/network_transport.h"
#include "features/printing/thermal/printer_exception.h"
#include "support/fake_receipt_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane {
namespace {

using test::FakeReceiptPrinter;

TEST(NetworkPrinter, ParsesTypedAddresses)
{
    const struct
    {
        // Surrounding spaces are trimmed, and a port that is absent, empty or not a number becomes
        // 9100. A number that is out of range is kept as typed, so that sending can report it with
        // the address the user entered.
        QString typed;
        QString host;
        int port;
    } cases[] = {
        {u"  10.0.0.7:9100 "_s, u"10.0.0.7"_s, 9100},
        {u"192.168.1.50"_s, u"192.168.1.50"_s, 9100},
        {u"192.168.1.50:9101"_s, u"192.168.1.50"_s, 9101},
        {u"192.168.1.50:"_s, u"192.168.1.50"_s, 9100},
        {u"192.168.1.50:x"_s, u"192.168.1.50"_s, 9100},
        {u"printer.local:70000"_s, u"printer.local"_s, 70000},
    };
    for (const auto &c : cases) {
        const NetworkTransport t = networkPrinter(c.typed);
        EXPECT_EQ(t.host(), c.host) << c.typed.toStdString();
        EXPECT_EQ(t.port(), c.port) << c.typed.toStdString();
        EXPECT_EQ(t.timeout(), 6s);
    }
    // The label names the host without its port.
    EXPECT_EQ(networkPrinter(u" 10.0.0.7:9100"_s).label(), u"Network printer (10.0.0.7)"_s);
}

TEST(NetworkTransport, SendsEveryByteInPiecesAndCloses)
{
    FakeReceiptPrinter printer;
    QByteArray receipt(10000, '\0');
    // The pattern repeats every 251 bytes, which does not divide 4096: the second piece starts
    // with value 80, not 0. A swapped or repeated piece therefore changes the received bytes.
    for (int i = 0; i < receipt.size(); ++i)
        receipt[i] = char(i % 251);
    NetworkTransport transport(u"127.0.0.1"_s, printer.port());
    test::runTask(transport.send(receipt));
    // Two full pieces and the rest: 4096 + 4096 + 1808 = 10,000.
    EXPECT_EQ(transport.lastPieces(), (QList<qint64> {4096, 4096, 1808}));
    // The end of send() does not prove that the other side has read everything, so the comparison
    // waits until the printer sees the connection close.
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedByClient; }));
    EXPECT_EQ(printer.received, receipt);

    // An empty receipt still connects once and closes cleanly, without sending a byte.
    FakeReceiptPrinter empty;
    NetworkTransport none(u"127.0.0.1"_s, empty.port());
    test::runTask(none.send(QByteArray()));
    ASSERT_TRUE(test::waitUntil([&] { return empty.closedByClient; }));
    EXPECT_EQ(empty.connections, 1);
    EXPECT_TRUE(empty.received.isEmpty());
}

QString failureOf(NetworkTransport &transport, const QByteArray &bytes)
{
    try {
        test::runTask(transport.send(bytes));
    } catch (const PrinterException &error) {
        return error.message();
    }
    // A send that succeeds returns this marker, so a test expecting a failure shows a plain text
    // mismatch. Exceptions of other types pass through and are not hidden.
    return u"(sent)"_s;
}

TEST(NetworkTransport, ReachFailuresNameTheAddress)
{
    FakeReceiptPrinter printer;
    const quint16 port = printer.port();
    printer.refuse();
    NetworkTransport refused(u"127.0.0.1"_s, port, 60s); // refused at once, not after the time-out
    const QString message = failureOf(refused, "x");
    // The start and end are compared separately because the reason in brackets comes from the
    // system and differs between platforms.
    EXPECT_TRUE(message.startsWith(u"Could not reach the printer at 127.0.0.1:%1 ("_s.arg(port)))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(u"). Check its IP address and that it is on."_s));

    // Port 70000 would wrap to 4464 in a 16-bit port: refused before any connection.
    NetworkTransport wrapped(u"127.0.0.1"_s, 70000);
    EXPECT_EQ(failureOf(wrapped, "x"),
              u"Could not reach the printer at 127.0.0.1:70000 (invalid port). Check its IP address and that "
              "it is on."_s);
    // Port 0 is the lower edge of the range and gets the same refusal as 70000.
    NetworkTransport zero(u"127.0.0.1"_s, 0);
    EXPECT_TRUE(failureOf(zero, "x").contains(u"(invalid port)"_s));
}

TEST(NetworkTransport, APrinterThatNeverReadsTimesOutTheFlush)
{
    FakeReceiptPrinter printer(FakeReceiptPrinter::Mode::stall);
    NetworkTransport transport(u"127.0.0.1"_s, printer.port(), 400ms);
    const QByteArray receipt(64 * 1024 * 1024, 'x'); // more than the loopback buffers hold
    // The time limit of 400 ms appears in the message in seconds, as 0.4.
    EXPECT_EQ(failureOf(transport, receipt),
              u"Sending to the printer failed: the wait timed out after 0.4 seconds"_s);
}

} // namespace
} // namespace orvane
