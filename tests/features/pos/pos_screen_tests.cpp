#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/keyboard/scan_field.h"
#include "features/pos/bill_panel.h"
#include "features/pos/item_grid_model.h"
#include "features/pos/item_picker.h"
#include "features/pos/item_tile_delegate.h"
#include "features/pos/pos_screen.h"
#include "features/pos/pos_view.h"
#include "pos_backend.h"
#include "shared/bank_account_field.h"
#include "shared/notices.h"
#include "shared/split_parts_editor.h"
#include "support/run_task.h"
#include "support/wheel_guarded.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using namespace Qt::StringLiterals;

// Drop-downs take keys here as in the program.
const auto *const guarded = testing::AddGlobalTestEnvironment(new WheelGuarded);

class PosScreenTest : public ::testing::Test
{
protected:
    // `made` runs once the screen is made, before its list is in.
    void open(int width = 1200, const QJsonArray &items = {}, const std::function<void()> &made = {})
    {
        if (items.isEmpty())
            b.serve({PosBackend::item(u"r"_s, u"Basmati Rice"_s,
                                      {{u"itemCode"_s, u"RB-01"_s}, {u"salePrice"_s, 318.57}}),
                     PosBackend::item(u"b"_s, u"Brown Rice"_s), PosBackend::item(u"s"_s, u"Sugar"_s)});
        else
            b.serve(items);
        screen = std::make_unique<PosScreen>(PosScreen::Services {
            b.online.invoices,
            b.online.items,
            b.online.cashBank,
            b.bus,
            [this] { ++queuedNotes; },
            [this](const QString &location) { pushed.append(location); },
            [this](const QString &location) { replaced.append(location); },
            [this](QWidget *parent) { bankDialogParents.append(parent); },
        });
        if (made)
            made();
        screen->resize(width, 760);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        ASSERT_TRUE(waitUntil([&] { return screen->holder().state().loadStatus == LoadStatus::success; }));
    }

    ItemPicker *picker() const { return screen->view()->picker(); }
    BillPanel *bill() const { return screen->view()->bill(); }
    ScanField *scan() const { return picker()->scanField(); }
    QStringList cartIds() const
    {
        QStringList ids;
        for (const CartLine &line : screen->holder().state().cart)
            ids.append(line.item.id + u"×"_s + QString::number(line.quantity));
        return ids;
    }
    void saveAndWait(QPushButton *button)
    {
        const int rev = screen->holder().state().billRev;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            const PosState &s = screen->holder().state();
            return s.submitStatus == SubmitStatus::failure || s.billRev != rev;
        }));
    }

    PosBackend b;
    std::unique_ptr<PosScreen> screen;
    int queuedNotes = 0;
    QStringList pushed;
    QStringList replaced;
    QList<QWidget *> bankDialogParents; // where the add-bank-account dialog was opened
};

