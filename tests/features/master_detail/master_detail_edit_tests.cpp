/*
 * Checks on two screens that a saved edit is what the next edit starts from and sends. Each case
 * describes its screen through data and callbacks, so one test body serves them all. The fixture
 * plays the service: it keeps a single record, merges every PATCH into it and lists the result.
 * The test opens the form, types, saves, waits until the screen's holder has the change, then
 * opens the form again, compares it and saves once more untouched.
 */
#include "features/cash_bank/bank_account_dialog.h"
#include "features/cash_bank/bank_accounts_bloc.h"
#include "features/cash_bank/bank_accounts_screen.h"
#include "features/cash_bank/money_backend.h"
#include "features/loans/loan_accounts_screen.h"
#include "features/loans/loan_dialog.h"
#include "features/loans/loans_bloc.h"
#include "features/loans/money_account_field.h"
#include "shared/date_field.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::FakeRequest;
using test::MoneyBackend;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One screen's edit: the record it lists, how its form takes and shows the edited fields, and those fields
// as the request sends them.
struct EditCase
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and use only
    // letters and digits.
    const char *name;
    QString listPath;
    QJsonObject record;
    QString editButton;
    QJsonObject edits;
    // Creates the screen as a child of the given widget, which then owns it.
    std::function<QWidget *(MoneyBackend &, QWidget *)> open;
    // The screen's holder holds the record with the edits.
    std::function<bool(QWidget *screen, const QJsonObject &edits)> holdsEdits;
    // Changes the form only; the test body presses save.
    std::function<void(FormDialog *, const QJsonObject &edits)> type;
    // Must return the same keys as the edits and no others, since the two objects are compared as
    // whole texts.
    std::function<QJsonObject(FormDialog *)> shown;
};

// GoogleTest finds this by its name and signature and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const EditCase &c, std::ostream *out)
{
    *out << c.name;
}

