/*
 * Checks what the user sees and answers around the main pages: notices, confirmation and other
 * dialogs, and small shared controls. The dialogs open without blocking, so each test opens one,
 * acts on it through keys, buttons or accept, and then looks at the callback's effect. Closed
 * dialogs are expected to delete themselves, which the tests confirm through one helper that first
 * carries out pending deletions. The remaining tests fix the exact widths, colours and texts at
 * which the controls change.
 */
#include "core/api_exception.h"
#include "shared/badge_tone.h"
#include "shared/bank_account_field.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/error_retry.h"
#include "shared/is_wide.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// --- notices

TEST(Notices, ANewNoticeReplacesTheShownOne)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    showError(&window, QStringLiteral("First"));
    showError(&window, QStringLiteral("Second"));
    // Counted with no event handling since the second call, so the old label must leave the window
    // at once; one merely waiting for deleteLater would still be found.
    EXPECT_EQ(window.findChildren<QLabel *>(QStringLiteral("orvaneNotice")).size(), 1);
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Second"));

    // An error can be given as text, as an ApiException or as an exception pointer; for the last
    // two the exception's own message is shown.
    showError(&window,
              ApiException(QStringLiteral("Invoice number already used"), QStringLiteral("conflict")));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Invoice number already used"));
    showError(&window, std::make_exception_ptr(ApiException(QStringLiteral("Server says no"))));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Server says no"));
    // An exception of another type is shown with the message ApiException::from gives it. The test
    // asks for that message instead of spelling it out, so its wording can change without breaking
    // this.
    const QString unexpected =
        ApiException::from(std::make_exception_ptr(std::logic_error("boom"))).message();
    showError(&window, std::make_exception_ptr(std::logic_error("boom")));
    EXPECT_EQ(currentNoticeText(&window), unexpected);
    showSuccess(&window, QStringLiteral("Party saved"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Party saved"));
}

// --- confirmation

// The dialogs still open over `window` once deleted ones are gone.
QList<QDialog *> openDialogs(QWidget &window)
{
    // A widget released with deleteLater stays a child until its deferred delete event is handled.
    // No event loop runs here to do that, so the events are sent by hand; otherwise closed dialogs
    // would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.findChildren<QDialog *>();
}

TEST(ConfirmDelete, OnlyTheConfirmButtonRunsTheAction)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog *)> answer;
        bool confirmed;
    };
    // The ways a user can answer, each with whether the action should run. Escape, the cancel
    // button and closing the window all count as a no.
    const Case cases[] = {
        {"escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"cancel", [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click(); },
         false},
        {"close", [](QDialog *d) { d->close(); }, false},
        {"confirm", [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click(); },
         true},
    };
    QWidget window;
    window.show();
    for (const Case &c : cases) {
        int ran = 0;
        // Returns while the dialog is still open, which lets the test answer it from the same
        // thread.
        QDialog *dialog = confirmDelete(&window, QStringLiteral("Delete this party?"),
                                        QStringLiteral("Delete party"), [&ran] { ++ran; });
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(ran, 0) << c.name << ": nothing runs before an answer";
        c.answer(dialog);
        // Read straight after the answer, so the action must run within the click itself and not
        // from a later event.
        EXPECT_EQ(ran, c.confirmed ? 1 : 0) << c.name;
        // The helper may delete the dialog here, so the pointer must not be used after this. It
        // also makes sure the next case starts with no dialog open.
        EXPECT_TRUE(openDialogs(window).isEmpty()) << c.name << ": the dialog deletes itself";
    }

    // The last argument replaces the text of the confirm button. The action can be left empty
    // because the dialog is rejected below.
    QDialog *other = confirmDelete(&window, QStringLiteral("Send to all customers?"), QStringLiteral("Send"),
                                   {}, QStringLiteral("Send"));
    EXPECT_EQ(other->findChild<QPushButton *>(QStringLiteral("confirmButton"))->text(),
              QStringLiteral("Send"));
    other->reject();
}