TEST_F(PosScreenTest, ScanHandler)
{
    open();
    EXPECT_TRUE(scan()->hasFocus()); // focused on a wide window
    struct Case
    {
        const char *name;
        QString typed;
        QStringList cart;
    };
    const QList<Case> cases = {
        {"CodeInOtherCaseWithSpaces", u"  rb-01 "_s, {u"r×1"_s}},
        {"SearchLeavingOneTile", u"suga"_s, {u"r×1"_s, u"s×1"_s}},
        {"TwoTilesAddNothing", u"rice"_s, {u"r×1"_s, u"s×1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scan()->clear();
        QTest::keyClicks(scan(), c.typed);
        QTest::keyClick(scan(), Qt::Key_Return);
        EXPECT_EQ(cartIds(), c.cart);
    }
    // Not found: the code stays selected for the next scan and the notice says why.
    EXPECT_EQ(scan()->selectedText(), u"rice"_s);
    EXPECT_EQ(currentNoticeText(screen.get()), ItemPicker::notFoundMessage(u"rice"_s));
    EXPECT_EQ(picker()->model()->rowCount(), 2);
    // Found: the box is cleared, the grid shows all again and the focus stays in the box.
    scan()->selectAll();
    QTest::keyClicks(scan(), u"RB-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    EXPECT_TRUE(scan()->text().isEmpty());
    EXPECT_TRUE(screen->holder().state().search.isEmpty());
    EXPECT_EQ(picker()->model()->rowCount(), 3);
    EXPECT_TRUE(scan()->hasFocus());
    EXPECT_EQ(cartIds(), QStringList({u"r×2"_s, u"s×1"_s}));
}

TEST_F(PosScreenTest, AScanWhileALongListIsReadWaitsForTheWholeList)
{
    QJsonArray many;
    for (int i = 0; i < 2500; ++i)
        many.append(
            PosBackend::item(QString::number(i), u"Item %1"_s.arg(i), {{u"itemCode"_s, u"C-%1"_s.arg(i)}}));
    // Scanned the moment the first screen of tiles is shown, while the rest is still being read: a code
    // past that screen, one in it, and one in no item.
    bool scanned = false;
    open(1200, many, [&] {
        QObject::connect(&screen->holder(), &HolderBase::changed, screen.get(), [&] {
            const qsizetype shown = screen->holder().state().items.size();
            if (scanned || shown == 0 || shown == many.size())
                return;
            scanned = true;
            for (const QString &code : {u"c-2400"_s, u"C-5"_s, u"nowhere"_s}) {
                scan()->setText(code);
                QTest::keyClick(scan(), Qt::Key_Return);
            }
        });
    });
    ASSERT_TRUE(scanned) << "the first screen came before the whole list";
    ASSERT_TRUE(waitUntil([&] { return cartIds().size() == 2; }));
    EXPECT_EQ(cartIds(), QStringList({u"5×1"_s, u"2400×1"_s}));
    ASSERT_TRUE(waitUntil([&] { return !currentNoticeText(screen.get()).isEmpty(); }));
    EXPECT_EQ(currentNoticeText(screen.get()), ItemPicker::notFoundMessage(u"nowhere"_s));
}

TEST_F(PosScreenTest, DownFromTheScanBoxGoesIntoTheGridWhereArrowsMoveAndEnterAdds)
{
    open();
    scan()->setFocus();
    QTest::keyClicks(scan(), u"rice"_s);
    ASSERT_TRUE(waitUntil([&] { return picker()->model()->rowCount() == 2; }));
    QTest::keyClick(scan(), Qt::Key_Down);
    QListView *grid = picker()->grid();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(cartIds(), QStringList {u"b×1"_s});
}

TEST_F(PosScreenTest, BillPanelFollowsTheState)
{
    open();
    EXPECT_FALSE(bill()->clearButton()->isVisible());
    EXPECT_FALSE(bill()->roundOffLabel()->isVisible());
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    EXPECT_EQ(bill()->heading()->text(), u"Bill · 1 items"_s);
    EXPECT_EQ(bill()->roundOffLabel()->text(), u"0.43"_s) << "a plain number";
    EXPECT_TRUE(bill()->roundOffLabel()->isVisible());
    EXPECT_EQ(bill()->totalLabel()->text(), u"₹ 319.00"_s);
    // More and Less on the line.
    QList<QAbstractButton *> buttons = bill()->findChildren<QAbstractButton *>();
    QAbstractButton *plus = nullptr;
    for (QAbstractButton *button : buttons) {
        if (button->accessibleName() == u"More Basmati Rice"_s)
            plus = button;
    }
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(bill()->heading()->text(), u"Bill · 2 items"_s);
    // 637.14 rounds down: the round-off keeps its sign.
    EXPECT_EQ(bill()->roundOffLabel()->text(), u"-0.14"_s);
    // The bank account field shows only for a mode that uses a bank.
    EXPECT_FALSE(bill()->bankAccountField()->isVisible());
    bill()->paymentField()->setCurrentIndex(bill()->paymentField()->findData(u"upi"_s));
    Q_EMIT bill()->paymentField()->activated(bill()->paymentField()->currentIndex());
    EXPECT_TRUE(bill()->bankAccountField()->isVisible());
    EXPECT_EQ(screen->holder().state().bankAccountId, std::optional(u"b1"_s));
    QApplication::processEvents(); // the field's own caption shows
    int bankCaptions = 0;
    for (QLabel *label : bill()->findChildren<QLabel *>()) {
        if (label->isVisible()
            && label->text().remove(u'*').trimmed().compare(u"Bank account"_s, Qt::CaseInsensitive) == 0)
            ++bankCaptions;
    }
    EXPECT_EQ(bankCaptions, 1) << "one caption over the bank account";
}

// Tab walks the till as it reads: scan box, grid, each line's Less, quantity and More, customer, payment, the
// split payment's add, Clear, then the save buttons; the lines stay in that place when the bill changes.
TEST_F(PosScreenTest, TabFollowsTheScreen)
{
    open();
    for (const QString &code : {u"rb-01"_s, u"suga"_s}) {
        QTest::keyClicks(scan(), code);
        QTest::keyClick(scan(), Qt::Key_Return);
    }
    ASSERT_EQ(cartIds(), QStringList({u"r×1"_s, u"s×1"_s}));
    QStringList expected = {u"scan"_s,
                            u"Items"_s,
                            u"Less Basmati Rice"_s,
                            u"Quantity Basmati Rice"_s,
                            u"More Basmati Rice"_s,
                            u"Less Sugar"_s,
                            u"Quantity Sugar"_s,
                            u"More Sugar"_s,
                            u"Customer (optional)"_s,
                            u"Payment"_s,
                            u"split"_s,
                            u"Clear the bill"_s,
                            u"Save Bill"_s,
                            u"Save & Print"_s};
    const auto nameOf = [&](QWidget *w) -> QString {
        if (w == scan())
            return u"scan"_s;
        if (w && bill()->splitPartsEditor()->isAncestorOf(w))
            return u"split"_s;
        if (auto *button = qobject_cast<QPushButton *>(w); button && button->accessibleName().isEmpty())
            return button->text().replace(u"&&"_s, u"&"_s);
        return w ? w->accessibleName() : u"none"_s;
    };
    scan()->setFocus();
    QStringList walked = {nameOf(QApplication::focusWidget())};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(walked, expected);

    // From the keyboard: More on a line, and the payment mode.
    bill()->customerField()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(nameOf(QApplication::focusWidget()), u"More Sugar"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s, u"s×2"_s}));
    bill()->paymentField()->setFocus();
    QTest::keyClick(bill()->paymentField(), Qt::Key_Down);
    EXPECT_EQ(screen->holder().state().paymentMode, u"bank"_s);
}

// A line's quantity is a box the keyboard reaches from Less: a figure typed there and Enter (or leaving the
// box) puts the line at it, 0 takes the line off, and a box left empty shows the line's quantity again.
TEST_F(PosScreenTest, ALinesQuantityIsTypedFromTheKeyboard)
{
    open();
    for (const QString &code : {u"rb-01"_s, u"suga"_s}) {
        QTest::keyClicks(scan(), code);
        QTest::keyClick(scan(), Qt::Key_Return);
    }
    ASSERT_EQ(cartIds(), QStringList({u"r×1"_s, u"s×1"_s}));
    const auto box = [&](const QString &item) -> QLineEdit * {
        for (auto *edit : bill()->findChildren<QLineEdit *>())
            if (edit->isVisible() && edit->accessibleName() == u"Quantity "_s + item)
                return edit;
        return nullptr;
    };
    const auto named = [&](const QString &name) -> QWidget * {
        for (auto *w : bill()->findChildren<QWidget *>())
            if (w->isVisible() && w->accessibleName() == name)
                return w;
        return nullptr;
    };
    ASSERT_NE(named(u"Less Sugar"_s), nullptr);
    named(u"Less Sugar"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box(u"Sugar"_s)) << "Tab from Less reaches the quantity";
    EXPECT_EQ(box(u"Sugar"_s)->text(), u"1"_s);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"12x"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s, u"s×12"_s})) << "letters are not taken";
    ASSERT_NE(box(u"Sugar"_s), nullptr);
    EXPECT_EQ(box(u"Sugar"_s)->text(), u"12"_s);
    EXPECT_EQ(bill()->heading()->text(), u"Bill · 13 items"_s);

    // Left empty: the line keeps its quantity and shows it.
    box(u"Sugar"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    bill()->customerField()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s, u"s×12"_s}));
    EXPECT_EQ(box(u"Sugar"_s)->text(), u"12"_s);

    // Typed and left with Tab; then 0 takes the line off.
    box(u"Basmati Rice"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), QStringList({u"r×3"_s, u"s×12"_s}));
    box(u"Sugar"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"0"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cartIds(), QStringList({u"r×3"_s}));
}