// QJsonObject keeps its keys sorted, so equal objects give equal texts whatever order they were
// filled in, and a failure shows both in readable form.
std::string jsonText(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

// Swaps the date picker for one that answers at once, opens it through the field, then puts the
// default back. The replacement is shared by all date fields, so leaving it in place would carry
// this date into later tests. The form must contain a date field, because the search result is
// used unchecked.
void pickDate(FormDialog *dialog, const QString &iso)
{
    DateField::setPickerForTests(
        [iso](QWidget *, const QDate &) { return QDate::fromString(iso, Qt::ISODate); });
    dialog->findChild<DateField *>()->openPicker();
    DateField::setPickerForTests({});
}

class MasterDetailEdit : public testing::TestWithParam<EditCase>
{
protected:
    MasterDetailEdit()
    {
        // The service keeps the record: the list answers it as last saved.
        const EditCase &c = GetParam();
        stored = c.record;
        const QString recordPath = c.listPath + u'/' + c.record.value(s("id")).toString();
        // The lambda copies the case and the path but reaches the record through the fixture, so a
        // later list request sees what earlier saves merged.
        backend.service.setHandler([this, c, recordPath](const FakeRequest &r) -> std::optional<FakeAnswer> {
            if (r.method == "GET" && r.path == c.listPath)
                return FakeAnswer::json(QJsonArray {stored});
            if (r.method == "PATCH" && r.path == recordPath) {
                const QJsonObject body = r.json().toObject();
                // Only the fields sent are replaced and the rest keep their values, so a field
                // that a form leaves out of its request stays as it was.
                for (auto it = body.begin(); it != body.end(); ++it)
                    stored.insert(it.key(), it.value());
                return FakeAnswer::json(stored);
            }
            if (r.method == "GET" && r.path == recordPath + s("/transactions"))
                return FakeAnswer::json(QJsonArray {});
            return std::nullopt;
        });
        // Two accounts for the loan form's choice. The bank accounts case lists the same path but
        // expects exactly one account, so there the handler above has to answer first.
        backend.service.on("GET", s("/bank-accounts"),
                           FakeAnswer::json(QJsonArray {MoneyBackend::account(s("a"), s("HDFC")),
                                                        MoneyBackend::account(s("b"), s("SBI"))}));
    }

    // A closed form can remain a child of the screen for a while, so only visible ones count as
    // open.
    QList<FormDialog *> openForms(QWidget *screen) const
    {
        QList<FormDialog *> open;
        for (FormDialog *dialog : screen->findChildren<FormDialog *>()) {
            if (dialog->isVisible())
                open << dialog;
        }
        return open;
    }

    // Presses the detail's edit button and waits for the form.
    FormDialog *edit(QWidget *screen)
    {
        QToolButton *button = nullptr;
        // The list arrives asynchronously, so the button may not exist yet. Several buttons may
        // carry the same object name, and only a visible one is taken.
        if (!test::waitUntil([&] {
                for (QToolButton *shown : screen->findChildren<QToolButton *>(GetParam().editButton)) {
                    if (shown->isVisible())
                        button = shown;
                }
                return button != nullptr;
            }))
            return nullptr;
        button->click();
        // Returns null on a timeout, so callers must check the result before using the form.
        if (!test::waitUntil([&] { return openForms(screen).size() == 1; }))
            return nullptr;
        return openForms(screen).first();
    }

    // Answers an empty object when nothing was sent, which lets the test poll it until a save
    // arrives.
    QJsonObject lastPatch() const
    {
        const auto sent = backend.service.requestsTo(
            "PATCH", GetParam().listPath + u'/' + GetParam().record.value(s("id")).toString());
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    MoneyBackend backend;
    // The service's copy of the record, which starts as the case's own and changes with every
    // PATCH.
    QJsonObject stored;
};

// Edit, save, then edit again: the form shows what was saved and a second save sends it, also for fields
// the detail card does not show.
TEST_P(MasterDetailEdit, ASecondEditShowsAndSendsWhatWasSaved)
{
    const EditCase &c = GetParam();
    // A local of the test body, so it and the screen inside it are destroyed before the fixture's
    // backend, which the screen was built on.
    QWidget window;
    window.resize(1300, 800);
    QWidget *screen = c.open(backend, &window);
    window.show();

    FormDialog *first = edit(screen);
    ASSERT_NE(first, nullptr);
    c.type(first, c.edits);
    first->saveButton()->click();
    // A closed form is not enough: pressing edit before the holder has the new record could fill
    // the second form with old values.
    ASSERT_TRUE(
        test::waitUntil([&] { return openForms(screen).isEmpty() && c.holdsEdits(screen, c.edits); }));

    FormDialog *second = edit(screen);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(jsonText(c.shown(second)), jsonText(c.edits));
    // Without this the first save's PATCH would still be on record, and the checks below could
    // pass without a second one.
    backend.service.clearRequests();
    second->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !lastPatch().isEmpty(); }));
    const QJsonObject sent = lastPatch();
    // Checks only the edited fields, as the form may send others too. The values are compared as
    // strings, so a case must use string edits: a number would read as empty on both sides and
    // match anything that is not a string.
    for (auto it = c.edits.begin(); it != c.edits.end(); ++it)
        EXPECT_EQ(sent.value(it.key()).toString().toStdString(), it.value().toString().toStdString())
            << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MasterDetailEdit,
    testing::Values(
        EditCase {
            "BankAccounts", s("/bank-accounts"), MoneyBackend::account(s("b1"), s("HDFC"), 500),
            s("Edit account"), QJsonObject {{s("openingDate"), s("2026-05-10")}},
            [](MoneyBackend &b, QWidget *parent) -> QWidget * {
                return new BankAccountsScreen(CashBankDeps {b.cashBank, b.bus, b.dialogs, {}, {}}, parent);
            },
            [](QWidget *screen, const QJsonObject &edits) {
                // Looks in the holder's state because the detail card need not show the opening
                // date.
                const auto &accounts = static_cast<BankAccountsScreen *>(screen)->holder().state().accounts;
                return accounts.size() == 1
                    && accounts[0].openingDate == edits.value(s("openingDate")).toString();
            },
            [](FormDialog *form, const QJsonObject &edits) {
                pickDate(form, edits.value(s("openingDate")).toString());
            },
            [](FormDialog *form) {
                return QJsonObject {{s("openingDate"), form->findChild<DateField *>()->value()}};
            }},
        EditCase {"Loans", s("/loan-accounts"),
                  QJsonObject {{s("id"), s("L1")},
                               {s("name"), s("Car loan")},
                               {s("openingBalance"), 40000},
                               {s("balanceDate"), s("2026-04-01")},
                               {s("bankAccountId"), s("a")},
                               {s("description"), s("Showroom")},
                               {s("balance"), 40000}},
                  s("Edit loan"),
                  QJsonObject {{s("description"), s("Dealer finance")},
                               {s("balanceDate"), s("2026-05-10")},
                               {s("bankAccountId"), s("b")}},
                  [](MoneyBackend &b, QWidget *parent) -> QWidget * {
                      return new LoanAccountsScreen(b.loans, b.cashBank, b.bus, b.dialogs, {}, parent);
                  },
                  [](QWidget *screen, const QJsonObject &edits) {
                      const auto &loans = static_cast<LoanAccountsScreen *>(screen)->holder().state().loans;
                      // One field is enough to recognise the save, since all three edits travel in
                      // one PATCH and are merged together.
                      return loans.size() == 1
                          && loans[0].description == edits.value(s("description")).toString();
                  },
                  [](FormDialog *form, const QJsonObject &edits) {
                      auto *loan = static_cast<LoanDialog *>(form);
                      QComboBox *accounts = loan->accountField()->comboBox();
                      // The two accounts and one further entry make 3. Choosing earlier would find
                      // no match for the id, and index -1 would clear the selection.
                      ASSERT_TRUE(test::waitUntil([&] { return accounts->count() == 3; }));
                      accounts->setCurrentIndex(
                          accounts->findData(edits.value(s("bankAccountId")).toString()));
                      loan->descriptionBox()->setText(edits.value(s("description")).toString());
                      pickDate(form, edits.value(s("balanceDate")).toString());
                  },
                  [](FormDialog *form) {
                      auto *loan = static_cast<LoanDialog *>(form);
                      QComboBox *accounts = loan->accountField()->comboBox();
                      // ASSERT_TRUE works only in functions returning void, so this wait cannot
                      // stop the test; the comparison of the form with the edits has to catch a
                      // list that never filled.
                      test::waitUntil([&] { return accounts->count() == 3; });
                      // The account is read as the id stored with the entry, "b", and not as its
                      // visible name, because the edits and the request carry the id.
                      return QJsonObject {{s("description"), loan->descriptionBox()->text()},
                                          {s("balanceDate"), form->findChild<DateField *>()->value()},
                                          {s("bankAccountId"), accounts->currentData().toString()}};
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
