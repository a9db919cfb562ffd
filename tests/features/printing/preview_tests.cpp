/*
 * Tests the PDF preview at three levels: the cubit that holds its state, the screen built on it,
 * and the specs that describe what is previewed. Most tests replace the real rendering with a
 * scripted one that records the layouts asked for and can be slow or fail on demand. A layout
 * choice goes from the menu to the cubit, then to the renderer, and comes back as a state holding
 * a file name and bytes or an error. Screen tests share a fixture with a router and a fake save
 * dialog, and wait for loading to end before they check results.
 */
#include "core/api_exception.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/router.h"
#include "data/models/invoice_kind.h"
#include "features/printing/direct_print_button.h"
#include "features/printing/pdf/print_render.h"
#include "features/printing/pdf_preview_cubit.h"
#include "features/printing/pdf_preview_screen.h"
#include "features/printing/printing_pages.h"
#include "shared/file_dialogs.h"
#include "shared/pdf/pdf_flow_document.h"
#include "support/memory_secure_store.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroTimer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane {
namespace {

// A small real PDF to stand for any printout.
QByteArray onePagePdf();

// A renderer whose layouts take the time given, counting its calls; "broken" fails once.
struct ScriptedRenderer
{
    // Milliseconds by layout name; a layout not listed takes 1 ms, so a render still suspends and
    // the loading state can be seen.
    QMap<QString, int> delayMs;
    QList<QString> calls;
    int failuresLeft = 0;

    // The returned function keeps a plain pointer to this object, which must therefore outlive any
    // cubit or screen still rendering with it.
    PdfPreviewCubit::Renderer renderer()
    {
        return [this](std::optional<QString> layout) {
            return render(this, layout.value_or(u"none"_s));
        };
    }

    // A static coroutine with its arguments by value: the layout name is kept in the coroutine's
    // own frame and stays valid after the lambda that started it has returned.
    static QCoro::Task<RenderedPdf> render(ScriptedRenderer *self, QString layout)
    {
        self->calls << layout;
        // The failure is claimed before the wait, so with overlapping renders it belongs to the
        // one that started first, not to the one that finishes first.
        const bool fail = self->failuresLeft > 0;
        if (fail)
            --self->failuresLeft;
        co_await QCoro::sleepFor(std::chrono::milliseconds(self->delayMs.value(layout, 1)));
        if (fail)
            throw ApiException(u"The server is busy."_s);
        co_return RenderedPdf {u"sale-INV-7-"_s + layout + u".pdf"_s, onePagePdf()};
    }
};

QByteArray onePagePdf()
{
    // Built once and kept, so repeated calls give identical bytes. The save test relies on this
    // when it compares the written file with a fresh call.
    static const QByteArray pdf = [] {
        pdf::FlowDocument doc({});
        doc.add(pdf::text(u"Sale INV-7"_s, PdfTextStyle {}));
        return doc.render();
    }();
    return pdf;
}

// --- the holder

TEST(PdfPreviewCubit, ResultOfALayoutNoLongerChosenIsDropped)
{
    ScriptedRenderer script;
    // The first render is the slow one: thermal ends after about 5 ms, classic after about 150 ms,
    // when its layout is no longer chosen. The 300 ms wait below covers both.
    script.delayMs = {{u"classic"_s, 150}, {u"thermal"_s, 5}};
    auto cubit = std::make_shared<PdfPreviewCubit>(script.renderer(), u"classic"_s);
    QList<PdfPreviewState> seen;
    // Connected before the first load, so a classic result that appeared only briefly would be
    // recorded too, not just the final state.
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(), [&] { seen << cubit->state(); });
    // Neither task is waited for here; the layout has to change while the classic render is still
    // sleeping.
    auto first = cubit->load();
    auto second = cubit->layoutChanged(u"thermal"_s);
    QCoro::waitFor(QCoro::sleepFor(300ms));
    EXPECT_EQ(script.calls, (QList<QString> {u"classic"_s, u"thermal"_s}));
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    EXPECT_EQ(cubit->state().layout, u"thermal"_s);
    EXPECT_EQ(cubit->state().fileName, u"sale-INV-7-thermal.pdf"_s);
    for (const PdfPreviewState &s : seen)
        EXPECT_NE(s.fileName, u"sale-INV-7-classic.pdf"_s); // the late classic render never showed
}

