/*
 * Checks whole receipts built from a sale, a firm and print options. The raw stream is first
 * turned by spelled() into readable rows with a style prefix, so expectations look like the paper
 * and misplaced styles still show. One test compares a complete 58 mm receipt, a table of small
 * changes checks which rows appear and in what order, and the last test looks at the raw bytes at
 * both ends. Since spelled() has to know the length of each command it meets, a new command in the
 * receipt needs a new branch there.
 */
#include "data/models/document.h"
#include "data/models/firm.h"
#include "features/printing/thermal/mono_image.h"
#include "features/printing/thermal/receipt_bytes.h"
#include "printing_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// The stream written out for reading: one printed line per row, prefixed with its style (C centre, B bold,
// W double size) and a bar; other commands in angle brackets on rows of their own. Fails on bytes the
// receipt should never hold.
QString spelled(const QByteArray &stream)
{
    QString out;
    // Styles are kept as state because the printer works that way: a command changes how later
    // text prints until another one changes it back.
    bool centre = false, bold = false, big = false;
    QString line;
    // Gives -1 past the end, so a command cut short reads as a wrong value instead of reading out
    // of bounds. The quint8 cast keeps bytes from 128 up positive, which the comparisons below
    // need.
    const auto at = [&stream](qsizetype i) {
        return i < stream.size() ? int(quint8(stream.at(i))) : -1;
    };
    // The loop header has no increment: each branch moves i past its whole command. One byte too
    // few would let a parameter be read as text or as another command.
    for (qsizetype i = 0; i < stream.size();) {
        const int b = at(i);
        if (b == 27 && at(i + 1) == 64) {
            out += u"<INIT>\n"_s, i += 2;
        } else if (b == 27 && at(i + 1) == 116) {
            out += u"<TABLE %1>\n"_s.arg(at(i + 2)), i += 3;
        } else if (b == 27 && at(i + 1) == 97) {
            centre = at(i + 2) == 1, i += 3;
        } else if (b == 27 && at(i + 1) == 69) {
            bold = at(i + 2) == 1, i += 3;
        } else if (b == 29 && at(i + 1) == 33) {
            // Only the value 17, double in both directions, counts as big; any other size clears
            // the flag.
            big = at(i + 2) == 17, i += 3;
        } else if (b == 27 && at(i + 1) == 100) {
            out += u"<FEED %1>\n"_s.arg(at(i + 2)), i += 3;
        } else if (b == 29 && at(i + 1) == 86) {
            out += u"<CUT %1 %2>\n"_s.arg(at(i + 2)).arg(at(i + 3)), i += 4;
        } else if (b == 27 && at(i + 1) == 112) {
            out += u"<DRAWER %1 %2 %3>\n"_s.arg(at(i + 2)).arg(at(i + 3)).arg(at(i + 4)), i += 5;
        } else if (b == 29 && at(i + 1) == 40 && at(i + 2) == 107) {
            // The length is low byte first and counts what follows these two bytes.
            const int length = at(i + 3) + 256 * at(i + 4);
            const int fn = at(i + 6);
            // Skips the two bytes that name the function, hence length - 2. For stored data one
            // more parameter byte comes first, and mid(1) drops it: a length of 43 leaves 41 and
            // then 40 bytes of data.
            const QByteArray args = stream.mid(i + 7, length - 2);
            if (fn == 80)
                out += u"<QR data %1>\n"_s.arg(QString::fromLatin1(args.mid(1)));
            else
                out += u"<QR %1 %2>\n"_s.arg(QChar(fn)).arg(args.isEmpty() ? 0 : int(quint8(args.at(0))));
            // Five bytes of header plus the counted part, so a length of 3 moves on by 8.
            i += 5 + length;
        } else if (b == 29 && at(i + 1) == 118) {
            // Width is in bytes and height in rows. The picture is skipped by its size, because
            // its bytes can hold any value and would otherwise be read as commands.
            const int w = at(i + 4) + 256 * at(i + 5), h = at(i + 6) + 256 * at(i + 7);
            // The widening comes before the multiplication, as two 16-bit sizes can give a product
            // too large for int.
            out += u"<RASTER %1x%2>\n"_s.arg(w).arg(h), i += 8 + qsizetype(w) * h;
        } else if (b == 10) {
            // The style is read when the newline arrives, which is before the reset commands that
            // follow a line. Padding to three characters keeps the bars in one column, as in "C
            // |".
            QString style =
                QString(centre ? u"C"_s : u""_s) + (bold ? u"B"_s : u""_s) + (big ? u"W"_s : u""_s);
            out += style.leftJustified(3) + u"|"_s + line + u"\n"_s;
            line.clear(), ++i;
        } else if (b >= 32 && b < 127) {
            line += QChar(b), ++i;
        } else if (b >= 128) {
            // Bytes from a code page are shown in hex, so é in cp437 would read \x82.
            line += u"\\x%1"_s.arg(b, 2, 16, QChar(u'0')), ++i;
        } else {
            // Reports the byte and steps over it, so the loop still ends and the remaining rows
            // can be read.
            ADD_FAILURE() << "stray control byte " << b << " at " << i;
            ++i;
        }
    }
    return out;
}

