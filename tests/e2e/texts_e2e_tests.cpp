/*
 * Measures whether long names, notices, figures and headings can be read in the running program,
 * by comparing the room a widget needs with the room it has. The fixture signs in and saves a bank
 * account and a category with long names before the window is shown, so the pages load them from
 * the service. Tests then go to a page through the router, wait until it has loaded, shrink the
 * window where the case asks for it, and measure. Dialog tests bring up a notice by a refused
 * save, measure around it, and reject the dialog before the next one opens.
 */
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

// Saved by SetUp and searched for by the tests, so the stored name and the expected one cannot
// drift apart.
const QString kAccount = u"Current A/c 50200012345678"_s;
const QString kCategory = u"Staff Tea & Snacks"_s;
const QString kDebitNotes = u"Purchase Return / Debit Note"_s;
// Compared as a whole, so the count, the order of the two messages and the dot between them all
// matter.
const QString kTwoProblems =
    u"2 fields need attention: Item name is required · Purchase Price must be a number"_s;

// A wrapped label shows every line of its text; another shows its text on one line, uncut.
::testing::AssertionResult labelWhole(const QLabel *label, const QString &text)
{
    // A null label counts as a failure, so callers can pass on the result of a search without
    // checking it first.
    if (!label || !label->isVisible())
        return ::testing::AssertionFailure() << "no label shows \"" << text.toStdString() << '"';
    // Text that was cut and stored with an ellipsis differs from the expected text and fails here,
    // before any width is measured.
    if (label->text() != text)
        return ::testing::AssertionFailure() << "shows \"" << label->text().toStdString() << '"';
    if (label->wordWrap()) {
        // A wrapped label is judged by height: the lines its text takes at the present width must
        // fit in the height the layout gave it.
        if (label->heightForWidth(label->width()) > label->height())
            return ::testing::AssertionFailure() << "its lines need " << label->heightForWidth(label->width())
                                                 << " px, it has " << label->height();
    } else if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width()) {
        // The contents rectangle leaves out frame and margins, so this is the width really left
        // for the text.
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
        // These repositories are needed for the two saves alone. They share the program's own
        // client and bus, so the records go to the same service its pages read from.
        CashBankRepository bank(m_services->client(), m_services->bus());
        test::runTask(bank.saveAccount(std::nullopt,
                                       QJsonObject {{u"name"_s, kAccount},
                                                    {u"accountNumber"_s, u"50200012345678"_s},
                                                    {u"openingBalance"_s, 25000}}),
                      kServerWait);
        ExpensesRepository expenses(m_services->client(), m_services->bus());
        test::runTask(expenses.saveCategory(std::nullopt, kCategory), kServerWait);
        // The window is shown after both saves, so its first load can already include the new
        // records.
        showHome(1280, 720);
    }

    void TearDown() override
    {
        // The window goes before the base teardown, so no page or dialog is left using the
        // services while that runs.
        m_app.reset();
        E2eFixture::TearDown();
    }

    // Drags the window down to the smallest size it allows, as often as what it shows then asks for more:
    // what the window asks for is known once the work the resize put off is done (the layouts' requests, a
    // list's columns laid out again on its next turn).
    static void shrink(QWidget *window)
    {
        // Takes the larger value in each direction: a hint of 800×500 with a minimum of 900×400
        // gives 900×500. It is a lambda because the hint can change after a resize and must be
        // asked for again.
        const auto smallest = [window] {
            return window->minimumSizeHint().expandedTo(window->minimumSize());
        };
        // Five rounds bound the loop in case the hint keeps changing. It ends sooner once the size
        // settles or when the queued work does not finish.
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
        // An earlier case may have left the window at its smallest, so each page starts from the
        // same size.
        m_app->resize(1280, 720);
        m_app->go(location);
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The old page can still be current just after go(), so the location is compared
                // before `ready` or the request check is believed.
                if (m_app->router().currentLocation() != location || !m_app->currentPage())
                    return false;
                return ready ? ready() : !requestsUnderWay();
            },
            kWait))
            << "the page at " << location.toStdString() << " did not load";
        // Shrinking comes after loading, because the smallest size depends on what the page shows
        // by then.
        if (smallest)
            shrink(m_app.get());
    }

    // The label of the accounts list's row that shows the bank account's name, whole or cut.
    QLabel *accountLabel() const
    {
        for (QLabel *label : m_app->findChildren<QLabel *>()) {
            auto *elided = qobject_cast<ElidedLabel *>(label);
            // An ElidedLabel keeps its uncut text apart from what it draws, so that is preferred.
            // A plain label has its text alone, which may already end in an ellipsis.
            const QString full = elided ? elided->fullText() : label->text();
            // The parent check limits the search to the list's rows, as the same name may stand
            // elsewhere on the page. A cut text matches by its beginning: "Current A/c 502…" loses
            // its last character, and the rest must start the account's name.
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
        // A missing row means that its section is closed. The build count is read before the
        // click, so the wait sees the rebuild that the click causes and not an earlier one.
        if (!drawer->row(key)) {
            const int builds = drawer->builds();
            drawer->row(u"section:"_s + section)->click();
            EXPECT_TRUE(test::waitUntil([&] { return drawer->builds() > builds; }, kWait));
        }
        QCoreApplication::processEvents();
        // Looked up again after the events have run, since opening a section rebuilds the rows.
        // The result can be null, which the caller checks.
        return drawer->row(key);
    }

    // The table cell showing `text` under `root`.
    static std::pair<QTableView *, QModelIndex> cellShowing(const QWidget *root, const QString &text)
    {
        for (QTableView *view : root->findChildren<QTableView *>()) {
            // Hidden tables are passed over, so a view that is not on show cannot stand in for the
            // visible one.
            if (!view->isVisible() || !view->model())
                continue;
            // The search runs down the first column from the top row and stops at the first exact
            // match.
            const QModelIndexList hits =
                view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                return {view, hits.first()};
        }
        // A null view means that nothing was found. Callers test the first half of the pair before
        // they use the index.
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
        // Runs once the page is open, and may itself open a drawer or a dialog. It must close what
        // it opened, because the next case uses the same window.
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
             // The hint is the width the cell's delegate wants for the whole text, and the visual
             // rectangle is what the column gives it. The name is cut when the first is larger.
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
             // The row's text carries its own line breaks, and Qt shows a doubled ampersand in
             // button text as one. Both are undone before comparing, and the widths measured below
             // are then those of the text as drawn.
             QStringList lines = row->text().split(u'\n');
             for (QString &line : lines)
                 line.replace(u"&&"_s, u"&"_s);
             // Presses the button that opened the drawer once more, ahead of the checks, so an
             // early return cannot leave it open for the next case.
             m_app->shell()->drawerButton()->click();
             if (lines.join(u' ') != kDebitNotes)
                 return ::testing::AssertionFailure() << "shows \"" << lines.join(u'|').toStdString() << '"';
             // Two lines at a spacing of 16 px, for example, need a row at least 32 px high.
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
             // The case's `ready` has already seen an ItemsTab as the current content, so this
             // cast finds one.
             auto *products = qobject_cast<ItemsTab *>(screen->currentContent());
             products->addItem();
             auto *form = waitForDialog<ItemFormDialog>(screen);
             if (!form)
                 return ::testing::AssertionFailure() << "the item form did not open";
             // The notice of a refused save follows the dialog as it is made smaller.
             QTest::keyClicks(form->box(u"purchasePrice"_s), u"."_s);
             // The name is still empty and the price is a lone point, so the save is refused with
             // both messages in one notice.
             form->save(false);
             QCoreApplication::processEvents();
             // Shrunk with the notice already up, so the check covers how the notice adapts to a
             // narrower dialog and not just how it first appears.
             shrink(form);
             // Only direct children are searched, which leaves out notices that belong to widgets
             // further down. The last one found is taken.
             const auto notices = form->findChildren<QLabel *>(u"orvaneNotice"_s, Qt::FindDirectChildrenOnly);
             auto result = labelWhole(notices.isEmpty() ? nullptr : notices.last(), kTwoProblems);
             // The verdict is already held in `result`, because the label belongs to the form, and
             // the form deletes itself once done() closes it.
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->done(QDialog::Rejected);
             return result;
         },
         [&] {
             // Waiting for the requests as well keeps the form from being opened over a list that
             // is still loading.
             auto *screen = qobject_cast<ItemsScreen *>(m_app->currentPage());
             return screen && qobject_cast<ItemsTab *>(screen->currentContent()) && !requestsUnderWay();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openAndShrink(c.location, c.smallestWindow, c.ready);
        ASSERT_FALSE(HasFatalFailure());
        // EXPECT lets the remaining cases run after a failure, and the message gives the window
        // size at which the text did not fit.
        EXPECT_TRUE(c.shownWhole()) << "at " << m_app->width() << "×" << m_app->height();
    }
}

