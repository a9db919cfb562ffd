/*
 * Exercises barcode labels from typed counts to a printed file. The fixture tests run the cubit
 * that holds the counts, and its screen, against a fake items service. The sheet tests call the
 * layout and the PDF builder directly and read the bytes back through a probe that finds pages,
 * text, fonts and scannable codes. The last two send a built sheet through the preview screen and
 * a print dialog into a PDF file. Building and printing run on a worker, so those tests use
 * semaphores to hold it at a known point while the event loop turns.
 */
#include "../items/items_backend.h"
#include "../printing/pdf_probe.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/router.h"
#include "features/printing/pdf_preview_screen.h"
#include "features/utilities/barcode_generator_screen.h"
#include "features/utilities/barcode_sheet.h"
#include "shared/design/app_colors.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/file_dialogs.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ItemsBackend;

// Two items carry a code, one has an empty code and one has no code field, so both ways of lacking
// a code are covered. The tests depend on the order: positions 1 and 2 are the items without a
// code, and "a" comes before "d".
const QJsonArray kItems {
    ItemsBackend::item(u"a"_s, u"Basmati Rice"_s, u"product"_s,
                       {{u"itemCode"_s, u"RICE-01"_s}, {u"salePrice"_s, 45}}),
    ItemsBackend::item(u"b"_s, u"No Code"_s, u"product"_s, {{u"itemCode"_s, u""_s}}),
    ItemsBackend::item(u"c"_s, u"Also None"_s, u"product"_s),
    ItemsBackend::item(u"d"_s, u"Sugar 1kg"_s, u"product"_s,
                       {{u"itemCode"_s, u"8901234"_s}, {u"salePrice"_s, 1250}}),
};

// Makes an item in memory, so the sheet tests need neither the fake service nor a load.
Item product(const QString &id, const QString &name, const QString &code, double price)
{
    Item item;
    item.id = id;
    item.type = u"product"_s;
    item.name = name;
    item.itemCode = code;
    item.salePrice = price;
    return item;
}

// Replaces a field's text as a user would, so that the edit signals fire.
void retype(QLineEdit *field, const QString &text)
{
    // Selecting everything and deleting it comes first because typing nothing sends no keys: for
    // an empty text the Backspace alone is what clears the field.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// The answer for the items is registered in the constructor, before a cubit can ask for it. A test
// that wants another answer registers the same route again before it builds its screen.
class Barcode : public testing::Test
{
protected:
    Barcode() { backend.service.on("GET", u"/items"_s, FakeAnswer::json(kItems)); }

    // Runs the load to its end, so the state can be read as soon as this returns. The screen tests
    // pass in a cubit that has not loaded and wait for the fields instead, which also shows that
    // the screen starts the load.
    std::shared_ptr<BarcodeCubit> loaded()
    {
        auto cubit = std::make_shared<BarcodeCubit>(backend.items);
        test::runTask(cubit->load());
        return cubit;
    }

    ItemsBackend backend;
};

TEST_F(Barcode, LoadsOnlyProductsWithACodeAndClampsCounts)
{
    auto cubit = loaded();
    ASSERT_EQ(cubit->state().loadStatus, LoadStatus::success);
    QStringList ids;
    for (const Item &i : cubit->state().items)
        ids << i.id;
    // "b" and "c" were in the answer and are gone here, so items without a code are dropped on
    // this side, while the type filter checked below is part of the request.
    EXPECT_EQ(ids, (QStringList {u"a"_s, u"d"_s}));
    const QList<test::FakeRequest> asked = backend.service.requestsTo("GET", u"/items"_s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().query.contains(u"type=product"_s)) << asked.first().query.toStdString();

    struct Case
    {
        int count;
        int stored; // 0: no entry
    };
    for (const Case &c :
         {Case {3, 3}, Case {600, 500}, Case {500, 500}, Case {1, 1}, Case {0, 0}, Case {-2, 0}}) {
        // Each case starts from a stored 7, so 0 and -2 have to remove an entry and not merely
        // fail to add one. 600 is cut to the limit of 500.
        cubit->setLabels(u"a"_s, 7);
        cubit->setLabels(u"a"_s, c.count);
        EXPECT_EQ(cubit->state().labels.contains(u"a"_s), c.stored > 0) << c.count;
        // value() gives 0 for a missing key, which is why one number can describe both a stored
        // count and no entry.
        EXPECT_EQ(cubit->state().labels.value(u"a"_s), c.stored) << c.count;
    }

    // The last case above left "a" without an entry, so only these two counts add up: 2 + 3 = 5.
    // They are set in the reverse of list order on purpose, for the order check on the entries.
    cubit->setLabels(u"d"_s, 2);
    cubit->setLabels(u"a"_s, 3);
    EXPECT_EQ(cubit->state().total(), 5);
    const QList<BarcodeEntry> entries = cubit->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).item.id, u"a"_s) << "in list order, not in the order counts were typed";
    EXPECT_EQ(entries.at(0).count, 3);
    EXPECT_EQ(entries.at(1).count, 2);
}