Firm firm58()
{
    Firm f = test::printFirm();
    // 58 mm gives the 32-column layout that the expected rows below are drawn for.
    f.settings.thermalWidth = 58;
    // 35 characters, three more than a line holds, so the terms have to wrap in the footer.
    f.settings.invoiceTerms = u"Goods once sold are not taken back."_s;
    return f;
}

TEST(ReceiptBytes, CashSaleOn58mm)
{
    Invoice sale = test::printSale();
    test::addTax(sale);
    sale.lines[0].batchNo = u"B7"_s;
    sale.lines[0].serialNos = u"S1, S2"_s;
    // The sale is worth 100 + 9 + 9 = 118 after tax, so 50 received leaves 68. The test sets both
    // amounts itself to keep the payment rows consistent.
    sale.received = 50;
    sale.paymentLabel = u"UPI"_s;
    sale.balance = 68;
    // Rows are exact to the space. Double width leaves 16 characters a line, and "TOTAL Rs.
    // 118.00" uses all of them.
    const QString expected = uR"(<INIT>
CBW|Asha Traders
C  |12 MG Road, Pune
C  |Ph: 9876543210
C  |GSTIN: 27ABCDE1234F1Z5
   |--------------------------------
CB |Tax Invoice
   |No: INV-7             03/04/2026
   |Customer           Sharma Stores
   |--------------------------------
B  |Item (Qty x Rate)         Amount
   |--------------------------------
   |Green tea
   |  2 pcs x 50  B:B7 GST 18%   118
   |  SN: S1, S2
   |--------------------------------
   |Items: 1                  Qty: 2
   |Taxable               Rs. 100.00
   |CGST                    Rs. 9.00
   |SGST                    Rs. 9.00
BW |TOTAL Rs. 118.00
   |Received (UPI)         Rs. 50.00
B  |Balance                Rs. 68.00
   |--------------------------------
C  |Goods once sold are not taken
C  |back.
CB |Thank you!
<FEED 4>
<CUT 66 0>
)"_s;
    // Compared as standard strings so that a failure prints the differing rows as text.
    EXPECT_EQ(spelled(buildReceiptBytes(sale, firm58(), ReceiptOptions {})).toStdString(),
              expected.toStdString());
}

// Rows of the spelled receipt that a case expects, in this order, and rows it must not hold.
struct LayoutCase
{
    const char *name;
    // Changes a fresh sale, firm and set of options just before the receipt is built.
    std::function<void(Invoice &, Firm &, ReceiptOptions &)> given;
    // These must equal a whole row, style prefix and padding included, while an entry in absent
    // fails the case if it occurs anywhere inside a row.
    QStringList inOrder;
    QStringList absent;
};