TEST(PdfPreviewCubit, TheShownLayoutIsNotRenderedAgain)
{
    ScriptedRenderer script;
    auto cubit = std::make_shared<PdfPreviewCubit>(script.renderer(), u"modern"_s);
    test::runTask(cubit->load());
    ASSERT_EQ(cubit->state().status, LoadStatus::success);
    // The layout is already shown with success, so a second entry in the calls would mean it had
    // been rendered again.
    test::runTask(cubit->layoutChanged(u"modern"_s));
    EXPECT_EQ(script.calls, (QList<QString> {u"modern"_s}));
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
}

TEST(PdfPreviewCubit, FailureShowsTheMessageAndRetryRendersTheSameLayout)
{
    ScriptedRenderer script;
    // One failure is enough: the first load uses it up and the second goes through.
    script.failuresLeft = 1;
    auto cubit = std::make_shared<PdfPreviewCubit>(script.renderer(), u"thermal"_s);
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, u"The server is busy."_s);
    // No render has succeeded yet, so the state still carries its fallback name.
    EXPECT_EQ(cubit->state().fileName, u"document.pdf"_s);
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    EXPECT_EQ(cubit->state().fileName, u"sale-INV-7-thermal.pdf"_s);
    // Success has to clear the earlier message as well as set the new name.
    EXPECT_EQ(cubit->state().error, std::nullopt);
    EXPECT_EQ(script.calls, (QList<QString> {u"thermal"_s, u"thermal"_s}));
}

TEST(PdfPreviewCubit, ClosedHolderPublishesNothing)
{
    ScriptedRenderer script;
    script.delayMs = {{u"classic"_s, 50}};
    auto cubit = std::make_shared<PdfPreviewCubit>(script.renderer(), u"classic"_s);
    auto task = cubit->load();
    int changes = 0;
    // Connected after load() has begun, so the change to loading is not counted and the expected
    // number is zero.
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(), [&] { ++changes; });
    cubit->close();
    // The render sleeps 50 ms and ends well inside this wait, after the close. Its result must
    // leave the state as it was, still loading.
    QCoro::waitFor(QCoro::sleepFor(120ms));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(cubit->state().status, LoadStatus::loading);
}

// --- the page

// Saves go to the path the test names; the suggested name is kept.
class SavingDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &suggested, QWidget *, Picked picked) override
    {
        suggestedNames << suggested;
        // An empty path acts as a cancelled dialog: the callback is not run. Otherwise it runs
        // before saveFile returns, so a test must set the path before it clicks Save.
        if (!path.isEmpty())
            picked(path);
    }
    QString path;
    QStringList suggestedNames;
};

// Holds what a screen is given by reference or pointer. The screens are locals of the test bodies,
// so they are destroyed before the renderer, dialogs and router they use.
class PreviewPageTest : public ::testing::Test
{
protected:
    PreviewPageTest()
        : router({Route {u"/"_s, u"/"_s}, Route {u"/sale-invoices"_s, u"/sale-invoices"_s},
                  Route {u"/sale-invoices/:id/edit"_s, u"/sale-invoices/:id/edit"_s},
                  Route {u"/sale-invoices/:id/preview"_s, u"/sale-invoices/:id/preview"_s}},
                 [](const RouteMatch &) { return std::nullopt; })
    { }

    // Takes the real sale invoice spec, with its menu, paths and title, and replaces only the
    // rendering, which is why empty print sources are enough. Without a layout the firm's style,
    // "minimal", is the one opened.
    PdfPreviewSpec saleSpec(std::optional<QString> layout = std::nullopt)
    {
        PdfPreviewSpec spec = invoicePreviewSpec(InvoiceKind::of(u"sale"_s), u"inv-7"_s, std::move(layout),
                                                 u"minimal"_s, PrintSources {});
        spec.render = script.renderer();
        return spec;
    }

    // True as soon as loading ends, whether in success or failure, so a test that cares which one
    // it was has to check the status itself.
    bool settled(PdfPreviewScreen &page)
    {
        return test::waitUntil([&] { return page.cubit().state().status != LoadStatus::loading; });
    }

    ScriptedRenderer script;
    SavingDialogs dialogs;
    Router router;
};

