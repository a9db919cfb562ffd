#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/invoices/suggestion_field.h"
#include "features/payments/payment_form_dialog.h"
#include "payments_rig.h"
#include "shared/bank_account_field.h"
#include "shared/date_field.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/split_parts_editor.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

class PaymentDialogTest : public testing::Test
{
protected:
    PaymentDialogTest() { page.show(); }

    PaymentFormDialog *open(std::optional<QString> partyId = std::nullopt)
    {
        PaymentFormDeps deps {rig.payments, rig.parties, rig.cashBank, &rig.accounting, &rig.invoices};
        PaymentFormDialog *dialog =
            showPaymentForm(&page, deps, PaymentKind::paymentIn(), std::move(partyId), std::nullopt,
                            [this](const Payment &p) { savedId = p.id; });
        test::waitOrStop([&] { return dialog->cubit().state().loadStatus == LoadStatus::success; },
                         "the payment form to load");
        return dialog;
    }

    test::PaymentsRig rig;
    QWidget page;
    QString savedId;
};

// Party, Enter, amount, Enter: the payment is saved and the dialog closes with it, with and without the
// program's Enter navigation (which moves on from a box that does not keep Enter for itself).
TEST_F(PaymentDialogTest, KeyboardWalkSavesThePayment)
{
    for (const bool enterNavigation : {false, true}) {
        SCOPED_TRACE(enterNavigation ? "with Enter navigation" : "without Enter navigation");
        savedId.clear();
        KeyboardShortcuts shortcuts;
        EnterKeyNavigation enter;
        shortcuts.setEnterNavigation(&enter);
        if (enterNavigation)
            shortcuts.install();
        QPointer<PaymentFormDialog> dialog = open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->partyBox()->hasFocus(); }));
        EXPECT_EQ(dialog->receiptBox()->text(), s("31"));
        QTest::keyClicks(dialog->partyBox(), s("asha"));
        QTest::keyClick(dialog->partyBox(), Qt::Key_Return);
        ASSERT_EQ(dialog->cubit().state().partyId, s("p1"));
        EXPECT_EQ(dialog->partyBox()->text(), s("Asha Stores"));
        ASSERT_TRUE(test::waitUntil([&] { return dialog->amountBox()->hasFocus(); }));
        QTest::keyClicks(dialog->amountBox(), s("1,250.5"));
        QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return savedId == s("new1"); }));
        const QJsonObject body = rig.lastBody("POST", s("/payments"));
        EXPECT_EQ(body.value(s("amount")).toDouble(), 1250.5);
        EXPECT_EQ(body.value(s("partyId")).toString(), s("p1"));
        EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
        shortcuts.uninstall();
    }
}