TEST(ReceiptBytes, LayoutRules)
{
    // The cases start from the untaxed fixture sale and the 58 mm firm, so a case states just its
    // difference. The first one sets the width to 59 and expects 48 columns, which shows that the
    // wide layout begins right above 58.
    const LayoutCase cases[] = {
        {"80 mm gives 48 columns and an untaxed sale is an Invoice",
         [](Invoice &, Firm &f, ReceiptOptions &) { f.settings.thermalWidth = 59; },
         {u"CB |Invoice"_s, u"   |"_s + QString(48, u'-')},
         {u"Tax Invoice"_s}},
        {"no number prints Date",
         [](Invoice &i, Firm &, ReceiptOptions &) { i.number.clear(); },
         {u"   |Date                  03/04/2026"_s},
         {u"No:"_s}},
        {"an estimate prints no payments",
         [](Invoice &i, Firm &, ReceiptOptions &) {
             i.type = u"estimate"_s;
             // Received money and loyalty points are filled in on purpose: the rows must be left
             // out because of the document type, not because the values are zero.
             i.received = 40;
             i.loyaltyEarned = 5;
         },
         {u"CB |Estimate"_s, u"   |Party              Sharma Stores"_s, u"BW |TOTAL Rs. 100.00"_s},
         {u"Received"_s, u"Balance"_s, u"points"_s}},
        {"split parts print one line each",
         [](Invoice &i, Firm &, ReceiptOptions &) {
             PaymentPart cash, upi;
             cash.mode = u"cash"_s, cash.amount = 30;
             upi.mode = u"upi"_s, upi.amount = 20;
             // With parts present, each one prints under its own mode, and the two amounts add up
             // to the 50 received.
             i.payments = {cash, upi};
             i.received = 50;
             i.balance = 50;
         },
         {u"   |Received (Cash)        Rs. 30.00"_s, u"   |Received (UPI)         Rs. 20.00"_s},
         {}},
        {"the UPI code carries the balance and encoded names",
         [](Invoice &i, Firm &f, ReceiptOptions &) {
             f.settings.upiQrOnInvoice = true;
             f.settings.upiId = u"asha@bank"_s;
             f.name = u"Asha & Sons"_s;
             // The amount appears in two forms: 1250.50 in the link, where a grouping comma would
             // not belong, and 1,250.50 in the printed line. The firm name holds an ampersand,
             // which must become %26 or it would end the pn parameter early.
             i.balance = 1250.5;
         },
         {u"<QR C 6>"_s,
          u"<QR data upi://pay?pa=asha%40bank&pn=Asha%20%26%20Sons&am=1250.50&cu=INR&tn=Invoice%20INV-7>"_s,
          u"C  |Scan to pay Rs. 1,250.50"_s},
         {u"E-invoice QR"_s}},
        {"no UPI code in a foreign currency: the signed e-invoice code instead",
         [](Invoice &i, Firm &f, ReceiptOptions &) {
             f.settings.upiQrOnInvoice = true;
             f.settings.upiId = u"asha@bank"_s;
             // The payment link always states INR, so a sale in dollars must not carry one even
             // though the firm has it switched on. The signed code then takes the place, at dot
             // size 4 instead of 6.
             i.currencyCode = u"USD"_s;
             i.einvoiceStatus = u"generated"_s;
             i.signedQr = u"eyJhbGciOi"_s;
         },
         {u"<QR C 4>"_s, u"<QR data eyJhbGciOi>"_s, u"C  |E-invoice QR"_s},
         {u"upi://"_s}},
        {"the QR option off prints no code",
         [](Invoice &i, Firm &f, ReceiptOptions &o) {
             f.settings.upiQrOnInvoice = true;
             f.settings.upiId = u"asha@bank"_s;
             i.einvoiceStatus = u"generated"_s;
             i.signedQr = u"x"_s;
             // Both kinds of code are configured above, so the option alone has to keep them off.
             o.qr = false;
         },
         {},
         {u"<QR"_s}},
        {"logo first, drawer after the cut",
         [](Invoice &, Firm &, ReceiptOptions &o) {
             // 25 bytes a row for 40 rows needs exactly 1,000 bytes of data, the amount spelled()
             // skips.
             o.logo = MonoImage {25, 40, QByteArray(1000, '\xff')};
             o.openDrawer = true;
         },
         {u"<INIT>"_s, u"<RASTER 25x40>"_s, u"CBW|Asha Traders"_s, u"<CUT 66 0>"_s, u"<DRAWER 0 25 250>"_s,
          u"<DRAWER 1 25 250>"_s},
         {}},
        {"a registered buyer's address, GSTIN and place of supply follow the name",
         [](Invoice &i, Firm &, ReceiptOptions &) {
             i.billingAddress = u"4 Station Road, Nashik"_s;
             i.partyGstin = u"27AAACS1234K1Z2"_s;
             // Only the state code is stored, and the receipt is expected to print the name beside
             // it.
             i.stateOfSupply = u"29"_s;
         },
         {u"   |Customer           Sharma Stores"_s, u"   |4 Station Road, Nashik"_s,
          u"   |GSTIN            27AAACS1234K1Z2"_s, u"   |Place of supply     29-Karnataka"_s,
          u"B  |Item (Qty x Rate)         Amount"_s},
         {}},
        {"a name with control bytes cannot cut or open the drawer",
         [](Invoice &i, Firm &, ReceiptOptions &) { i.partyName = u"Evil\x1dV\x1bp"_s; },
         {u"   |Customer                Evil?V?p"_s},
         {}},
    };
    for (const LayoutCase &c : cases) {
        // Built anew for each case, so changes made by one do not reach the next.
        Invoice invoice = test::printSale();
        Firm firm = firm58();
        ReceiptOptions options;
        c.given(invoice, firm, options);
        const QStringList rows = spelled(buildReceiptBytes(invoice, firm, options)).split(u'\n');
        // The search resumes after the last match, which enforces the order and makes a row wanted
        // twice appear twice.
        qsizetype from = 0;
        for (const QString &want : c.inOrder) {
            const qsizetype found = rows.indexOf(want, from);
            EXPECT_GE(found, 0) << c.name << ": missing or out of order: " << want.toStdString() << "\n"
                                << rows.join(u'\n').toStdString();
            // A missing row leaves the position unchanged, so the rows after it are still checked
            // and reported on their own.
            from = found < 0 ? from : found + 1;
        }
        for (const QString &not_ : c.absent) {
            for (const QString &row : rows)
                EXPECT_FALSE(row.contains(not_)) << c.name << ": " << row.toStdString();
        }
    }
}

TEST(ReceiptBytes, DrawerBytesCloseTheStream)
{
    ReceiptOptions options;
    options.openDrawer = true;
    options.codePage = u"cp437"_s;
    const QByteArray out = buildReceiptBytes(test::printSale(), test::printFirm(), options);
    // The length is given because the literal contains a zero byte, where a plain C string would
    // end.
    EXPECT_TRUE(out.startsWith(QByteArray("\x1b@\x1bt\x00", 5)));
    // Four bytes of cut, then two drawer pulses of five bytes each, for pins 0 and 1. Nothing may
    // follow them.
    EXPECT_TRUE(out.endsWith(QByteArray("\x1d\x56\x42\x00\x1bp\x00\x19\xfa\x1bp\x01\x19\xfa", 14)));
}

} // namespace
} // namespace orvane