// However the question wraps, no line ends on the rupee symbol apart from its amount.
TEST(ConfirmDelete, TheRupeeStaysWithItsAmountOnEveryWidth)
{
    QWidget window;
    window.show();
    QDialog *dialog =
        confirmDelete(&window, QStringLiteral("Delete this \"Bank to Cash Transfer\" of ₹ 87,973.33?"),
                      QStringLiteral("Delete entry"), {});
    QLabel *question = nullptr;
    // The question is recognised by its word wrap, which sets it apart from the dialog's other
    // labels.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->wordWrap())
            question = label;
    }
    ASSERT_TRUE(question);
    // Where a line breaks depends on the width, so a range of widths is tried. Laying out the same
    // text in the label's own font tests them without resizing the dialog.
    for (int width = 40; width <= 400; width += 2) {
        QTextLayout layout(question->text(), question->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line takes its text only once its width is set, and createLine returns an invalid
        // line when no text is left.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line keeps the blank it was broken at, so "of ₹ " has to be trimmed before its
            // last character can be tested.
            const QString text = question->text().mid(line.textStart(), line.textLength()).trimmed();
            EXPECT_FALSE(text.endsWith(QStringLiteral("₹"))) << width << ": " << text.toStdString();
        }
        layout.endLayout();
    }
    dialog->reject();
}

TEST(OpenDialog, AcceptingRunsTheActionOnlyWhileItsContextLives)
{
    QWidget window;
    window.show();
    int ran = 0;
    auto *alive = new QObject;
    auto *gone = new QObject;
    auto *first = new QDialog(&window);
    // The second argument is the object the action belongs to; once it is deleted, accepting the
    // dialog runs nothing.
    openDialog(first, alive, [&ran] { ++ran; });
    auto *second = new QDialog(&window);
    // Adds 10 instead of 1, so the total tells which actions ran: 1 for the first alone, 10 for
    // the second alone, 11 for both.
    openDialog(second, gone, [&ran] { ran += 10; });
    EXPECT_EQ(second->windowModality(), Qt::WindowModal);
    // Stands for a page that goes away while its dialog is still open.
    delete gone;
    second->accept();
    first->accept();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(openDialogs(window).isEmpty());
    delete alive;
}

// --- common views and fields

TEST(CommonControls, ErrorRetryAndEmptyState)
{
    int retried = 0;
    // With a single text, that text serves as both title and message.
    ErrorRetry view(QStringLiteral("Could not load"), [&retried] { ++retried; });
    EXPECT_EQ(view.title(), QStringLiteral("Could not load"));
    EXPECT_EQ(view.message(), QStringLiteral("Could not load"));
    view.actionButton()->click();
    EXPECT_EQ(retried, 1);
    ErrorRetry fromError(std::make_exception_ptr(ApiException(QStringLiteral("Session expired"))), {});
    EXPECT_EQ(fromError.message(), QStringLiteral("Session expired"));

    // Without an action there is no button, so actionButton() can return null and callers have to
    // check it.
    EmptyState bare(QIcon(), QStringLiteral("No parties yet"));
    EXPECT_EQ(bare.message(), QString());
    EXPECT_EQ(bare.actionButton(), nullptr);
}

TEST(CommonControls, BankAccountFieldSelection)
{
    // With no accounts the field shows a hint in place of the list, and comboBox() is null.
    BankAccountField none({}, std::nullopt, {});
    EXPECT_EQ(none.comboBox(), nullptr);
    EXPECT_EQ(none.findChild<QLabel *>()->text(),
              QStringLiteral("Add a bank account under Cash & Bank to track this money."));

    QString chosen;
    BankAccountField field(
        {{QStringLiteral("b1"), QStringLiteral("HDFC")}, {QStringLiteral("b2"), QStringLiteral("SBI")}},
        QStringLiteral("gone"), [&chosen](const QString &id) { chosen = id; });
    ASSERT_NE(field.comboBox(), nullptr);
    EXPECT_EQ(field.selectedId(), std::nullopt) << "an id no longer listed selects nothing";
    // Emitted by hand because setting the index from code does not emit activated, which QComboBox
    // keeps for a choice made by the user.
    Q_EMIT field.comboBox()->activated(1);
    EXPECT_EQ(chosen, QStringLiteral("b2"));
    // The selection follows the id given here, not the row activated before.
    field.update(
        {{QStringLiteral("b1"), QStringLiteral("HDFC")}, {QStringLiteral("b2"), QStringLiteral("SBI")}},
        QStringLiteral("b1"));
    EXPECT_EQ(field.selectedId(), QStringLiteral("b1"));
}