TEST_F(Barcode, ScreenCountsWhatIsTypedAndPreviewsTheEntries)
{
    QList<BarcodeEntry> previewed;
    // Starts as true so that the false expected at the end can only have come through the
    // callback.
    bool priced = true;
    // The window is the screen's parent and must be declared first: locals are destroyed in
    // reverse order, so the screen goes before a parent that would otherwise try to delete it.
    QWidget window;
    auto cubit = std::make_shared<BarcodeCubit>(backend.items);
    BarcodeGeneratorScreen screen(
        cubit,
        [&](QList<BarcodeEntry> entries, bool showPrice) {
            previewed = entries;
            priced = showPrice;
        },
        &window);
    window.show();
    // The count fields exist only once the items have arrived, so nothing can be looked up or
    // typed before this wait.
    ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<QLineEdit *>(u"labels:d"_s) != nullptr; }));
    auto *button = screen.findChild<QPushButton *>(u"preview"_s);
    EXPECT_EQ(button->text(), u"Enter label counts"_s);
    EXPECT_FALSE(button->isEnabled());

    auto *rice = screen.findChild<QLineEdit *>(u"labels:a"_s);
    auto *sugar = screen.findChild<QLineEdit *>(u"labels:d"_s);
    EXPECT_EQ(rice->accessibleName(), u"Labels for Basmati Rice"_s);
    auto *riceWhy = screen.findChild<QLabel *>(u"labelsMessage:a"_s);
    auto *sugarWhy = screen.findChild<QLabel *>(u"labelsMessage:d"_s);
    ASSERT_TRUE(riceWhy && sugarWhy) << "a count that gives no labels says why under its box";
    struct Case
    {
        QString rice;
        QString sugar;
        QString button;
        QString riceWhy;
        QString sugarWhy;
    };
    const QString notANumber = u"Labels must be a number"_s;
    // The button shows the total of the usable counts. "600" counts as 500 though the field still
    // reads 600, " 4 " is trimmed to 4, and "2.0" is taken as 2 while "2.5" is refused. A bad
    // count adds nothing and leaves the other field's count standing, so "abc" with " 4 " previews
    // 4 labels. Zero and an empty field give no labels and no message.
    for (const Case &c : {
             Case {u"3"_s, u"2"_s, u"Preview 5 labels"_s, {}, {}},
             Case {u"600"_s, u""_s, u"Preview 500 labels"_s, {}, {}},
             Case {u"abc"_s, u" 4 "_s, u"Preview 4 labels"_s, notANumber, {}},
             Case {u"-2"_s, u"0"_s, u"Enter label counts"_s, u"Labels cannot be negative"_s, {}},
             // A stray key after a count: the count gives no labels, and the box says so.
             Case {u"3"_s, u"2?"_s, u"Preview 3 labels"_s, {}, notANumber},
             Case {u"2.5"_s, u"2.0"_s, u"Preview 2 labels"_s, u"Labels must be a whole number"_s, {}},
         }) {
        // Both fields are replaced in every case, so no count is carried over from the case
        // before.
        retype(rice, c.rice);
        retype(sugar, c.sugar);
        EXPECT_EQ(button->text(), c.button) << c.rice.toStdString() << "/" << c.sugar.toStdString();
        EXPECT_EQ(rice->text(), c.rice) << "the field keeps what was typed";
        EXPECT_EQ(riceWhy->text(), c.riceWhy) << c.rice.toStdString();
        EXPECT_EQ(sugarWhy->text(), c.sugarWhy) << c.sugar.toStdString();
    }

    retype(rice, u"1"_s);
    retype(sugar, u"4"_s);
    // One click turns prices off, since the box starts ticked. The check on priced at the end
    // shows that the choice reaches the preview as well as the state.
    screen.findChild<QCheckBox *>(u"showPrice"_s)->click();
    EXPECT_FALSE(cubit->state().showPrice);
    // With the program's keys on, Enter and Down move to the next count and Up to the one above; Enter in
    // the last count previews.
    test::ProgramKeys keys;
    // focusWidget() answers for the active window only, so the window has to be active before the
    // focus checks below mean anything.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rice->setFocus();
    QTest::keyClick(rice, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sugar);
    EXPECT_TRUE(previewed.isEmpty()) << "Enter in a count that is not the last moves on";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rice);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sugar);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sugar) << "Down in the last count stays";
    EXPECT_EQ(rice->text(), u"1"_s);
    EXPECT_EQ(sugar->text(), u"4"_s);
    EXPECT_TRUE(previewed.isEmpty());
    // Nothing has been previewed up to here, so the entries checked next, 1 and 4 labels, come
    // from this one key.
    QTest::keyClick(sugar, Qt::Key_Return);
    keys.shortcuts.uninstall();
    ASSERT_EQ(previewed.size(), 2);
    EXPECT_EQ(previewed.at(0).item.id, u"a"_s);
    EXPECT_EQ(previewed.at(0).count, 1);
    EXPECT_EQ(previewed.at(1).count, 4);
    EXPECT_FALSE(priced);
}