// On the smallest wide window the category list keeps its width: a name cut there is read whole over its row.
TEST_F(TextsEndToEnd, ACategoryNameCutInTheWideListIsWholeInItsTooltip)
{
    m_app->resize(1000, 600);
    m_app->go(u"/expenses"_s);
    std::pair<QTableView *, QModelIndex> cell;
    // The condition stores the pair as it searches, so the cell that ended the wait is the one
    // measured below.
    ASSERT_TRUE(test::waitUntil([&] { return (cell = cellShowing(m_app.get(), kCategory)).first; }, kWait));
    QCoreApplication::processEvents();
    const auto [view, index] = cell;
    const QRect rect = view->visualRect(index);
    // Guards the test's premise: if the name fitted its column, the tooltip would prove nothing.
    ASSERT_GT(view->sizeHintForIndex(index).width(), rect.width()) << "the name fits: nothing to show";
    // The event takes the same point twice, in the viewport's coordinates and on the screen.
    // Sending it directly needs no real pointer or hover delay, and it is handled before sendEvent
    // returns.
    QHelpEvent hover(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(view->viewport(), &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), kCategory);
    // Tooltips are shared by the whole application, so this one is hidden before it can be seen by
    // a later test.
    QToolTip::hideText();
}

} // namespace
} // namespace orvane