// A name typed at once after the dialog opens, while the form still loads, lands in the party box whole,
// in the order typed: also with a key that comes in as the form shows, before the focus is put in the box.
TEST_F(PaymentDialogTest, WhatIsTypedWhileTheFormLoadsGoesIntoThePartyBox)
{
    rig.rig.service.on("GET", s("/parties"),
                       FakeAnswer::json(QJsonArray {test::partyJson(s("p1"), s("Asha Stores"))}).after(300));
    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
    shortcuts.setEnterNavigation(&enter);
    shortcuts.install();
    PaymentFormDeps deps {rig.payments, rig.parties, rig.cashBank, &rig.accounting, &rig.invoices};
    QPointer<PaymentFormDialog> dialog = showPaymentForm(&page, deps, PaymentKind::paymentIn(), std::nullopt,
                                                         std::nullopt, [](const Payment &) {});
    ASSERT_TRUE(test::waitUntil(
        [&] { return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()); }));
    ASSERT_NE(dialog->cubit().state().loadStatus, LoadStatus::success) << "typed before the form is loaded";
    QTest::keyClicks(QApplication::focusWidget(), s("As hx"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // The last key is pressed the moment the loaded form shows, wherever the focus then is.
    bool shown = false;
    QObject::connect(&dialog->cubit(), &HolderBase::changed, dialog.data(), [&] {
        if (!shown && dialog->cubit().state().loadStatus == LoadStatus::success) {
            shown = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        }
    });
    EXPECT_TRUE(test::waitUntil([&] { return dialog->partyBox()->text() == s("As ha"); }))
        << "the party box holds \"" << dialog->partyBox()->text().toStdString() << '"';
    EXPECT_TRUE(dialog->partyBox()->hasFocus());
    shortcuts.uninstall();
}

// A split part added and filled from the keyboard goes into the saved parts, with the main type's share
// shown; the dialog keeps its own label for the first add button.
TEST_F(PaymentDialogTest, SplitPartFromTheKeyboard)
{
    QPointer<PaymentFormDialog> dialog = open(s("p1"));
    SplitPartsEditor *parts = dialog->splitPartsEditor();
    ASSERT_TRUE(test::waitUntil([&] { return parts->isVisible(); }));
    EXPECT_EQ(parts->addButton()->text(), s("Add another payment type (split)"));
    EXPECT_EQ(parts->addButton()->accessibleName(), s("Add another payment type (split)"));
    parts->addButton()->setFocus();
    QTest::keyClick(parts->addButton(), Qt::Key_Space);
    ASSERT_EQ(parts->shownKeys(), QList<int> {0});
    ASSERT_EQ(QApplication::focusWidget(), parts->modeBox(0));
    // bank → upi → cheque with the arrow keys, then on to the amount (cheque has no account choice).
    QTest::keyClick(parts->modeBox(0), Qt::Key_Down);
    QTest::keyClick(parts->modeBox(0), Qt::Key_Down);
    EXPECT_FALSE(parts->bankField(0)->isVisible());
    QTest::keyClick(parts->modeBox(0), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), parts->amountBox(0));
    QTest::keyClicks(parts->amountBox(0), s("40"));
    QTest::keyClicks(dialog->amountBox(), s("100"));
    // The main type's share is what the part leaves of the amount, and follows both.
    EXPECT_EQ(parts->firstShareText(), s("Cash share: ₹ 60.00"));
    QTest::keyClicks(parts->amountBox(0), s(".5"));
    EXPECT_EQ(parts->firstShareText(), s("Cash share: ₹ 59.50"));
    QTest::keyClick(parts->amountBox(0), Qt::Key_Backspace);
    QTest::keyClick(parts->amountBox(0), Qt::Key_Backspace);
    QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return savedId == s("new1"); }));
    QStringList sent;
    for (const auto &part : rig.lastBody("POST", s("/payments")).value(s("parts")).toArray())
        sent << part.toObject().value(s("mode")).toString() + u' '
                + QString::number(part.toObject().value(s("amount")).toDouble());
    EXPECT_EQ(sent, QStringList({s("cash 60"), s("cheque 40")}));
}

// Text typed into the date box (meant for another box) never becomes a date: the box refuses it with its
// message, the Space in it opens the calendar, which refuses what is not its own key and does not take the
// Return that follows as a pick; the date stays the one the user had.
TEST_F(PaymentDialogTest, TextTypedIntoTheDateIsRefusedAndSetsNoDate)
{
    QPointer<PaymentFormDialog> dialog = open(s("p1"));
    auto *date = dialog->findChild<DateField *>();
    ASSERT_NE(date, nullptr);
    const QString before = date->value();
    ASSERT_FALSE(before.isEmpty());
    for (const QString &typed : {s("Cheque no. 004512"), s("a 0045")}) {
        SCOPED_TRACE(typed.toStdString());
        date->editor()->setFocus();
        QString calendarMessage;
        for (const QChar c : QString(typed + u'\r')) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            if (c == u'\r')
                QTest::keyClick(focus, Qt::Key_Return);
            else
                QTest::keyClick(focus, c.toLatin1());
            if (c == u' ') // the calendar opens and takes the keys
                test::waitUntil([&] {
                    auto *calendar = dialog->findChild<QCalendarWidget *>();
                    return calendar && calendar->isVisible()
                        && calendar->isAncestorOf(QApplication::focusWidget());
                });
            if (auto *calendar = dialog->findChild<QCalendarWidget *>())
                if (auto *message = calendar->parentWidget()->findChild<QLabel *>(s("refusedKey"));
                    message && message->isVisible())
                    calendarMessage = message->text();
        }
        EXPECT_EQ(date->value(), before) << "now " << date->value().toStdString();
        auto *boxMessage = date->findChild<QLabel *>(s("refusedKey"));
        ASSERT_TRUE(boxMessage);
        EXPECT_TRUE(boxMessage->isVisible());
        EXPECT_EQ(boxMessage->text(), s("Pick the date from the calendar: press Space or click the box."));
        EXPECT_EQ(calendarMessage, s("Move to a day with the arrow keys and press Enter, or Esc to leave."));
        ASSERT_TRUE(dialog->findChild<QCalendarWidget *>()) << "the Return after typed text picks nothing";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return !dialog->findChild<QCalendarWidget *>(); }));
        EXPECT_EQ(date->value(), before);
    }
    // The calendar's own keys still pick a day.
    date->editor()->setFocus();
    QTest::keyClick(date->editor(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] {
        auto *calendar = dialog->findChild<QCalendarWidget *>();
        return calendar && calendar->isAncestorOf(QApplication::focusWidget());
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->findChild<QCalendarWidget *>(); }));
    EXPECT_EQ(date->value(), isoDate(QDate::fromString(before, Qt::ISODate).addDays(1)));
}