// From the keyboard alone: Ctrl+P previews the counted labels, and the Preview button is reached with
// Shift+Tab from the counts and pressed with Enter.
TEST_F(Barcode, CtrlPAndTheTabbedPreviewButtonPreviewTheLabels)
{
    int previews = 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Created without a parent and on the heap because adding it to the layout hands it to the
    // window, which then deletes it.
    auto *screen = new BarcodeGeneratorScreen(std::make_shared<BarcodeCubit>(backend.items),
                                              [&](QList<BarcodeEntry>, bool) { ++previews; });
    layout->addWidget(screen);
    test::ProgramKeys keys;
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QLineEdit *>(u"labels:d"_s) != nullptr; }));
    auto *sugar = screen->findChild<QLineEdit *>(u"labels:d"_s);
    // A count has to be there first: without one the button is disabled, and Tab passes over a
    // disabled button.
    retype(sugar, u"2"_s);
    sugar->setFocus();
    QTest::keyClick(sugar, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(previews, 1) << "Ctrl+P previews";

    auto *button = screen->findChild<QPushButton *>(u"preview"_s);
    // Six steps at most, so a button that cannot be reached fails the check below and does not
    // loop for ever. Qt reports Shift+Tab as Backtab with Shift held.
    for (int i = 0; i < 6 && QApplication::focusWidget() != button; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);
    // The exact number matters: Ctrl+P, Return and Space must add one preview each, so a key
    // handled twice would show as an extra count.
    EXPECT_EQ(previews, 2);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(previews, 3);
    keys.shortcuts.uninstall();
}

TEST_F(Barcode, ScreenShowsEmptyAndFailedLoads)
{
    // The answer holds items, but none with a code. The empty state therefore depends on what is
    // left after filtering, not on an empty answer.
    backend.service.on("GET", u"/items"_s, FakeAnswer::json(QJsonArray {kItems.at(1), kItems.at(2)}));
    {
        BarcodeGeneratorScreen screen(std::make_shared<BarcodeCubit>(backend.items), {});
        ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<EmptyState *>() != nullptr; }));
        EXPECT_EQ(screen.findChild<EmptyState *>()->title(), u"No items with an item code"_s);
    }
    backend.service.on("GET", u"/items"_s, FakeAnswer::error(500, u"Server down"_s));
    BarcodeGeneratorScreen screen(std::make_shared<BarcodeCubit>(backend.items), {});
    ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<ErrorRetry *>() != nullptr; }));
    EXPECT_TRUE(screen.findChild<ErrorRetry *>()->message().contains(u"Server down"_s));
    // The good answer is put in only after the error is on show, so the fields waited for below
    // can come only from the retry.
    backend.service.on("GET", u"/items"_s, FakeAnswer::json(kItems));
    screen.findChild<ErrorRetry *>()->actionButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return screen.findChild<QLineEdit *>(u"labels:a"_s) != nullptr; }));
}

