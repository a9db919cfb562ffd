/*
 * Checks the loans feature from its input rules up to the drawn screen, with a MoneyBackend
 * answering the requests in place of a real service. The rule tests call LoanTxnChecks directly;
 * the LoansTest fixture serves the dialogs, the bloc and the whole screen, and its tests read back
 * the JSON bodies that were sent. A test first registers the answers it needs by method and path,
 * then acts through a dialog, an event or a key press, and waits for the state or request it
 * expects, since answers arrive through the event loop. The keyboard tests also need an active
 * window, because focus decides which widget gets a key. The last test measures the statement
 * table as drawn in a narrow pane.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/cash_bank/money_backend.h"
#include "features/loans/loan_accounts_screen.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loan_form_cubit.h"
#include "features/loans/loan_statement_model.h"
#include "features/loans/loan_statement_table.h"
#include "features/loans/loan_txn_checks.h"
#include "features/loans/loan_txn_dialog.h"
#include "features/loans/loans_bloc.h"
#include "features/loans/money_account_field.h"
#include "shared/field_validator.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_export.h"
#include "support/drawn_icon.h"
#include "support/page_in_window.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

// The id matches the /loan-accounts/L1 routes that the fixture registers, so a form opened on this
// loan posts to a path that has an answer. Only the balance varies between tests, as it is what
// limits a payment.
LoanAccount loanOf(double balance)
{
    LoanAccount loan;
    loan.id = QStringLiteral("L1");
    loan.name = QStringLiteral("Car loan");
    loan.balance = balance;
    return loan;
}

// The id matches the fixture's PUT route for /loan-transactions/t1. The type reads "Payment"
// whatever the kind is, so a test that depends on the difference must go by kind; total and
// balance keep their defaults.
LoanTxn txnOf(const QString &kind, double principal, double interest = 0)
{
    LoanTxn txn;
    txn.id = QStringLiteral("t1");
    txn.kind = kind;
    txn.type = QStringLiteral("Payment");
    txn.principal = principal;
    txn.interest = interest;
    txn.date = QStringLiteral("2026-05-01");
    return txn;
}

// ---- the principal and interest checks ----

struct CheckCase
{
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char *name;
    QString kind;
    // Empty for a new transaction; otherwise the stored one being edited, whose principal may
    // count towards what is payable.
    std::optional<LoanTxn> edited;
    QString principal;
    QString interest;
    // The exact text the user should read, or nullopt when the figures are accepted.
    std::optional<QString> message;
};

// Needs no backend or window: the checks are plain functions of the typed texts and the payable
// figure.
class PrincipalCheck : public testing::TestWithParam<CheckCase>
{ };

TEST_P(PrincipalCheck, AgainstWhatIsPayable)
{
    // Each case runs against a loan with 50,000 outstanding. The two steps are chained as a form
    // would chain them: payable works out the limit, then principalProblem holds the typed text to
    // it. Editing a payment of 10,000 lifts the limit to 50,000 + 10,000 = 60,000, so a typed
    // 60000 just passes.
    const CheckCase &c = GetParam();
    const double payable = LoanTxnChecks::payable(loanOf(50000), c.edited);
    EXPECT_EQ(LoanTxnChecks::principalProblem(c.kind, c.principal, c.interest, payable), c.message);
}

// The cases separate the kinds. A payment is capped by what is payable and may leave the principal
// empty if interest is given; an increase or a charge must be above 0, and an increase has no cap,
// so 90000 passes on a loan of 50,000. Editing an increase of 10,000 into a payment leaves the
// limit at 50,000, because only an earlier payment had lowered the balance. "60,000" also shows
// that grouping commas are read as part of the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrincipalCheck,
    testing::Values(
        CheckCase {"NewPaymentAboveOutstanding", QStringLiteral("payment"), std::nullopt,
                   QStringLiteral("60,000"), QString(),
                   QStringLiteral("Amount cannot be more than the ₹ 50,000.00 outstanding")},
        CheckCase {"EditedPaymentGivesItsPrincipalBack", QStringLiteral("payment"),
                   txnOf(QStringLiteral("payment"), 10000), QStringLiteral("60000"), QString(), std::nullopt},
        CheckCase {"EditedIncreaseGivesNothingBack", QStringLiteral("payment"),
                   txnOf(QStringLiteral("increase"), 10000), QStringLiteral("60000"), QString(),
                   QStringLiteral("Amount cannot be more than the ₹ 50,000.00 outstanding")},
        CheckCase {"InterestOnly", QStringLiteral("payment"), std::nullopt, QString(), QStringLiteral("500"),
                   std::nullopt},
        CheckCase {"BothEmpty", QStringLiteral("payment"), std::nullopt, QString(), QString(),
                   QStringLiteral("Enter the principal repaid or the interest paid")},
        // A negative principal with a larger interest would record a "payment" that raises the loan.
        CheckCase {"NegativePrincipal", QStringLiteral("payment"), std::nullopt, QStringLiteral("-100"),
                   QStringLiteral("500"), QStringLiteral("Amount cannot be negative")},
        CheckCase {"NotANumber", QStringLiteral("payment"), std::nullopt, QStringLiteral("12a"), QString(),
                   QStringLiteral("Amount must be a number")},
        CheckCase {"IncreaseOfZero", QStringLiteral("increase"), std::nullopt, QStringLiteral("0"), QString(),
                   QStringLiteral("Amount must be greater than 0")},
        CheckCase {"NegativeCharge", QStringLiteral("charge"), std::nullopt, QStringLiteral("-5"), QString(),
                   QStringLiteral("Amount must be greater than 0")},
        CheckCase {"IncreaseAboveOutstanding", QStringLiteral("increase"), std::nullopt,
                   QStringLiteral("90000"), QString(), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Empty interest is valid because the box is optional, and "₹1,500" passes with its sign and
// comma. A negative figure and plain text get different messages, so the user learns which of the
// two is wrong.
TEST(InterestCheck, RefusesTextAndNegativeFigures)
{
    EXPECT_FALSE(LoanTxnChecks::interestProblem(QString()).has_value());
    EXPECT_FALSE(LoanTxnChecks::interestProblem(QStringLiteral("₹1,500")).has_value());
    EXPECT_EQ(LoanTxnChecks::interestProblem(QStringLiteral("-1")),
              QStringLiteral("Amount cannot be negative"));
    EXPECT_EQ(LoanTxnChecks::interestProblem(QStringLiteral("x")), QStringLiteral("Amount must be a number"));
}

// ---- the transaction bodies ----

QJsonObject loanJson(const QString &id, double balance);

// Gives each test a fresh backend with the common answers in place. GoogleTest builds a new
// fixture object per test, so the requests counted in one test never include those of another.
class LoansTest : public testing::Test
{
protected:
    // Registers answers that many tests share. A test may register the same method and path again
    // to change what comes back from then on, as the deletion tests do with the loan list.
    LoansTest()
    {
        // One account, id "a" and name HDFC, is all the account fields have to offer. Tests rely
        // on that count and that name, so adding an account here changes what they wait for.
        backend.service.on("GET", QStringLiteral("/bank-accounts"),
                           FakeAnswer::json(QJsonArray {
                               MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"))}));
        backend.service.on("POST", QStringLiteral("/loan-accounts/L1/transactions"),
                           FakeAnswer::json(QJsonObject {}, 201));
        backend.service.on("PUT", QStringLiteral("/loan-transactions/t1"), FakeAnswer::json(QJsonObject {}));
        backend.service.on("POST", QStringLiteral("/loan-accounts"),
                           FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("L9")}}, 201));
    }

    // Returns an empty object while nothing has been sent to the path, which lets callers poll
    // with isEmpty() until the request is there. Only the latest request counts, so a test that
    // saves several times sees the newest body.
    QJsonObject lastBody(const QByteArray &method, const QString &path)
    {
        const auto sent = backend.service.requestsTo(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    // Serves these loans (each with no transactions yet) and shows the loans screen for them, active, in
    // `window`; waits until the first page of rows and the chosen loan's detail are in.
    LoanAccountsScreen *showLoans(const QStringList &ids, QWidget &window)
    {
        // Each loan gets its own transactions route as well, since choosing a row loads that
        // loan's statement and the arrow keys can choose any of them.
        QJsonArray loans;
        for (const QString &id : ids) {
            loans << loanJson(id, 1000);
            backend.service.on("GET", QStringLiteral("/loan-accounts/%1/transactions").arg(id),
                               FakeAnswer::json(QJsonArray {}));
        }
        backend.service.on("GET", QStringLiteral("/loan-accounts"), FakeAnswer::json(loans));
        window.resize(1300, 800);
        // The window is the screen's parent and so owns it. The returned pointer is valid only as
        // long as the caller's window lives.
        auto *screen = new LoanAccountsScreen(
            backend.loans, backend.cashBank, backend.bus, backend.dialogs,
            [] { return QStringLiteral("Shop"); }, &window);
        screen->resize(1300, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // The list shows at most 25 rows on a page: with 27 loans the wait is for 25 rows, with 2
        // loans for 2. Waiting for the full count would never end on a longer list.
        const auto rows = std::min<qsizetype>(ids.size(), 25);
        // EXPECT is used because this function returns a value, and GoogleTest's ASSERT macros
        // work only in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        test::waitOrStop([&] { return screen->loanRows().size() == rows && screen->detail(); },
                         "the loans and the detail");
        return screen;
    }
    // The loan whose row has the keys, "" when none has.
    static QString focusedRow()
    {
        // No widget may have the focus, for instance while the window is inactive, so null is
        // handled. A row's object name is "loan:" plus the id, and mid(5) drops those five
        // characters: "loan:L2" gives "L2".
        QWidget *w = QApplication::focusWidget();
        const QString name = w ? w->objectName() : QString();
        return name.startsWith(QStringLiteral("loan:")) ? name.mid(5) : QString();
    }
    // Whether the detail beside the list shows the loan of this name.
    static bool detailShows(LoanAccountsScreen *screen, const QString &name)
    {
        // The detail may be missing while the screen loads or redraws, which counts as not shown,
        // so callers can poll this without checking first.
        if (!screen->detail())
            return false;
        // Looks for a label whose whole text is the name. The loans built by loanJson carry their
        // id as name, so callers can pass the id.
        for (QLabel *label : screen->detail()->findChildren<QLabel *>())
            if (label->text() == name)
                return true;
        return false;
    }

    // Holds the fake service, the repositories, the bus and the dialogs that screens are built
    // from. It must outlive them, and as a fixture member it outlives the locals of a test body.
    MoneyBackend backend;
};

// The principal box is left empty on purpose: the body must carry a plain 0 for it, with the
// interest in its own field.
TEST_F(LoansTest, AnInterestOnlyPaymentSendsPrincipalZero)
{
    QWidget page;
    page.show();
    LoanTxnDialog *dialog =
        showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(50000), QStringLiteral("payment"));
    dialog->interestBox()->setText(QStringLiteral("500"));
    dialog->save();
    // The request may go out only once the event loop runs, so the test waits for a body instead
    // of reading one straight after save().
    ASSERT_TRUE(test::waitUntil(
        [&] { return !lastBody("POST", QStringLiteral("/loan-accounts/L1/transactions")).isEmpty(); }));
    const QJsonObject body = lastBody("POST", QStringLiteral("/loan-accounts/L1/transactions"));
    EXPECT_EQ(body.value(QStringLiteral("principal")).toDouble(), 0);
    EXPECT_EQ(body.value(QStringLiteral("interest")).toDouble(), 500);
    // The field must be present and null, not left out: QJsonObject::value gives Undefined for a
    // missing key, and that does not equal Null.
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")), QJsonValue(QJsonValue::Null));
}

TEST_F(LoansTest, MakePaymentShowsTheRupeeBesideBothAmountsAsTheyAreTyped)
{
    QWidget page;
    page.show();
    LoanTxnDialog *dialog =
        showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(50000), QStringLiteral("payment"));
    // Both boxes go through the same checks, so a prefix fitted to only one of them fails here,
    // and the message names the box.
    for (QLineEdit *box : {dialog->principalBox(), dialog->interestBox()}) {
        box->setText(QStringLiteral("1500"));
        const auto *prefix = box->findChild<QLabel *>(QStringLiteral("boxPrefix"));
        ASSERT_NE(prefix, nullptr) << box->objectName().toStdString();
        EXPECT_EQ(prefix->text(), QStringLiteral("₹ "));
        EXPECT_TRUE(prefix->isVisible());
        // The figure is typed after it, not under it.
        EXPECT_GE(box->textMargins().left(), prefix->width());
    }
}

// The summary of a form's problems reads in the order of the form: the interest rate stands before the term.
TEST_F(LoansTest, TheSummaryListsTheProblemsInTheOrderOfTheForm)
{
    QWidget page;
    page.show();
    LoanDialog *dialog = showLoanForm(&page, backend.loans, backend.cashBank);
    // The name is filled in so that it adds no problem of its own; the notice then counts exactly
    // the two bad figures, rate and term.
    dialog->nameBox()->setText(QStringLiteral("Car loan"));
    dialog->rateBox()->setText(QStringLiteral("ten"));
    dialog->termBox()->setText(QStringLiteral("two years"));
    dialog->save();
    EXPECT_EQ(currentNoticeText(dialog),
              QStringLiteral(
                  "2 fields need attention: Interest rate must be a number \u00B7 Term must be a number"));
    EXPECT_EQ(dialog->focusWidget(), dialog->rateBox()) << "the first in the form takes the keys";
}

// The interest of 500 outweighs the -100, so the sum of 400 would look like a normal payment. The
// refusal must therefore come from the principal by itself.
TEST_F(LoansTest, ANegativePrincipalIsRefusedBeforeSending)
{
    QWidget page;
    page.show();
    LoanTxnDialog *dialog =
        showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(50000), QStringLiteral("payment"));
    dialog->principalBox()->setText(QStringLiteral("-100"));
    dialog->interestBox()->setText(QStringLiteral("500"));
    dialog->save();
    // Waits for the backend to come to rest before looking. Without this, an empty request list
    // could just mean that the request had not arrived yet.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(
        backend.service.requestsTo("POST", QStringLiteral("/loan-accounts/L1/transactions")).isEmpty());
}

// A refused save's notice takes a band at the foot of Make Payment; once the user acts and it goes, the band
// goes with it: the dialog is as tall as it was, with no blank strip under its buttons.
TEST_F(LoansTest, MakePaymentKeepsNoBlankBandOnceItsNoticeGoes)
{
    QWidget page;
    page.resize(1000, 800);
    page.show();
    LoanTxnDialog *dialog =
        showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(50000), QStringLiteral("payment"));
    // The dialog must be on screen and laid out before it is measured, otherwise the height taken
    // below would not be its settled one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QApplication::processEvents();
    const int before = dialog->height();
    // Gives the y of the save button's lower edge in the dialog's own coordinates. The button sits
    // in nested layouts, so its own y would be relative to some inner widget.
    const auto buttonsFoot = [dialog] {
        return dialog->saveButton()->mapTo(dialog, QPoint(0, dialog->saveButton()->height())).y();
    };
    // The gap between the buttons and the dialog's lower edge. It is compared along with the
    // height, because the band could be taken off elsewhere while a strip stays under the buttons.
    const int footBefore = dialog->height() - buttonsFoot();

    dialog->principalBox()->setFocus();
    // Any refused figure would do here; a negative principal makes the save fail with a notice and
    // without a request.
    dialog->principalBox()->setText(QStringLiteral("-100"));
    dialog->save();
    ASSERT_FALSE(currentNoticeText(dialog).isEmpty());
    QApplication::processEvents();
    ASSERT_GT(dialog->height(), before) << "the notice has a band of its own";

    // The user puts the figure right: the first key sends the notice away.
    dialog->principalBox()->selectAll();
    // Real key events are sent, since the notice is meant to go when the user acts. With the old
    // text selected, the first key replaces "-100" instead of adding to it.
    QTest::keyClicks(dialog->principalBox(), QStringLiteral("100"));
    QApplication::processEvents();
    // Widgets dropped with deleteLater go away only when their deferred delete event is delivered,
    // and processEvents does not do that here. The events are sent by hand, and the next
    // processEvents lets the layout close the gap.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(currentNoticeText(dialog).isEmpty());
    EXPECT_EQ(dialog->height(), before);
    EXPECT_EQ(dialog->height() - buttonsFoot(), footBefore) << "a blank band stays under the buttons";
    dialog->reject();
}

// Works on the cubit without a dialog, so it can hand over an account and an interest together
// with a charge and show that the cubit drops them itself.
TEST_F(LoansTest, AChargeSendsNoAccountAndNoInterestWhateverWasChosen)
{
    // The kind comes first and the loan's id last; the two empty optionals and the empty value
    // between them mean that nothing stored is being edited. The id L1 decides the path that the
    // body is posted to.
    auto cubit = std::make_shared<LoanFormCubit>(
        backend.loans, backend.cashBank,
        LoanFormCubit::Options {
            QStringLiteral("charge"), std::nullopt, std::nullopt, {}, QStringLiteral("L1")});
    cubit->bankAccountChanged(QStringLiteral("a"));
    // The three texts are the amount, an interest of 99 that must not be sent, and a description
    // whose outer spaces must be trimmed. runTask carries the save through, so the body can be
    // read at once.
    test::runTask(
        cubit->saveTransaction({QStringLiteral("250"), QStringLiteral("99"), QStringLiteral(" fee ")}));
    const QJsonObject body = lastBody("POST", QStringLiteral("/loan-accounts/L1/transactions"));
    EXPECT_EQ(body.value(QStringLiteral("kind")).toString(), QStringLiteral("charge"));
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")), QJsonValue(QJsonValue::Null));
    // Interest is left out of the body altogether, while the account is sent as an explicit null.
    EXPECT_FALSE(body.contains(QStringLiteral("interest")));
    EXPECT_EQ(body.value(QStringLiteral("description")).toString(), QStringLiteral("fee"));
    cubit->close();
}

// The form is asked for an "increase" but handed a stored payment. The stored transaction's kind
// must win, in the title as in the body, and its date and account must go back unchanged.
TEST_F(LoansTest, EditingAPaymentPutsItWithItsOwnKindDateAndAccount)
{
    LoanTxn paid = txnOf(QStringLiteral("payment"), 10000, 0);
    paid.bankAccountId = QStringLiteral("a");
    QWidget page;
    page.show();
    // The loan has 40,000 outstanding after the stored payment of 10,000, so up to 50,000 is
    // payable while that payment is edited.
    LoanTxnDialog *dialog = showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(40000),
                                            QStringLiteral("increase"), paid);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Payment"));
    EXPECT_EQ(dialog->principalBox()->text(), QStringLiteral("10000"));
    EXPECT_EQ(dialog->interestBox()->text(), QString()); // 0 shows empty
    // Before the accounts arrive the stored one stands as unavailable; then by its name.
    EXPECT_EQ(dialog->accountField()->shownText(), MoneyAccountField::unavailableText());
    // The one account is the fixture's HDFC. Until it arrives the field has only the stored id "a"
    // and no name to show for it.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->holder().state().accounts.size() == 1; }));
    EXPECT_EQ(dialog->accountField()->shownText(), QStringLiteral("HDFC"));
    dialog->principalBox()->setText(QStringLiteral("50000")); // 40,000 outstanding + the 10,000 it repaid
    dialog->save();
    // An edit goes to the transaction's own path with PUT, not to the loan's list of transactions
    // with POST.
    ASSERT_TRUE(
        test::waitUntil([&] { return !lastBody("PUT", QStringLiteral("/loan-transactions/t1")).isEmpty(); }));
    const QJsonObject body = lastBody("PUT", QStringLiteral("/loan-transactions/t1"));
    EXPECT_EQ(body.value(QStringLiteral("kind")).toString(), QStringLiteral("payment"));
    EXPECT_EQ(body.value(QStringLiteral("date")).toString(), QStringLiteral("2026-05-01"));
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")).toString(), QStringLiteral("a"));
}

// ---- the loan account dialog ----

struct FieldCase
{
    const char *name;
    QString rate;
    QString term;
    // The messages expected from all the form's validators together, so an empty list means that
    // the whole form is valid and not just the field under test.
    QStringList problems;
};

// Joins the fixture to GoogleTest's parameter interface, because these cases need a real dialog
// and therefore a backend. TestWithParam would bring in testing::Test a second time.
class LoanAccountChecks : public LoansTest, public testing::WithParamInterface<FieldCase>
{ };

TEST_P(LoanAccountChecks, RateAndTerm)
{
    QWidget page;
    page.show();
    LoanDialog *dialog = showLoanForm(&page, backend.loans, backend.cashBank);
    // A valid name keeps the name's own validator out of the collected problems, which are
    // compared as a complete list.
    dialog->nameBox()->setText(QStringLiteral("Car loan"));
    dialog->rateBox()->setText(GetParam().rate);
    dialog->termBox()->setText(GetParam().term);
    QStringList problems;
    // Runs the validators one by one instead of saving, so the raw messages are checked without
    // the summary notice and without a request being sent.
    for (FieldValidator *v : dialog->findChildren<FieldValidator *>()) {
        if (auto problem = v->validate())
            problems << *problem;
    }
    EXPECT_EQ(problems, GetParam().problems);
}

// The rate limit is inclusive: 100 passes and 100.5 does not. A term must be a whole number above
// 0, so "0" and "2.5" fail for different reasons. The empty texts in these cases give no message,
// which shows that both fields are optional.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoanAccountChecks,
    testing::Values(FieldCase {"Rate100", QStringLiteral("100"), QStringLiteral("12"), {}},
                    FieldCase {"Rate100Point5",
                               QStringLiteral("100.5"),
                               QString(),
                               {QStringLiteral("Interest rate cannot be more than 100")}},
                    FieldCase {"TermZero",
                               QString(),
                               QStringLiteral("0"),
                               {QStringLiteral("Term must be greater than 0")}},
                    FieldCase {"TermFraction",
                               QString(),
                               QStringLiteral("2.5"),
                               {QStringLiteral("Term must be a whole number")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the name is typed. An empty opening balance becomes 0, while an unset rate, term or account
// becomes null, so "not given" stays distinct from a rate of 0.
TEST_F(LoansTest, ANewLoanSendsEmptyFiguresAsZeroOrNull)
{
    QWidget page;
    page.show();
    LoanDialog *dialog = showLoanForm(&page, backend.loans, backend.cashBank);
    dialog->nameBox()->setText(QStringLiteral(" Car loan "));
    dialog->save();
    ASSERT_TRUE(
        test::waitUntil([&] { return !lastBody("POST", QStringLiteral("/loan-accounts")).isEmpty(); }));
    const QJsonObject body = lastBody("POST", QStringLiteral("/loan-accounts"));
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("Car loan"));
    EXPECT_EQ(body.value(QStringLiteral("openingBalance")).toDouble(), 0);
    EXPECT_EQ(body.value(QStringLiteral("interestRate")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(QStringLiteral("termMonths")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(QStringLiteral("bankAccountId")), QJsonValue(QJsonValue::Null));
    // Only the presence of the date is checked, because the test does not choose one and the form
    // supplies its own.
    EXPECT_TRUE(body.contains(QStringLiteral("balanceDate")));
}

// A loan received in an account that is no longer listed shows that, and the save keeps the stored id.
TEST_F(LoansTest, AnUnlistedStoredAccountIsShownAsUnavailableAndKept)
{
    // The fixture has no PATCH answer, so the test that edits a loan registers its own.
    backend.service.on("PATCH", QStringLiteral("/loan-accounts/L1"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("id"), QStringLiteral("L1")}}));
    LoanAccount loan = loanOf(1000);
    loan.bankAccountId = QStringLiteral("gone");
    QWidget page;
    page.show();
    LoanDialog *dialog = showLoanForm(&page, backend.loans, backend.cashBank, loan);
    // While the accounts are still loading, a stored account shows as unavailable in any case.
    // Waiting until the combo box is filled makes the next check speak about an id that the list
    // really lacks.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->accountField()->comboBox()->count() == 3; }));
    EXPECT_EQ(dialog->accountField()->shownText(), MoneyAccountField::unavailableText());
    dialog->save();
    ASSERT_TRUE(
        test::waitUntil([&] { return !lastBody("PATCH", QStringLiteral("/loan-accounts/L1")).isEmpty(); }));
    // Saving without touching the field must send "gone" back. A null here would silently cut the
    // loan's link to its account.
    EXPECT_EQ(lastBody("PATCH", QStringLiteral("/loan-accounts/L1"))
                  .value(QStringLiteral("bankAccountId"))
                  .toString(),
              QStringLiteral("gone"));
}

// ---- the list ----

QJsonObject loanJson(const QString &id, double balance)
{
    // The name repeats the id, so tests can find a loan's row, its detail or its payment dialog by
    // one text. The balance is set apart from the opening balance of 0, since it is the balance
    // that the totals add up.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), id},
            {QStringLiteral("openingBalance"), 0},
            {QStringLiteral("balanceDate"), QStringLiteral("2026-04-01")},
            {QStringLiteral("balance"), balance}};
}

// Drives the bloc without a screen: load, choose the second loan, delete it, and see the choice
// fall back to the one that is left.
TEST_F(LoansTest, TotalsTheListAndMovesOffADeletedLoan)
{
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000),
                                                    loanJson(QStringLiteral("L2"), 2500.5)}));
    backend.service.on("GET", QStringLiteral("/loan-accounts/L1/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    backend.service.on("GET", QStringLiteral("/loan-accounts/L2/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    auto bloc = std::make_shared<LoansBloc>(backend.loans, backend.bus);
    bloc->add(LoansRequested {});
    // The transactions load for the loan chosen after the list arrives, so their success implies
    // that the list is in as well.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().txnStatus == LoadStatus::success; }));
    // 40,000 + 2,500.50 = 42,500.50, the sum over all the loans in the list and not just the
    // chosen one.
    EXPECT_DOUBLE_EQ(bloc->state().totalOutstanding(), 42500.5);
    bloc->add(LoanSelected {QStringLiteral("L2")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().txnStatus == LoadStatus::success; }));
    backend.service.on("DELETE", QStringLiteral("/loan-accounts/L2"), FakeAnswer::bare(204));
    // The shorter list must be in place before the delete event is added; a re-read after the
    // deletion would otherwise bring L2 back.
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000)}));
    bloc->add(LoanDeleted {QStringLiteral("L2")});
    // Both conditions are needed: the choice has to move to L1 and the deleted loan has to leave
    // the list, and the two may not happen in the same state.
    ASSERT_TRUE(test::waitUntil(
        [&] { return bloc->state().selectedId == QStringLiteral("L1") && bloc->state().loans.size() == 1; }));
    bloc->close();
}

// Deleting the chosen loan from its bin button redraws the list and the detail; the focus goes to the loan
// then chosen in the list, not out of the page.
TEST_F(LoansTest, AfterDeletingALoanTheFocusIsOnTheListsChosenLoan)
{
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000),
                                                    loanJson(QStringLiteral("L2"), 2500.5)}));
    // The loan left has a payment: its transactions table takes the focus too, but it is another loan's.
    backend.service.on(
        "GET", QStringLiteral("/loan-accounts/L1/transactions"),
        FakeAnswer::json(QJsonArray {QJsonObject {
            {QStringLiteral("id"), QStringLiteral("T1")}, {QStringLiteral("kind"), QStringLiteral("payment")},
            {QStringLiteral("type"), QStringLiteral("Payment")}, {QStringLiteral("date"), QStringLiteral("2026-04-01")},
            {QStringLiteral("principal"), 1000}, {QStringLiteral("interest"), 100},
            {QStringLiteral("total"), 1100}, {QStringLiteral("balance"), 39000}}})
            .after(300));
    // Only L1's transactions are delayed. They arrive after the list has been redrawn, so the
    // focus is tested at the moment when a late table could take it.
    backend.service.on("GET", QStringLiteral("/loan-accounts/L2/transactions"), FakeAnswer::json(QJsonArray {}));
    backend.service.on("DELETE", QStringLiteral("/loan-accounts/L2"), FakeAnswer::bare(204));
    test::ProgramKeys keys;
    test::PageInWindow shown;
    auto *screen = shown.show(new LoanAccountsScreen(backend.loans, backend.cashBank, backend.bus,
                                                     backend.dialogs, [] { return QStringLiteral("Shop"); }));
    ASSERT_TRUE(test::waitUntil([&] { return screen->loanRows().size() == 2 && screen->detail(); }));
    screen->loanRows().first()->setFocus();
    // Down moves the choice from L1 to L2 through the list itself, and the wait that follows makes
    // sure that the bin button reached by Tab belongs to L2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return detailShows(screen, QStringLiteral("L2")); }));
    // Tab is pressed at most 8 times, so a broken focus order ends in the failed check below
    // instead of an endless loop.
    for (int i = 0; i < 8 && QApplication::focusWidget()->objectName() != QStringLiteral("Delete loan"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Delete loan"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QDialog *confirm = nullptr;
    // The assignment inside the condition is intended: it keeps the dialog once it exists, and the
    // visibility check holds the test until the dialog can take keys.
    ASSERT_TRUE(
        test::waitUntil([&] { return (confirm = screen->findChild<QDialog *>()) && confirm->isVisible(); }));
    // Changed only now, while the question is open, so the screen first showed both loans and its
    // next read finds one.
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000)}));
    QPushButton *yes = nullptr;
    // Takes the button that is not "Cancel", so the test does not depend on how the confirming
    // button is worded.
    for (QPushButton *b : confirm->findChildren<QPushButton *>())
        if (b->text() != QStringLiteral("Cancel"))
            yes = b;
    ASSERT_NE(yes, nullptr);
    yes->setFocus();
    QTest::keyClick(yes, Qt::Key_Space);
    // Waits for all three effects: one row left, the question gone, and the detail redrawn for L1.
    // A focus check made earlier could see the dialog's own focus.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->loanRows().size() == 1 && !screen->findChild<QDialog *>()
            && detailShows(screen, QStringLiteral("L1"));
    }));
    // Lets the delayed transactions arrive before the focus is looked at, since their table can
    // take the focus too.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(test::waitUntil([&] { return shown.focusInPage() && focusedRow() == QStringLiteral("L1"); }))
        << "the focus is on " << focusedRow().toStdString();
    // Checks again after everything has come to rest, because the wait above passes at the first
    // moment that the focus is right and it might still move on.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(shown.focusInPage());
    EXPECT_EQ(focusedRow(), QStringLiteral("L1"))
        << qPrintable(QApplication::focusWidget()
                          ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                              + QApplication::focusWidget()->objectName()
                          : QStringLiteral("none"));
}

// A loan's row in the cash and bank lists opens this screen on that loan; one the firm no longer has opens
// the first.
TEST_F(LoansTest, TheScreenOpensOnTheAskedLoan)
{
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000),
                                                    loanJson(QStringLiteral("L2"), 2500.5)}));
    backend.service.on("GET", QStringLiteral("/loan-accounts/L1/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    backend.service.on("GET", QStringLiteral("/loan-accounts/L2/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    // Each pair is the loan asked for and the loan that must be chosen. "gone" is in no answer, so
    // the screen falls back to the first loan, L1.
    for (const auto &[asked, shown] : {std::pair {QStringLiteral("L2"), QStringLiteral("L2")},
                                       std::pair {QStringLiteral("gone"), QStringLiteral("L1")}}) {
        SCOPED_TRACE(asked.toStdString());
        QWidget window;
        window.resize(1300, 800);
        // The asked id is given at construction, before any loan has loaded, so the screen has to
        // keep it until the list arrives.
        auto *screen = new LoanAccountsScreen(backend.loans, backend.cashBank, backend.bus, backend.dialogs,
                                              {}, &window, asked);
        window.show();
        // The list alone is not enough: the transactions' success shows that a loan has been
        // chosen and its statement loaded.
        ASSERT_TRUE(test::waitUntil([&] {
            return screen->holder().state().status == LoadStatus::success
                && screen->holder().state().txnStatus == LoadStatus::success;
        }));
        EXPECT_EQ(screen->holder().state().selectedId, shown);
    }
}

// A statement of 40 rows over 20 days, as the service keeps it (oldest first): newest first, the rows of one
// day stand in the reverse of the service's order too, so the running balance follows the rows.
TEST_F(LoansTest, TheRowsOfOneDayKeepTheirOrderInALongStatement)
{
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000)}));
    QJsonArray rows;
    // i / 2 puts two rows on each day: rows 0 and 1 on 1 April, rows 38 and 39 on 20 April. Each
    // repays 100, so the balance runs from 39,900 down to 36,000 and shows the only correct order
    // within a day.
    for (int i = 0; i < 40; ++i)
        rows.append(
            QJsonObject {{QStringLiteral("id"), QStringLiteral("t%1").arg(i)},
                         {QStringLiteral("kind"), QStringLiteral("payment")},
                         {QStringLiteral("type"), QStringLiteral("Payment %1").arg(i)},
                         {QStringLiteral("date"), QDate(2026, 4, 1).addDays(i / 2).toString(Qt::ISODate)},
                         {QStringLiteral("principal"), 100},
                         {QStringLiteral("interest"), 0},
                         {QStringLiteral("total"), 100},
                         {QStringLiteral("balance"), 40000 - 100 * (i + 1)}});
    backend.service.on("GET", QStringLiteral("/loan-accounts/L1/transactions"), FakeAnswer::json(rows));
    QWidget window;
    window.resize(1300, 800);
    auto *screen =
        new LoanAccountsScreen(backend.loans, backend.cashBank, backend.bus, backend.dialogs, {}, &window);
    window.show();
    // The statement does not exist until a loan is chosen, so null is checked before its table's
    // model is asked for rows.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->statement() && screen->statement()->table()->tableView()->model()->rowCount() > 0;
    }));
    // Every page's rows, in the order the pages show them.
    QStringList order;
    // The export covers all pages, while the table's view holds one page at a time; with 40 rows,
    // reading the view could miss part of the order.
    for (const QVariantList &row : screen->statement()->table()->exportRows(QStringLiteral("t")).rows)
        order << row.at(LoanStatementModel::type).toString();
    // Payment 39 down to Payment 0. Sorting by date alone while keeping ties in place would give
    // 38 before 39 and fail.
    QStringList newestFirst;
    for (int i = 39; i >= 0; --i)
        newestFirst << QStringLiteral("Payment %1").arg(i);
    EXPECT_EQ(order, newestFirst);
}

// Ctrl+S saves a payment wherever the focus is in its dialog, on Cancel too.
TEST_F(LoansTest, TheSaveKeySavesAPaymentFromAnyStop)
{
    test::ProgramKeys keys;
    QWidget page;
    page.resize(800, 600);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Each stop is a function and not a widget, because every round opens a new dialog and the
    // widget has to be looked up in that one.
    const QList<std::pair<const char *, std::function<QWidget *(LoanTxnDialog *)>>> stops {
        {"principal",
         [](LoanTxnDialog *d) {
             return d->principalBox();
         }},
        {"paid from",
         [](LoanTxnDialog *d) {
             return d->accountField()->comboBox();
         }},
        {"description",
         [](LoanTxnDialog *d) {
             return d->descriptionBox();
         }},
        {"Cancel",
         [](LoanTxnDialog *d) {
             return d->cancelButton();
         }},
    };
    const QString path = QStringLiteral("/loan-accounts/L1/transactions");
    for (const auto &[name, stop] : stops) {
        SCOPED_TRACE(name);
        // Requests pile up across the rounds, so each round compares with the count before it.
        // Exactly one more also rules out a key press that saves twice.
        const qsizetype sent = backend.service.requestsTo("POST", path).size();
        LoanTxnDialog *dialog =
            showLoanTxnForm(&page, backend.loans, backend.cashBank, loanOf(50000), QStringLiteral("payment"));
        // The dialog may delete itself after closing. The QPointer turns null then, so the checks
        // and the delete below never touch a dead object.
        QPointer<LoanTxnDialog> alive(dialog);
        // The dialog opens in its first field.
        ASSERT_TRUE(test::waitUntil([&] { return dialog->principalBox()->hasFocus(); }));
        // Typed before the focus moves, so each stop saves the same valid payment of 700 and only
        // the place of the key press differs.
        QTest::keyClicks(dialog->principalBox(), QStringLiteral("700"));
        QWidget *at = stop(dialog);
        ASSERT_NE(at, nullptr);
        at->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return at->hasFocus(); }));
        QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(
            test::waitUntil([&] { return backend.service.requestsTo("POST", path).size() == sent + 1; }));
        EXPECT_EQ(lastBody("POST", path).value(QStringLiteral("principal")).toDouble(), 700);
        // Destroyed and merely hidden both count as closed.
        EXPECT_TRUE(test::waitUntil([&] { return !alive || !alive->isVisible(); }))
            << "the saved payment's dialog closes";
        // Deleting null does nothing, so this is right whether or not the dialog has already gone.
        // It keeps an old dialog from taking the keys in the next round.
        delete alive.data();
        QApplication::setActiveWindow(&page);
    }
}

// From the keyboard alone a chosen loan takes a payment: F8, or Tab to "Make Payment" and Space.
TEST_F(LoansTest, ThePaymentKeyAndTheTabbedButtonOpenAPaymentOnTheChosenLoan)
{
    backend.service.on("GET", QStringLiteral("/loan-accounts"),
                       FakeAnswer::json(QJsonArray {loanJson(QStringLiteral("L1"), 40000)}));
    backend.service.on("GET", QStringLiteral("/loan-accounts/L1/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    test::ProgramKeys keys;
    LoanAccountsScreen screen(backend.loans, backend.cashBank, backend.bus, backend.dialogs,
                              [] { return QStringLiteral("Shop"); });
    screen.resize(1300, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // Make Payment stands in the detail, which exists only once a loan is chosen. Waiting for the
    // button and a row together means that either way of opening a payment can be tried.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *pay = screen.detail()
            ? screen.detail()->findChild<QPushButton *>(QStringLiteral("Make Payment"))
            : nullptr;
        return pay && pay->isVisible() && !screen.loanRows().isEmpty();
    }));
    // Counts only visible dialogs with the title of a new payment, so a closed dialog still
    // awaiting deletion, or a form of another kind, is left out.
    const auto openPayments = [&] {
        QList<LoanTxnDialog *> out;
        for (auto *d : screen.findChildren<LoanTxnDialog *>())
            if (d->isVisible() && d->windowTitle() == LoanTxnDialog::titleFor(QStringLiteral("payment"), {}))
                out << d;
        return out;
    };
    // Closes what was opened, sends the deferred deletes and makes the screen active again.
    // Without that, the second half could start with a dialog left over or the keys in another
    // window.
    const auto closeAll = [&] {
        for (auto *d : openPayments())
            d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(&screen);
    };

    QWidget *row = screen.loanRows().first();
    row->setFocus();
    QTest::keyClick(row, Qt::Key_F8);
    EXPECT_TRUE(test::waitUntil([&] { return openPayments().size() == 1; })) << "F8";
    closeAll();

    row->setFocus();
    auto *pay = screen.detail()->findChild<QPushButton *>(QStringLiteral("Make Payment"));
    // Starts from the row again and allows at most 8 presses, so a button that Tab cannot reach
    // fails the check below instead of looping for ever.
    for (int i = 0; i < 8 && QApplication::focusWidget() != pay; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pay) << "Tab reaches Make Payment";
    QTest::keyClick(pay, Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return openPayments().size() == 1; })) << "Space";
    closeAll();
    // Locals are destroyed in reverse order, so keys would outlast the screen. Uninstalling here
    // takes the shortcuts off while the screen still exists.
    keys.shortcuts.uninstall();
}

// The delete key, and Delete on the row, delete the chosen loan as on the other lists, asking first as its
// bin button does; the shortcut sheet lists the delete key there.
TEST_F(LoansTest, TheDeleteKeyDeletesTheChosenLoanAfterAsking)
{
    backend.service.on("DELETE", QStringLiteral("/loan-accounts/L2"), FakeAnswer::bare(204));
    test::ProgramKeys keys;
    QWidget window;
    LoanAccountsScreen *screen = showLoans({QStringLiteral("L1"), QStringLiteral("L2")}, window);
    screen->loanRows().first()->setFocus();
    // Moving to the second loan matters: a delete that always took the first row would otherwise
    // pass unnoticed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return detailShows(screen, QStringLiteral("L2")); }));
    // The scopes active for the focused row are gathered, and one that offers the delete command
    // is enough.
    bool listed = false;
    for (KeyboardScope *scope : activeKeyboardScopes(QApplication::focusWidget()))
        listed = listed || scope->commands().contains(AppCommand::delete_);
    EXPECT_TRUE(listed) << "the sheet lists the delete key on the loans";

    // Each key is paired with the button that answers its question. Ctrl+D is cancelled first so
    // that the loan is still there for Delete, which is then confirmed.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char *answer;
    } presses[] = {{"Ctrl+D", Qt::Key_D, Qt::ControlModifier, "cancelButton"},
                   {"Delete", Qt::Key_Delete, Qt::NoModifier, "confirmButton"}};
    for (const auto &press : presses) {
        SCOPED_TRACE(press.name);
        QTest::keyClick(QApplication::focusWidget(), press.key, press.held);
        QDialog *confirm = nullptr;
        // Searches from the window, so the dialog is found wherever below it the parent is. Hidden
        // ones are passed over, as the cancelled question may still exist in the second round.
        ASSERT_TRUE(test::waitUntil([&] {
            for (QDialog *d : window.findChildren<QDialog *>())
                confirm = d->isVisible() ? d : confirm;
            return confirm != nullptr;
        })) << "the key asked nothing";
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Delete loan account"));
        confirm->findChild<QPushButton *>(QString::fromLatin1(press.answer))->click();
        // The next key must not be pressed while a question is still open; it would go to that
        // dialog, and the search above would find the old one.
        ASSERT_TRUE(test::waitUntil([&] {
            for (QDialog *d : window.findChildren<QDialog *>())
                if (d->isVisible())
                    return false;
            return true;
        }));
    }
    EXPECT_TRUE(test::waitUntil([&] {
        return !backend.service.requestsTo("DELETE", QStringLiteral("/loan-accounts/L2")).isEmpty();
    }));
    // The confirmed deletion must be for the loan chosen with the arrow, L2, and no request may
    // name L1.
    EXPECT_TRUE(backend.service.requestsTo("DELETE", QStringLiteral("/loan-accounts/L1")).isEmpty());
}

// The loans are one Tab stop: Tab enters the list on the chosen loan and leaves it at once, and the arrows
// walk the rows carrying the choice, and the detail beside the list, with them.
TEST_F(LoansTest, TheLoanListIsOneTabStopWhoseArrowsMoveTheChoice)
{
    test::ProgramKeys keys;
    QWidget window;
    LoanAccountsScreen *screen =
        showLoans({QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")}, window);
    // These lambdas hide the fixture's helpers of the same names on purpose: this one returns
    // std::string, which GoogleTest prints readably on failure, and the one for the detail has the
    // screen filled in.
    const auto focusedRow = [] {
        return LoansTest::focusedRow().toStdString();
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, held);
    };
    const auto detailShows = [screen](const QString &name) {
        return LoansTest::detailShows(screen, name);
    };
    // The button is found by its text among the visible ones, to give the Tab presses a known
    // starting point before the list.
    QPushButton *add = nullptr;
    for (QPushButton *b : screen->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Add Loan A/C") && b->isVisible())
            add = b;
    ASSERT_NE(add, nullptr);
    add->setFocus();
    for (int i = 0; i < 6 && focusedRow().empty(); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusedRow(), "L1") << "Tab reaches the chosen loan";
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedRow(), "") << "and the next Tab leaves the list";
    // Qt delivers Shift+Tab as Key_Backtab with Shift held, so a plain Key_Tab with Shift would
    // not be the same event.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusedRow(), "L1");

    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), "L2");
    EXPECT_TRUE(test::waitUntil([&] {
        return screen->holder().state().selectedId == QStringLiteral("L2")
            && detailShows(QStringLiteral("L2"));
    })) << "the choice and the detail follow the arrows";
    EXPECT_EQ(focusedRow(), "L2") << "and the keys stay on the row";
    // From L2 down to L3 and straight back up, without waiting between the two. The choice has to
    // end on L2 even though L3's load was started in between.
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_TRUE(test::waitUntil([&] { return screen->holder().state().selectedId == QStringLiteral("L2"); }));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedRow(), "") << "Tab leaves the list from any row";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedRow(), "L2") << "Shift+Tab comes back to the chosen loan";
    keys.shortcuts.uninstall();
}

// Every key that moves the row highlight carries the choice with it, also the long jumps through the
// pages: the detail and the payment key then belong to the loan the keys are on.
TEST_F(LoansTest, EveryKeyThatMovesTheHighlightMovesTheChoice)
{
    // 27 loans make one full page of 25 and a second page of 2. Padding to two digits gives L01 to
    // L27, so the names read in the same order as the rows.
    QStringList ids;
    for (int i = 1; i <= 27; ++i)
        ids << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
    test::ProgramKeys keys;
    QWidget window;
    LoanAccountsScreen *screen = showLoans(ids, window);
    const auto detailShows = [screen](const QString &name) {
        return LoansTest::detailShows(screen, name);
    };
    screen->loanRows().first()->setFocus();
    ASSERT_EQ(focusedRow(), QStringLiteral("L01"));

    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers held;
        // The loan that must have both the focus and the choice after the key.
        QString lands;
    };
    // The cases run in order, each from where the last one ended. Plain End stops at L25, the end
    // of the first page, while Ctrl+End crosses to L27. PageDown from L01 lands on L26, the first
    // row of the second page, and PageUp returns to L01. The repeated Ctrl+End leaves the
    // highlight on L27 for the payment check below.
    const QList<Case> cases {
        {Qt::Key_End, Qt::NoModifier, QStringLiteral("L25")},
        {Qt::Key_Home, Qt::NoModifier, QStringLiteral("L01")},
        {Qt::Key_PageDown, Qt::NoModifier, QStringLiteral("L26")},
        {Qt::Key_PageUp, Qt::NoModifier, QStringLiteral("L01")},
        {Qt::Key_End, Qt::ControlModifier, QStringLiteral("L27")},
        {Qt::Key_Home, Qt::ControlModifier, QStringLiteral("L01")},
        {Qt::Key_End, Qt::ControlModifier, QStringLiteral("L27")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.held).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), c.key, c.held);
        EXPECT_TRUE(test::waitUntil([&] { return focusedRow() == c.lands; }))
            << "the highlight is on " << focusedRow().toStdString();
        // Waited for separately from the highlight, because the detail has to load; both the state
        // and the drawn detail must name the loan.
        EXPECT_TRUE(test::waitUntil([&] {
            return screen->holder().state().selectedId == c.lands && detailShows(c.lands);
        })) << "the choice is "
            << screen->holder().state().selectedId.value_or(QString()).toStdString();
    }

    // The highlight is on the last loan: the payment key opens a payment on it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    LoanTxnDialog *payment = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto *d : screen->findChildren<LoanTxnDialog *>())
            if (d->isVisible())
                payment = d;
        return payment != nullptr;
    }));
    // The payment dialog names its loan in a label that begins with the name, here the same as the
    // id. This proves that F8 used the loan reached by the long jump and not the one first chosen.
    bool forL27 = false;
    for (QLabel *label : payment->findChildren<QLabel *>())
        forL27 = forL27 || label->text().startsWith(QStringLiteral("L27 \u00b7 outstanding"));
    EXPECT_TRUE(forL27) << "the payment is for another loan";
    payment->close();
    keys.shortcuts.uninstall();
}

// Measured as drawn with the program's style sheet, in the pane a 1280 by 720 window leaves the statement.
TEST(LoanStatement, TypesAmountsAndRowActionsFitANarrowPane)
{
    // The id is optional because the opening balance is not a stored transaction. The total is
    // principal plus interest, so the payment of 2,500 and 575 shows 3,075, while the balance
    // given falls only by the principal, from 160,000 to 157,500.
    const auto txn = [](std::optional<QString> id, const QString &type, double principal, double interest,
                        double balance) {
        LoanTxn t;
        t.id = std::move(id);
        t.kind = QStringLiteral("increase");
        t.type = type;
        t.date = QStringLiteral("2026-10-15");
        t.principal = principal;
        t.interest = interest;
        t.total = principal + interest;
        t.balance = balance;
        return t;
    };
    // Must exist before the table is built and shown, so that fonts and paddings are the program's
    // own when the widths are measured.
    const test::ProgramLook look;
    LoanStatementTable table({txn(std::nullopt, QStringLiteral("Opening Balance"), 0, 0, 0),
                              txn(QStringLiteral("t1"), QStringLiteral("Loan Increase"), 160000, 0, 160000),
                              txn(QStringLiteral("t2"), QStringLiteral("Loan Payment"), 2500, 575, 157500)},
                             {}, {});
    table.resize(690, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QCoreApplication::processEvents();
    QTableView *view = table.findChild<PagedDataTable *>()->tableView();
    QHeaderView *header = view->horizontalHeader();
    // Runs up to the actions column but not into it: that column holds buttons instead of text,
    // and they are measured further down.
    for (int column = 0; column < LoanStatementModel::actions; ++column) {
        // The cast is needed because QTableView makes sizeHintForColumn protected, while
        // QAbstractItemView declares the same virtual function public.
        EXPECT_GE(view->columnWidth(column),
                  static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column))
            << "column " << column;
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString();
        // The heading needs its text width plus 12 pixels of room, so that it does not touch the
        // edges of its section.
        EXPECT_GE(view->columnWidth(column), header->fontMetrics().horizontalAdvance(heading) + 12)
            << "header " << column;
    }
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // The header's length is the sum of all the column widths, the actions included. Checking it
    // against the viewport also catches columns that are cut off while no scroll bar shows.
    EXPECT_LE(header->length(), view->viewport()->width());

    const QList<QToolButton *> actions = view->viewport()->findChildren<QToolButton *>();
    // The opening balance has no id and so nothing to act on; four buttons come to two for each of
    // the two stored rows.
    ASSERT_EQ(actions.size(), 4);
    for (QToolButton *button : actions) {
        // The size of what is really drawn is taken as well as the button's own, since a button
        // can keep its size while its icon shrinks to almost nothing.
        const QSize drawn = test::shownSize(button);
        // Translated into the viewport's coordinates, because the button may sit inside a cell
        // widget; the whole rectangle must then lie within the visible area.
        const QRect onScreen(button->mapTo(view->viewport(), QPoint(0, 0)), button->size());
        EXPECT_GE(std::max(drawn.width(), drawn.height()), 12) << button->objectName().toStdString();
        EXPECT_TRUE(view->viewport()->rect().contains(onScreen)) << button->objectName().toStdString();
    }
}

} // namespace
} // namespace orvane
