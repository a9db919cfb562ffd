#include "core/routing/router.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "features/cash_bank/account_row_button.h"
#include "features/items/item_form_dialog.h"
#include "features/items/items_screen.h"
#include "features/items/items_tab.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "shared/elided_label.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shell/app_shell.h"
#include "shell/sidebar.h"
#include "shell/sidebar_row.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

const QString kAccount = u"Current A/c 50200012345678"_s;
const QString kCategory = u"Staff Tea & Snacks"_s;
const QString kDebitNotes = u"Purchase Return / Debit Note"_s;
const QString kTwoProblems =
    u"2 fields need attention: Item name is required · Purchase Price must be a number"_s;

// A wrapped label shows every line of its text; another shows its text on one line, uncut.
::testing::AssertionResult labelWhole(const QLabel *label, const QString &text)
{
    if (!label || !label->isVisible())
        return ::testing::AssertionFailure() << "no label shows \"" << text.toStdString() << '"';
    if (label->text() != text)
        return ::testing::AssertionFailure() << "shows \"" << label->text().toStdString() << '"';
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            return ::testing::AssertionFailure() << "its lines need " << label->heightForWidth(label->width())
                                                 << " px, it has " << label->height();
    } else if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width()) {
        return ::testing::AssertionFailure() << "needs " << label->fontMetrics().horizontalAdvance(text)
                                             << " px, it has " << label->contentsRect().width();
    }
    return ::testing::AssertionSuccess();
}

// The program signed in as the demo owner, whose books hold a bank account and an expense category with long
// names.
class TextsEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        CashBankRepository bank(m_services->client(), m_services->bus());
        test::runTask(bank.saveAccount(std::nullopt,
                                       QJsonObject {{u"name"_s, kAccount},
                                                    {u"accountNumber"_s, u"50200012345678"_s},
                                                    {u"openingBalance"_s, 25000}}),
                      kServerWait);
        ExpensesRepository expenses(m_services->client(), m_services->bus());
        test::runTask(expenses.saveCategory(std::nullopt, kCategory), kServerWait);
        showHome(1280, 720);
    }

    void TearDown() override
    {
        m_app.reset();
        E2eFixture::TearDown();
    }

    // Drags the window down to the smallest size it allows, as often as what it shows then asks for more:
    // what the window asks for is known once the work the resize put off is done (the layouts' requests, a
    // list's columns laid out again on its next turn).
    static void shrink(QWidget *window)
    {
        const auto smallest = [window] {
            return window->minimumSizeHint().expandedTo(window->minimumSize());
        };
        for (int i = 0; i < 5; ++i) {
            window->resize(smallest());
            if (!test::waitForQueuedWork() || window->size() == smallest())
                return;
        }
    }

    // The page at `location` opened at the usual size once `ready` holds (without one: once the page is
    // there and has no request of the program under way), then the window at its smallest.
    void openAndShrink(const QString &location, bool smallest, const std::function<bool()> &ready = {})
    {
        m_app->resize(1280, 720);
        m_app->go(location);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                if (m_app->router().currentLocation() != location || !m_app->currentPage())
                    return false;
                return ready ? ready() : !requestsUnderWay();
            },
            kWait))
            << "the page at " << location.toStdString() << " did not load";
        if (smallest)
            shrink(m_app.get());
    }

    // The label of the accounts list's row that shows the bank account's name, whole or cut.
    QLabel *accountLabel() const
    {
        for (QLabel *label : m_app->findChildren<QLabel *>()) {
            auto *elided = qobject_cast<ElidedLabel *>(label);
            const QString full = elided ? elided->fullText() : label->text();
            if (label->isVisible() && qobject_cast<AccountRowButton *>(label->parentWidget())
                && (full == kAccount
                    || (full.endsWith(QChar(0x2026)) && kAccount.startsWith(full.chopped(1)))))
                return label;
        }
        return nullptr;
    }

    // The row of the sidebar's drawer opening `key`, its section opened.
    SidebarRow *drawerRow(const QString &section, const QString &key)
    {
        m_app->shell()->drawerButton()->click();
        Sidebar *drawer = m_app->shell()->drawer();
        if (!drawer->row(key)) {
            const int builds = drawer->builds();
            drawer->row(u"section:"_s + section)->click();
            EXPECT_TRUE(test::waitUntil([&] { return drawer->builds() > builds; }, kWait));
        }
        QCoreApplication::processEvents();
        return drawer->row(key);
    }

    // The table cell showing `text` under `root`.
    static std::pair<QTableView *, QModelIndex> cellShowing(const QWidget *root, const QString &text)
    {
        for (QTableView *view : root->findChildren<QTableView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            const QModelIndexList hits =
                view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                return {view, hits.first()};
        }
        return {nullptr, {}};
    }
};