TEST_F(PreviewPageTest, OpensOnTheFirmStyleAndSwitchesLayoutsFromTheMenu)
{
    PdfPreviewScreen page(saleSpec(), router, dialogs);
    page.show();
    ASSERT_TRUE(settled(page));
    QComboBox *menu = page.layoutMenu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (int i = 0; i < menu->count(); ++i)
        labels << menu->itemText(i);
    EXPECT_EQ(labels,
              (QStringList {u"A4 · Classic"_s, u"A4 · Modern"_s, u"A4 · Minimal"_s, u"Thermal receipt"_s}));
    EXPECT_EQ(menu->currentText(), u"A4 · Minimal"_s);
    EXPECT_EQ(page.document()->pageCount(), 1);
    EXPECT_TRUE(page.printButton()->isEnabled());
    EXPECT_NE(page.editButton(), nullptr);

    menu->setCurrentIndex(3);
    // Setting the index in code does not emit activated(), which Qt reserves for a choice made by
    // the user, so the signal is sent by hand.
    Q_EMIT menu->activated(3);
    // Checked before the event loop runs again: the button must go off with the choice itself, not
    // when the new pages arrive.
    EXPECT_FALSE(page.printButton()->isEnabled()); // the old pages go while the new layout renders
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page.cubit().state().fileName, u"sale-INV-7-thermal.pdf"_s);
    EXPECT_EQ(script.calls, (QList<QString> {u"minimal"_s, u"thermal"_s}));
}

// A page image rendered for a layout no longer shown never reaches the screen. The view renders its pages on
// a thread of its own; an answer of the earlier layout that came in after the next layout's pages had been
// loaded was kept as the page, and the preview showed one style while the menu named another.
TEST_F(PreviewPageTest, ALateImageOfAnEarlierLayoutNeverShows)
{
    PdfPreviewSpec spec = saleSpec(u"classic"_s);
    // Each layout its own printout.
    spec.render = [](std::optional<QString> layout) -> QCoro::Task<RenderedPdf> {
        // There is no wait in this renderer, and the layout name is part of the page text, so the
        // printouts really differ between layouts.
        pdf::FlowDocument doc({});
        doc.add(pdf::text(u"Sale INV-7 "_s + layout.value_or(QString()), PdfTextStyle {}));
        RenderedPdf rendered {u"sale-INV-7-"_s + layout.value_or(QString()) + u".pdf"_s, doc.render()};
        co_return rendered;
    };
    PdfPreviewScreen page(std::move(spec), router, dialogs);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(settled(page));
    // A guarded pointer, because the screen may destroy this renderer when the layout changes; it
    // then turns null instead of dangling.
    QPointer<QPdfPageRenderer> earlier = page.view()->findChild<QPdfPageRenderer *>();
    ASSERT_FALSE(earlier.isNull());
    QSize asked;
    // Notes the size the view really asked for, so that the false answer sent later has the same
    // size as a genuine one and is not turned away for that reason.
    QObject::connect(
        earlier, &QPdfPageRenderer::pageRendered, &page,
        [&asked](int, QSize size, const QImage &, QPdfDocumentRenderOptions, quint64) { asked = size; });
    page.view()->viewport()->update();
    ASSERT_TRUE(test::waitUntil([&] { return asked.isValid(); })) << "the first layout's page is drawn";

    QComboBox *menu = page.layoutMenu();
    menu->setCurrentIndex(1);
    Q_EMIT menu->activated(1);
    ASSERT_TRUE(settled(page));
    ASSERT_EQ(page.cubit().state().fileName, u"sale-INV-7-modern.pdf"_s);

    // The earlier layout's renderer answers late, with a page that is all red.
    if (!earlier.isNull()) {
        // When the renderer is already gone no late answer can come from it, and this step is
        // skipped; the check for red below still runs.
        QImage stale(asked, QImage::Format_ARGB32);
        stale.fill(Qt::red);
        Q_EMIT earlier->pageRendered(0, asked, stale, QPdfDocumentRenderOptions(), 1);
    }
    // Paints at once, so the grab shows the view as it is after the late answer.
    page.view()->viewport()->repaint();
    const QImage shown = page.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The grab was converted to RGB32, whose pixels read back fully opaque, so they can be
            // compared directly with qRgb(), which also sets full alpha.
            if (shown.pixel(x, y) == qRgb(255, 0, 0))
                ++red;
        }
    }
    EXPECT_EQ(red, 0) << "the earlier layout's late page is on screen";
}