TEST(CommonControls, DateFieldCancelledPickKeepsTheValue)
{
    QWidget window;
    window.show();
    int calls = 0;
    // The value goes in and out as an ISO date, while the editor shows it day first.
    auto *field = new DateField(
        QStringLiteral("Date"), QStringLiteral("2025-03-05"), [&calls](const QString &) { ++calls; },
        &window);
    EXPECT_EQ(field->editor()->text(), QStringLiteral("05/03/2025"));
    // Searches anew on each call, since a closed picker is deleted and a kept pointer would
    // dangle. Gives null while no picker is open.
    auto calendar = [field] {
        auto *dialog = field->findChild<QDialog *>(QStringLiteral("datePicker"));
        return dialog ? dialog->findChild<QCalendarWidget *>() : nullptr;
    };

    QTest::keyClick(field->editor(), Qt::Key_F4);
    ASSERT_NE(calendar(), nullptr);
    EXPECT_EQ(calendar()->selectedDate(), QDate(2025, 3, 5)) << "opens at the field's date";
    EXPECT_EQ(calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar()->maximumDate(), QDate(2100, 1, 1));
    calendar()->setSelectedDate(QDate(2025, 3, 9));
    // The key goes to the dialog that holds the calendar. Selecting the 9th did not commit it, so
    // Escape leaves the 5th in place and the callback silent.
    QTest::keyClick(qobject_cast<QWidget *>(calendar()->parent()), Qt::Key_Escape);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(field->value(), QStringLiteral("2025-03-05"));
    EXPECT_TRUE(openDialogs(window).isEmpty());

    field->openPicker();
    ASSERT_NE(calendar(), nullptr);
    calendar()->setSelectedDate(QDate(2025, 3, 6));
    // Accepting commits the selected day: the callback runs once, and both the value and the
    // editor's text change.
    qobject_cast<QDialog *>(calendar()->parent())->accept();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(field->value(), QStringLiteral("2025-03-06"));
    EXPECT_EQ(field->editor()->text(), QStringLiteral("06/03/2025"));
    EXPECT_TRUE(openDialogs(window).isEmpty());
}

TEST(CommonControls, BalanceColourAndWideLayout)
{
    // Zero is grey, a negative balance red and a positive one green. Negative zero compares equal
    // to zero, so it must not turn red.
    EXPECT_EQ(balanceColor(0.0), QColor(0x6B, 0x72, 0x80));
    EXPECT_EQ(balanceColor(-0.0), QColor(0x6B, 0x72, 0x80));
    EXPECT_EQ(balanceColor(-1), QColor(0xC9, 0x2A, 0x2A));
    EXPECT_EQ(balanceColor(0.01), QColor(0x2B, 0x8A, 0x3E));
    QWidget window;
    // The limit of 1000 is inclusive; one pixel less is no longer wide.
    window.resize(1000, 500);
    EXPECT_TRUE(isWide(&window));
    window.resize(999, 500);
    EXPECT_FALSE(isWide(&window));
}

} // namespace

#include "shared/list_row.h"

namespace {

TEST(CommonControls, ListRowWrapsActionsOnlyWhenNarrow)
{
    // The limit is 720: one pixel below it the actions move to their own line, but only if the
    // second argument is true.
    EXPECT_FALSE(ListRow::wrapsAt(720, true));
    EXPECT_TRUE(ListRow::wrapsAt(719, true));
    EXPECT_FALSE(ListRow::wrapsAt(719, false));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row =
        new ListRow(new QLabel(QStringLiteral("A")), QStringLiteral("Asha Traders"), QStringLiteral("Pune"),
                    new QLabel(QStringLiteral("\u20B9 10.00")), {new QPushButton(QStringLiteral("Call"))});
    layout->addWidget(row);
    window.resize(719, 200);
    window.show();
    EXPECT_TRUE(row->wrapped());
    window.resize(720, 200);
    // Lets the row react to the new width before its state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->wrapped());
}

// A long subtitle wraps: the row with its actions on one line still fits a page narrower than the text.
TEST(CommonControls, ListRowWithALongSubtitleFitsItsPage)
{
    // Forty words on one line are far wider than the 900 pixel page, so the row can fit only if
    // the subtitle wraps.
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << QStringLiteral("overdue");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new ListRow(nullptr, QStringLiteral("Asha Traders"), words.join(QLatin1Char(' ')),
                            new QLabel(QStringLiteral("\u20B9 10.00")),
                            {new QPushButton(QStringLiteral("Send reminder from the app")),
                             new QPushButton(QStringLiteral("Record payment"))});
    layout->addWidget(row);
    window.resize(900, 300);
    window.show();
    QCoreApplication::processEvents();
    // If the actions had moved to their own line, the width checks below would test the other
    // arrangement, so the test stops here.
    ASSERT_FALSE(row->wrapped());
    // A label that does not wrap asks for the width of its whole text, and that would push up the
    // minimum of the window around it.
    EXPECT_LE(window.minimumSizeHint().width(), 900);
    EXPECT_LE(row->width(), 900);
}

} // namespace
