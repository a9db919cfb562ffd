/*
 * Checks how forms report bad input and how a submit dialog runs its save. Form builds a window of
 * required fields for the validation tests, which look at the notice, the focus and the invalid
 * mark. The dialog tests pass in a save task: slowSave suspends and can throw, so the dialog can
 * be observed in the middle of a save and after a failure, while quickSave finishes at once. The
 * highlight test feeds issues to a FieldHighlight and counts its scroll signals.
 */
#include "shared/field_highlight.h"
#include "shared/field_validator.h"
#include "shared/notices.h"
#include "shared/submit_dialog.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct Form
{
    QWidget window;
    // Declared after window because its initialiser uses window as parent, and members are
    // initialised in declaration order. The window then deletes the form and its inputs.
    QWidget *form = new QWidget(&window);
    QList<QLineEdit *> inputs;

    explicit Form(int required)
    {
        auto *layout = new QVBoxLayout(form);
        for (int i = 0; i < required; ++i) {
            auto *edit = new QLineEdit(form);
            layout->addWidget(edit);
            // Labels count from 1 and inputs from 0, so inputs[1] is Field 2 in the messages.
            FieldValidator::attach(edit, Validators::required(QStringLiteral("Field %1").arg(i + 1)));
            inputs << edit;
        }
        window.resize(500, 500);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

TEST(ValidateForm, OneNoticeFocusFirstInvalid)
{
    Form five(5);
    five.inputs[0]->setText(QStringLiteral("ok"));
    EXPECT_FALSE(validateForm(&five.window, five.form));
    // One of five fields is filled, so four fail: the notice gives the full count, spells out the
    // first three and ends in an ellipsis.
    EXPECT_EQ(currentNoticeText(&five.window),
              QStringLiteral(
                  "4 fields need attention: Field 2 is required \u00B7 Field 3 is required \u00B7 Field 4 is "
                  "required \u00B7 \u2026"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return five.inputs[1]->hasFocus(); }, test::waitBound()));
    EXPECT_EQ(five.inputs[1]->property("invalid").toBool(), true);

    Form one(1);
    EXPECT_FALSE(validateForm(&one.window, one.form));
    // A single problem is shown as its own message, without a count in front.
    EXPECT_EQ(currentNoticeText(&one.window), QStringLiteral("Field 1 is required"));
    one.inputs[0]->setText(QStringLiteral("x"));
    EXPECT_TRUE(validateForm(&one.window, one.form));

    QWidget bare;
    EXPECT_TRUE(validateForm(&bare, &bare)) << "nothing to validate";
    // A null form counts as having nothing to check, just like a form without validators.
    EXPECT_TRUE(validateForm(&bare, nullptr));
    EXPECT_EQ(currentNoticeText(&bare), QString());
}

TEST(ValidateForm, InputChecksItselfOnceEdited)
{
    Form form(1);
    QTest::keyClicks(form.inputs[0], QStringLiteral("a"));
    // Leaves the field empty but edited, so the check must come from the edit itself; validateForm
    // is never called here.
    QTest::keyClick(form.inputs[0], Qt::Key_Backspace);
    EXPECT_TRUE(form.inputs[0]->property("invalid").toBool());
    auto *message = form.form->findChild<QLabel *>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Field 1 is required"));
}

TEST(FieldHighlight, LightsForItsKeysAndScrollsOnlyForNews)
{
    // Answers to two keys: its own, lines, and the extra one, totals. An issue for party therefore
    // leaves it unlit.
    FieldHighlight lines(QStringLiteral("lines"), new QWidget, {QStringLiteral("totals")});
    QSignalSpy scrolled(&lines, &FieldHighlight::scrolledIntoView);
    lines.setIssue(FormIssue {QStringLiteral("party"), QStringLiteral("Select the party")});
    EXPECT_FALSE(lines.active());
    lines.setIssue(FormIssue {QStringLiteral("totals"), QStringLiteral("Debits and credits differ")});
    EXPECT_TRUE(lines.active());
    // wait() sees only signals sent after it begins, so the scroll must come from the event loop,
    // not from within setIssue.
    EXPECT_TRUE(scrolled.wait(500));
    lines.setIssue(FormIssue {QStringLiteral("totals"), QStringLiteral("Debits and credits differ")});
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(scrolled.size(), 1) << "the same issue again does not scroll";
    // The key is the same but the text is new, which is enough to scroll again.
    lines.setIssue(FormIssue {QStringLiteral("totals"), QStringLiteral("Add a line")});
    EXPECT_TRUE(scrolled.wait(500));
    EXPECT_EQ(lines.message(), QStringLiteral("Add a line"));
}

// --- submit dialog

QCoro::Task<QString> slowSave(int *runs, bool fail)
{
    // Counted before the first suspension, so a second run would show even while the first is
    // still waiting.
    ++*runs;
    // Keeps the save pending for 50 ms, long enough to try a second submit and read the buttons.
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (fail)
        throw ApiException(QStringLiteral("Name already taken"));
    co_return QStringLiteral("saved");
}

TEST(SubmitDialog, ValidatesRunsOnceAndKeepsValuesOnFailure)
{
    int runs = 0;
    bool fail = true;
    QLineEdit *name = nullptr;
    SubmitDialog<QString> dialog(
        QStringLiteral("Add unit"),
        [&name](std::function<void()>) {
            name = new QLineEdit;
            FieldValidator::attach(name, Validators::required(QStringLiteral("Name")));
            return QList<QWidget *> {name};
        },
        [&runs, &fail] { return slowSave(&runs, fail); });
    dialog.show();

    QApplication::setActiveWindow(&dialog);
    dialog.saveButton()->setFocus();
    dialog.saveButton()->click();
    EXPECT_EQ(runs, 0) << "an invalid form runs nothing";
    EXPECT_EQ(currentNoticeText(&dialog), QStringLiteral("Name is required"));
    EXPECT_TRUE(QTest::qWaitFor([&name] { return name->hasFocus(); }, test::waitBound()))
        << "focus moves to the first invalid input";

    name->setText(QStringLiteral("Box"));
    dialog.submit();
    // Arrives while the first save is suspended and must be ignored: runs is still 1 at the end.
    dialog.submit();
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.saveButton()->isEnabled(); }, test::waitBound()));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(currentNoticeText(&dialog), QStringLiteral("Name already taken"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Box"));

    fail = false;
    dialog.saveButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, test::waitBound()));
    EXPECT_EQ(dialog.result(), QStringLiteral("saved"));
    // The dialog's own result() returns the saved value and hides the one in QDialog, so the
    // dialog code needs the qualified call.
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
}