TEST(BarcodeSheet, LabelsSitInThreeColumnsAndEightRowsPerA4Page)
{
    struct Case
    {
        int index;
        int page;
        double x;
        double y;
    };
    // A page holds 24 labels, filled row by row. Columns are 184 apart and rows 92, starting at
    // 24, which leaves gaps of 8 around boxes of 176 by 84. Index 23 is column 2, row 7: x = 24 +
    // 2 * 184 = 392 and y = 24 + 7 * 92 = 668. Index 24 starts again at the top left of page 1.
    for (const Case &c : {Case {0, 0, 24, 24}, Case {2, 0, 392, 24}, Case {3, 0, 24, 116},
                          Case {23, 0, 392, 668}, Case {24, 1, 24, 24}}) {
        const BarcodeLabelPlace place = barcodeLabelPlace(c.index);
        EXPECT_EQ(place.page, c.page) << c.index;
        EXPECT_DOUBLE_EQ(place.box.x(), c.x) << c.index;
        EXPECT_DOUBLE_EQ(place.box.y(), c.y) << c.index;
        EXPECT_DOUBLE_EQ(place.box.width(), 176);
        EXPECT_DOUBLE_EQ(place.box.height(), 84);
    }
}

TEST(BarcodeSheet, PrintsNamesCodesAndPricesWithBaseFontsOnly)
{
    // The first entry fills page one exactly, so the second entry's single label has to open page
    // two.
    const QList<BarcodeEntry> entries {
        {product(u"a"_s, u"Basmati Rice"_s, u"RICE-01"_s, 45), 24},
        {product(u"b"_s, u"Chai \u091A\u093E\u092F"_s, u"8901234"_s, 1250), 1}};
    const test::PdfProbe pdf(buildBarcodeSheet(entries, true));
    EXPECT_EQ(pdf.pageCount(), 2) << "24 labels fill the first page";
    // A4 in points, 72 to the inch: 210 by 297 mm.
    EXPECT_NEAR(pdf.pageSize(0).width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.pageSize(0).height(), 841.89, 0.5);
    EXPECT_EQ(pdf.title(), u"Barcode labels"_s);
    // The probe's text() counts pages from 1, while pageSize(), codes() and render() count from 0.
    EXPECT_EQ(pdf.text(1).count(u"Basmati Rice"_s), 24);
    EXPECT_EQ(pdf.text(1).count(u"Rs. 45.00"_s), 24);
    // The name ends in three Devanagari characters, which the base fonts cannot show. Each is
    // printed as one question mark.
    for (const QString &line : {u"Chai ???"_s, u"8901234"_s, u"Rs. 1250.00"_s})
        EXPECT_TRUE(pdf.text(2).contains(line)) << line.toStdString();

    const QString fonts = pdf.fonts();
    EXPECT_TRUE(fonts.contains(u"Helvetica-Bold"_s)) << fonts.toStdString();
    // The space after the name keeps Helvetica-Bold from satisfying this check too.
    EXPECT_TRUE(fonts.contains(u"Helvetica "_s)) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(u" yes "_s)) << "no font file embedded:\n" << fonts.toStdString();

    // PDF units are 1/72 inch, so this scale draws the page at 300 dots per inch for the scanner.
    const double dpi300 = 300.0 / 72;
    EXPECT_EQ(pdf.codes(0, dpi300), QStringList {u"RICE-01"_s}) << "the scanner reports equal codes once";
    EXPECT_EQ(pdf.codes(1, dpi300), QStringList {u"8901234"_s});

    // The label's border: light grey on its left edge, white just outside it.
    const QImage page = pdf.render(0, 2);
    // The page is drawn at scale 2, so label 23's left edge at x = 392 lies at pixel 784, and its
    // middle at y = 710 at pixel 1420. Six pixels to the left is 3 points, well inside the 8 point
    // gap between labels.
    const BarcodeLabelPlace last = barcodeLabelPlace(23);
    const QPoint edge(qRound(last.box.left() * 2), qRound(last.box.center().y() * 2));
    EXPECT_LT(qGray(page.pixel(edge)), 235);
    EXPECT_GT(qGray(page.pixel(edge)), 120);
    EXPECT_EQ(qGray(page.pixel(edge - QPoint(6, 0))), 255);
}