// The split-payment editor works the holder's parts: added from the keyboard, typed into, checked on save,
// sent in the body, and gone after the bill.
TEST_F(PosScreenTest, SplitPartsEditorDrivesTheHoldersParts)
{
    open();
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    SplitPartsEditor *parts = bill()->splitPartsEditor();
    ASSERT_TRUE(parts->isVisible());
    EXPECT_EQ(parts->addButton()->text(), u"Add another payment type (split payment)"_s);

    parts->addButton()->setFocus();
    QTest::keyClick(parts->addButton(), Qt::Key_Space);
    ASSERT_EQ(screen->holder().state().extraParts.size(), 1);
    const int key = screen->holder().state().extraParts.first().key;
    EXPECT_EQ(QApplication::focusWidget(), parts->modeBox(key));
    EXPECT_EQ(parts->modeBox(key)->currentData().toString(), u"bank"_s);
    // Bank is taken with the firm's only account.
    EXPECT_EQ(parts->bankField(key)->selectedId(), std::optional(u"b1"_s));
    // Tab goes from the bill's own payment mode into the part's row, and on to the add button.
    QCoreApplication::processEvents();
    bill()->paymentField()->setFocus();
    QList<QWidget *> walked;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    EXPECT_EQ(walked,
              (QList<QWidget *> {parts->modeBox(key), parts->bankField(key)->comboBox(),
                                 parts->amountBox(key), parts->removeButton(key), parts->addButton()}));

    // An empty part is refused and stays on screen.
    saveAndWait(bill()->saveButton());
    EXPECT_EQ(currentNoticeText(screen.get()),
              u"Enter the amount of each payment type, or remove the empty one."_s);
    EXPECT_EQ(parts->shownKeys(), QList<int> {key});

    QTest::keyClicks(parts->amountBox(key), u"100"_s);
    EXPECT_EQ(screen->holder().state().extraParts.first().amount, u"100"_s);
    saveAndWait(bill()->saveButton());
    ASSERT_EQ(screen->holder().state().submitStatus, SubmitStatus::success);
    const QJsonArray payments =
        b.service.requestsTo("POST", u"/invoices"_s).last().json()[u"payments"_s].toArray();
    ASSERT_EQ(payments.size(), 2);
    EXPECT_DOUBLE_EQ(payments.at(0).toObject().value(u"amount"_s).toDouble(), 219);
    EXPECT_EQ(payments.at(1).toObject().value(u"mode"_s).toString(), u"bank"_s);
    EXPECT_DOUBLE_EQ(payments.at(1).toObject().value(u"amount"_s).toDouble(), 100);
    // The next bill starts without parts.
    EXPECT_TRUE(parts->shownKeys().isEmpty());
    EXPECT_EQ(parts->addButton()->text(), u"Add another payment type (split payment)"_s);
}