#include "data/models/payment_kind.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/loans_repository.h"
#include "features/cash_bank/bank_account_dialog.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loan_txn_dialog.h"
#include "features/loans/money_account_field.h"
#include "features/stock/transfer_dialog.h"
#include "shared/date_field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTextEdit>

namespace orvane {
namespace {

// Where `w` is drawn, in `dialog`'s coordinates: its rectangle cut to each box it sits in.
QRect drawnIn(const QWidget *w, const QWidget *dialog)
{
    QRect drawn(w->mapTo(dialog, QPoint(0, 0)), w->size());
    // A field scrolled out of view keeps its full geometry, so it is cut to each parent in turn.
    // One lying at 400 px in a box 300 px high ends up as an empty rectangle, which intersects
    // nothing.
    for (const QWidget *box = w->parentWidget(); box && box != dialog; box = box->parentWidget())
        drawn &= QRect(box->mapTo(dialog, QPoint(0, 0)), box->size());
    return drawn;
}

// The dialog's notice reads `text` in room of its own: inside the dialog, over none of its texts, boxes and
// buttons.
::testing::AssertionResult noticeHasItsOwnRoom(QDialog *dialog, const QString &text)
{
    // When several notices are present the last one found is kept, as the dialog may still hold an
    // earlier one.
    QLabel *notice = nullptr;
    for (QLabel *label : dialog->findChildren<QLabel *>(u"orvaneNotice"_s, Qt::FindDirectChildrenOnly))
        notice = label;
    if (!notice || !notice->isVisible())
        return ::testing::AssertionFailure() << "no notice is shown";
    if (notice->text() != text)
        return ::testing::AssertionFailure() << "the notice says \"" << notice->text().toStdString() << '"';
    // A notice that is a window of its own would not take room in the dialog at all. For a direct
    // child, the geometry is already in the dialog's coordinates.
    if (notice->window() != dialog || !dialog->rect().contains(notice->geometry()))
        return ::testing::AssertionFailure() << "the notice stands outside the dialog";
    QStringList covered;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        // Widgets of other windows, such as a combo box's popup, are children too but are not
        // drawn in the dialog, so they are left out.
        if (w == notice || w->window() != dialog || !w->isVisibleTo(dialog))
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        // Plain containers are not counted, since a notice may well lie inside one. What counts is
        // what the user reads, types in or presses; a label without text hides nothing.
        const bool reads = (label && !label->text().isEmpty()) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w);
        if (reads && drawnIn(w, dialog).intersects(notice->geometry()))
            covered << QString::fromLatin1(w->metaObject()->className()) + u" \""_s
                    + (label ? label->text() : w->accessibleName()) + u'"';
    }
    // Everything covered is collected first, so one failure names all the widgets at once.
    if (!covered.isEmpty())
        return ::testing::AssertionFailure() << "the notice covers " << covered.join(u", "_s).toStdString();
    return ::testing::AssertionSuccess();
}