TEST(BarcodeSheet, WithoutPricesTheLabelsCarryNoPriceAndStillScan)
{
    // The codes cover a long one, a single character, and one with lower case, a slash and a
    // space. All three items have a price, so a missing "Rs." is due to the flag alone.
    const QList<BarcodeEntry> entries {
        {product(u"a"_s, u"A very long product name that cannot fit on one label line"_s,
                 u"LONG-CODE-000123"_s, 45),
         1},
        {product(u"b"_s, u"Salt"_s, u"S"_s, 10), 1},
        {product(u"c"_s, u"Tea"_s, u"tea/leaf 250g"_s, 99.5), 1}};
    const test::PdfProbe pdf(buildBarcodeSheet(entries, false));
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_FALSE(pdf.text().contains(u"Rs."_s));
    // These are the last words of the long name, so they are the first to go when it is cut.
    EXPECT_FALSE(pdf.text().contains(u"label line"_s)) << "the name is cut to one line";
    QStringList codes = pdf.codes(0, 300.0 / 72);
    // Sorted so that the check does not depend on the order in which the scanner finds the codes.
    codes.sort();
    EXPECT_EQ(codes, (QStringList {u"LONG-CODE-000123"_s, u"S"_s, u"tea/leaf 250g"_s}))
        << "each code decodes";
}

// The contrast of two colours as a reader sees it (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
    // weights add up to 1, so white gives 1 and black 0, and their contrast is 1.05 / 0.05 = 21.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger over the smaller makes the order of the two colours irrelevant and keeps
    // the result at 1 or more.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of an icon's inked pixels (the most opaque one).
QColor inkOf(const QIcon &icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(QSize(32, 32), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edge pixels are less opaque and lose to the solid strokes. Among equally
            // opaque pixels the first one found stays, and a wholly transparent icon leaves the
            // colour invalid.
            if (c.alpha() > alpha) {
                alpha = c.alpha();
                ink = c;
            }
        }
    }
    return ink;
}

// The print icon of the filled Preview button stands out of the accent fill, and out of the grey fill
// while the button waits for counts.
TEST_F(Barcode, ThePreviewButtonsPrintIconStandsOutOfItsFill)
{
    BarcodeGeneratorScreen screen(std::make_shared<BarcodeCubit>(backend.items),
                                  [](QList<BarcodeEntry>, bool) {});
    ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<QLineEdit *>(u"labels:a"_s) != nullptr; }));
    auto *button = screen.findChild<QPushButton *>(u"preview"_s);
    ASSERT_FALSE(button->icon().isNull());
    // The icon is asked for each mode directly, so both looks can be measured without typing a
    // count to enable the button.
    const QColor ink = inkOf(button->icon(), QIcon::Normal);
    EXPECT_GE(contrast(ink, AppColors::primary()), 3.0)
        << ink.name().toStdString() << " on " << AppColors::primary().name().toStdString();
    const QColor waiting = inkOf(button->icon(), QIcon::Disabled);
    EXPECT_GE(contrast(waiting, AppColors::hairline()), 2.0) << waiting.name().toStdString();
}

// Fills the preview screen's need for file dialogs without opening one. Neither method calls back,
// so a caller waiting for a picked file would get no answer.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// Forty labels take two pages: the first holds all 20 of rice and 4 of sugar, the second the other
// 16 of sugar. The printing tests count on these numbers.
QList<BarcodeEntry> fortyLabels()
{
    return {{product(u"a"_s, u"Basmati Rice 5kg"_s, u"RICE-01"_s, 45), 20},
            {product(u"d"_s, u"Sugar 1kg"_s, u"8901234"_s, 1250), 20}};
}