// UPI chosen while the firm has no bank account: the till offers to add one over itself, the bill in progress
// stays, and the account added is the payment's. With UPI and split parts on a 1280 x 720 window, both save
// buttons stay in view.
TEST_F(PosScreenTest, UpiWithoutABankAccountOffersToAddOneAndTheSaveButtonsStayInView)
{
    open(1280);
    screen->resize(1280, 720);
    b.service.on("GET", u"/bank-accounts"_s, FakeAnswer::json(QJsonArray {}));
    b.bus.publish(DataTopic::accounts);
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().bankAccounts.isEmpty(); }));
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    ASSERT_EQ(cartIds(), QStringList {u"r×1"_s});

    QComboBox *mode = bill()->paymentField();
    mode->setFocus();
    // Chosen from its open list: a letter typed on the closed box picks nothing.
    QTest::keyClick(mode, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([mode] { return mode->view()->isVisible(); }));
    QTest::keyClicks(mode->view(), u"UPI"_s);
    QTest::keyClick(mode->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([mode] { return !mode->view()->isVisible(); }));
    QApplication::setActiveWindow(screen.get());
    mode->setFocus();
    ASSERT_EQ(screen->holder().state().paymentMode, u"upi"_s);
    QPushButton *add = bill()->bankAccountField()->addButton();
    ASSERT_NE(add, nullptr) << "no account: the field offers to add one";
    QTest::keyClick(mode, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), add) << "Tab from the payment reaches the offer";
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(bankDialogParents.size(), 1);
    EXPECT_EQ(bankDialogParents.first(), screen.get()) << "the dialog opens over the till, which stays";

    // The dialog saved an account: the accounts topic brings it and the payment takes it; the bill stays.
    b.service.on("GET", u"/bank-accounts"_s,
                 FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"b9"_s},
                                                           {u"name"_s, u"ICICI"_s},
                                                           {u"openingBalance"_s, 0},
                                                           {u"balance"_s, 0},
                                                           {u"openingDate"_s, u"2026-04-01"_s}}}));
    b.bus.publish(DataTopic::accounts);
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().bankAccountId == std::optional(u"b9"_s); }));
    EXPECT_EQ(cartIds(), QStringList {u"r×1"_s});
    ASSERT_NE(bill()->bankAccountField()->comboBox(), nullptr);
    EXPECT_EQ(bill()->bankAccountField()->comboBox()->currentText(), u"ICICI"_s);

    SplitPartsEditor *parts = bill()->splitPartsEditor();
    for (int i = 0; i < 2; ++i) {
        parts->addButton()->setFocus();
        QTest::keyClick(parts->addButton(), Qt::Key_Space);
    }
    ASSERT_EQ(screen->holder().state().extraParts.size(), 2);
    QApplication::processEvents();
    for (QPushButton *button : {bill()->saveButton(), bill()->savePrintButton()}) {
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect())
            << button->text().toStdString() << " is cut or scrolled away";
        const QRect at(button->mapTo(screen.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(at)) << button->text().toStdString();
    }
}