// Each wrapped text of the dialog (a field's message, a note) shows all its lines.
::testing::AssertionResult wrappedTextsWhole(const QDialog *dialog)
{
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        // Labels that do not wrap are passed over: their height says nothing about whether the
        // text is cut.
        if (label->isVisibleTo(dialog) && label->wordWrap() && !label->text().isEmpty()
            && label->heightForWidth(label->width()) > label->height())
            return ::testing::AssertionFailure()
                << '"' << label->text().toStdString() << "\" needs " << label->heightForWidth(label->width())
                << " px, it has " << label->height();
    }
    return ::testing::AssertionSuccess();
}

// Presses the dialog's Save button.
void pressSave(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // Matches by the beginning of the text, so a longer caption that starts with "Save" is
        // accepted as well. The first visible match is pressed.
        if (button->isVisible() && button->text().startsWith(u"Save"_s)) {
            button->click();
            return;
        }
    }
    // Marks the test as failed without stopping it, so the caller goes on to its own checks and
    // closes the dialog.
    ADD_FAILURE() << "the dialog has no Save button";
}

// A refusal or a check's notice in a dialog takes room of its own: it covers none of the dialog's fields,
// their labels and messages, or its buttons.
TEST_F(TextsEndToEnd, ADialogsNoticeCoversNoneOfItsFieldsLabelsOrButtons)
{
    ItemsRepository items(m_services->client(), m_services->bus());
    test::runTask(items.saveGodown(std::nullopt, std::nullopt, u"Back Room"_s), kServerWait);
    const QList<Godown> godowns = test::runTask(items.godowns(), kServerWait);
    // A transfer needs a place to take from and one to move to, so there must be another godown
    // besides the one just added.
    ASSERT_GE(godowns.size(), 2);
    CashBankRepository bank(m_services->client(), m_services->bus());
    LoansRepository loans(m_services->client(), m_services->bus());
    m_app->go(u"/items"_s);
    ASSERT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation() == u"/items"_s; }, kWait));
    // The page is the parent of every dialog below. It stays valid through the loop because no
    // case navigates away.
    QWidget *page = m_app->currentPage();

    struct Case
    {
        const char *name;
        std::function<QDialog *()> open; // opens the dialog and brings up its notice
        // Left empty where the wording is not fixed here; the text is then read from the dialog
        // itself.
        QString notice;
    };
    const std::vector<Case> cases {
        {"Transfer Stock refused by the service",
         [&]() -> QDialog * {
             showTransferDialog(page, items, godowns);
             QDialog *d = waitForDialog<QDialog>(page, u"Transfer Stock"_s);
             if (!d)
                 return nullptr;
             auto *item = d->findChild<QComboBox *>(u"transferItem"_s);
             item->setCurrentIndex(1);
             QTest::keyClicks(d->findChild<QLineEdit *>(u"transferQuantity"_s), u"100000"_s);
             pressSave(d);
             // This refusal comes back from the service after a request, so it has to be waited
             // for. The other cases are refused by the form's own checks.
             test::waitUntil([&] { return !currentNoticeText(d).isEmpty(); }, kWait);
             return d;
         },
         {}},
        {"Add Bank Account saved without a name",
         [&]() -> QDialog * {
             // The form is saved untouched, so the missing name is what it complains about.
             BankAccountDialog *d = showBankAccountForm(page, bank);
             d->save();
             return d;
         },
         u"Account name is required"_s},
        {"Make Payment saved empty",
         [&]() -> QDialog * {
             // A payment is made on an existing loan, so one is saved first and handed to the
             // dialog.
             const LoanAccount loan = test::runTask(
                 loans.save(std::nullopt,
                            QJsonObject {{u"name"_s, u"Van loan"_s},
                                         {u"openingBalance"_s, 50000},
                                         {u"balanceDate"_s, QDate::currentDate().toString(Qt::ISODate)}}),
                 kServerWait);
             LoanTxnDialog *d = showLoanTxnForm(page, loans, bank, loan, u"payment"_s);
             pressSave(d);
             return d;
         },
         u"Enter the principal repaid or the interest paid"_s},
        {"Add Loan Account with a wrong rate and term",
         [&]() -> QDialog * {
             LoanDialog *d = showLoanForm(page, loans, bank);
             // The name is filled in so that its absence is not among the complaints.
             QTest::keyClicks(named<QLineEdit>(d, u"Account Name *"_s), u"Car loan"_s);
             for (QLineEdit *box : d->findChildren<QLineEdit *>()) {
                 if (box->accessibleName() == u"Interest Rate"_s
                     || box->accessibleName() == u"Term Duration"_s)
                     box->setText(u"0.5.1"_s);
             }
             pressSave(d);
             return d;
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog *dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();
        const QString said = c.notice.isEmpty() ? currentNoticeText(dialog) : c.notice;
        // Where the notice was read from the dialog, comparing it with itself proves nothing, so
        // it must at least not be empty.
        EXPECT_FALSE(said.isEmpty());
        EXPECT_TRUE(noticeHasItsOwnRoom(dialog, said));
        // The messages under the fields may still be taking their place in the layout. The result
        // of the wait is ignored, because the next line measures again and reports the figures if
        // it fails.
        test::waitUntil([&] { return bool(wrappedTextsWhole(dialog)); }, kWait);
        EXPECT_TRUE(wrappedTextsWhole(dialog));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->done(QDialog::Rejected);
        // Deferred deletes are not carried out by a plain processEvents call here, so they are
        // sent explicitly. The dialog is then gone before the next case opens its own on the same
        // page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The summary card of a document list reads each of its figures whole, on the smallest window too.
TEST_F(TextsEndToEnd, TheSaleInvoicesSummaryReadsItsFiguresWhole)
{
    InvoicesRepository invoices(m_services->client(), m_services->bus());
    const QString party = test::runTask(m_services->client().get(u"/parties"_s), kServerWait)
                              .toArray()[0]
                              .toObject()[u"id"_s]
                              .toString();
    // The figures are chosen for a long balance: 359686 − 249843 = 109843, shown with Indian
    // grouping as 1,09,843.00.
    test::runTask(invoices.save(std::nullopt,
                                QJsonObject {{u"type"_s, u"sale"_s},
                                             {u"partyId"_s, party},
                                             {u"invoiceDate"_s, QDate::currentDate().toString(Qt::ISODate)},
                                             {u"received"_s, 249843},
                                             {u"lines"_s,
                                              QJsonArray {QJsonObject {{u"name"_s, u"Goods"_s},
                                                                       {u"quantity"_s, 1},
                                                                       {u"price"_s, 359686}}}}}),
                  kServerWait);
    // The second round starts from the usual size again, since openAndShrink restores it before
    // shrinking.
    for (const bool smallest : {false, true}) {
        SCOPED_TRACE(smallest ? "smallest window" : "usual window");
        openAndShrink(u"/sale-invoices"_s, smallest);
        ASSERT_FALSE(HasFatalFailure());
        QWidget *card = nullptr;
        // The card is searched for anew each time, as it may be built or filled after the page has
        // appeared. Four labels are taken as a sign that its figures are there.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                card = m_app->findChild<QWidget *>(u"summaryCard"_s);
                return card && card->isVisible() && card->findChildren<QLabel *>().size() >= 4;
            },
            kWait));
        QCoreApplication::processEvents();
        // Finding the balance proves that the labels measured show the saved sale, and not empty
        // or zero figures that would fit anyway.
        bool balanceShown = false;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            balanceShown = balanceShown || label->text().contains(u"1,09,843.00"_s);
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
        }
        EXPECT_TRUE(balanceShown);
    }
}