// The sheet is built on a worker: the window's event loop turns while it is made.
TEST(BarcodeSheet, IsBuiltWhileTheWindowKeepsAnswering)
{
    QSemaphore turned;
    // Queued before the build starts, but it can fire only when the window's event loop turns. The
    // worker waits for it below, so a build that blocked the window would run into the timeout and
    // leave answered false.
    QTimer::singleShot(0, qApp, [&] { turned.release(); });
    // These are written from the progress callback on the worker and read here, hence the atomics.
    std::atomic<bool> offTheWindowsThread = false;
    std::atomic<bool> answered = false;
    std::atomic<int> calls = 0;
    const RenderedPdf sheet = test::runTask(renderBarcodeSheet(fortyLabels(), true, [&](int done, int total) {
        // Only the first progress call waits. The timer releases the semaphore once, so a second
        // wait would last the full 30 seconds.
        if (calls++ == 0) {
            offTheWindowsThread = QThread::currentThread() != qApp->thread();
            // Only breaks the deadlock of a sheet built on the window's thread.
            answered = turned.tryAcquire(1, 30000);
        }
        EXPECT_LE(done, total);
    }));
    EXPECT_TRUE(offTheWindowsThread);
    EXPECT_TRUE(answered) << "the window's timer fired while the sheet was being built";
    EXPECT_EQ(sheet.fileName, u"barcode-labels.pdf"_s);
    EXPECT_EQ(test::PdfProbe(sheet.bytes).pageCount(), 2);
    // Besides the bytes, the sheet carries a painter that can draw its pages again. The printing
    // tests below wrap that painter.
    ASSERT_TRUE(sheet.pages);
    EXPECT_EQ(sheet.pages->pageCount, 2);
}

// Printing a page of labels from the preview: the pages go to the printer as text and bars from a worker
// while the window answers and shows how far it has come, and the printed file is small and still scans.
TEST(BarcodeSheet, PrintsAsTextAndBarsThatScanWhileTheWindowAnswers)
{
    Router router({Route {u"/"_s, u"/"_s}, Route {u"/barcode"_s, u"/barcode"_s}},
                  [](const RouteMatch &) { return std::nullopt; });
    router.go(u"/barcode"_s);
    NoFileDialogs dialogs;
    QSemaphore turned;
    std::atomic<bool> offTheWindowsThread = true;
    std::atomic<bool> answered = true;
    PdfPreviewSpec spec;
    spec.title = u"Barcode Labels"_s;
    spec.backPath = u"/barcode"_s;
    // The sheet's own painter, watched: the first page waits for a turn of the window's event loop.
    spec.render = [&](std::optional<QString>) -> QCoro::Task<RenderedPdf> {
        RenderedPdf sheet = co_await renderBarcodeSheet(fortyLabels(), true);
        if (sheet.pages) {
            // A copy of the painter with only paint replaced, so the page count stays as it was.
            // The lambda holds the original painter in inner, which keeps it alive after
            // sheet.pages is pointed at the copy.
            auto watched = std::make_shared<PdfPagePainter>(*sheet.pages);
            watched->paint = [&, inner = sheet.pages](QPainter &painter, int page) {
                if (page == 0) {
                    offTheWindowsThread = QThread::currentThread() != qApp->thread();
                    // The timer belongs to qApp, so it fires on the window's thread while this
                    // thread waits on the next line. The semaphore is released only if the window
                    // is still handling events during the printout.
                    QTimer::singleShot(0, qApp, [&] { turned.release(); });
                    answered = turned.tryAcquire(1, 30000); // only breaks a deadlock
                }
                inner->paint(painter, page);
            };
            sheet.pages = watched;
        }
        co_return sheet;
    };
    PdfPreviewScreen page(spec, router, dialogs);
    page.show();
    ASSERT_TRUE(test::waitUntil([&] { return page.cubit().state().status == LoadStatus::success; }));
    // Collects the progress after each change, as pages done and pages in all. An empty value
    // means that no printout is running. Connecting after the load keeps the changes made by
    // loading out of the list.
    QList<std::optional<std::pair<int, int>>> seen;
    QObject::connect(&page.cubit(), &HolderBase::changed, &page,
                     [&] { seen << page.cubit().state().printing; });

    QTemporaryDir dir;
    const QString printed = dir.filePath(u"printed.pdf"_s);
    page.printButton()->click();
    // The dialog is already open, yet click() has returned, so the test can set up its printer and
    // accept it from code.
    auto *print = page.findChild<QPrintDialog *>();
    ASSERT_NE(print, nullptr);
    // Output goes to a PDF file, so no real printer is involved. Both settings must be made before
    // the dialog is accepted, because that starts the printout.
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(printed);
    print->done(QDialog::Accepted);
    // The printout has ended when the latest recorded progress is empty. The first check keeps an
    // empty list from counting as the end.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty() && !seen.last(); }, 60000));
    EXPECT_TRUE(offTheWindowsThread);
    EXPECT_TRUE(answered) << "the window's timer fired while the labels printed";
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), std::make_pair(0, 2)) << "the page says the printout has started";
    EXPECT_FALSE(page.printingNote()->isVisible());
    EXPECT_TRUE(page.printButton()->isEnabled());

    QFile file(printed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfProbe pdf(file.readAll());
    ASSERT_EQ(pdf.pageCount(), 2);
    // A page drawn as a picture at the printer's resolution runs to megabytes.
    EXPECT_LT(pdf.bytes.size(), 120 * 1024);
    EXPECT_EQ(pdf.pictureCount(), 0);
    EXPECT_EQ(pdf.text(1).count(u"Basmati Rice 5kg"_s), 20);
    EXPECT_EQ(pdf.text(1).count(u"Rs. 45.00"_s), 20);
    EXPECT_EQ(pdf.text(2).count(u"Sugar 1kg"_s), 16);
    QStringList codes = pdf.codes(0, 300.0 / 72);
    codes.sort();
    EXPECT_EQ(codes, (QStringList {u"8901234"_s, u"RICE-01"_s}));
    EXPECT_EQ(pdf.codes(1, 300.0 / 72), QStringList {u"8901234"_s});
}

