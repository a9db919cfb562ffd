#include "shared/confirm_delete.h"
#include "shared/form_dialog.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A form dialog with one field whose save only counts.
class CountingDialog : public FormDialog
{
public:
    explicit CountingDialog(QWidget *parent)
        : FormDialog(parent)
    {
        setTitle(QStringLiteral("Add Godown"));
        field = new QLineEdit(form());
        formLayout()->addWidget(field);
        finishForm([this] { ++saves; }, QStringLiteral("Save Details"));
    }

    using FormDialog::heading;
    using FormDialog::showSaveOutcome;

    QLineEdit *field;
    int saves = 0;
};

class FormDialogTest : public ::testing::Test
{
protected:
    CountingDialog *open()
    {
        auto *dialog = new CountingDialog(&page);
        openDialog(dialog, &page, [this] { ++accepted; });
        return dialog;
    }

    QWidget page;
    int accepted = 0;
};

TEST_F(FormDialogTest, TheFrameSavesFromItsButtonAndTheLastField)
{
    page.show();
    CountingDialog *dialog = open();
    EXPECT_EQ(dialog->heading()->text(), QStringLiteral("Add Godown"));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Save Details"));
    QTest::keyClick(dialog->field, Qt::Key_Return);
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->saves, 2);
    QTest::keyClick(dialog->field, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->saves, 2) << "Escape only leaves";
    EXPECT_EQ(accepted, 0);
}

// Each status of a save is acted on once: a render that repeats a failure does not show it again, a new
// attempt that fails does.
TEST_F(FormDialogTest, ASaveOutcomeIsShownOncePerStatus)
{
    page.show();
    CountingDialog *dialog = open();
    QPointer<CountingDialog> alive(dialog);
    dialog->showSaveOutcome(SubmitStatus::failure, QStringLiteral("Name already taken"),
                            QStringLiteral("Saved"));
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Name already taken"));
    showError(dialog, QStringLiteral("Marker"));
    dialog->showSaveOutcome(SubmitStatus::failure, QStringLiteral("Name already taken"),
                            QStringLiteral("Saved"));
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Marker")) << "the same failure again shows nothing";
    dialog->showSaveOutcome(SubmitStatus::submitting, std::nullopt, QStringLiteral("Saved"));
    dialog->showSaveOutcome(SubmitStatus::failure, QStringLiteral("Try again"), QStringLiteral("Saved"));
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Try again"));
    EXPECT_TRUE(dialog->isVisible()) << "a failure keeps the dialog and what was typed";

    dialog->showSaveOutcome(SubmitStatus::success, std::nullopt, QStringLiteral("Godown saved"));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(currentNoticeText(&page), QStringLiteral("Godown saved")) << "shown over the page below";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "accepted, the dialog deletes itself";
}