// Every document list's last heading reads "Actions" whole, and each payment list's.
TEST_F(TextsEndToEnd, EveryDocumentListsActionsHeadingIsWhole)
{
    const QString party = test::runTask(m_services->client().get(u"/parties"_s), kServerWait)
                              .toArray()[0]
                              .toObject()[u"id"_s]
                              .toString();
    InvoicesRepository invoices(m_services->client(), m_services->bus());
    // Each list needs a row before it is measured, so one document of every kind is saved. All use
    // the same party and a single line of 1 × 100.
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        test::runTask(
            invoices.save(
                std::nullopt,
                QJsonObject {{u"type"_s, kind.type},
                             {u"partyId"_s, party},
                             {u"invoiceDate"_s, QDate::currentDate().toString(Qt::ISODate)},
                             {u"lines"_s,
                              QJsonArray {QJsonObject {
                                  {u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 100}}}}}),
            kServerWait);
    }
    QStringList routes;
    for (const InvoiceKind &kind : InvoiceKind::all())
        routes << kind.route;
    // Payments have lists of their own, so one is posted in each direction and its route joins
    // those of the documents.
    for (const QString &type : {u"in"_s, u"out"_s}) {
        test::runTask(
            m_services->client().post(
                u"/payments"_s, QJsonObject {{u"type"_s, type}, {u"partyId"_s, party}, {u"amount"_s, 100}}),
            kServerWait);
        routes << PaymentKind::of(type).route;
    }
    for (const QString &route : std::as_const(routes)) {
        SCOPED_TRACE(route.toStdString());
        openAndShrink(route, false);
        ASSERT_FALSE(HasFatalFailure());
        PagedDataTable *table = nullptr;
        // Measured once a row is there, because the column widths can change when the data
        // arrives. The table is looked up on the current page again at each try.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                table = m_app->currentPage()->findChild<PagedDataTable *>();
                return table && table->isVisible() && table->tableView()->model()->rowCount() > 0;
            },
            kWait));
        QCoreApplication::processEvents();
        QHeaderView *header = table->tableView()->horizontalHeader();
        // A logical index, as headerData, sectionSize and sectionSizeHint all expect; checking the
        // heading's text confirms that the section measured is the right one.
        const int last = header->count() - 1;
        EXPECT_EQ(header->model()->headerData(last, Qt::Horizontal).toString(), u"Actions"_s);
        // The hint is the width the heading needs for its text, so a smaller section would cut it.
        EXPECT_GE(header->sectionSize(last), header->sectionSizeHint(last));
    }
}