// The receipt-printer button stands in the app bar whenever the receipt layout is chosen: while it renders,
// after a failed render and with its pages; never on another layout.
TEST_F(PreviewPageTest, TheReceiptPrinterSitsInTheBarWheneverTheReceiptLayoutIsChosen)
{
    test::MemorySecureStore secrets;
    PdfPreviewSpec spec = saleSpec(u"thermal"_s);
    spec.secrets = &secrets;
    // Long enough for the checks made right after show() to find the first render still running.
    script.delayMs.insert(u"thermal"_s, 300);
    script.failuresLeft = 1;
    PdfPreviewScreen page(std::move(spec), router, dialogs);
    page.resize(900, 600);
    page.show();
    DirectPrintButton *receipt = page.receiptButton();
    ASSERT_NE(receipt, nullptr);
    // The button must stand outside the page view and share a parent with Close, which places it
    // in the bar and not among the pages.
    EXPECT_FALSE(page.view()->isAncestorOf(receipt));
    EXPECT_EQ(receipt->parentWidget(), page.closeButton()->parentWidget()) << "in the app bar";
    ASSERT_EQ(page.cubit().state().status, LoadStatus::loading);
    EXPECT_TRUE(receipt->isVisible()) << "while rendering";
    ASSERT_TRUE(settled(page));
    ASSERT_EQ(page.cubit().state().status, LoadStatus::failure);
    EXPECT_TRUE(receipt->isVisible()) << "after a failed render";

    // The single failure is used up by now, so this load succeeds with the same receipt layout.
    auto retry = page.cubit().load();
    test::runTask(std::move(retry));
    ASSERT_EQ(page.cubit().state().status, LoadStatus::success);
    EXPECT_TRUE(receipt->isVisible());

    page.layoutMenu()->setCurrentIndex(0);
    Q_EMIT page.layoutMenu()->activated(0);
    // Checked twice, first while the A4 layout is still rendering and again once it is done,
    // because the button follows the chosen layout and not the finished pages.
    EXPECT_FALSE(receipt->isVisible()) << "an A4 layout has no receipt printer";
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(receipt->isVisible());
}

// The receipt layout is the one the preview is given, not a name the screen knows.
TEST_F(PreviewPageTest, TheReceiptLayoutIsTheOneGiven)
{
    test::MemorySecureStore secrets;
    PdfPreviewSpec spec = saleSpec(u"roll"_s);
    // The name is added to the menu and also set as the receipt layout. Thermal stays in the menu
    // as an ordinary layout, so choosing it must hide the button.
    spec.layouts.append({u"roll"_s, u"Roll"_s});
    spec.receiptLayout = u"roll"_s;
    spec.secrets = &secrets;
    PdfPreviewScreen page(std::move(spec), router, dialogs);
    page.show();
    ASSERT_TRUE(settled(page));
    ASSERT_NE(page.receiptButton(), nullptr);
    EXPECT_TRUE(page.receiptButton()->isVisible());
    // Menu entries carry the layout's name as their data, so the entry is found without relying on
    // its position or label.
    const int thermal = page.layoutMenu()->findData(u"thermal"_s);
    page.layoutMenu()->setCurrentIndex(thermal);
    Q_EMIT page.layoutMenu()->activated(thermal);
    ASSERT_TRUE(settled(page));
    EXPECT_FALSE(page.receiptButton()->isVisible());

    // Without a receipt layout there is no receipt printer at all.
    PdfPreviewSpec none = saleSpec(u"thermal"_s);
    // The chosen layout and the secure store are still there, so the missing receipt layout is the
    // only thing that can leave out the button. It is decided on construction, with no need to
    // wait for a render.
    none.receiptLayout.reset();
    none.secrets = &secrets;
    PdfPreviewScreen plain(std::move(none), router, dialogs);
    EXPECT_EQ(plain.receiptButton(), nullptr);
}

TEST_F(PreviewPageTest, UnknownLayoutShowsTheMenuHint)
{
    PdfPreviewScreen page(saleSpec(u"dark"_s), router, dialogs);
    ASSERT_TRUE(settled(page));
    // An index of -1 means nothing is selected, which is when a combo box shows its placeholder.
    // The unknown name is still passed to the renderer unchanged.
    EXPECT_EQ(page.layoutMenu()->currentIndex(), -1);
    EXPECT_EQ(page.layoutMenu()->placeholderText(), u"Layout"_s);
    EXPECT_EQ(script.calls, (QList<QString> {u"dark"_s}));
}