// Two parties of one name: each suggestion stands for its own party, shows its phone and balance, and the
// phone finds it; Enter takes the highlighted one.
TEST_F(PaymentDialogTest, APickedNamesakeIsPaidNotTheFirstOfTheName)
{
    rig.rig.service.on(
        "GET", s("/parties"),
        FakeAnswer::json(QJsonArray {
            test::partyJson(s("r1"), s("Ramesh Kumar"), {{s("phone"), s("98100")}, {s("balance"), 500}}),
            test::partyJson(s("r2"), s("Ramesh Kumar"), {{s("phone"), s("97700")}, {s("balance"), -80}})}));
    struct Case
    {
        const char *name;
        QString typed;
        int downs; // Down presses before Enter
        QString picked;
    };
    const Case cases[] = {
        {"by phone", s("977"), 0, s("r2")},
        {"second of the name", s("ramesh"), 1, s("r2")},
        {"first of the name", s("ramesh"), 0, s("r1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        savedId.clear();
        QPointer<PaymentFormDialog> dialog = open();
        ASSERT_TRUE(test::waitUntil([&] { return dialog->partyBox()->hasFocus(); }));
        QTest::keyClicks(dialog->partyBox(), c.typed);
        const QList<SuggestionRow> offered = dialog->partyField()->offered();
        if (c.typed == s("977")) {
            ASSERT_EQ(offered.size(), 1);
            EXPECT_EQ(offered.first().subtitle, s("97700"));
            EXPECT_EQ(offered.first().end, money(80));
        } else {
            ASSERT_EQ(offered.size(), 2);
        }
        QWidget *popup = QApplication::activePopupWidget();
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(popup ? popup : dialog->partyBox(), Qt::Key_Down);
        QTest::keyClick(popup ? popup : dialog->partyBox(), Qt::Key_Return);
        ASSERT_EQ(dialog->cubit().state().partyId, c.picked);
        dialog->amountBox()->setText(s("100"));
        QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return savedId == s("new1"); }));
        EXPECT_EQ(rig.lastBody("POST", s("/payments")).value(s("partyId")).toString(), c.picked);
        EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    }
}

// Wherever the dialog is opened from, a new payment-in records where the device was; a payment-out and an
// edit record nothing.
TEST_F(PaymentDialogTest, ANewPaymentInRecordsItsPosition)
{
    struct Case
    {
        const char *name;
        PaymentKind kind;
        std::optional<Payment> payment;
        QStringList recorded;
    };
    rig.rig.service.on("GET", s("/payments/pay1"), FakeAnswer::json(test::paymentJson()));
    rig.rig.service.on("PUT", s("/payments/pay1"), FakeAnswer::json(test::paymentJson()));
    const Case cases[] = {
        {"new payment-in", PaymentKind::paymentIn(), std::nullopt, {s("payment:new1")}},
        {"new payment-out", PaymentKind::paymentOut(), std::nullopt, {}},
        {"edited payment-in", PaymentKind::paymentIn(), Payment::fromJson(test::paymentJson()), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList recorded;
        PaymentFormDeps deps {rig.payments, rig.parties, rig.cashBank, &rig.accounting, &rig.invoices};
        deps.recordSaved = [&recorded](const QString &context, const QString &id) {
            recorded << context + u':' + id;
        };
        bool closed = false;
        const std::optional<QString> partyId = c.payment ? std::nullopt : std::optional(s("p1"));
        QPointer<PaymentFormDialog> dialog = showPaymentForm(&page, deps, c.kind, partyId, c.payment,
                                                             [&closed](const Payment &) { closed = true; });
        ASSERT_TRUE(
            test::waitUntil([&] { return dialog->cubit().state().loadStatus == LoadStatus::success; }));
        dialog->amountBox()->setText(s("100"));
        QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return closed; }));
        EXPECT_EQ(recorded, c.recorded);
    }
}