// Make Payment on a loan reads the bank account paid from whole; the loan form shows its units beside what
// is typed.
TEST_F(TextsEndToEnd, TheLoanDialogsShowTheAccountAndTheUnitsWhole)
{
    CashBankRepository bank(m_services->client(), m_services->bus());
    LoansRepository loans(m_services->client(), m_services->bus());
    QString accountId;
    for (const BankAccount &account : test::runTask(bank.accounts(), kServerWait)) {
        if (account.name == kAccount)
            accountId = account.id;
    }
    // SetUp saved the account under this name. Without its id the payment dialog's list could not
    // be set to it.
    ASSERT_FALSE(accountId.isEmpty());
    const LoanAccount loan =
        test::runTask(loans.save(std::nullopt,
                                 QJsonObject {{u"name"_s, u"Car loan"_s},
                                              {u"openingBalance"_s, 200000},
                                              {u"balanceDate"_s, QDate::currentDate().toString(Qt::ISODate)},
                                              {u"bankAccountId"_s, accountId}}),
                      kServerWait);
    openAndShrink(u"/loan-accounts"_s, false);
    ASSERT_FALSE(HasFatalFailure());
    QWidget *page = m_app->currentPage();

    LoanTxnDialog *payment = showLoanTxnForm(page, loans, bank, loan, u"payment"_s);
    MoneyAccountField *paidFrom = payment->accountField();
    // The dialog's accounts arrive after it opens, so choosing before the list is filled would
    // find nothing.
    ASSERT_TRUE(test::waitUntil([&] { return paidFrom->comboBox()->count() > 1; }, kWait));
    // Selected by id and not by position, so the order of the list does not matter. An id that is
    // missing gives index −1, and the text check below then fails.
    paidFrom->comboBox()->setCurrentIndex(paidFrom->comboBox()->findData(accountId));
    QCoreApplication::processEvents();
    EXPECT_EQ(paidFrom->shownText(), kAccount);
    QComboBox *combo = paidFrom->comboBox();
    // The style is asked for the part of the box that holds the text, because the full width also
    // includes the arrow and the frame, and a name could seem to fit when it does not.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.currentText = combo->currentText();
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(room.width(), combo->fontMetrics().horizontalAdvance(kAccount))
        << "\"Paid From\" has room for " << room.width() << " px";
    // Closed before the loan form opens, so that the two dialogs do not stand over the page
    // together.
    payment->setAttribute(Qt::WA_DeleteOnClose);
    payment->done(QDialog::Rejected);

    LoanDialog *form = showLoanForm(page, loans, bank);
    QCoreApplication::processEvents();
    struct Unit
    {
        const char *box;
        QString typed;
        QString unit;
        bool before; // a prefix, else a suffix
    };
    for (const Unit &u : {Unit {"Current Loan Balance", u"200000"_s, u"₹"_s, true},
                          Unit {"Interest Rate", u"11"_s, u"% per annum"_s, false},
                          Unit {"Term Duration", u"24"_s, u"months"_s, false}}) {
        SCOPED_TRACE(u.box);
        QLineEdit *box = named<QLineEdit>(form, QString::fromLatin1(u.box));
        ASSERT_NE(box, nullptr);
        // Typed as a user would, so the unit is measured beside a real figure and not next to an
        // empty box.
        QTest::keyClicks(box, u.typed);
        QCoreApplication::processEvents();
        QLabel *shown = nullptr;
        // The unit is a label inside the line edit, found by its text without the spaces around
        // it. A hidden one does not count.
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->isVisibleTo(form) && label->text().trimmed() == u.unit)
                shown = label;
        }
        ASSERT_NE(shown, nullptr) << "no \"" << u.unit.toStdString() << "\" beside " << u.typed.toStdString();
        // The label's geometry is in the box's own coordinates, so this shows that no part of the
        // unit is cut off at the edge.
        EXPECT_TRUE(box->rect().contains(shown->geometry()));
        // The cursor marks the edge of the figure on the unit's side: its start for "₹" before
        // 200000, its end for "months" after 24. The unit must not reach past that edge.
        box->setCursorPosition(u.before ? 0 : box->text().size());
        const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (u.before)
            EXPECT_LE(shown->geometry().right(), cursor.left()) << "the unit stands over the figure";
        else
            EXPECT_GE(shown->geometry().left(), cursor.right()) << "the unit stands over the figure";
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->done(QDialog::Rejected);
}

} // namespace
} // namespace orvane