TEST_F(PreviewPageTest, SaveWritesTheOfferedNameAndTheBytes)
{
    QTemporaryDir dir;
    // Set before the click, since the fake dialog answers with this path immediately.
    dialogs.path = dir.filePath(u"copy.pdf"_s);
    PdfPreviewScreen page(saleSpec(u"classic"_s), router, dialogs);
    ASSERT_TRUE(settled(page));
    page.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(dialogs.path); }));
    EXPECT_EQ(dialogs.suggestedNames, (QStringList {u"sale-INV-7-classic.pdf"_s}));
    QFile saved(dialogs.path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares the whole file, so a partly written or altered copy fails.
    EXPECT_EQ(saved.readAll(), onePagePdf());
}

TEST_F(PreviewPageTest, FailureOffersRetry)
{
    script.failuresLeft = 1;
    PdfPreviewScreen page(saleSpec(u"classic"_s), router, dialogs);
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page.cubit().state().error, u"The server is busy."_s);
    EXPECT_FALSE(page.saveButton()->isEnabled());
    QPushButton *retry = nullptr;
    for (QPushButton *b : page.findChildren<QPushButton *>()) {
        // The page is not shown in this test, so isVisible() would be false for every button.
        // isVisibleTo() tells whether it would be seen once the page is.
        if (b->text() == u"Retry"_s && b->isVisibleTo(&page))
            retry = b;
    }
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return page.cubit().state().status == LoadStatus::success; }));
    EXPECT_EQ(page.cubit().state().fileName, u"sale-INV-7-classic.pdf"_s);
}

TEST_F(PreviewPageTest, CloseGoesBackOrToTheListAndEditReplacesThePreview)
{
    // Opened directly: Close goes to the kind's list.
    router.go(u"/sale-invoices/inv-7/preview"_s);
    {
        // The preview is the only entry in the router, with nothing to go back to. The block
        // destroys this screen before the next part builds its own.
        PdfPreviewScreen page(saleSpec(u"classic"_s), router, dialogs);
        ASSERT_TRUE(settled(page));
        page.closeButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return router.currentLocation() == u"/sale-invoices"_s; }));
    }
    // Pushed over the list: Close returns to it; Edit takes the preview's place.
    router.push(u"/sale-invoices/inv-7/preview"_s);
    {
        PdfPreviewScreen page(saleSpec(u"classic"_s), router, dialogs);
        ASSERT_TRUE(settled(page));
        page.editButton()->click();
        ASSERT_TRUE(
            test::waitUntil([&] { return router.currentLocation() == u"/sale-invoices/inv-7/edit"_s; }));
        // The list and the edit page make two. Had Edit been pushed over the preview, there would
        // be three.
        EXPECT_EQ(router.stack().size(), 2);
        EXPECT_EQ(router.stack().first().requested, u"/sale-invoices"_s);
    }
}

TEST_F(PreviewPageTest, APreviewNoLongerKeptSaysSoAndClosesHome)
{
    router.go(u"/sale-invoices"_s);
    // The spec keeps its own renderer here, not the scripted one, so the message checked below
    // comes from the spec.
    PdfPreviewScreen page(closedPreviewSpec(), router, dialogs);
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page.cubit().state().error, u"This preview is no longer open. Print again from its page."_s);
    EXPECT_FALSE(page.printButton()->isEnabled());
    page.closeButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return router.currentLocation() == u"/"_s; }));
}

// The page with the program's keyboard layer installed: Ctrl+P prints, Ctrl+E edits, Esc closes.
TEST_F(PreviewPageTest, CommandsFromTheKeyboard)
{
    test::ProgramKeys keys;
    // Opened directly with no list beneath, so Escape at the end has to reach the list through the
    // spec's back path.
    router.go(u"/sale-invoices/inv-7/preview"_s);
    auto page = std::make_unique<PdfPreviewScreen>(saleSpec(u"classic"_s), router, dialogs);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ASSERT_TRUE(settled(*page));
    ASSERT_NE(QApplication::focusWidget(), nullptr);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // Looked up right after the key press: the dialog has to open without blocking and as a child
    // of the page, or the test could not reach it to dismiss it.
    auto *print = page->findChild<QPrintDialog *>();
    ASSERT_NE(print, nullptr);
    print->reject();
    // Deletes a dialog waiting on deleteLater() now, so it cannot interfere with the keys sent
    // next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The dialog took the activation, and window shortcuts need an active window, so the page is
    // made active again first.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->printButton()->setFocus();
    QTest::keyClick(page->printButton(), Qt::Key_F5);
    // One call from opening and one from F5. The renderer notes a call when it starts, so no wait
    // is needed before counting.
    EXPECT_EQ(script.calls.size(), 2); // rendered again
    ASSERT_TRUE(settled(*page));

    page->saveButton()->setFocus();
    QTest::keyClick(page->saveButton(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return router.currentLocation() == u"/sale-invoices"_s; }));
    keys.shortcuts.uninstall();
}