// A refused save's notice stands where the user reads it without losing a button or a field: a compact
// dialog has no free band, a tall one has room above its buttons.
TEST_F(FormDialogTest, AFailureNoticeCoversNoButtonOrField)
{
    page.resize(1000, 700);
    page.show();
    for (const int extraFields : {0, 3}) {
        SCOPED_TRACE(extraFields);
        CountingDialog *dialog = open();
        for (int i = 0; i < extraFields; ++i)
            dialog->formLayout()->insertWidget(0, new QComboBox(dialog->form()));
        if (extraFields > 0)
            dialog->resize(dialog->width(), dialog->height() + 160); // room under the fields
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->showSaveOutcome(
            SubmitStatus::failure,
            QStringLiteral("Opening stock must be a number of whole units, not a fraction"),
            QStringLiteral("Saved"));
        QLabel *notice = nullptr;
        for (QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("orvaneNotice")))
            notice = label;
        ASSERT_TRUE(notice && notice->isVisible());
        const QRect shown(notice->mapToGlobal(QPoint(0, 0)), notice->size());
        QList<QWidget *> controls;
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (w->isVisible()
                && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                    || qobject_cast<QComboBox *>(w)))
                controls << w;
        }
        ASSERT_GE(controls.size(), 3 + extraFields);
        for (QWidget *w : controls) {
            EXPECT_FALSE(shown.intersects(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                << w->metaObject()->className() << " " << w->accessibleName().toStdString();
        }
        if (extraFields > 0) {
            EXPECT_TRUE(notice->window() == dialog) << "the tall dialog holds it above its buttons";
        }
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The lock closed the dialog while its save was out: the late success closes nothing and tells no one.
TEST_F(FormDialogTest, ALateSuccessOnADroppedDialogDoesNothing)
{
    page.show();
    CountingDialog *dialog = open();
    closeDialogsWithin(&page);
    dialog->showSaveOutcome(SubmitStatus::success, std::nullopt, QStringLiteral("Godown saved"));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(currentNoticeText(&page).isEmpty());
    EXPECT_EQ(accepted, 0);
}

// Closing a dialog, however it ends, gives the keyboard back to the window below and its focused field, so
// Tab, Enter and typing go on there (without a window manager nothing else would hand it back).
TEST_F(FormDialogTest, AClosedDialogGivesTheKeyboardBackToTheFieldBelow)
{
    auto *layout = new QVBoxLayout(&page);
    auto *first = new QLineEdit(&page);
    auto *second = new QLineEdit(&page);
    layout->addWidget(first);
    layout->addWidget(second);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    second->setFocus();

    const auto closeWith = [](QDialog *dialog, const std::function<void(QDialog *)> &close) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        close(dialog);
        QApplication::processEvents();
    };
    const std::vector<std::pair<const char *, std::function<void(QDialog *)>>> endings {
        {"Escape",
         [](QDialog *d) {
             QTest::keyClick(d, Qt::Key_Escape);
             EXPECT_FALSE(d->isVisible());
         }},
        {"accepted",
         [](QDialog *d) {
             d->accept();
         }},
    };
    for (const auto &[how, close] : endings) {
        SCOPED_TRACE(how);
        closeWith(confirmDiscard(&page, [] {}), close);
        EXPECT_EQ(QApplication::activeWindow(), &page);
        EXPECT_EQ(QApplication::focusWidget(), second);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        EXPECT_TRUE(second->text().endsWith(QStringLiteral("ab")));
    }
}

// Escape on a form whose fields were changed asks before what was entered is lost; "Keep Editing" keeps it,
// "Discard" closes without saving. A form changed back to what it held closes at once.
TEST_F(FormDialogTest, EscapeOnAChangedFormAsksBeforeDiscarding)
{
    page.show();
    const std::vector<std::pair<const char *, std::function<void(CountingDialog *)>>> changes {
        {"typed",
         [](CountingDialog *d) {
             QTest::keyClicks(d->field, QStringLiteral("NoWM Party"));
         }},
        {"picked",
         [](CountingDialog *d) {
             auto *choice = d->findChild<QComboBox *>();
             choice->setFocus();
             QTest::keyClick(choice, Qt::Key_Down);
         }},
        {"ticked",
         [](CountingDialog *d) {
             auto *box = d->findChild<QCheckBox *>();
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Space);
         }},
    };
    const auto question = [this]() -> QDialog * {
        for (auto *confirm : page.findChildren<QDialog *>(QStringLiteral("confirmDialog"))) {
            if (confirm->isVisible())
                return confirm;
        }
        return nullptr;
    };
    for (const auto &[how, change] : changes) {
        SCOPED_TRACE(how);
        CountingDialog *dialog = open();
        auto *choice = new QComboBox(dialog->form());
        choice->addItems({QStringLiteral("Cash in hand"), QStringLiteral("Bank")});
        dialog->formLayout()->addWidget(choice);
        dialog->formLayout()->addWidget(new QCheckBox(QStringLiteral("Active"), dialog->form()));
        change(dialog);
        QTest::keyClick(dialog->field, Qt::Key_Escape);
        QDialog *confirm = question();
        ASSERT_NE(confirm, nullptr) << "Escape closed a changed form without asking";
        EXPECT_TRUE(dialog->isVisible());
        confirm->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click(); // Keep Editing
        EXPECT_TRUE(dialog->isVisible());

        QTest::keyClick(dialog->field, Qt::Key_Escape);
        confirm = question();
        ASSERT_NE(confirm, nullptr);
        confirm->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click(); // Discard
        EXPECT_FALSE(dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(accepted, 0);

    CountingDialog *dialog = open();
    QTest::keyClicks(dialog->field, QStringLiteral("x"));
    QTest::keyClick(dialog->field, Qt::Key_Backspace);
    QTest::keyClick(dialog->field, Qt::Key_Escape);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(dialog->isVisible()) << "nothing left changed";
}

} // namespace

// While a dialog is open the window under it is dimmed edge to edge (also after it is resized) and the dialog
// has an edge of its own, so it stands apart from the page without a window manager's frame; closing the
// dialog lifts the dimming.
TEST_F(FormDialogTest, TheWindowUnderAnOpenDialogIsDimmedAndTheDialogHasAnEdge)
{
    page.resize(800, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto scrim = [this] {
        return page.findChild<QWidget *>(QStringLiteral("dialogScrim"));
    };
    ASSERT_EQ(scrim(), nullptr);

    CountingDialog *dialog = open();
    ASSERT_NE(scrim(), nullptr);
    EXPECT_TRUE(scrim()->isVisible());
    EXPECT_EQ(scrim()->geometry(), page.rect());
    page.resize(900, 640);
    EXPECT_EQ(scrim()->geometry(), page.rect());
    auto *edge = dialog->findChild<QWidget *>(QStringLiteral("dialogEdge"));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->geometry(), dialog->rect());
    EXPECT_TRUE(edge->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(edge->focusPolicy(), Qt::NoFocus);

    QPointer<CountingDialog> guard(dialog);
    QTest::keyClick(dialog->field, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrim() == nullptr; }, test::waitBound()));
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}