// The title bar holds a close button, so that the dialog can be left without a window frame too: it
// closes the dialog with no result and sends nothing.
TEST_F(PaymentDialogTest, TheTitleBarsCloseButtonLeavesWithoutSaving)
{
    QPointer<PaymentFormDialog> dialog = open(s("p1"));
    QToolButton *close = nullptr;
    for (QToolButton *b : dialog->findChildren<QToolButton *>()) {
        if (b->accessibleName() == s("Close") && b->isVisible())
            close = b;
    }
    ASSERT_NE(close, nullptr) << "no close button in the dialog";
    const QPoint at = close->mapTo(dialog.data(), QPoint(0, 0));
    EXPECT_LT(at.y(), dialog->amountBox()->mapTo(dialog.data(), QPoint(0, 0)).y())
        << "it stands above the form";
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_TRUE(savedId.isEmpty());
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/payments")).isEmpty());
}

// The "Discard changes?" question open over the page, if any.
QDialog *discardQuestion()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w);
            d && d->isVisible() && d->objectName() == QStringLiteral("confirmDialog"))
            return d;
    }
    return nullptr;
}

// Escape while the payment is being saved neither asks nor leaves: a payment that was let go could still be
// stored and never be shown. Once the answer lands, the form ends as after any save.
TEST_F(PaymentDialogTest, EscapeWhileThePaymentSavesWaitsForTheAnswer)
{
    rig.rig.service.on("POST", s("/payments"),
                       FakeAnswer::json(test::paymentJson({{s("id"), s("new1")}}), 201).heldBack());
    QPointer<PaymentFormDialog> dialog = open(s("p1"));
    dialog->amountBox()->setFocus();
    QTest::keyClicks(dialog->amountBox(), s("500"));
    dialog->saveButton()->click();
    ASSERT_EQ(dialog->cubit().state().submitStatus, SubmitStatus::submitting);

    QTest::keyClick(dialog->amountBox(), Qt::Key_Escape);
    QTest::qWait(50);
    if (QDialog *asked = discardQuestion()) {
        ADD_FAILURE() << "Escape asked to discard a payment that is being saved";
        asked->findChild<QPushButton *>(s("confirmButton"))->click();
        QTest::qWait(50);
    }
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible()) << "the form was left while its save was on its way";

    ASSERT_TRUE(rig.rig.service.release());
    EXPECT_TRUE(test::waitUntil([&] { return savedId == s("new1"); }))
        << "the stored payment was not handed on";
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/payments")).size(), 1);
}

TEST_F(PaymentDialogTest, UnpickedPartyIsRefusedEveryTime)
{
    PaymentFormDialog *dialog = open();
    QTest::keyClicks(dialog->partyBox(), s("Nobody"));
    dialog->amountBox()->setText(s("100"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return dialog->cubit().state().errorRev == attempt + 1; }));
        EXPECT_EQ(dialog->cubit().state().error, s("Select a party from the list."));
    }
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/payments")).isEmpty());
}