// Takes the text by value, so the coroutine keeps its own copy and does not depend on the line
// edit.
QCoro::Task<QString> quickSave(QString value)
{
    co_return value;
}

TEST(SubmitDialog, OnlyASuccessfulSaveReachesTheCaller)
{
    QWidget window;
    window.show();
    QStringList saved;
    auto open = [&window, &saved](QLineEdit *name) {
        return showSubmitDialog<QString>(
            &window, QStringLiteral("Add unit"),
            [name](std::function<void()>) { return QList<QWidget *> {name}; },
            [name] { return quickSave(name->text()); }, [&saved](const QString &r) { saved << r; });
    };
    auto gone = [&window] {
        // Deferred deletes normally wait for the event loop, so they are delivered here by hand
        // before looking for remaining dialogs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChildren<QDialog *>().isEmpty();
    };

    auto *typed = new QLineEdit(QStringLiteral("Box"));
    SubmitDialogBase *left = open(typed);
    EXPECT_TRUE(left->isVisible());
    QTest::keyClick(left, Qt::Key_Escape);
    EXPECT_TRUE(gone()) << "Escape leaves and deletes the dialog";
    EXPECT_TRUE(saved.isEmpty()) << "a typed form that was left is not sent";

    auto *name = new QLineEdit(QStringLiteral("Dozen"));
    SubmitDialogBase *dialog = open(name);
    dialog->saveButton()->click();
    EXPECT_TRUE(QTest::qWaitFor(gone, test::waitBound()));
    // Only the second value is present, so the dialog left with Escape reported nothing and the
    // save reported once.
    EXPECT_EQ(saved, QStringList {QStringLiteral("Dozen")});
}

} // namespace