TEST_F(PosScreenTest, SavedBillNoticeEmptiesTheCustomerAndOpensTheReceipt)
{
    open();
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    QTest::keyClicks(bill()->customerField(), u"Asha"_s);
    bill()->paymentField()->setCurrentIndex(bill()->paymentField()->findData(u"card"_s));
    Q_EMIT bill()->paymentField()->activated(bill()->paymentField()->currentIndex());
    saveAndWait(bill()->savePrintButton());
    EXPECT_EQ(currentNoticeText(screen.get()), u"Bill saved"_s);
    EXPECT_EQ(pushed, QStringList({u"/sale-invoices/i9/preview?layout=thermal"_s}));
    EXPECT_TRUE(bill()->customerField()->text().isEmpty());
    EXPECT_EQ(bill()->paymentField()->currentData().toString(), u"card"_s);
    EXPECT_TRUE(bill()->bankAccountField()->isVisible());
    EXPECT_EQ(b.service.requestsTo("POST", u"/invoices"_s).first().json()[u"partyName"_s].toString(),
              u"Asha"_s);

    // Save Bill alone opens nothing.
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    saveAndWait(bill()->saveButton());
    EXPECT_EQ(pushed.size(), 1);
    EXPECT_EQ(screen->holder().state().billRev, 2);
}