// A letter typed into "Received" is told under the box at once, in the words of the check on saving, as
// is a receipt number taken away; a letter in a link box is told beside it at once too. The slip stays as
// typed, nothing is sent, and a figure typed over it takes the words away.
TEST_F(PaymentDialogTest, ASlipInTheAmountIsToldUnderTheBoxAtOnce)
{
    rig.givenUnpaid(s("sale"), s("p1"), {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600)});
    PaymentFormDialog *dialog = open(s("p1"));
    const auto messageUnder = [](QLineEdit *box) -> QLabel * {
        return box->parentWidget()->findChild<QLabel *>(s("fieldMessage"), Qt::FindDirectChildrenOnly);
    };
    struct Case
    {
        QLineEdit *box;
        QString typed;
        QString message;
    };
    const Case cases[] = {{dialog->amountBox(), s("5z"), s("Amount must be a number")},
                          {dialog->receiptBox(), QString(), s("Receipt number is required")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        c.box->setFocus();
        c.box->selectAll();
        if (c.typed.isEmpty())
            QTest::keyClick(c.box, Qt::Key_Backspace);
        else
            QTest::keyClicks(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.typed);
        EXPECT_TRUE(c.box->property("invalid").toBool());
        QLabel *message = messageUnder(c.box);
        ASSERT_NE(message, nullptr) << "no line for the words";
        EXPECT_EQ(message->text(), c.message);
        EXPECT_TRUE(message->isVisible());
        EXPECT_GE(message->y(), c.box->geometry().bottom()) << "under the box";
    }
    QLineEdit *link = dialog->linkBox(s("a"));
    ASSERT_NE(link, nullptr);
    link->setFocus();
    QTest::keyClicks(link, s("6o"));
    EXPECT_TRUE(link->property("invalid").toBool());
    EXPECT_EQ(link->toolTip(), s("Amount must be a number"));

    dialog->saveButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/payments")).isEmpty()) << "a letter is no figure";

    dialog->amountBox()->selectAll();
    QTest::keyClicks(dialog->amountBox(), s("50"));
    EXPECT_FALSE(dialog->amountBox()->property("invalid").toBool());
    EXPECT_TRUE(messageUnder(dialog->amountBox())->text().isEmpty());
}

// Typing into a link box keeps its text; the footer follows the amount; auto link refills the boxes.
TEST_F(PaymentDialogTest, LinkPanelKeepsTypedTextAndShowsWhatIsLeft)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300)});
    PaymentFormDialog *dialog = open(s("p1"));
    QLineEdit *a = dialog->linkBox(s("a"));
    ASSERT_NE(a, nullptr);
    QTest::keyClicks(a, s("60"));
    EXPECT_EQ(dialog->linkBox(s("a")), a);
    QTest::keyClicks(a, s("0"));
    EXPECT_EQ(a->text(), s("600"));
    dialog->amountBox()->setText(s("500"));
    EXPECT_TRUE(AppText::has(dialog->linkFooter(), AppText::Role::destructive));
    dialog->amountBox()->setText(s("800"));
    EXPECT_TRUE(dialog->linkFooter()->text().endsWith(s("₹ 200.00 stays as an advance / on account")))
        << dialog->linkFooter()->text().toStdString();
    dialog->cubit().autoLink(800);
    EXPECT_EQ(dialog->linkBox(s("b"))->text(), s("200"));
}

