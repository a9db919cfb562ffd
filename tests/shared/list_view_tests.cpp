/*
 * Drives two list widgets through what a user meets. The first test takes ListCubitView from
 * loading to a failure with a retry button, then to content, where later failures appear as
 * notices over the kept rows. A scripted loader decides the outcome of each load, and the key of
 * the view's switcher tells which stage is shown. The second test checks how PagedListPane orders,
 * pages and lays out records, some of which lack the value they are sorted by.
 */
#include "core/api_exception.h"
#include "shared/error_retry.h"
#include "shared/list_cubit_view.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A loader that fails while `failures` is above zero.
struct Loader
{
    // Goes down by one with each failing call, so a loader made with 1 fails once and then
    // delivers the items.
    int failures = 0;
    QList<QString> items {QStringLiteral("Main godown")};

    // Takes a plain pointer, which the coroutine keeps in its own frame, so the Loader must
    // outlive every task it starts.
    static QCoro::Task<QList<QString>> load(Loader *self)
    {
        if (self->failures > 0) {
            --self->failures;
            throw ApiException(QStringLiteral("Cannot reach the server. Check your internet connection."),
                               std::nullopt, true);
        }
        co_return self->items;
    }
};

TEST(ListCubitView, FailureRetryContentAndLaterErrorsAsNotices)
{
    Loader loader {1};
    // The lambda only calls the coroutine and is none itself, so nothing suspended depends on its
    // captures. The loader is declared before the cubit and so outlives it.
    auto cubit = std::make_shared<ListCubit<QString>>([&loader] { return Loader::load(&loader); });
    QWidget window;
    window.resize(600, 400);
    int renders = 0;
    // The first callback builds the empty label; the second fills it from a state. Counting the
    // second shows how often rows are rendered.
    auto *view = new ListCubitView<QString>(
        cubit, [](const ListState<QString> &) { return new QLabel; },
        [&renders](QWidget *content, const ListState<QString> &s) {
            ++renders;
            static_cast<QLabel *>(content)->setText(s.items.join(QStringLiteral(", ")));
        },
        &window);
    window.show();
    EXPECT_EQ(view->switcher()->key(), QStringLiteral("loading"));
    EXPECT_NE(qobject_cast<LoadingView *>(view->switcher()->current()), nullptr);

    // Uses up the single failure. There is no content to keep yet, so the error takes the place of
    // the whole list.
    test::runTask(cubit->load());
    ASSERT_EQ(view->switcher()->key(), QStringLiteral("failure"));
    auto *failure = qobject_cast<ErrorRetry *>(view->switcher()->current());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->message(), QStringLiteral("Cannot reach the server. Check your internet connection."));

    // The click starts a load that the test holds no task for, so it polls until the content
    // appears.
    failure->actionButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return view->switcher()->key() == QStringLiteral("content"); }));
    EXPECT_NE(RefreshScope::maybeOf(view->switcher()->current()->findChild<QLabel *>()), nullptr);
    // Becomes null if the widget is deleted, so the later comparison also catches a content that
    // was thrown away and rebuilt.
    QPointer<QWidget> content = view->content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(static_cast<QLabel *>(content.data())->text(), QStringLiteral("Main godown"));

    // A reload with new rows renders them into the same content.
    loader.items = {QStringLiteral("Main godown"), QStringLiteral("Side godown")};
    test::runTask(cubit->load());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->content(), content.data()) << "the content lives as long as the view";
    EXPECT_EQ(static_cast<QLabel *>(content.data())->text(), QStringLiteral("Main godown, Side godown"));
    // One render for each successful load; the failed first load rendered nothing.
    EXPECT_EQ(renders, 2);

    // One failure for each of the two loads below. The success notice between them replaces the
    // error text, so finding that text again proves the second failure was announced as well.
    loader.failures = 2;
    test::runTask(cubit->load());
    EXPECT_EQ(view->switcher()->key(), QStringLiteral("content")) << "the content stays";
    EXPECT_EQ(currentNoticeText(&window),
              QStringLiteral("Cannot reach the server. Check your internet connection."));
    showSuccess(&window, QStringLiteral("cleared"));
    test::runTask(cubit->load());
    EXPECT_EQ(currentNoticeText(&window),
              QStringLiteral("Cannot reach the server. Check your internet connection."))
        << "the same failure again shows again";
    cubit->close();
}

} // namespace

#include "shared/paged_list_pane.h"
#include "shared/table_pager.h"
#include "shared/table_view_cubit.h"

#include <QToolButton>

namespace {

struct Item
{
    QString name;
    std::optional<double> stock;
};

TEST(PagedListPane, SortsByHeadingsNonesLastAndPagesCompactly)
{
    QList<Item> items;
    // Items 0, 10 and 20 get no stock; for the others the stock equals the index, so an index also
    // tells the expected place.
    for (int i = 0; i < 30; ++i)
        items << Item {QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')),
                       i % 10 == 0 ? std::nullopt : std::optional<double>(i)};
    auto *pane = PagedListPane::create<Item>(
        items, {QStringLiteral("Name"), QStringLiteral("Stock")},
        {[](const Item &i) { return QVariant(i.name); },
         [](const Item &i) {
             // An invalid QVariant marks the value as missing. A 0 in its place would sort among
             // the real stocks.
             return i.stock ? QVariant(*i.stock) : QVariant();
         }},
        [](const Item &i) { return new QLabel(i.name); }, QStringLiteral("No items"));
    std::unique_ptr<PagedListPane> owner(pane);
    // The first page takes 25 of the 30 items, which leaves five and so a need for the pager.
    EXPECT_EQ(pane->shownIndexes().size(), 25);
    EXPECT_EQ(pane->shownIndexes().first(), 0) << "given order until a heading is tapped";
    ASSERT_FALSE(pane->pager()->isHidden());
    EXPECT_TRUE(pane->pager()->model().compact);

    // The first heading stands at the left of the bar, the others at the right.
    pane->resize(400, 600);
    // Positions are set by the layout, so the pane has to be shown and its events handled before
    // geometry is read.
    pane->show();
    QCoreApplication::processEvents();
    EXPECT_LT(pane->heading(0)->geometry().left(), 40);
    EXPECT_GT(pane->heading(1)->geometry().right(), 360);

    // The second click on the same heading turns the order to descending, which puts 29, the
    // largest stock, first.
    pane->heading(1)->click();
    pane->heading(1)->click();
    EXPECT_FALSE(pane->viewState().state().ascending);
    EXPECT_EQ(pane->shownIndexes().first(), 29);
    // Pages count from 0, so this is the second. Of the 27 stocks in descending order the first
    // page ends at 3; this one holds 2, 1 and then the three items without stock.
    pane->viewState().goTo(1);
    const auto last = pane->shownIndexes();
    for (int i : {0, 10, 20})
        EXPECT_TRUE(last.contains(i)) << "records without stock come last, also descending";
}

} // namespace