// While a bill is sent its lines, Clear, payment and save buttons act on nothing and look it. A scan shows at
// once as the next bill's and a name typed is the next customer's: after the bill is saved they make the next
// bill; after a refused send the bill is on screen as it was sent with its own customer to correct, they stay
// the next bill's, and its retry sends the bill alone.
TEST_F(PosScreenTest, WhileABillIsSentTheScreenKeepsItAsSentAndShowsTheNextBillApart)
{
    open();
    const auto button = [&](const QString &name) {
        for (QAbstractButton *b : bill()->findChildren<QAbstractButton *>()) {
            if (b->accessibleName() == name)
                return b;
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    const auto scanCode = [&](const QString &code) {
        scan()->setFocus();
        QTest::keyClicks(scan(), code);
        QTest::keyClick(scan(), Qt::Key_Return);
    };
    scanCode(u"rb-01"_s);
    const QImage saveEnabled = bill()->saveButton()->grab().toImage();

    b.service.on("POST", u"/invoices"_s, FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s)).heldBack());
    bill()->saveButton()->setFocus();
    QTest::keyClick(bill()->saveButton(), Qt::Key_Space);
    ASSERT_EQ(screen->holder().state().submitStatus, SubmitStatus::submitting);
    EXPECT_TRUE(scan()->hasFocus()) << "the next customer's items can be scanned at once";
    EXPECT_FALSE(bill()->saveButton()->isEnabled());
    EXPECT_NE(bill()->saveButton()->grab().toImage(), saveEnabled) << "Save Bill looks disabled";
    EXPECT_FALSE(bill()->clearButton()->isEnabled());
    EXPECT_FALSE(bill()->paymentField()->isEnabled());
    QAbstractButton *more = button(u"More Basmati Rice"_s);
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isEnabled());
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mouseClick(bill()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s}));
    EXPECT_FALSE(bill()->nextBill()->isVisible());
    scanCode(u"suga"_s);
    EXPECT_TRUE(bill()->nextBill()->isVisible());
    EXPECT_TRUE(bill()->nextBill()->text().startsWith(u"Next bill"_s));
    EXPECT_TRUE(bill()->nextBill()->text().contains(u"Sugar × 1"_s));
    EXPECT_EQ(bill()->customerCaption()->text(), u"Next bill's customer (optional)"_s);
    EXPECT_TRUE(bill()->customerField()->text().isEmpty());
    QTest::keyClicks(bill()->customerField(), u"Ravi"_s);
    ASSERT_TRUE(b.service.release());
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().billRev == 1; }));
    auto posts = b.service.requestsTo("POST", u"/invoices"_s);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().json()[u"lines"_s].toArray().size(), 1);
    EXPECT_EQ(posts.first().json()[u"partyName"_s].toString(), u""_s);
    EXPECT_EQ(cartIds(), QStringList({u"s×1"_s})) << "the scan starts the next bill, once";
    EXPECT_FALSE(bill()->nextBill()->isVisible());
    EXPECT_EQ(bill()->customerCaption()->text(), u"Customer (optional)"_s);
    EXPECT_EQ(bill()->customerField()->text(), u"Ravi"_s);
    EXPECT_TRUE(bill()->saveButton()->isEnabled());

    b.service.on("POST", u"/invoices"_s, FakeAnswer::error(422, u"Stock is short"_s).heldBack());
    QTest::mouseClick(bill()->saveButton(), Qt::LeftButton);
    ASSERT_EQ(screen->holder().state().submitStatus, SubmitStatus::submitting);
    scanCode(u"rb-01"_s);
    QTest::keyClicks(bill()->customerField(), u"Kumar"_s);
    ASSERT_TRUE(b.service.release());
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().submitStatus == SubmitStatus::failure; }));
    // The refused bill is on screen as it was sent, its own controls back; the next bill stays apart.
    EXPECT_EQ(cartIds(), QStringList({u"s×1"_s}));
    EXPECT_TRUE(bill()->saveButton()->isEnabled());
    ASSERT_NE(button(u"More Sugar"_s), nullptr);
    EXPECT_TRUE(button(u"More Sugar"_s)->isEnabled());
    EXPECT_TRUE(bill()->nextBill()->isVisible());
    EXPECT_EQ(bill()->nextBill()->text(),
              u"Next bill (after this one is saved): Basmati Rice × 1, customer Kumar"_s);
    // The customer field is the refused bill's own again, to correct it with the rest of the bill.
    EXPECT_EQ(bill()->customerCaption()->text(), u"Customer (optional)"_s);
    EXPECT_EQ(bill()->customerField()->text(), u"Ravi"_s);
    QTest::keyClicks(bill()->customerField(), u" Shah"_s);
    EXPECT_EQ(screen->holder().state().nextCustomerName, u"Kumar"_s);
    EXPECT_TRUE(bill()->nextBill()->text().endsWith(u"customer Kumar"_s));
    b.service.on("POST", u"/invoices"_s, FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s)));
    saveAndWait(bill()->saveButton());
    posts = b.service.requestsTo("POST", u"/invoices"_s);
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts.last().json()[u"lines"_s], posts[1].json()[u"lines"_s]);
    EXPECT_EQ(posts.last().json()[u"partyName"_s].toString(), u"Ravi Shah"_s);
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s}));
    EXPECT_FALSE(bill()->nextBill()->isVisible());
    EXPECT_EQ(bill()->customerCaption()->text(), u"Customer (optional)"_s);
    EXPECT_EQ(bill()->customerField()->text(), u"Kumar"_s);

    // A refused bill emptied gives way to the next customer, whose name the field then shows.
    b.service.on("POST", u"/invoices"_s, FakeAnswer::error(422, u"Stock is short"_s).heldBack());
    QTest::mouseClick(bill()->saveButton(), Qt::LeftButton);
    ASSERT_EQ(screen->holder().state().submitStatus, SubmitStatus::submitting);
    bill()->customerField()->clear();
    QTest::keyClicks(bill()->customerField(), u"Lata"_s);
    ASSERT_TRUE(b.service.release());
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().submitStatus == SubmitStatus::failure; }));
    EXPECT_EQ(bill()->customerField()->text(), u"Kumar"_s);
    EXPECT_EQ(bill()->nextBill()->text(), u"Next bill (after this one is saved): customer Lata"_s);
    QTest::mouseClick(bill()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(cartIds().isEmpty());
    EXPECT_FALSE(bill()->nextBill()->isVisible());
    EXPECT_EQ(bill()->customerCaption()->text(), u"Customer (optional)"_s);
    EXPECT_EQ(bill()->customerField()->text(), u"Lata"_s);
}