// After switching to a party with fewer open documents, a link amount typed key by key keeps all its digits
// (the boxes are not rebuilt under the keys) and the payment is saved linked for what was typed.
TEST_F(PaymentDialogTest, ALinkAmountTypedAfterSwitchingToAPartyWithFewerDocumentsKeepsItsDigits)
{
    rig.rig.service.on("GET", s("/parties"),
                       FakeAnswer::json(QJsonArray {test::partyJson(s("p1"), s("Asha Stores")),
                                                    test::partyJson(s("p2"), s("Bala Traders"))}));
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300),
                     test::docJson(s("c"), s("sale"), s("2024-04-03"), 900)});
    rig.givenUnpaid(s("sale"), s("p2"),
                    {test::docJson(s("d"), s("sale"), s("2024-04-05"), 2000, {{s("partyId"), s("p2")}})});
    QPointer<PaymentFormDialog> dialog = open(s("p1"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->linkBox(s("c")) != nullptr; }));
    dialog->activateWindow();
    dialog->partyBox()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->partyBox()->hasFocus(); }));
    dialog->partyBox()->selectAll();
    QTest::keyClicks(dialog->partyBox(), s("bala"));
    QWidget *popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : dialog->partyBox(), Qt::Key_Return);
    ASSERT_EQ(dialog->cubit().state().partyId, s("p2"));
    ASSERT_TRUE(test::waitUntil([&] {
        QLineEdit *d = dialog->linkBox(s("d"));
        return d && d->isVisible() && !dialog->linkBox(s("a"));
    }));
    dialog->amountBox()->setText(s("1500"));
    QApplication::setActiveWindow(dialog);
    QLineEdit *box = dialog->linkBox(s("d"));
    box->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return box->hasFocus(); }));
    // Each key goes where the focus is, as the user's keys do.
    for (const QChar key : s("1500"))
        QTest::keyClicks(QApplication::focusWidget(), QString(key));
    EXPECT_EQ(dialog->linkBox(s("d")), box) << "the box typed into stays";
    EXPECT_EQ(box->text(), s("1500"));
    EXPECT_TRUE(box->hasFocus());
    QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return savedId == s("new1"); }));
    const QJsonObject body = rig.lastBody("POST", s("/payments"));
    EXPECT_EQ(body.value(s("partyId")).toString(), s("p2"));
    const QJsonArray sent = body.value(s("allocations")).toArray();
    ASSERT_EQ(sent.size(), 1) << QJsonDocument(sent).toJson().toStdString();
    EXPECT_EQ(sent.at(0).toObject().value(s("invoiceId")).toString(), s("d"));
    EXPECT_EQ(sent.at(0).toObject().value(s("amount")).toDouble(), 1500);
}

// From the link panel's buttons Tab goes through the link boxes in row order, then on to Save.
TEST_F(PaymentDialogTest, TabWalksTheLinkBoxesBeforeSave)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300)});
    PaymentFormDialog *dialog = open(s("p1"));
    dialog->amountBox()->setText(s("800"));
    dialog->cubit().autoLink(800);
    // The rebuilt boxes show on the next turn of the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->linkBox(s("b"))->isVisible(); }));
    QPushButton *clear = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == s("Clear"))
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isEnabled());
    dialog->activateWindow();
    clear->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return clear->hasFocus(); }));
    QTest::keyClick(clear, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->linkBox(s("a")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->linkBox(s("b")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto *next = qobject_cast<QPushButton *>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), s("Save"));
}

// Loaded, the dialog grows to show its form and link rows without scrolling, as far as the screen allows.
TEST_F(PaymentDialogTest, GrowsToItsContentOnceLoaded)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300)});
    PaymentFormDialog *dialog = open(s("p1"));
    auto *scroll = dialog->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    const int room = dialog->screen()->availableGeometry().height() * 9 / 10;
    EXPECT_TRUE(test::waitUntil([&] {
        return scroll->verticalScrollBar()->maximum() == 0 || dialog->height() >= room;
    })) << dialog->height()
        << " of " << room << ", scrolling " << scroll->verticalScrollBar()->maximum();
}

// The fields of a column sit as close as in the program's other forms (the wide gap between the two columns
// is not repeated between the fields above one another), and no empty band is left under them.
TEST_F(PaymentDialogTest, FieldsOfAColumnSitCloseTogether)
{
    PaymentFormDialog *dialog = open();
    auto *date = dialog->findChild<DateField *>();
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return date->isVisible(); }));
    const QWidget *receipt = dialog->receiptBox()->parentWidget(); // each box sits under its caption
    const QWidget *amount = dialog->amountBox()->parentWidget();
    ASSERT_EQ(receipt->parentWidget(), date->parentWidget());
    ASSERT_EQ(amount->parentWidget(), date->parentWidget());
    EXPECT_LE(date->geometry().top() - receipt->geometry().bottom(), 16);
    EXPECT_LE(amount->geometry().top() - date->geometry().bottom(), 16);

    // Once loaded, the dialog fits the form: the height it took while loading leaves no empty band below
    // (a few pixels stay where the loading page is taller than a short form).
    auto *scroll = dialog->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(test::waitUntil([&] {
        return scroll->viewport()->height() - scroll->widget()->sizeHint().height() <= 20;
    })) << scroll->viewport()->height()
        << " shown for a form of " << scroll->widget()->sizeHint().height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace orvane