// Each name the user reads at the smallest window or dialog: whole where there is room for it.
TEST_F(TextsEndToEnd, LongNamesAreReadWholeAtTheSmallestWindowAndDialog)
{
    struct Case
    {
        const char *name;
        QString location;
        bool smallestWindow; // else the usual window, and the smallest dialog
        std::function<::testing::AssertionResult()> shownWhole;
        std::function<bool()> ready = {}; // what the page shows once it has loaded
    };
    const std::vector<Case> cases {
        {"a bank account's name in the accounts list", u"/bank-accounts"_s, true,
         [&] {
             if (QLabel *label = accountLabel())
                 return labelWhole(label, kAccount);
             return ::testing::AssertionFailure() << "no row shows the account";
         },
         [&] {
             return accountLabel() != nullptr;
         }},
        {"an expense category's name in the category list", u"/expenses"_s, true,
         [&] {
             const auto [view, index] = cellShowing(m_app.get(), kCategory);
             if (!view)
                 return ::testing::AssertionFailure() << "no row shows the category";
             const int need = view->sizeHintForIndex(index).width();
             if (need > view->visualRect(index).width())
                 return ::testing::AssertionFailure()
                     << "needs " << need << " px, its column has " << view->visualRect(index).width();
             return ::testing::AssertionSuccess();
         },
         [&] {
             return cellShowing(m_app.get(), kCategory).first != nullptr;
         }},
        {"a document kind's name in the sidebar", u"/debit-notes"_s, true,
         [&] {
             SidebarRow *row = drawerRow(u"Purchase & Expense"_s, u"/debit-notes"_s);
             if (!row || !row->isVisible())
                 return ::testing::AssertionFailure() << "the drawer has no row for the debit notes";
             QStringList lines = row->text().split(u'\n');
             for (QString &line : lines)
                 line.replace(u"&&"_s, u"&"_s);
             m_app->shell()->drawerButton()->click();
             if (lines.join(u' ') != kDebitNotes)
                 return ::testing::AssertionFailure() << "shows \"" << lines.join(u'|').toStdString() << '"';
             if (row->height() < lines.size() * row->fontMetrics().lineSpacing())
                 return ::testing::AssertionFailure()
                     << lines.size() << " lines in " << row->height() << " px";
             for (const QString &line : std::as_const(lines)) {
                 if (row->fontMetrics().horizontalAdvance(line) > row->width())
                     return ::testing::AssertionFailure()
                         << '"' << line.toStdString() << "\" is wider than the row";
             }
             return ::testing::AssertionSuccess();
         }},
        {"the item form's notice of two wrong fields", u"/items"_s, false,
         [&] {
             auto *screen = qobject_cast<ItemsScreen *>(m_app->currentPage());
             if (!screen)
                 return ::testing::AssertionFailure() << "the items page did not open";
             auto *products = qobject_cast<ItemsTab *>(screen->currentContent());
             products->addItem();
             auto *form = waitForDialog<ItemFormDialog>(screen);
             if (!form)
                 return ::testing::AssertionFailure() << "the item form did not open";
             // The notice of a refused save follows the dialog as it is made smaller.
             QTest::keyClicks(form->box(u"purchasePrice"_s), u"."_s);
             form->save(false);
             QCoreApplication::processEvents();
             shrink(form);
             const auto notices = form->findChildren<QLabel *>(u"orvaneNotice"_s, Qt::FindDirectChildrenOnly);
             auto result = labelWhole(notices.isEmpty() ? nullptr : notices.last(), kTwoProblems);
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->done(QDialog::Rejected);
             return result;
         },
         [&] {
             auto *screen = qobject_cast<ItemsScreen *>(m_app->currentPage());
             return screen && qobject_cast<ItemsTab *>(screen->currentContent()) && !requestsUnderWay();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openAndShrink(c.location, c.smallestWindow, c.ready);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(c.shownWhole()) << "at " << m_app->width() << "×" << m_app->height();
    }
}

// On the smallest wide window the category list keeps its width: a name cut there is read whole over its row.
TEST_F(TextsEndToEnd, ACategoryNameCutInTheWideListIsWholeInItsTooltip)
{
    m_app->resize(1000, 600);
    m_app->go(u"/expenses"_s);
    std::pair<QTableView *, QModelIndex> cell;
    ASSERT_TRUE(test::waitUntil([&] { return (cell = cellShowing(m_app.get(), kCategory)).first; }, kWait));
    QCoreApplication::processEvents();
    const auto [view, index] = cell;
    const QRect rect = view->visualRect(index);
    ASSERT_GT(view->sizeHintForIndex(index).width(), rect.width()) << "the name fits: nothing to show";
    QHelpEvent hover(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(view->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kCategory);
    QToolTip::hideText();
}

} // namespace
} // namespace orvane