TEST_F(PosScreenTest, AfterASavedBillTheNextOneIsScannedWithoutReachingForTheMouse)
{
    open();
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    bill()->saveButton()->setFocus();
    const int rev = screen->holder().state().billRev;
    QTest::keyClick(bill()->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().billRev != rev; }));
    EXPECT_TRUE(scan()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), u"rb-01"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s}));
}

// The save keys save the bill wherever the focus is on the till, as "Save Bill" does.
TEST_F(PosScreenTest, TheSaveKeysSaveTheBill)
{
    KeyboardShortcuts shortcuts;
    shortcuts.install();
    open();
    for (const auto &[name, key, mods] : {std::tuple {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
                                          std::tuple {"F10", Qt::Key_F10, Qt::NoModifier}}) {
        SCOPED_TRACE(name);
        QTest::keyClicks(scan(), u"rb-01"_s);
        QTest::keyClick(scan(), Qt::Key_Return);
        const int rev = screen->holder().state().billRev;
        QTest::keyClick(scan(), key, mods);
        ASSERT_TRUE(waitUntil([&] { return screen->holder().state().billRev != rev; }));
        EXPECT_TRUE(screen->holder().state().cart.isEmpty());
    }
    EXPECT_EQ(b.service.requestsTo("POST", u"/invoices"_s).size(), 2);
}

TEST_F(PosScreenTest, FailureNoticeOncePerFailureRun)
{
    open();
    saveAndWait(bill()->saveButton()); // empty bill
    EXPECT_EQ(currentNoticeText(screen.get()), u"Add at least one item to the bill."_s);
    showSuccess(screen.get(), u"marker"_s);
    saveAndWait(bill()->saveButton()); // the same failure again: no second notice
    EXPECT_EQ(currentNoticeText(screen.get()), u"marker"_s);

    b.service.on("POST", u"/invoices"_s, FakeAnswer::error(422, u"Stock is short"_s));
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    saveAndWait(bill()->saveButton());
    EXPECT_EQ(currentNoticeText(screen.get()), u"Stock is short"_s);
    EXPECT_EQ(cartIds(), QStringList({u"r×1"_s}));
    EXPECT_TRUE(pushed.isEmpty());
}

// The service refuses a bill that takes more stock than its store holds (a 400 naming the store, what it
// holds and the item): the till says so as it says any refusal, and the bill stands as it was (items,
// customer, payment, split parts), kept off the device's queue.
TEST_F(PosScreenTest, AStockRefusalIsShownAndTheBillStandsAsItWas)
{
    const QString refusal = u"Main Store holds only 3 of Basmati Rice."_s;
    for (const int status : {400, 422}) {
        SCOPED_TRACE(status);
        open();
        b.service.on("POST", u"/invoices"_s, FakeAnswer::error(status, refusal, u"invalid"_s));
        for (int i = 0; i < 5; ++i) {
            QTest::keyClicks(scan(), u"rb-01"_s);
            QTest::keyClick(scan(), Qt::Key_Return);
        }
        QTest::keyClicks(bill()->customerField(), u"Ravi"_s);
        screen->holder().paymentModeChanged(u"cheque"_s);
        SplitPartsEditor *parts = bill()->splitPartsEditor();
        parts->addButton()->setFocus();
        QTest::keyClick(parts->addButton(), Qt::Key_Space);
        const int key = screen->holder().state().extraParts.first().key;
        QTest::keyClicks(parts->amountBox(key), u"100"_s);
        const PosState before = screen->holder().state();
        const int rev = before.billRev;

        saveAndWait(bill()->saveButton());
        const PosState &after = screen->holder().state();
        EXPECT_EQ(after.submitStatus, SubmitStatus::failure);
        EXPECT_EQ(currentNoticeText(screen.get()), refusal);
        EXPECT_EQ(cartIds(), QStringList({u"r×5"_s}));
        EXPECT_EQ(after.billRev, rev);
        EXPECT_EQ(after.customerName, u"Ravi"_s);
        EXPECT_EQ(bill()->customerField()->text(), u"Ravi"_s);
        EXPECT_EQ(after.paymentMode, u"cheque"_s);
        EXPECT_EQ(after.extraParts, before.extraParts);
        EXPECT_EQ(parts->amountBox(key)->text(), u"100"_s);
        EXPECT_FALSE(after.queued);
        EXPECT_EQ(queuedNotes, 0);
        EXPECT_TRUE(b.queue.all().isEmpty()) << "a refusal is not kept for the next sync";
        EXPECT_TRUE(pushed.isEmpty()) << "no receipt for a refused bill";
        screen.reset();
    }
}

TEST_F(PosScreenTest, OfflineBillIsCountedAndNotPrinted)
{
    open();
    // The server goes away after the till loaded: every request is dropped.
    b.service.setHandler([](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path == u"/invoices"_s && r.method == "POST")
            return FakeAnswer::drop();
        return std::nullopt;
    });
    QTest::keyClicks(scan(), u"rb-01"_s);
    QTest::keyClick(scan(), Qt::Key_Return);
    saveAndWait(bill()->savePrintButton());
    EXPECT_EQ(currentNoticeText(screen.get()), PosScreen::offlineNotice());
    EXPECT_EQ(queuedNotes, 1);
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_EQ(b.queue.all().size(), 1);
}