// Ctrl+E edits the previewed document from wherever the focus stands on the page.
TEST_F(PreviewPageTest, TheEditKeyEditsFromEveryControl)
{
    test::ProgramKeys keys;
    router.go(u"/sale-invoices"_s);
    router.push(u"/sale-invoices/inv-7/preview"_s);
    auto page = std::make_unique<PdfPreviewScreen>(saleSpec(u"classic"_s), router, dialogs);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ASSERT_TRUE(settled(*page));
    // The first stop is whatever holds the focus once the page has opened, read here before the
    // loop moves it.
    QList<QWidget *> stops {QApplication::focusWidget(), page->layoutMenu(), page->printButton()};
    for (QWidget *stop : stops) {
        ASSERT_NE(stop, nullptr);
        SCOPED_TRACE(stop->metaObject()->className());
        // Editing replaced the preview in the router, so the starting stack is rebuilt for each
        // stop. The screen itself belongs to the test and stays alive throughout.
        router.go(u"/sale-invoices"_s);
        router.push(u"/sale-invoices/inv-7/preview"_s);
        stop->setFocus();
        QTest::keyClick(stop, Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(
            test::waitUntil([&] { return router.currentLocation() == u"/sale-invoices/inv-7/edit"_s; }));
    }
    keys.shortcuts.uninstall();
}

// Tab reaches Print and Save a copy straight after Close, then the layout menu and Edit, then the pages,
// and Shift+Tab walks back the same way, whatever order other pages of the window have put its focus chain
// in.
TEST_F(PreviewPageTest, TabReachesPrintAndSaveBeforeTheBarsChoices)
{
    test::ProgramKeys keys;
    router.go(u"/sale-invoices"_s);
    router.push(u"/sale-invoices/inv-7/preview"_s);
    auto page = std::make_unique<PdfPreviewScreen>(saleSpec(u"classic"_s), router, dialogs);
    page->resize(1000, 700);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ASSERT_TRUE(settled(*page));
    QList<QWidget *> order;
    order << page->closeButton() << page->printButton() << page->saveButton() << page->layoutMenu()
          << page->editButton() << page->view();
    // Another page of the window reordering its own stops moves these in the chain.
    QWidget::setTabOrder(page->closeButton(), page->printButton());
    // Starts on Close and presses the key once per stop. Six presses give seven entries, the last
    // of which shows that the chain leads back to its start and takes in no other widget.
    const auto walk = [&](Qt::Key key) {
        QList<QWidget *> seen;
        page->closeButton()->setFocus(Qt::TabFocusReason);
        seen << QApplication::focusWidget();
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            seen << QApplication::focusWidget();
        }
        return seen;
    };
    EXPECT_EQ(walk(Qt::Key_Tab), QList<QWidget *>(order) << order.first());
    QList<QWidget *> back(order.crbegin(), order.crend());
    // Reversing the order puts Close last, but the walk starts there, so it is moved to the front:
    // Close, view, Edit, menu, Save, Print, and then Close again.
    back.prepend(back.takeLast());
    EXPECT_EQ(walk(Qt::Key_Backtab), QList<QWidget *>(back) << back.first());
    keys.shortcuts.uninstall();
}

TEST(PaymentPreviewSpec, ReceiptAndVoucherHaveNoLayoutsOrEdit)
{
    // The direction alone picks the title and the list to return to. Only the spec's fields are
    // read, so nothing is rendered and the empty sources do not matter.
    const PdfPreviewSpec in = paymentReceiptSpec(u"in"_s, u"p1"_s, PrintSources {});
    const PdfPreviewSpec out = paymentReceiptSpec(u"out"_s, u"p2"_s, PrintSources {});
    EXPECT_EQ(in.title, u"Payment Receipt"_s);
    EXPECT_EQ(in.backPath, u"/payment-in"_s);
    EXPECT_EQ(out.title, u"Payment Voucher"_s);
    EXPECT_EQ(out.backPath, u"/payment-out"_s);
    for (const PdfPreviewSpec *spec : {&in, &out}) {
        EXPECT_TRUE(spec->layouts.isEmpty());
        EXPECT_FALSE(spec->editPath.has_value());
    }
}

} // namespace
} // namespace orvane
