#pragma once

#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvane::test {

// The "Discard changes?" question shown over `dialog`, or none.
inline QDialog *discardQuestion(QWidget *dialog)
{
    if (!dialog)
        return nullptr;
    for (auto *asked : dialog->findChildren<QDialog *>(QStringLiteral("confirmDialog"))) {
        if (asked->isVisible() && asked->windowTitle() == QStringLiteral("Discard changes?"))
            return asked;
    }
    return nullptr;
}

// A form dialog left with Escape, as its user leaves it: `open` makes and shows a fresh one each time,
// `field` gives one of its text boxes and `typed` is what the user types there.
struct EscapeCase
{
    std::function<QDialog *()> open;
    std::function<QLineEdit *(QDialog *)> field;
    QString typed;
};

inline void pressEscape(QDialog *dialog)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target && dialog->isAncestorOf(target) ? target : dialog, Qt::Key_Escape);
}

inline bool closed(const QPointer<QDialog> &dialog)
{
    return dialog.isNull() || !dialog->isVisible();
}

// Opens a fresh dialog and types `typed` into its `field`, as its user would.
inline void openAndType(const std::function<QDialog *()> &open,
                        const std::function<QLineEdit *(QDialog *)> &field, const QString &typed,
                        QPointer<QDialog> &dialog, QLineEdit *&box)
{
    dialog = open();
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    box = field(dialog);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
}

// An untouched dialog closes on Escape at once; one with typed input asks "Discard changes?" first:
// "Keep Editing" keeps it open with what was typed, "Discard" closes it.
inline void expectEscapeAsksOnlyAfterTyping(const EscapeCase &c)
{
    {
        QPointer<QDialog> dialog = c.open();
        ASSERT_FALSE(dialog.isNull());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        pressEscape(dialog);
        EXPECT_EQ(discardQuestion(dialog), nullptr) << "an untouched dialog asked before closing";
        EXPECT_TRUE(waitUntil([&] { return closed(dialog); })) << "an untouched dialog stayed on Escape";
        if (dialog)
            delete dialog.data();
    }
    QPointer<QDialog> dialog;
    QLineEdit *box = nullptr;
    openAndType(c.open, c.field, c.typed, dialog, box);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(box->text(), c.typed);
    pressEscape(dialog);
    QPointer<QDialog> asked = discardQuestion(dialog);
    ASSERT_FALSE(asked.isNull()) << "Escape dropped what was typed without asking";
    EXPECT_FALSE(closed(dialog));
    asked->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return closed(asked); }));
    ASSERT_FALSE(closed(dialog)) << "Keep Editing closed the dialog";
    EXPECT_EQ(box->text(), c.typed) << "Keep Editing lost what was typed";

    pressEscape(dialog);
    asked = discardQuestion(dialog);
    ASSERT_FALSE(asked.isNull()) << "the second Escape did not ask again";
    asked->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return closed(dialog); })) << "Discard kept the dialog open";
    if (dialog)
        delete dialog.data();
}

// A form dialog whose save the test's service holds back: `open`, `field` and `typed` as above; `save`
// sends what was typed, `release` lets the held answer land and `saved` tells that the dialog (gone, or
// still open) ended as after that save.
struct SavingEscapeCase
{
    std::function<QDialog *()> open;
    std::function<QLineEdit *(QDialog *)> field;
    QString typed;
    std::function<void(QDialog *)> save;
    std::function<bool()> release;
    std::function<bool(const QPointer<QDialog> &)> saved;
};

// Escape while the save is on its way neither asks nor leaves, and keeps what was typed: the form waits for
// the answer, and once it lands ends as after any save.
inline void expectEscapeWaitsForTheSave(const SavingEscapeCase &c)
{
    QPointer<QDialog> dialog;
    QLineEdit *box = nullptr;
    openAndType(c.open, c.field, c.typed, dialog, box);
    if (testing::Test::HasFatalFailure())
        return;
    c.save(dialog);
    ASSERT_FALSE(closed(dialog)) << "the dialog was left as its save began";
    pressEscape(dialog);
    QTest::qWait(50);
    if (QDialog *asked = discardQuestion(dialog)) {
        ADD_FAILURE() << "Escape asked to discard what is being saved";
        asked->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
        QTest::qWait(50);
    }
    ASSERT_FALSE(closed(dialog)) << "the dialog was left while its save was on its way";
    EXPECT_EQ(box->text(), c.typed) << "Escape dropped what is being saved";
    ASSERT_TRUE(c.release());
    EXPECT_TRUE(waitUntil([&] { return c.saved(dialog); })) << "the dialog did not end as after its save";
    if (dialog)
        delete dialog.data();
}

} // namespace orvane::test