TEST_F(PosScreenTest, BillStandsBesideThePickerFromAThousandPixels)
{
    for (const auto &[width, beside] : QList<std::pair<int, bool>> {{999, false}, {1000, true}}) {
        SCOPED_TRACE(width);
        open(width);
        ASSERT_TRUE(test::waitForQueuedWork()); // the layouts settle
        EXPECT_EQ(screen->view()->sideBySide(), beside);
        const QRect pickerRect = picker()->geometry();
        const QRect billRect = bill()->geometry();
        if (beside) {
            EXPECT_EQ(billRect.width(), 400);
            EXPECT_GE(billRect.left(), pickerRect.right());
        } else {
            EXPECT_GE(billRect.top(), pickerRect.bottom());
        }
        screen.reset();
    }
}

TEST_F(PosScreenTest, EmptyCatalogueLeadsToItems)
{
    b.serve({});
    screen = std::make_unique<PosScreen>(PosScreen::Services {
        b.online.invoices, b.online.items, b.online.cashBank, b.bus, {}, {}, [this](const QString &location) {
            replaced.append(location);
        }});
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->holder().state().loadStatus == LoadStatus::success; }));
    QPushButton *go = nullptr;
    for (QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (button->text() == u"Go to Items"_s && button->isVisible())
            go = button;
    }
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(replaced, QStringList({u"/items"_s}));
}

// A tile paints only inside its own cell, in and out of the bill, focused or not: the grid repaints a cell
// when the bill changes, so a border drawn past it would stay on screen after the item leaves the bill.
TEST(ItemTileTest, ATileStaysInsideItsCell)
{
    ItemGridModel model;
    model.show({PosBackend::itemOf(u"i1"_s, u"Tea Powder 250g"_s)}, {0});
    ItemTileDelegate delegate(model);
    for (const int billQty : {0, 2}) {
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(QString(u"bill %1, focused %2"_s).arg(billQty).arg(focused).toStdString());
            model.setBillQuantities(billQty ? QHash<QString, int> {{u"i1"_s, billQty}}
                                            : QHash<QString, int> {});
            QImage canvas(ItemTileDelegate::tileWidth + 20, ItemTileDelegate::tileHeight + 20,
                          QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            QStyleOptionViewItem option;
            option.rect = QRect(10, 10, ItemTileDelegate::tileWidth, ItemTileDelegate::tileHeight);
            option.font = QApplication::font();
            option.state = QStyle::State_Enabled;
            if (focused)
                option.state |= QStyle::State_HasFocus;
            {
                QPainter painter(&canvas);
                delegate.paint(&painter, option, model.index(0));
            }
            int outside = 0;
            for (int y = 0; y < canvas.height(); ++y) {
                for (int x = 0; x < canvas.width(); ++x) {
                    if (!option.rect.contains(x, y) && qAlpha(canvas.pixel(x, y)) != 0)
                        ++outside;
                }
            }
            EXPECT_EQ(outside, 0) << "pixels painted outside the cell";
        }
    }
}

} // namespace
} // namespace orvane::test