// Closing the preview while its labels print: the printout runs to its end on the worker, and nothing is
// told to the page that went.
TEST(BarcodeSheet, ClosingThePreviewWhileItPrintsLetsThePrintoutFinish)
{
    Router router({Route {u"/"_s, u"/"_s}, Route {u"/barcode"_s, u"/barcode"_s}},
                  [](const RouteMatch &) { return std::nullopt; });
    router.go(u"/barcode"_s);
    NoFileDialogs dialogs;
    // One semaphore tells the test that the worker has reached the first page, the other holds it
    // there until the preview is gone. Both are declared before the page and outlive it, since the
    // worker still uses them after the page is destroyed.
    QSemaphore started;
    QSemaphore go;
    PdfPreviewSpec spec;
    spec.title = u"Barcode Labels"_s;
    spec.backPath = u"/barcode"_s;
    spec.render = [&](std::optional<QString>) -> QCoro::Task<RenderedPdf> {
        RenderedPdf sheet = co_await renderBarcodeSheet(fortyLabels(), true);
        auto held = std::make_shared<PdfPagePainter>(*sheet.pages);
        held->paint = [&, inner = sheet.pages](QPainter &painter, int page) {
            if (page == 0) {
                started.release();
                go.tryAcquire(1, 30000); // only breaks a deadlock
            }
            inner->paint(painter, page);
        };
        sheet.pages = held;
        co_return sheet;
    };
    // Held by pointer so that the test can destroy the page in the middle of the printout.
    auto page = std::make_unique<PdfPreviewScreen>(spec, router, dialogs);
    ASSERT_TRUE(test::waitUntil([&] { return page->cubit().state().status == LoadStatus::success; }));
    QTemporaryDir dir;
    const QString printed = dir.filePath(u"printed.pdf"_s);
    page->printButton()->click();
    auto *print = page->findChild<QPrintDialog *>();
    ASSERT_NE(print, nullptr);
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(printed);
    print->done(QDialog::Accepted);
    // Polls without blocking, so the window's events go on being handled until the worker is
    // inside the first page.
    ASSERT_TRUE(test::waitUntil([&] { return started.tryAcquire(); }));
    // The order matters: the page is destroyed while the worker is held, and only then is the
    // worker let go. Released first, the printout could end before the page was closed, and the
    // test would show nothing.
    page.reset();
    go.release();
    // With the page gone there is no state left to watch, so the file itself is polled. A PDF
    // closes with the %%EOF marker, which tells a finished file from one still being written.
    // Trimming removes a line break after it.
    const auto whole = [&] {
        QFile file(printed);
        return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF");
    };
    ASSERT_TRUE(test::waitUntil(whole, 60000));
    QFile file(printed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const test::PdfProbe pdf(file.readAll());
    EXPECT_EQ(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.text(2).count(u"Sugar 1kg"_s), 16);
    // Queued calls are delivered only when events are processed, so this lets a late one arrive
    // while the test is still running.
    QCoreApplication::processEvents(); // the finished note, for a page that is gone
}

} // namespace
} // namespace orvane
