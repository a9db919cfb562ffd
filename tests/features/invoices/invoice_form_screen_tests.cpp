// The document editor screen: what shows per kind, the keyboard walk, the commands, leaving, the outcome
// of a save and the pickers, against the loopback service.
#include "invoice_form_rig.h"
#include "support/test_text.h"

#include "core/id_stream.h"
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_section.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/keyboard/scan_field.h"
#include "data/models/invoice_kind.h"
#include "data/repositories/files_repository.h"
#include "features/invoices/invoice_attachments.h"
#include "features/invoices/invoice_details_section.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_focus.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoice_line_card.h"
#include "features/invoices/invoice_line_extras.h"
#include "features/invoices/invoice_line_row.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/invoice_payment_section.h"
#include "features/invoices/invoice_totals_section.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/bank_account_field.h"
#include "shared/confirm_delete.h"
#include "shared/date_field.h"
#include "shared/design/app_text.h"
#include "shared/design/app_theme.h"
#include "shared/field_highlight.h"
#include "shared/file_dialogs.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/wheel_guard.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::runTask;
using test::waitUntil;

// File dialogs that pick nothing: files reach the list through its holder.
class NoFileDialogs : public FileDialogs
{
public:
    // The callback is dropped without being called, so pressing the attach button in these tests
    // adds nothing. A test that needs a file calls `add` on the attachments cubit instead, which
    // skips the dialog but still goes through the upload.
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// Fixture around one editor at a time. The `screen` pointer owns the editor: build() overwrites it
// without deleting the previous one and the destructor deletes whatever is left, so a test that
// opens several editors in a loop must delete each and set the pointer back to null before the
// next open().
class EditorTest : public testing::Test
{
protected:
    // Gives every test the same starting data: p1 has a phone and a balance, p2 has neither, and
    // i1 alone has an item code. The later tests rest on these values, for instance typing "982"
    // finds p1 by phone and scanning "RC1" finds i1. A test that needs other data gives it before
    // open(), because the form loads its lists while it opens.
    EditorTest()
    {
        rig.givenParties(
            {test::partyJson(s("p1"), s("Asha Stores"), {{s("phone"), s("98200")}, {s("balance"), 250}}),
             test::partyJson(s("p2"), s("Bala Traders"))});
        rig.givenItems({test::itemJson(s("i1"), s("Rice"), 50, {{s("itemCode"), s("RC1")}}),
                        test::itemJson(s("i2"), s("Sugar"), 40), test::itemJson(s("i3"), s("Salt"), 20)});
        // A saved new document comes back with the id new1, which is where the expected
        // "sale:new1" and "/sale-invoices/new1/preview" come from. Tests that need a slow or
        // refused save set another answer for the same route.
        rig.rig.service.on("POST", s("/invoices"),
                           FakeAnswer::json(test::invoiceJson({{s("id"), s("new1")}}), 201));
    }

    ~EditorTest() override
    {
        // The editor holds pointers into the rig, the files repository and the dialogs, which are
        // members and are destroyed after this body has run, so it has to go first. Deleting null
        // does nothing, which is why a test that deleted its editor itself must also have nulled
        // the pointer.
        delete screen;
        shortcuts.uninstall();
    }

    // The editor of `type`, not shown yet.
    InvoiceFormScreen *build(const QString &type, std::optional<QString> editId = std::nullopt)
    {
        // The ways out of the editor are replaced by recorders: nothing navigates, and the editor
        // stays alive and usable after it has asked to leave. That is what lets a test save, look
        // at `went` or `backs`, and then go on with the same form.
        InvoiceFormScreen::Services services;
        services.repositories = {&rig.invoices, &rig.parties,        &rig.items,
                                 &rig.cashBank, rig.rig.firms.get(), &rig.accounting};
        services.bus = &rig.rig.bus;
        // This is null unless the test has set `prefs` beforehand, so the mode has to be chosen
        // before the editor is built.
        services.keyboard = prefs;
        services.go = [this](const QString &location) {
            went.append(location);
        };
        services.push = [this](const QString &location) {
            pushed.append(location);
        };
        // The return value tells the editor whether there was a page to go back to. With
        // `canGoBack` false the editor falls back to `go` with the list's address. The counter
        // rises in both cases, so `backs` counts the attempts and not the successful returns.
        services.back = [this] {
            ++backs;
            return canGoBack;
        };
        // No dialog is opened. The draft and the closing callback are kept so that the test can
        // play the dialog's part: it changes the parties the service gives out and then calls
        // `partyDialogClosed`, as a dialog that has saved a party would.
        services.addParty = [this](QWidget *, const Party &draft, std::function<void()> closed) {
            partyDraft = draft;
            partyDialogClosed = closed;
        };
        services.addBankAccount = [this](QWidget *parent) {
            bankDialogParents.append(parent);
        };
        // The number of link requests is read at the very moment the sale is recorded. Comparing
        // it afterwards proves the order of the two steps, which the final request count could
        // not: 1 means the file was linked first, 0 would mean the sale was recorded too early.
        services.recordSaved = [this](const QString &type, const QString &id) {
            recorded.append(type + u":"_s + id);
            linksWhenRecorded = rig.rig.service.requestsTo("POST", s("/attachments")).size();
        };
        // The flag is read once, here, so a test sets it before open(). Left false, the editor
        // gets neither the attachments widget nor the commit function.
        if (withFiles) {
            // As the document pages wire it: the stored document's files first, a new one's after that.
            auto owner = std::make_shared<std::optional<QString>>(editId);
            // The first call hands over the stored id and leaves nothing behind, so later calls
            // make an empty list for a new document. Opening "d1" gives d1 first and no owner when
            // the form is built again. The id sits behind a shared pointer so that copies of this
            // function share the one value and cannot hand it out twice.
            services.attachments = [this, owner]() -> QWidget * {
                return new InvoiceAttachments(files, fileDialogs, std::exchange(*owner, std::nullopt));
            };
            services.commitAttachments = &InvoiceAttachments::commit;
        }
        // `editId` is moved away here, so the attachments block above has to take its copy before
        // this call.
        screen = new InvoiceFormScreen(InvoiceKind::of(type), std::move(editId), std::nullopt,
                                       std::move(services));
        return screen;
    }

    // The editor of `type` (shown, loaded); `editId` opens a stored document.
    InvoiceFormScreen *open(const QString &type, std::optional<QString> editId = std::nullopt,
                            int width = 1280)
    {
        build(type, std::move(editId));
        screen->resize(width, 760);
        screen->show();
        // Focus and key delivery depend on the window being the active one, and the focus checks
        // in the tests would fail without it.
        QApplication::setActiveWindow(screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        // body() is null until the form's data has arrived, and helpers such as row() dereference
        // it without a check. A test that has to look at the loading phase therefore calls build()
        // and does its own waiting.
        test::waitOrStop([this] { return screen->body() != nullptr; }, "the form to load");
        // Lets work queued by the finished load run, so that a test starts from a settled form.
        QApplication::processEvents();
        return screen;
    }

    // Fetched afresh on each call because Save & New and discarding a new document both replace
    // the body. Widgets taken from the old one must not be used after that; tests that keep the
    // old pointer compare it and do not dereference it.
    InvoiceFormBody *body() const { return screen->body(); }
    InvoiceAttachments *attachments() const
    {
        // The holder is reached through the field inside it, so this relies on InvoiceAttachments
        // being the field's direct parent. The result is null before the form has loaded, when no
        // attachments were wired in, and when the parent is of another class.
        auto *field = body() ? body()->findChild<AttachmentsField *>() : nullptr;
        return field ? dynamic_cast<InvoiceAttachments *>(field->parentWidget()) : nullptr;
    }
    // Shows the form as it is at the moment of the call. A test that compares before and after a
    // step has to copy the state into a value first, as the stock refusal test does.
    const InvoiceFormState &state() const { return screen->holder().state(); }
    // The index is the position on screen, not the line's uid, and it must be in range. Look a row
    // up again after adding, removing or duplicating lines, since the same index may then stand
    // for another line.
    InvoiceLineRow *row(int index) const { return body()->lines()->rows().at(index); }
    QWidget *focus() const { return QApplication::focusWidget(); }

    // Runs the editor's own command, as its key does.
    bool command(AppCommand command)
    {
        // The focused widget decides which scopes are asked, so a row command such as duplicateRow
        // needs the focus inside that row first. The first scope that answers runs its handler and
        // ends the search, so one command runs one handler at most. Without a focus the search
        // starts at the editor's own scope, and false means that nobody answered.
        for (KeyboardScope *scope : activeKeyboardScopes(focus() ? focus() : screen->scope())) {
            if (scope->answers(command)) {
                scope->handlers().value(command)();
                return true;
            }
        }
        return false;
    }
    // Asks the editor's own scope and leaves out the scopes of its rows, so a command answered by
    // a row alone gives false here.
    bool editorAnswers(AppCommand command) const { return screen->scope()->answers(command); }

    // The open question dialog, if any: the editor's own, or "Discard changes?" that every form asks.
    QDialog *question() const
    {
        // A closed dialog may stay among the top-level widgets until it is deleted, so visibility
        // is part of the test. The two kinds of question are told apart differently: the editor's
        // own by object name, the shared discard question by its window title.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (d && d->isVisible()
                && (d->objectName() == u"question"_s || d->windowTitle() == u"Discard changes?"_s))
                return d;
        }
        return nullptr;
    }
    // Answers the open question "no" (keep, go back) or "yes" (go on).
    void answer(const char *button)
    {
        QDialog *dialog = question();
        ASSERT_NE(dialog, nullptr);
        QString name = QString::fromLatin1(button);
        // The editor's own question names its buttons "yes" and "no", while the shared discard
        // dialog calls them "confirmButton" and "cancelButton". The name is translated here so
        // that tests can use the same two words for both.
        if (dialog->objectName() != u"question"_s)
            name = name == u"yes"_s ? u"confirmButton"_s : u"cancelButton"_s;
        dialog->findChild<QPushButton *>(name)->click();
        QApplication::processEvents();
    }

    // The offscreen platform leaves a closed suggestion list as the active window; the desktop does not.
    void afterPopup()
    {
        // Activating the window can move the focus, so the focused widget is remembered and given
        // the focus back. The guarded pointer turns null if the widget is deleted on the way, and
        // then nothing is restored.
        QPointer<QWidget> kept = focus();
        QApplication::setActiveWindow(screen->window());
        if (kept)
            kept->setFocus(Qt::OtherFocusReason);
    }

    // A new sale with `typed` in its party box and the party list open; gives the list, which takes the keys.
    QWidget *saleWithPartyList(const QString &typed)
    {
        // The keyboard layer is installed before the editor opens, so the keys that follow a pick
        // pass through it. The popup returned can be null when no list opened, which the caller
        // has to check before sending keys to it.
        useKeyboard();
        open(s("sale"));
        QLineEdit *party = body()->party()->partyField()->editor();
        party->setFocus();
        QTest::keyClicks(party, typed);
        EXPECT_TRUE(body()->party()->partyField()->popupVisible());
        return QApplication::activePopupWidget();
    }

    void useKeyboard()
    {
        // Enter navigation is handed over before the layer is installed, so it is in place for the
        // first key. Tests that skip this helper get Qt's own key handling and run commands
        // through command() instead.
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }

    // Declared first and so destroyed last, because members below it, such as `files`, refer into
    // it.
    test::InvoiceFormRig rig;
    test::MemoryPrefsStore prefsStore;
    IdStream userIds;
    std::shared_ptr<KeyboardPrefsCubit> prefs; // none: the standard mode
    InvoiceFormScreen *screen = nullptr;
    QStringList went;
    QStringList pushed;
    QStringList recorded;
    // Stays at -1 until a sale is recorded, which keeps "not recorded" apart from "recorded with
    // no link sent".
    qsizetype linksWhenRecorded = -1;
    int backs = 0;
    bool canGoBack = true;
    bool withFiles = false;
    // Dereferences the rig's client while the fixture is being constructed, so it has to be
    // declared after `rig`.
    FilesRepository files {*rig.rig.client};
    NoFileDialogs fileDialogs;
    std::function<void()> partyDialogClosed;
    Party partyDraft; // what the party dialog was to start from
    QList<QWidget *> bankDialogParents; // where the add-bank-account dialog was opened
    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
};

// ---- what shows per kind and settings ----

struct KindRow
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores. It differs from `type` because the estimate appears twice, with different
    // settings.
    const char *name;
    QString type;
    QJsonObject settings;
    QString partyLabel;
    bool billing;
    bool shipping;
    bool payments; // payment type, received row, balance
    bool tds;
    // Compared only when `payments` is true; rows without payments leave it empty.
    QString paidLabel;
};

class EditorKinds : public EditorTest, public testing::WithParamInterface<KindRow>
{ };

TEST_P(EditorKinds, ShowsTheKindsFieldsAndRows)
{
    const KindRow &row = GetParam();
    // Set before the editor opens, since the form takes its settings while loading.
    rig.givenSettings(row.settings);
    open(row.type);
    InvoicePartySection *party = body()->party();
    EXPECT_EQ(party->partyField()->editor()->accessibleName(), row.partyLabel);
    // isVisibleTo looks for a hidden widget between the box and the screen. The answer therefore
    // tells what the form chose to show and does not depend on whether the window itself is on
    // display.
    EXPECT_EQ(party->billingBox()->isVisibleTo(screen), row.billing);
    EXPECT_EQ(party->shippingBox()->isVisibleTo(screen), row.shipping);
    InvoiceTotalsSection *totals = body()->totals();
    EXPECT_EQ(totals->isShown(u"received"_s), row.payments);
    EXPECT_EQ(totals->isShown(u"Balance"_s), row.payments);
    EXPECT_EQ(body()->payment()->modeBox()->isVisibleTo(screen), row.payments);
    EXPECT_TRUE(body()->payment()->description()->isVisibleTo(screen)) << "every kind has a description";
    EXPECT_EQ(totals->isShown(u"TDS %"_s), row.tds);
    if (row.payments) {
        EXPECT_EQ(totals->receivedInFull()->text(), row.paidLabel);
    }
    EXPECT_EQ(editorAnswers(AppCommand::payment), row.payments);
    EXPECT_EQ(screen->saveAndNewButton()->isVisibleTo(screen), true);
}

// Given to kinds that are expected to have no TDS row as well. With the setting on, a missing row
// on a credit note or an estimate shows that the kind decides, not the setting.
const QJsonObject kTds {{s("tdsEnabled"), true}};
const QJsonObject kNoShipping {{s("shippingAddressEnabled"), false}};

// The two estimate rows show the shipping box following its setting, while a purchase has none in
// either address box. The paid label follows the direction of the money: a sale and a debit note
// say "Received", a purchase and a credit note say "Paid".
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorKinds,
    testing::Values(
        KindRow {"sale", s("sale"), kTds, s("Customer *"), true, true, true, true, s("Received")},
        KindRow {"purchase", s("purchase"), kTds, s("Party *"), false, false, true, true, s("Paid")},
        KindRow {"estimate", s("estimate"), kTds, s("Party *"), false, true, false, false, {}},
        KindRow {"estimateWithoutShipping",
                 s("estimate"),
                 kNoShipping,
                 s("Party *"),
                 false,
                 false,
                 false,
                 false,
                 {}},
        KindRow {"creditNote", s("credit_note"), kTds, s("Customer *"), false, true, true, false, s("Paid")},
        KindRow {"debitNote", s("debit_note"), kTds, s("Party *"), false, false, true, false, s("Received")},
        KindRow {"purchaseOrder", s("purchase_order"), {}, s("Party *"), false, false, false, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditorTest, CashSaleMakesThePartyOptionalAndFixesTheReceivedAmount)
{
    // Cash is off by default here so that one click turns it on, and due dates are enabled so that
    // the missing due date further down can be put down to the cash switch and not to the setting.
    rig.givenSettings({{s("dueDatesEnabled"), true}, {s("defaultCashSale"), false}});
    open(s("sale"));
    // In a cash sale the amount counts as received in full. The box is therefore ticked and
    // locked, and the editable field gives way to a figure. The second click has to bring back
    // both the required party and the field.
    screen->cashSwitch()->click();
    ASSERT_TRUE(state().isCash);
    EXPECT_EQ(body()->party()->partyField()->editor()->accessibleName(), u"Customer (optional)"_s);
    EXPECT_FALSE(body()->details()->dueDate()->isVisibleTo(screen));
    EXPECT_TRUE(body()->totals()->receivedInFull()->isChecked());
    EXPECT_FALSE(body()->totals()->receivedInFull()->isEnabled());
    EXPECT_TRUE(body()->totals()->receivedFigure()->isVisibleTo(screen));
    EXPECT_EQ(screen->focusRegistry().receivedNode, nullptr) << "the amount is a figure, not a field";
    screen->cashSwitch()->click();
    EXPECT_EQ(body()->party()->partyField()->editor()->accessibleName(), u"Customer *"_s);
    EXPECT_TRUE(body()->totals()->received()->isVisibleTo(screen));
}

TEST_F(EditorTest, ColumnsAndTotalLineFollowTheDiscountAndGstSettings)
{
    // Turning both off covers the two places where they show: the columns of each line, with the
    // tax-inclusive switch above them, and the wording of the total line, which must not mention a
    // discount nobody can enter.
    rig.givenSettings({{s("itemWiseDiscount"), false}, {s("gstEnabled"), false}});
    open(s("sale"));
    EXPECT_FALSE(row(0)->discountPct()->isVisibleTo(screen));
    EXPECT_FALSE(row(0)->taxRate()->isVisibleTo(screen));
    EXPECT_FALSE(body()->lines()->pricesIncludeTax()->isVisibleTo(screen));
    EXPECT_FALSE(body()->lines()->totalLine()->text().contains(u"Discount"_s));
}

TEST_F(EditorTest, StoreAndCurrencyRowsFollowTheLookups)
{
    rig.givenSettings({{s("godownsEnabled"), true}});
    rig.rig.service.on(
        "GET", s("/godowns"),
        FakeAnswer::json(QJsonArray {QJsonObject {{s("id"), s("g1")}, {s("name"), s("Main")}},
                                     QJsonObject {{s("id"), s("g2")}, {s("name"), s("Back")}}}));
    rig.rig.service.on("GET", s("/currencies"),
                       FakeAnswer::json(QJsonArray {QJsonObject {{s("id"), s("c1")},
                                                                 {s("code"), s("USD")},
                                                                 {s("name"), s("US Dollar")},
                                                                 {s("symbol"), s("$")},
                                                                 {s("rate"), 83}}}));
    open(s("sale"));
    InvoiceDetailsSection *details = body()->details();
    EXPECT_TRUE(details->godownBox()->isVisibleTo(screen));
    EXPECT_EQ(details->godown()->count(), 2);
    ASSERT_TRUE(details->currencyRow()->isVisibleTo(screen));
    EXPECT_FALSE(details->rateBox()->isVisibleTo(screen));
    // Changed through the holder and not the combo box, so the checks that follow show that the
    // boxes are drawn from the state.
    screen->holder().currencyChanged(u"USD"_s);
    EXPECT_EQ(details->currency()->currentText(), u"$ USD"_s);
    ASSERT_TRUE(details->rateBox()->isVisibleTo(screen));
    EXPECT_EQ(details->rate()->accessibleName(), u"1 USD = ₹"_s);
    EXPECT_EQ(details->rate()->text(), state().exchangeRate);
    // No currency stands for the rupee: the box then reads "₹ INR" and the rate field disappears,
    // because there is nothing to convert.
    screen->holder().currencyChanged(std::nullopt);
    EXPECT_EQ(details->currency()->currentText(), u"₹ INR"_s);
    EXPECT_FALSE(details->rateBox()->isVisibleTo(screen));
}

// ---- the keyboard walk ----

// A new form opens on its party, never on the title bar's close button (where Enter would close it).
// Every kind opens a new form on its party, in the standard mode and in the keyboard-first one, where the
// form also gives the keyboard to its first typing box.
TEST_F(EditorTest, ANewFormOpensOnItsParty)
{
    // The standard mode has to come first. It is the absence of `prefs`, and once the second pass
    // has created them, build() hands them to every editor after that.
    for (const bool keyboardFirst : {false, true}) {
        if (keyboardFirst) {
            prefs = std::make_shared<KeyboardPrefsCubit>(prefsStore, &userIds);
            // The preferences are loaded for a user before the mode is set on them.
            prefs->loadFor(s("u1"));
            runTask(prefs->setMode(KeyboardMode::keyboardFirst));
        }
        for (const InvoiceKind &kind : InvoiceKind::all()) {
            SCOPED_TRACE(kind.type.toStdString() + (keyboardFirst ? " keyboard-first" : " standard"));
            open(kind.type);
            QLineEdit *party = body()->party()->partyField()->editor();
            EXPECT_TRUE(waitUntil([&] { return focus() == party; }))
                << (focus() ? focus()->accessibleName().toStdString() : std::string("no focus"));
            // The focus may pass through the party and be moved on by something still queued.
            // Running that work and checking again makes sure it stays there.
            ASSERT_TRUE(test::waitForQueuedWork()); // nothing put off moves it on
            EXPECT_EQ(focus(), party) << (focus() ? focus()->accessibleName().toStdString() : "no focus");
            delete screen;
            screen = nullptr;
        }
    }
}

// From the title bar, Tab reaches the party field in as many presses for every kind of document, so a hand
// that learned one form finds the party of all nine.
TEST_F(EditorTest, TabFromTheTitleReachesThePartyInAsManyPressesForEveryKind)
{
    useKeyboard();
    // The count of the first kind becomes the measure for the rest, so the test states no number
    // of its own and holds even if a stop is added to the title bar of all kinds alike.
    std::optional<int> first;
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        SCOPED_TRACE(kind.type.toStdString());
        open(kind.type);
        QWidget *party = body()->party()->partyField()->editor();
        screen->closeButton()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focus(), screen->closeButton());
        int presses = 0;
        // The bound ends the loop when Tab goes round without meeting the party; the assertion
        // after it then reports the failure in place of a test that hangs.
        while (focus() != party && presses < 40) {
            // Each press goes to the widget that has the focus at that moment, as a real key
            // would.
            QTest::keyClick(focus(), Qt::Key_Tab);
            ++presses;
        }
        ASSERT_EQ(focus(), party) << "Tab never reaches the party";
        if (!first)
            first = presses;
        EXPECT_EQ(presses, *first) << kind.type.toStdString() << " takes " << presses << " presses, "
                                   << InvoiceKind::all().first().type.toStdString() << " " << *first;
        delete screen;
        screen = nullptr;
    }
}

// The main button's texts sit in a label the button does not measure: under the theme they are drawn white
// and semi-bold as a filled button's own text, and the button keeps room for "Update".
TEST_F(EditorTest, TheMainButtonsTextsTakeItsLookAndItKeepsItsWidth)
{
    // The colour and weight checked below come from the theme, so it has to be applied before the
    // editor is created.
    applyTheme(*qApp, buildTheme(false));
    open(s("sale"));
    QPushButton *main = screen->mainButton();
    const QList<QLabel *> texts = main->findChildren<QLabel *>();
    ASSERT_FALSE(texts.isEmpty());
    for (QLabel *text : texts) {
        // The colour is read for the label's own foreground role, since that is the palette entry
        // its text is painted with.
        EXPECT_EQ(text->palette().color(text->foregroundRole()), QColor(Qt::white))
            << text->text().toStdString();
        EXPECT_EQ(text->font().weight(), QFont::DemiBold) << text->text().toStdString();
    }
    EXPECT_GE(main->width(), 120) << "\"Save\" as wide as \"Update\"";
    // The style sheet belongs to the application and not to this editor, so it is cleared for the
    // tests that run afterwards in the same process.
    qApp->setStyleSheet(QString());
}

// Opened from the sidebar (or by Ctrl+N while a sidebar entry has the keyboard), the form still opens on its
// party: a focus left on the entry falls to the next stop, the form's close button, once the sidebar makes
// its rows anew for the new page.
TEST_F(EditorTest, ANewFormOpenedFromTheSidebarOpensOnItsParty)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *entry = new QPushButton(u"Sale Invoices"_s, &window);
    layout->addWidget(entry);
    window.resize(1280, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Puts the focus outside the editor before the editor exists, which is the situation after a
    // click on a sidebar entry.
    entry->setFocus();
    build(s("sale"));
    // The layout makes the local window the parent of the screen. From here on the window would
    // delete it too, so the test has to delete the screen itself.
    layout->addWidget(screen, 1);
    ASSERT_TRUE(waitUntil([this] { return screen->body() != nullptr; }));
    EXPECT_TRUE(waitUntil([this] { return focus() == body()->party()->partyField()->editor(); }))
        << (focus() ? focus()->accessibleName().toStdString() : std::string("no focus"));
    // The window is a local and dies at the end of this body, taking its children with it. Without
    // these two lines the fixture's destructor would delete the screen a second time. The other
    // tests that put the editor into a window of their own end the same way.
    delete screen;
    screen = nullptr;
}

// Typing straight after the key that opened a new form, while its number and lists still load, loses
// nothing: the keys wait for the form and land in its party, not in the page that opened it.
TEST_F(EditorTest, KeysTypedWhileANewFormLoadsLandInItsParty)
{
    useKeyboard();
    // The delay holds the form in its loading phase long enough to type into. The check for a null
    // body before and after the typing proves that all four letters came before the form did.
    rig.rig.service.on("GET", s("/invoices/next-number"),
                       FakeAnswer::json(QJsonObject {{s("number"), s("EST-3")}}).after(300));
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *entry = new QPushButton(u"Estimates"_s, &window);
    layout->addWidget(entry);
    window.resize(1280, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    entry->setFocus();
    build(s("estimate"));
    layout->addWidget(screen, 1);
    ASSERT_EQ(screen->body(), nullptr) << "still loading";
    // Sent to whatever has the focus, which at this point is not yet a field of the form, just as
    // the window system would deliver them.
    QTest::keyClicks(focus(), u"Bala"_s);
    ASSERT_EQ(screen->body(), nullptr) << "the keys came before the form";
    ASSERT_TRUE(waitUntil([this] { return screen->body() != nullptr; }));
    QLineEdit *party = body()->party()->partyField()->editor();
    // Waits for the whole word, since the kept keys are handed over after the body appears and not
    // together with it.
    EXPECT_TRUE(waitUntil([&] { return party->text() == u"Bala"_s; })) << party->text().toStdString();
    EXPECT_EQ(focus(), party);
    delete screen;
    screen = nullptr;
}

// A form left while it still loads keeps nothing of what is typed afterwards: the keys go to the page that
// took its place in the window, however long the form's page lingers before it is deleted.
TEST_F(EditorTest, AFormLeftWhileLoadingHoldsNoKeysOfTheWindow)
{
    useKeyboard();
    // An answer that does not come keeps the form loading for the whole test, so its fields can
    // never take the keys.
    rig.rig.service.on("GET", s("/invoices/next-number"), FakeAnswer::never());
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *next = new QLineEdit(&window);
    next->hide();
    layout->addWidget(next);
    window.resize(1280, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    build(s("sale"));
    layout->addWidget(screen, 1);
    // The editor has to have been on display while loading; a form that was never shown would
    // prove nothing about letting go of the keys.
    ASSERT_TRUE(waitUntil([this] { return screen->isVisible(); }));
    ASSERT_EQ(screen->body(), nullptr) << "still loading";
    // Left, as the shell leaves a page: hidden, its deletion still to come.
    screen->hide();
    // The field that takes the page's place was hidden until now, so it could not have held the
    // focus while the form was loading.
    next->show();
    next->setFocus();
    ASSERT_TRUE(waitUntil([&] { return focus() == next; }));
    QTest::keyClicks(next, u"Asha"_s);
    EXPECT_EQ(next->text(), u"Asha"_s);
    // Deleted after the typing on purpose: while the keys went to the new page, the form that had
    // been left still existed.
    delete screen;
    screen = nullptr;
}

TEST_F(EditorTest, ANewSaleIsFilledAndSavedFromTheKeyboard)
{
    useKeyboard();
    open(s("sale"));
    QLineEdit *party = body()->party()->partyField()->editor();
    party->setFocus();
    QTest::keyClicks(party, u"bal"_s);
    // Enter picks from an open list and merely moves on from a closed one, so the list has to be
    // up before the key is sent.
    ASSERT_TRUE(body()->party()->partyField()->popupVisible());
    QTest::keyClick(body()->party()->partyField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return state().partyId == u"p2"_s; }));
    EXPECT_EQ(party->text(), u"Bala Traders"_s);
    ASSERT_TRUE(waitUntil([this] { return focus() == body()->party()->phone(); }))
        << "Enter picks, then moves on";

    afterPopup();
    // The lookup key goes to the first blank line's item box and opens its list.
    QTest::keyClick(focus(), Qt::Key_F4);
    ASSERT_TRUE(waitUntil([this] { return focus() == row(0)->item()->editor(); }));
    EXPECT_TRUE(waitUntil([this] { return row(0)->item()->popupVisible(); })) << "the lookup shows the items";
    QTest::keyClicks(focus(), u"sug"_s);
    QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return focus() == row(0)->quantity(); }))
        << "a picked item moves to its qty";
    afterPopup();

    EXPECT_EQ(state().lines.first().itemId, u"i2"_s);
    // The quantity already holds a value once an item is picked, so it is selected and the typed
    // digit replaces it.
    row(0)->quantity()->selectAll();
    QTest::keyClicks(focus(), u"3"_s);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(focus(), row(0)->price()) << "Enter skips the unit";
    row(0)->price()->selectAll();
    QTest::keyClicks(focus(), u"45"_s);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(focus(), row(0)->discountPct());
    QTest::keyClicks(focus(), u"10"_s);
    // Three at 45 make 135, and 10 percent of that is 13.5. Only the percentage was typed, so both
    // the state and the amount box must have been worked out from it.
    EXPECT_EQ(state().lines.first().discountAmount, u"13.5"_s);
    EXPECT_EQ(row(0)->discountAmount()->text(), u"13.5"_s) << "the other discount box follows the holder";

    // A second item by its code in the barcode box.
    body()->lines()->barcode()->setFocus();
    QTest::keyClicks(focus(), u"RC1"_s);
    QTest::keyClick(focus(), Qt::Key_Return);
    // After the first pick a blank line stands below it, and the scan fills that line instead of
    // adding one. The check is "at least two" because another blank line may follow.
    ASSERT_GE(state().lines.size(), 2);
    EXPECT_EQ(state().lines.at(1).itemId, u"i1"_s) << "the blank line took the scanned item";
    EXPECT_EQ(row(1)->item()->text(), u"Rice"_s);
    EXPECT_TRUE(body()->lines()->barcode()->text().isEmpty());

    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([this] { return !went.isEmpty(); }));
    // The payload is checked as well as the state, because a blank line left at the end of the
    // form must not be sent: two lines go out.
    const QJsonObject sent = rig.rig.service.requestsTo("POST", s("/invoices")).last().json().toObject();
    EXPECT_EQ(sent.value(u"partyId"_s), u"p2"_s);
    EXPECT_EQ(sent.value(u"lines"_s).toArray().size(), 2);
    EXPECT_EQ(currentNoticeText(screen), u"Sale saved"_s);
    EXPECT_EQ(went, QStringList {u"/sale-invoices/new1/preview"_s});
    EXPECT_EQ(recorded, QStringList {u"sale:new1"_s});
}

TEST_F(EditorTest, EnterOnAnEmptyPartyListMovesOnWithoutPicking)
{
    useKeyboard();
    open(s("sale"));
    QLineEdit *party = body()->party()->partyField()->editor();
    party->setFocus();
    // No party matches this text by name or phone, so no list opens and Enter has nothing to pick.
    // The name is kept as typed with no party id behind it.
    QTest::keyClicks(party, u"zzz"_s);
    EXPECT_FALSE(body()->party()->partyField()->popupVisible());
    QTest::keyClick(party, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return focus() == body()->party()->phone(); }));
    EXPECT_FALSE(state().partyId.has_value());
    EXPECT_EQ(state().partyName, u"zzz"_s);
}

TEST_F(EditorTest, PartySuggestionsMatchNameOrPhoneAndPickingFillsTheFields)
{
    open(s("sale"));
    SuggestionField *field = body()->party()->partyField();
    field->setFocus();
    // "982" is the start of p1's phone 98200 and is part of neither name, so the single suggestion
    // shows that the phone is searched as well.
    QTest::keyClicks(field->editor(), u"982"_s);
    ASSERT_EQ(field->offered().size(), 1);
    EXPECT_EQ(field->offered().first().title, u"Asha Stores"_s);
    EXPECT_EQ(field->offered().first().end, money(250));
    body()->party()->phone()->setText(u"typed"_s);
    // Picking goes through the holder here, which leaves out the popup; the phone typed a line
    // earlier is there to show that the pick overwrites it.
    screen->holder().partySelected(state().parties.first());
    EXPECT_EQ(body()->party()->phone()->text(), u"98200"_s)
        << "a picked party's phone replaces what was typed";
    EXPECT_TRUE(body()->party()->balanceLine()->isVisibleTo(screen));
    // One more letter breaks the link between the name and the picked party, so the balance must
    // no longer be shown as if it belonged to what is typed.
    QTest::keyClicks(field->editor(), u"x"_s);
    EXPECT_FALSE(body()->party()->balanceLine()->isVisibleTo(screen))
        << "the typed name no longer is the party's";
}

TEST_F(EditorTest, AddPartyPutsTheSavedPartyIntoTheForm)
{
    open(s("sale"));
    SuggestionField *field = body()->party()->partyField();
    field->setFocus();
    QTest::keyClicks(field->editor(), u"Ne"_s);
    body()->party()->addPartyButton()->click();
    ASSERT_TRUE(partyDialogClosed) << "the party dialog opened";
    EXPECT_EQ(partyDraft.name, u"Ne"_s) << "the dialog starts from the name typed";
    EXPECT_EQ(field->text(), u"Ne"_s) << "an open dialog changes nothing";
    // The list now contains p9, an id that was not in it when the form loaded, and the editor is
    // expected to choose that one after the dialog closes.
    rig.givenParties({test::partyJson(s("p1"), s("Asha Stores")), test::partyJson(s("p2"), s("Bala Traders")),
                      test::partyJson(s("p9"), s("New Co"), {{s("phone"), s("90000")}})});
    partyDialogClosed();
    ASSERT_TRUE(waitUntil([this] { return state().partyId == u"p9"_s; }));
    EXPECT_EQ(field->text(), u"New Co"_s);
    EXPECT_EQ(body()->party()->phone()->text(), u"90000"_s);

    // With a saved party chosen, its boxes hold that party's details: the next new party starts empty and
    // brings its own.
    partyDialogClosed = nullptr;
    // The stored callback was cleared just before, so finding it set again proves that this click
    // opened a second dialog and is not left over from the first.
    body()->party()->addPartyButton()->click();
    ASSERT_TRUE(partyDialogClosed);
    EXPECT_TRUE(partyDraft.name.isEmpty());
    EXPECT_FALSE(partyDraft.phone.has_value());
    // p9 is known from the first round and p10 is the new one, so the editor has to compare with
    // the list it had last and not with the one it loaded at the start.
    rig.givenParties({test::partyJson(s("p9"), s("New Co"), {{s("phone"), s("90000")}}),
                      test::partyJson(s("p10"), s("Other Co"), {{s("phone"), s("80000")}})});
    partyDialogClosed();
    ASSERT_TRUE(waitUntil([this] { return state().partyId == u"p10"_s; }));
    EXPECT_EQ(body()->party()->phone()->text(), u"80000"_s);
}

// ---- commands and leaving ----

TEST_F(EditorTest, ANewUnchangedDocumentClosesAtOnceAndLeavesNewRecordToOthers)
{
    open(s("sale"));
    // With nothing to discard the editor does not claim the command, so that another scope in the
    // program can answer it.
    EXPECT_FALSE(editorAnswers(AppCommand::newRecord));
    ASSERT_TRUE(command(AppCommand::cancel));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(backs, 1);
    // From here the recorder reports that there is no page to go back to, and closing has to fall
    // back to the kind's list.
    canGoBack = false;
    screen->closeButton()->click();
    EXPECT_EQ(went, QStringList {u"/sale-invoices"_s}) << "without history the close goes to the list";
}

TEST_F(EditorTest, LeavingAChangedDocumentAsksFirst)
{
    open(s("estimate"));
    body()->details()->number()->setFocus();
    // Typed at the end of the given number, so the suffix serves twice: it makes the document
    // count as changed, and it shows after "Keep Editing" that the entry survived.
    QTest::keyClicks(body()->details()->number(), u"-X"_s);
    ASSERT_TRUE(screen->holder().hasChanges());
    ASSERT_TRUE(editorAnswers(AppCommand::newRecord));

    ASSERT_TRUE(command(AppCommand::cancel));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->findChild<QLabel *>(u"text"_s)->text(),
              u"What you entered on this form has not been saved."_s);
    answer("no");
    EXPECT_EQ(backs, 0) << "Keep Editing stays";
    EXPECT_TRUE(body()->details()->number()->text().endsWith(u"-X"_s));

    ASSERT_TRUE(command(AppCommand::newRecord));
    answer("yes");
    EXPECT_EQ(went, QStringList {u"/estimates/new"_s});

    // Navigation is merely recorded, so the same changed form is still open here. That makes this
    // a real check that the close button goes back without a question, unlike the cancel command.
    screen->closeButton()->click();
    EXPECT_EQ(question(), nullptr) << "the close button does not ask";
    EXPECT_EQ(backs, 1);
}

// The editor asks "Discard changes?" as every other form does: its buttons stand in the same order, the same
// one has the keys, and Enter and Escape both keep what was typed.
TEST_F(EditorTest, TheDiscardQuestionIsTheOneEveryFormAsks)
{
    // The labels of the question's buttons from left to right, and the one with the keys.
    const auto buttonsOf = [](QDialog *dialog) {
        QList<QPushButton *> buttons;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isVisible())
                buttons << b;
        // findChildren gives the buttons in the order they were created, which need not be the
        // order on screen, so they are sorted by their global x position.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        QStringList labels;
        for (QPushButton *b : buttons)
            labels << b->text();
        return labels;
    };
    const auto focusedIn = [](QDialog *dialog) {
        auto *b = qobject_cast<QPushButton *>(dialog->focusWidget());
        return b ? b->text() : QString();
    };
    // Looks for the title alone, unlike question(), so the editor's own question cannot pass for
    // the shared one.
    const auto discardQuestion = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->windowTitle() == u"Discard changes?"_s)
                return d;
        // The cast gives both return statements the same type, which the deduced return type of
        // the lambda requires.
        return static_cast<QDialog *>(nullptr);
    };

    QWidget page;
    page.show();
    // The reference is taken from a plain page that has nothing to do with the editor. Its buttons
    // and focus are read while it is open, and it is closed before the editor asks, so that later
    // searches cannot find it.
    QDialog *formAsks = confirmDiscard(&page, [] {});
    const QStringList formButtons = buttonsOf(formAsks);
    const QString formFocus = focusedIn(formAsks);
    formAsks->reject();
    EXPECT_EQ(formButtons, (QStringList {u"Keep Editing"_s, u"Discard"_s}));
    EXPECT_EQ(formFocus, u"Keep Editing"_s);

    open(s("estimate"));
    body()->details()->number()->setFocus();
    QTest::keyClicks(body()->details()->number(), u"-X"_s);
    // Both keys keep the form, so the second round starts from the same unsaved text and needs no
    // new setup.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        ASSERT_TRUE(command(AppCommand::cancel));
        QDialog *editorAsks = discardQuestion();
        ASSERT_NE(editorAsks, nullptr);
        EXPECT_EQ(buttonsOf(editorAsks), formButtons);
        EXPECT_EQ(focusedIn(editorAsks), formFocus);
        // Sent to the focused button, because Enter works on the button that has the keys; the
        // dialog itself is the fallback when no widget in it has the focus.
        QTest::keyClick(editorAsks->focusWidget() ? editorAsks->focusWidget() : editorAsks, key);
        QApplication::processEvents();
        EXPECT_EQ(discardQuestion(), nullptr);
        EXPECT_EQ(backs, 0) << "the editor stays";
        EXPECT_TRUE(body()->details()->number()->text().endsWith(u"-X"_s));
    }
}

TEST_F(EditorTest, DiscardingANewDocumentGivesAFreshForm)
{
    open(s("sale"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    body()->details()->number()->setFocus();
    QTest::keyClicks(body()->details()->number(), u"-X"_s);
    ASSERT_TRUE(screen->holder().hasChanges());
    // Kept for comparison alone. Discarding builds another body, so the fields have to be read
    // through body() again after the answer.
    InvoiceFormBody *before = body();

    ASSERT_TRUE(command(AppCommand::newRecord));
    answer("yes");
    QApplication::processEvents();
    EXPECT_NE(body(), before);
    EXPECT_FALSE(screen->holder().hasChanges());
    EXPECT_TRUE(body()->party()->partyField()->text().isEmpty());
    EXPECT_EQ(body()->details()->number()->text(), u"INV-7"_s);
    // A fresh form has one blank line and not zero: the lines list does not become empty.
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_TRUE(state().lines.first().name.isEmpty());
    EXPECT_FALSE(editorAnswers(AppCommand::newRecord)) << "the fresh form has nothing to discard";
}

TEST_F(EditorTest, SaveAndNewWithoutANextNumberSaysSoAndTheTypedNumberSaves)
{
    // The first answer serves the opening of the form and the second the request that follows Save
    // & New. The sale itself succeeds, so the notice has to report both: that it was saved, and
    // why no number was filled in.
    rig.rig.service.onSequence("GET", s("/invoices/next-number"),
                               {FakeAnswer::json(QJsonObject {{s("number"), s("INV-7")}}),
                                FakeAnswer::error(500, s("Numbers are not available."))});
    open(s("sale"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    screen->saveAndNewButton()->click();
    ASSERT_TRUE(waitUntil([this] { return state().result == InvoiceFormResult::savedAndNew; }));
    QApplication::processEvents();
    EXPECT_EQ(currentNoticeText(screen), u"Sale saved. Numbers are not available."_s);
    EXPECT_TRUE(body()->details()->number()->text().isEmpty());

    // The holder belongs to the screen and outlives the body, so `form` is still valid here,
    // although the rows it filled before have been replaced.
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    body()->details()->number()->setFocus();
    QTest::keyClicks(body()->details()->number(), u"INV-8"_s);
    screen->mainButton()->click();
    ASSERT_TRUE(waitUntil([this] { return state().result == InvoiceFormResult::saved; }))
        << state().error.value_or(QString()).toStdString() << " / " << state().number.toStdString();
    const auto posts = rig.rig.service.requestsTo("POST", s("/invoices"));
    // Two saves reached the service. The last carries the number typed by hand, which proves that
    // the empty number box was usable after the failed request.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.last().json()[u"number"_s].toString(), u"INV-8"_s);
}

TEST_F(EditorTest, WhileSavingOnlyCancelIsAnswered)
{
    // The delayed answer leaves the form in the submitting state long enough to look at it; an
    // immediate one could finish before the checks.
    rig.rig.service.on("POST", s("/invoices"),
                       FakeAnswer::json(test::invoiceJson({{s("id"), s("new1")}}), 201).after(400));
    open(s("estimate"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    // A line needs no stored item: a typed name and a quantity are enough for this estimate to
    // pass the checks and be sent.
    form.lineNameChanged(state().lines.first().uid, u"Rice"_s);
    form.lineQtyChanged(state().lines.first().uid, u"1"_s);
    ASSERT_TRUE(command(AppCommand::save));
    ASSERT_EQ(state().submitStatus, SubmitStatus::submitting);
    EXPECT_FALSE(screen->mainButton()->isEnabled());
    // These commands would start a second save or change the document while it is on its way, so
    // the editor must stop answering them. Cancel stays so that the user is not locked in, and the
    // single request counted at the end confirms that nothing was sent twice.
    for (AppCommand c :
         {AppCommand::save, AppCommand::submit, AppCommand::print, AppCommand::addRow, AppCommand::lookup})
        EXPECT_FALSE(editorAnswers(c)) << c.name().toStdString();
    EXPECT_TRUE(editorAnswers(AppCommand::cancel));
    ASSERT_TRUE(waitUntil([this] { return state().submitStatus == SubmitStatus::success; }));
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1);
    EXPECT_TRUE(recorded.isEmpty()) << "an estimate records no position";
}

TEST_F(EditorTest, PrintOnAnUnchangedStoredDocumentPushesThePreview)
{
    rig.givenDocument(test::invoiceJson({{s("lines"), QJsonArray {test::lineJson({})}}}));
    open(s("sale"), s("d1"));
    EXPECT_FALSE(screen->saveAndNewButton()->isVisibleTo(screen));
    ASSERT_TRUE(command(AppCommand::print));
    // The preview is pushed on top of the editor and does not replace it, and since nothing was
    // changed there is no save before it.
    EXPECT_EQ(pushed, QStringList {u"/sale-invoices/d1/preview"_s});
    EXPECT_TRUE(rig.rig.service.requestsTo("PUT", s("/invoices/d1")).isEmpty());
}

TEST_F(EditorTest, AfterASaveThePreviewSettingAndThePrintWishDecide)
{
    rig.givenSettings({{s("showInvoicePreview"), false}});
    rig.givenDocument(test::invoiceJson({{s("lines"), QJsonArray {test::lineJson({})}}}));
    rig.rig.service.on("PUT", s("/invoices/d1"), FakeAnswer::json(test::invoiceJson({})));
    open(s("sale"), s("d1"));
    // Changes the document so that the save has something to send.
    screen->holder().numberChanged(u"INV-9"_s);
    ASSERT_TRUE(command(AppCommand::save));
    ASSERT_TRUE(waitUntil([this] { return backs == 1; })) << "preview off: a plain save closes";
    EXPECT_TRUE(recorded.isEmpty()) << "an edited sale records no position";
    EXPECT_TRUE(went.isEmpty());

    // The recorded "back" left the editor open, so the same document can be changed and saved
    // again. The setting is still off, which shows that it is the command that brings up the
    // preview this time.
    screen->holder().numberChanged(u"INV-10"_s);
    ASSERT_TRUE(command(AppCommand::saveAndComplete));
    ASSERT_TRUE(waitUntil([this] { return !went.isEmpty(); }));
    EXPECT_EQ(went, QStringList {u"/sale-invoices/d1/preview"_s});
}

// With the preview on (the firm's default), the save key leaves the editor for the preview, and the save
// command's description in the keyboard guide says so rather than promising the form stays open.
TEST_F(EditorTest, TheSaveKeyOpensThePreviewAsItsDescriptionSays)
{
    rig.givenDocument(test::invoiceJson({{s("lines"), QJsonArray {test::lineJson({})}}}));
    rig.rig.service.on("PUT", s("/invoices/d1"), FakeAnswer::json(test::invoiceJson({})));
    open(s("sale"), s("d1"));
    screen->holder().numberChanged(u"INV-9"_s);
    ASSERT_TRUE(command(AppCommand::save));
    ASSERT_TRUE(waitUntil([this] { return !went.isEmpty(); }));
    EXPECT_EQ(went, QStringList {u"/sale-invoices/d1/preview"_s});
    // The description is checked next to the behaviour it promises, so that changing one without
    // the other fails here.
    const QString description = AppCommand(AppCommand::save).description();
    EXPECT_TRUE(description.contains(u"preview"_s)) << description.toStdString();
    EXPECT_FALSE(description.contains(u"without closing"_s)) << description.toStdString();
}

// The service refuses a sale that takes more stock than there is: the editor says so as it says any
// refusal, and the document stands as it was (lines, party, what was received), whichever save was asked.
TEST_F(EditorTest, AStockRefusalIsShownAndTheDocumentStandsAsItWas)
{
    const QString refusal = u"Main Store holds only 320 of Rice."_s;
    // Each status is paired with a different save command, so the refusal is tried both for a
    // plain save and for one that would have gone on to the preview.
    for (const auto &[status, command] :
         {std::pair {422, AppCommand::save}, std::pair {400, AppCommand::saveAndComplete}}) {
        SCOPED_TRACE(status);
        rig.rig.service.on("POST", s("/invoices"), FakeAnswer::error(status, refusal, s("invalid")));
        open(s("sale"));
        auto &form = screen->holder();
        // Received is fixed to the full amount in a cash sale, so cash is switched off to let the
        // 500 stand as something that could be lost.
        form.cashToggled(false);
        form.partySelected(state().parties.first());
        form.itemSelected(state().lines.first().uid, state().items.first());
        QApplication::processEvents();
        // The quantity is typed into the box and not set through the holder, so that the text on
        // screen can be checked after the refusal as well as the state.
        row(0)->quantity()->setFocus();
        row(0)->quantity()->selectAll();
        QTest::keyClicks(row(0)->quantity(), u"1000"_s);
        form.addLine();
        form.itemSelected(state().lines.at(1).uid, state().items.at(1));
        form.receivedChanged(u"500"_s);
        form.paymentModeChanged(u"cheque"_s);
        QApplication::processEvents();
        // A copy, since state() shows the form as it is now and would otherwise be compared with
        // itself.
        const InvoiceFormState before = state();
        // The service keeps the requests of the earlier round, so the count is taken first and the
        // check is for exactly one more.
        const int posted = rig.rig.service.requestsTo("POST", s("/invoices")).size();

        // The loop variable hides the fixture's method of the same name, hence the explicit
        // `this`.
        ASSERT_TRUE(this->command(command));
        ASSERT_TRUE(waitUntil([this] { return state().submitStatus == SubmitStatus::failure; }));
        EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), posted + 1);
        EXPECT_EQ(currentNoticeText(screen), refusal);
        EXPECT_EQ(state().error, std::optional(refusal));
        EXPECT_EQ(state().lines, before.lines);
        EXPECT_EQ(state().partyId, before.partyId);
        EXPECT_EQ(state().partyName, before.partyName);
        EXPECT_EQ(state().received, u"500"_s);
        EXPECT_EQ(state().paymentMode, u"cheque"_s);
        EXPECT_EQ(row(0)->quantity()->text(), u"1000"_s);
        EXPECT_EQ(body()->lines()->rows().size(), before.lines.size());
        EXPECT_TRUE(went.isEmpty()) << "the editor stays open";
        EXPECT_EQ(backs, 0);
        EXPECT_TRUE(recorded.isEmpty());
        // Deletes the editor and nulls the pointer in one step, ready for the next round.
        delete std::exchange(screen, nullptr);
    }
}

TEST_F(EditorTest, SaveAndNewStaysOnAFreshFormAndRecordsTheSale)
{
    open(s("sale"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    InvoiceFormBody *before = body();
    // Leaves the focus in a row that is about to disappear with the old body, which is the case
    // where the keyboard could get lost.
    row(0)->quantity()->setFocus();
    screen->saveAndNewButton()->click();
    ASSERT_TRUE(waitUntil([this] { return state().result == InvoiceFormResult::savedAndNew; }));
    QApplication::processEvents();
    EXPECT_NE(body(), before) << "a new form revision builds a new body";
    EXPECT_TRUE(body()->party()->partyField()->text().isEmpty());
    EXPECT_TRUE(went.isEmpty());
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(currentNoticeText(screen), u"Sale saved"_s);
    EXPECT_EQ(recorded, QStringList {u"sale:new1"_s});
    EXPECT_TRUE(waitUntil([this] { return focus() == body()->party()->partyField()->editor(); }))
        << "the keyboard stays in the editor";

    // Pressed from the keyboard: the button, disabled while saving, let the focus go to the title bar.
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    // The result still reads savedAndNew from the first save, so waiting for it would end at once.
    // The form revision changes with each fresh form and shows that the second save is through.
    const int rev = state().formRev;
    screen->saveAndNewButton()->setFocus();
    QTest::keyClick(screen->saveAndNewButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return state().formRev != rev; }));
    EXPECT_TRUE(waitUntil([this] { return focus() == body()->party()->partyField()->editor(); }))
        << qPrintable(focus() ? focus()->accessibleName() : u"nothing"_s);
}

QJsonObject fileLink(const QString &id, const QString &fileId)
{
    // An attachment has an id of its own besides the id of the file it links. The tests use a1 and
    // f1 so that a mix-up of the two would show.
    return {{s("id"), id},
            {s("fileId"), fileId},
            {s("name"), s("bill.png")},
            {s("mimeType"), s("image/png")},
            {s("size"), 10}};
}

TEST_F(EditorTest, ANewDocumentsFilesAreLinkedToTheSavedIdBeforeTheSaleIsRecorded)
{
    rig.rig.service.on("POST", s("/files"),
                       FakeAnswer::json(QJsonObject {{s("id"), s("f1")},
                                                     {s("name"), s("bill.png")},
                                                     {s("mimeType"), s("image/png")},
                                                     {s("size"), 10}},
                                        201));
    rig.rig.service.on("POST", s("/attachments"), FakeAnswer::json(QJsonArray {fileLink(s("a1"), s("f1"))}));
    withFiles = true;
    open(s("sale"));
    InvoiceAttachments *first = attachments();
    ASSERT_NE(first, nullptr);
    // The upload happens now, but there is no document id to link the file to, so the link request
    // has to wait for the save.
    runTask(first->cubit()->add("x", s("image/png"), s("bill.png")));
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/attachments")).isEmpty())
        << "a new document's file waits";

    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    screen->saveAndNewButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !recorded.isEmpty(); }));
    const QList<test::FakeRequest> links = rig.rig.service.requestsTo("POST", s("/attachments"));
    ASSERT_EQ(links.size(), 1);
    // The owner is the id the service gave the new sale, which did not exist when the file was
    // added.
    EXPECT_EQ(links[0].json()[s("ownerId")].toString(), s("new1"));
    EXPECT_EQ(links[0].json()[s("ownerType")].toString(), s("invoice"));
    EXPECT_EQ(links[0].json()[s("fileId")].toString(), s("f1"));
    EXPECT_EQ(linksWhenRecorded, 1) << "the sale is recorded once its files are linked";
    EXPECT_EQ(recorded, QStringList {s("sale:new1")});
    // Save & New has built another body with its own attachments, so the holder is looked up again
    // and `first` is no longer used.
    ASSERT_NE(attachments(), nullptr);
    EXPECT_TRUE(attachments()->cubit()->state().items.isEmpty()) << "the fresh form starts without files";
    EXPECT_FALSE(attachments()->cubit()->ownerId().has_value());
}

TEST_F(EditorTest, AStoredDocumentShowsItsOwnFiles)
{
    rig.givenDocument(test::invoiceJson({{s("lines"), QJsonArray {test::lineJson({})}}}));
    rig.rig.service.on("GET", s("/attachments"), FakeAnswer::json(QJsonArray {fileLink(s("a1"), s("f1"))}));
    withFiles = true;
    open(s("sale"), s("d1"));
    ASSERT_NE(attachments(), nullptr);
    // The stored id reaches the attachments widget on the first build, so it lists the files of d1
    // and not an empty set.
    EXPECT_EQ(attachments()->cubit()->ownerId(), std::optional<QString>(s("d1")));
    ASSERT_TRUE(waitUntil([this] { return attachments()->field()->chips().size() == 1; }));
    const QList<test::FakeRequest> lists = rig.rig.service.requestsTo("GET", s("/attachments"));
    ASSERT_FALSE(lists.isEmpty());
    EXPECT_TRUE(lists[0].query.contains(s("ownerId=d1")));
    EXPECT_TRUE(lists[0].query.contains(s("ownerType=invoice")));
}

TEST_F(EditorTest, SaveAnywayKeepsTheNewAndPrintWishesOfTheFirstAttempt)
{
    rig.givenSettings({{s("showInvoicePreview"), false}});
    rig.givenParties(
        {test::partyJson(s("p1"), s("Asha Stores"), {{s("balance"), 1000}, {s("creditLimit"), 1200}})});
    open(s("sale"));
    auto &form = screen->holder();
    // Run again for the second sale. The uid is read inside because the fresh form has a new line
    // of its own.
    const auto fill = [&] {
        form.partySelected(state().parties.first());
        const int uid = state().lines.first().uid;
        form.lineNameChanged(uid, u"Rice"_s);
        form.lineQtyChanged(uid, u"10"_s);
        form.linePriceChanged(uid, u"100"_s);
    };
    fill();
    // The line comes to 10 × 100 = 1000 on top of a balance of 1000, which goes past the credit
    // limit of 1200, so the save stops at the question. The argument carries the wish for a new
    // form, and the second argument used further down carries the wish to print.
    runTask(form.save(true));
    ASSERT_NE(question(), nullptr);
    EXPECT_TRUE(question()->findChild<QLabel *>(u"text"_s)->text().endsWith(u"\n\nSave this sale anyway?"_s));
    answer("yes");
    ASSERT_TRUE(waitUntil([this] { return state().submitStatus == SubmitStatus::success; }));
    // The answer continues the save that was stopped. Had the wish been dropped there, the result
    // would be a plain save.
    EXPECT_EQ(state().result, InvoiceFormResult::savedAndNew);
    EXPECT_TRUE(went.isEmpty());

    QApplication::processEvents();
    fill();
    runTask(form.save(false, true));
    answer("no");
    // The one request is the earlier sale. After "no" the same save is asked for again and must
    // raise the question again, since the refusal left nothing decided.
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1) << "Go Back saves nothing";
    runTask(form.save(false, true));
    answer("yes");
    ASSERT_TRUE(waitUntil([this] { return !went.isEmpty(); })) << "the print wish opens the preview";
    // The preview setting is off in this test, so reaching the preview shows that the print wish
    // survived the question.
    EXPECT_EQ(went, QStringList {u"/sale-invoices/new1/preview"_s});
}

// A name the user typed is shown as typed: markup in it is never read.
TEST_F(EditorTest, APartyNameWithMarkupIsShownAsTyped)
{
    // The same balance, limit and line as in the test before raise the credit question, whose text
    // contains the party's name.
    rig.givenParties(
        {test::partyJson(s("p1"), s("<b>Asha</b>"), {{s("balance"), 1000}, {s("creditLimit"), 1200}})});
    open(s("sale"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    const int uid = state().lines.first().uid;
    form.lineNameChanged(uid, u"Rice"_s);
    form.lineQtyChanged(uid, u"10"_s);
    form.linePriceChanged(uid, u"100"_s);
    runTask(form.save(false));
    ASSERT_NE(question(), nullptr);
    const QLabel *text = question()->findChild<QLabel *>(u"text"_s);
    ASSERT_TRUE(text->text().contains(u"<b>Asha</b>"_s));
    // A label set to AutoText renders its text as rich text as soon as it looks like markup, so
    // both that case and an explicit RichText setting count as reading it.
    const bool readsMarkup = text->textFormat() == Qt::RichText
        || (text->textFormat() == Qt::AutoText && Qt::mightBeRichText(text->text()));
    EXPECT_FALSE(readsMarkup);
    answer("no");
}

// ---- problems found on saving ----

TEST_F(EditorTest, AnIssueMarksOnlyItsRowAndLeavesFocusAlone)
{
    open(s("sale"));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    form.itemSelected(state().lines.first().uid, state().items.first());
    form.addLine();
    const int second = state().lines.at(1).uid;
    form.lineNameChanged(second, u"Loose tea"_s);
    // A quantity of 0 on a named line is what the save objects to; the first line is complete, so
    // just one row is at fault.
    form.lineQtyChanged(second, u"0"_s);
    QApplication::processEvents();
    QWidget *typing = row(0)->price();
    typing->setFocus();
    ASSERT_TRUE(command(AppCommand::save));
    ASSERT_TRUE(waitUntil([this] { return state().issue.has_value(); }));
    // The key carries the line's uid and not its position, so the mark stays with the line when
    // rows move.
    EXPECT_EQ(state().issue->key, u"row:"_s + QString::number(second));
    EXPECT_FALSE(row(0)->highlight()->active());
    EXPECT_TRUE(row(1)->highlight()->active());
    EXPECT_FALSE(body()->highlight(u"items"_s)->active());
    EXPECT_EQ(currentNoticeText(screen), state().error.value_or(QString()));
    // The keyboard stays where the user was typing, in another row: the mark and the notice point
    // at the problem, and the focus is left alone.
    EXPECT_EQ(focus(), typing);
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/invoices")).isEmpty());
}

TEST_F(EditorTest, KeysMarkTheirSections)
{
    open(s("sale"));
    struct Mark
    {
        QString issue;
        QString section;
    };
    // Most keys name their own section, but two do not: a tax problem lights up the bill discount
    // section and a currency problem the payments section.
    for (const Mark &m : {Mark {u"party"_s, u"party"_s}, Mark {u"tax"_s, u"billDiscount"_s},
                          Mark {u"currency"_s, u"payments"_s}, Mark {u"items"_s, u"items"_s}}) {
        const std::optional<FormIssue> issue = FormIssue {m.issue, u"Problem."_s};
        // The same issue is given to every highlight of the form, so the check covers both sides:
        // the section meant lights up and the others stay dark.
        for (FieldHighlight *h : body()->highlights()) {
            h->setIssue(issue);
            EXPECT_EQ(h->active(), h->property("key").toString() == m.section)
                << m.issue.toStdString() << " at " << h->property("key").toString().toStdString();
        }
    }
}

// ---- lines ----

TEST_F(EditorTest, RowCommandsRemoveDuplicateAndLookUp)
{
    open(s("sale"));
    auto &form = screen->holder();
    form.itemSelected(state().lines.first().uid, state().items.at(0));
    form.addLine();
    form.itemSelected(state().lines.at(1).uid, state().items.at(1));
    QApplication::processEvents();

    const int count = state().lines.size(); // the two items and the blank line after them
    // The focus goes into row 0 first because it decides which row answers. The lines are Rice,
    // Sugar and a blank one; the copy makes it Rice, Rice, Sugar and blank, so count is 3 and
    // row(count) is the blank line.
    row(0)->unit()->setFocus();
    ASSERT_TRUE(command(AppCommand::duplicateRow));
    ASSERT_EQ(state().lines.size(), count + 1);
    EXPECT_EQ(state().lines.at(1).itemId, u"i1"_s) << "the copy follows its line";
    ASSERT_TRUE(waitUntil([this] { return focus() == row(1)->item()->editor(); }));
    EXPECT_FALSE(row(count)->scope()->answers(AppCommand::duplicateRow))
        << "a blank line has nothing to copy";

    // Removes the last of the four lines, so no row follows to take the focus and it goes to
    // row(count - 1).
    row(count)->taxRate()->setFocus();
    ASSERT_TRUE(command(AppCommand::removeRow));
    ASSERT_EQ(state().lines.size(), count);
    ASSERT_TRUE(waitUntil([this, count] { return focus() == row(count - 1)->item()->editor(); }))
        << "the last row went: the new last";

    row(0)->taxRate()->setFocus();
    ASSERT_TRUE(command(AppCommand::lookup));
    EXPECT_TRUE(waitUntil([this] { return focus() == row(0)->item()->editor(); })) << "the row's own lookup";
    EXPECT_TRUE(waitUntil([this] { return row(0)->item()->popupVisible(); })) << "with its items listed";

    // Takes lines from the front until one is left, for the case that follows: removing the last
    // remaining line replaces it with a blank one, so the form keeps a line to type in.
    while (state().lines.size() > 1)
        form.removeLine(state().lines.first().uid);
    QApplication::processEvents();
    row(0)->removeButton()->setFocus();
    ASSERT_TRUE(command(AppCommand::removeRow));
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_TRUE(state().lines.first().isBlank());
    EXPECT_TRUE(waitUntil([this] { return focus() == row(0)->item()->editor(); }));
}

TEST_F(EditorTest, AddRowRefusedOnAnEmptyFirstLineMarksIt)
{
    open(s("sale"));
    // The first line is still blank, so another blank one is refused. The user is told by the
    // notice, by the mark and by the focus that goes to the box to fill.
    ASSERT_TRUE(command(AppCommand::addRow));
    EXPECT_EQ(state().lines.size(), 1);
    EXPECT_EQ(currentNoticeText(screen), u"Enter the item details in row 1 before adding another row."_s);
    EXPECT_TRUE(row(0)->highlight()->active());
    EXPECT_TRUE(waitUntil([this] { return focus() == row(0)->item()->editor(); }));
}

TEST_F(EditorTest, BarcodeScansAddOrCountAndUnknownCodesStaySelected)
{
    open(s("sale"));
    ScanField *box = body()->lines()->barcode();
    box->setFocus();
    for (int i = 0; i < 2; ++i) {
        // The spaces around the code stand for what a scan may bring along; the item has to be
        // found without them.
        QTest::keyClicks(box, u" RC1 "_s);
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_EQ(std::count_if(state().lines.begin(), state().lines.end(),
                            [](const LineDraft &l) { return l.itemId == u"i1"_s; }),
              1)
        << "the blank line took the item, the second scan counted it";
    // The first scan fills the blank line with a quantity of 1 and the second raises it to 2, so
    // repeated scans count up and do not add lines.
    EXPECT_EQ(state().lines.first().qty, u"2"_s);
    EXPECT_EQ(row(0)->quantity()->text(), u"2"_s);
    EXPECT_EQ(focus(), box);

    QTest::keyClicks(box, u"NOPE"_s);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), u"NOPE"_s);
    // The unknown code stays in the box but selected, so the next scan replaces it and is not
    // appended to it.
    EXPECT_EQ(box->selectedText(), u"NOPE"_s);
    EXPECT_EQ(currentNoticeText(screen), u"No item has the code \"NOPE\"."_s);
}

TEST_F(EditorTest, ATaxRateOutsideTheChoicesShowsNoneButStillCounts)
{
    open(s("sale"));
    auto &form = screen->holder();
    const int uid = state().lines.first().uid;
    form.itemSelected(uid, state().items.first());
    // 7 percent is not among the rates the box offers. The box can merely show NONE, while the
    // line keeps its rate: 100 at 7 percent gives a tax of 7.
    form.lineGstRateChanged(uid, 7.0);
    form.lineQtyChanged(uid, u"1"_s);
    form.linePriceChanged(uid, u"100"_s);
    EXPECT_EQ(row(0)->taxRate()->currentText(), u"NONE"_s);
    EXPECT_EQ(row(0)->tax()->text(), state().fmt(7));
}

// A stray letter on a line's closed Tax % box (its keyboard search would pick the next rate with that
// letter and move on to the next row) changes neither the rate nor the total, in a sale and in a purchase;
// opened, the list finds the rate by its letter.
TEST_F(EditorTest, AStrayLetterOnALinesClosedTaxBoxKeepsTheRateAndTheTotal)
{
    WheelGuard::install(); // as the program's theme does
    useKeyboard();
    for (const QString &type : {s("sale"), s("purchase")}) {
        SCOPED_TRACE(type.toStdString());
        open(type);
        auto &form = screen->holder();
        const int uid = state().lines.first().uid;
        form.itemSelected(uid, state().items.first());
        form.lineGstRateChanged(uid, 12.0);
        form.lineQtyChanged(uid, u"1"_s);
        form.linePriceChanged(uid, u"100"_s);
        QApplication::processEvents();
        ASSERT_GE(state().lines.size(), 2) << "a row after it to move to";
        QComboBox *tax = row(0)->taxRate();
        QComboBox *unit = row(0)->unit();
        ASSERT_EQ(tax->currentText(), u"GST@12%"_s);
        // Kept to compare with after the stray keys: the amount would move with the rate, so an
        // unnoticed change shows here too.
        const double total = state().total();

        tax->setFocus();
        // G and N are first letters of entries such as GST@18% and NONE, the ones a combo box's
        // keyboard search would jump to.
        for (const Qt::Key letter : {Qt::Key_G, Qt::Key_N, Qt::Key_1})
            QTest::keyClick(tax, letter);
        EXPECT_EQ(tax->currentText(), u"GST@12%"_s);
        EXPECT_EQ(state().lines.first().gstRate, std::optional<double>(12));
        EXPECT_EQ(state().total(), total);
        EXPECT_EQ(focus(), tax) << "the keyboard stays on the box";
        const QString unitBefore = unit->currentText();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_B);
        EXPECT_EQ(unit->currentText(), unitBefore);

        tax->setFocus();
        // Alt+Down opens the list, and the keys then go to its view and not to the box. From
        // GST@12% the letter G leads to the next entry that starts with it, GST@18%, and Enter
        // takes it.
        QTest::keyClick(tax, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(waitUntil([tax] { return tax->view()->isVisible(); }));
        QTest::keyClick(tax->view(), Qt::Key_G);
        QTest::keyClick(tax->view(), Qt::Key_Return);
        afterPopup();
        EXPECT_EQ(tax->currentText(), u"GST@18%"_s);
        EXPECT_EQ(state().lines.first().gstRate, std::optional<double>(18));
        EXPECT_GT(state().total(), total);
        delete screen;
        screen = nullptr;
    }
}

// Up, Down, Home and End on a line's closed tax or unit box are moves in the grid: they step neither choice
// (a rate stepped by Down also sent the keyboard on to the next line, the change out of sight). Nor does the
// wheel, turned over the box to scroll the lines, even while the box has the keyboard.
TEST_F(EditorTest, ArrowsOnALinesClosedTaxOrUnitBoxKeepTheChoiceAndTheTotal)
{
    WheelGuard::install(); // as the program's theme does
    useKeyboard();
    // Adds a unit, because a box with a single entry could not be stepped and the check on it
    // would pass without proving anything.
    rig.rig.service.on("GET", s("/units"),
                       FakeAnswer::json(QJsonArray {QJsonObject {
                           {s("id"), s("u1")}, {s("name"), s("Bag")}, {s("shortName"), s("BAG")}}}));
    open(s("sale"));
    auto &form = screen->holder();
    const int uid = state().lines.first().uid;
    form.itemSelected(uid, state().items.first());
    form.lineGstRateChanged(uid, 12.0);
    form.lineQtyChanged(uid, u"1"_s);
    form.linePriceChanged(uid, u"100"_s);
    QApplication::processEvents();
    ASSERT_GE(state().lines.size(), 2) << "a row after it to move to";
    QComboBox *tax = row(0)->taxRate();
    QComboBox *unit = row(0)->unit();
    ASSERT_GE(unit->count(), 2) << "a unit to step to";
    const double total = state().total();
    const QString unitBefore = unit->currentText();
    // Ctrl+End is included beside the plain keys, since a modifier could take the key along
    // another path to the box.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {{Qt::Key_Down, Qt::NoModifier},
                                                               {Qt::Key_Up, Qt::NoModifier},
                                                               {Qt::Key_Home, Qt::NoModifier},
                                                               {Qt::Key_End, Qt::NoModifier},
                                                               {Qt::Key_End, Qt::ControlModifier}};
    for (const auto &[key, modifiers] : moves) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        for (QComboBox *box : {tax, unit}) {
            box->setFocus();
            QTest::keyClick(box, key, modifiers);
            // Lets anything queued by the key happen before the choices are compared, such as a
            // list opening or the focus moving on.
            QApplication::processEvents();
            EXPECT_FALSE(box->view()->isVisible());
        }
        EXPECT_EQ(tax->currentText(), u"GST@12%"_s);
        EXPECT_EQ(state().lines.first().gstRate, std::optional<double>(12));
        EXPECT_EQ(unit->currentText(), unitBefore);
        EXPECT_EQ(state().total(), total);
    }
    for (QComboBox *box : {tax, unit}) {
        box->setFocus();
        // One notch down and one up would cancel each other out and hide a box that does follow
        // the wheel. The second notch up leaves such a box one entry higher when there is one
        // above.
        for (const int notch : {-120, 120, 120}) {
            const QPoint at = box->rect().center();
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
    }
    EXPECT_EQ(tax->currentText(), u"GST@12%"_s);
    EXPECT_EQ(unit->currentText(), unitBefore);
    EXPECT_EQ(state().total(), total);
}

TEST_F(EditorTest, StockPickersShowTheirNoneSentenceWhenTheRequestFails)
{
    rig.givenSettings({{s("batchTrackingEnabled"), true}, {s("serialTrackingEnabled"), true}});
    rig.rig.service.on("GET", s("/items/i1/batches"), FakeAnswer::error(503, s("Down.")));
    rig.rig.service.on("GET", s("/items/i1/serials"), FakeAnswer::error(503, s("Down.")));
    open(s("sale"));
    screen->holder().itemSelected(state().lines.first().uid, state().items.first());
    InvoiceLineExtras *extras = row(0)->extras();
    ASSERT_TRUE(extras->batchPick()->isVisibleTo(screen));
    // Called directly, and the picker is then waited for, because the list is asked from the
    // service first and the dialog comes once that request has failed.
    extras->pickBatch();
    QDialog *batch = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (batch = screen->findChild<QDialog *>(u"batchPicker"_s)) != nullptr; }));
    EXPECT_NE(batch->findChild<QLabel *>(), nullptr);
    bool said = false;
    // The sentence is searched among all labels of the dialog, so the test does not depend on
    // where it stands.
    for (QLabel *l : batch->findChildren<QLabel *>())
        said = said || l->text() == u"No batch of this item has stock."_s;
    EXPECT_TRUE(said);
    batch->reject();

    // The batch picker was closed before this, so each picker is tried on its own against its own
    // failed request.
    extras->pickSerials();
    QDialog *serial = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (serial = screen->findChild<QDialog *>(u"serialPicker"_s)) != nullptr; }));
    said = false;
    for (QLabel *l : serial->findChildren<QLabel *>())
        said = said || l->text() == u"No serial numbers of this item are in stock."_s;
    EXPECT_TRUE(said);
    serial->reject();
}

TEST_F(EditorTest, TheSerialPickerKeepsOnlyStockInStockOrder)
{
    rig.givenSettings({{s("serialTrackingEnabled"), true}});
    rig.rig.service.on("GET", s("/items/i1/serials"),
                       FakeAnswer::json(QJsonArray {s("S1"), s("S2"), s("S3")}));
    open(s("sale"));
    auto &form = screen->holder();
    const int uid = state().lines.first().uid;
    form.itemSelected(uid, state().items.first());
    // One serial from the stock and one that is not in it. The title first counts both, although
    // just the three stock numbers have a check box.
    form.lineSerialsChanged(uid, u"S3, TYPED"_s);
    row(0)->extras()->pickSerials();
    QDialog *dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = screen->findChild<QDialog *>(u"serialPicker"_s)) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLabel *>(u"title"_s)->text(), u"Serial numbers in stock (2 chosen)"_s);
    const auto boxes = dialog->findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 3);
    boxes.at(0)->click();
    EXPECT_EQ(dialog->findChild<QLabel *>(u"title"_s)->text(), u"Serial numbers in stock (3 chosen)"_s);
    dialog->accept();
    QApplication::processEvents();
    // S1 was ticked last but comes first, as in the stock list, and TYPED is gone because
    // accepting builds the list anew from the stock numbers that are ticked.
    EXPECT_EQ(state().lines.first().serials(), (QStringList {u"S1"_s, u"S3"_s}));
}

// ---- totals and payment ----

TEST_F(EditorTest, SplitPaymentRowsComeAndGoWithTheirButton)
{
    open(s("sale"));
    auto &form = screen->holder();
    QPushButton *add = body()->payment()->addPartButton();
    EXPECT_EQ(add->text(), u"Add another payment type (split payment)"_s);
    form.addPart();
    EXPECT_EQ(add->text(), u"Add another payment type"_s);
    // With several payment types the main amount needs its own type in the label, and a total of
    // all of them is shown as well.
    EXPECT_EQ(body()->totals()->receivedInFull()->text(), u"Received (Cash)"_s);
    EXPECT_TRUE(body()->totals()->isShown(u"Total paid"_s));
    form.addPart();
    form.addPart();
    EXPECT_TRUE(add->isVisibleTo(screen));
    form.addPart();
    // The main payment and four further parts take up the modes there are, so the button hides.
    // Removing one part frees a mode and brings it back.
    EXPECT_FALSE(add->isVisibleTo(screen)) << "four further parts use every mode";
    form.removePart(state().extraParts.first().key);
    EXPECT_TRUE(add->isVisibleTo(screen));
}

// A split row added from the keyboard takes the keys at once, and Tab and Shift+Tab walk it in its place on
// screen: between the payment type above it and its button below, before the description.
TEST_F(EditorTest, ASplitRowAddedFromTheKeyboardTakesItsPlaceInTheTabOrder)
{
    open(s("sale"));
    InvoicePaymentSection *payment = body()->payment();
    QPushButton *add = payment->addPartButton();
    // Done twice because the second row has to fall in after the first and not just after the
    // payment type.
    for (int added = 1; added <= 2; ++added) {
        SCOPED_TRACE(added);
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
        ASSERT_EQ(state().extraParts.size(), added);
        QWidget *row = payment->partRow(state().extraParts.last().key);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isVisible());
        // The row is looked for around the focus, so any box of it would do; the focus must also
        // be visible, or the keys would go to something the user cannot see.
        EXPECT_TRUE(focus() && row->isAncestorOf(focus()) && focus()->isVisible())
            << "the new row's payment type has the keys";
        // Forwards from the main payment type: every row's boxes, then the button, then the description.
        payment->mode()->setFocus();
        QList<QWidget *> forwards;
        for (int i = 0; i < 20 && focus() != payment->description(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            forwards << focus();
        }
        // The last two stops are read with value(), which gives null when the walk was too short,
        // so a failed walk ends in an assertion.
        ASSERT_EQ(forwards.value(forwards.size() - 1), payment->description());
        ASSERT_EQ(forwards.value(forwards.size() - 2), add);
        for (const PartDraft &part : state().extraParts) {
            QWidget *partRow = payment->partRow(part.key);
            const auto in = std::count_if(forwards.begin(), forwards.end(),
                                          [&](QWidget *w) { return partRow->isAncestorOf(w); });
            // Counts the stops that lie inside the part's row, so a row left out of the walk shows
            // up, whichever of its boxes is missing.
            EXPECT_GE(in, 3) << "payment type, amount and remove of part " << part.key;
        }
        // Backwards from the description: the same stops in reverse.
        QList<QWidget *> backwards;
        for (int i = 0; i < 20 && focus() != payment->mode(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
            // Put in front as they are met, so the list ends up in forward order. Each walk leaves
            // out the place it started from; adding the description here and the payment type to
            // the other list makes the two comparable.
            backwards.prepend(focus());
        }
        backwards.append(payment->description());
        forwards.prepend(payment->mode());
        EXPECT_EQ(backwards, forwards);
    }
}

// UPI or card chosen while the firm has no bank account: the editor offers to add one over itself, the bill
// in progress stays, and the account added is the payment's. The Save buttons stay on a 1280 x 720 window
// with UPI and a split payment shown.
TEST_F(EditorTest, UpiWithoutABankAccountOffersToAddOneAndKeepsTheBill)
{
    shortcuts.setEnterNavigation(&enter);
    shortcuts.install();
    build(s("sale"));
    // Built by hand and not with open(), because the test needs a height of 720 from the start to
    // check that the Save buttons stay in view.
    screen->resize(1280, 720);
    screen->show();
    QApplication::setActiveWindow(screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    ASSERT_TRUE(waitUntil([this] { return screen->body() != nullptr; }));
    // Keys typed while the form loads are held for its first field: type once it has the focus.
    ASSERT_TRUE(waitUntil([this] { return focus() && body()->isAncestorOf(focus()); }));
    auto &form = screen->holder();
    form.partySelected(state().parties.first());
    const int uid = state().lines.first().uid;
    form.itemSelected(uid, state().items.first());
    // A quantity other than the default, so that a form rebuilt after the account was added would
    // be noticed.
    form.lineQtyChanged(uid, u"3"_s);

    QComboBox *mode = body()->payment()->mode();
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down, Qt::AltModifier); // a closed drop-down takes no letters
    ASSERT_TRUE(waitUntil([mode] { return mode->view()->isVisible(); }));
    QTest::keyClicks(mode->view(), u"UPI"_s);
    QTest::keyClick(mode->view(), Qt::Key_Return);
    afterPopup();
    ASSERT_EQ(state().paymentMode, u"upi"_s);
    BankAccountField *bank = body()->payment()->bank();
    ASSERT_TRUE(bank->isVisibleTo(screen));
    QPushButton *add = bank->addButton();
    // With no account there is nothing to choose from, so the field holds a button in place of a
    // combo box; after the account arrives it is the other way round.
    ASSERT_NE(add, nullptr) << "no account: the field offers to add one";
    EXPECT_TRUE(add->isVisibleTo(screen));
    QTest::keyClick(mode, Qt::Key_Tab);
    ASSERT_EQ(focus(), add) << "Tab from the payment type reaches the offer";
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_EQ(bankDialogParents.size(), 1);
    EXPECT_EQ(bankDialogParents.first(), screen) << "the dialog opens over the editor, which stays";

    // The dialog saved an account: the accounts topic brings it, and the payment takes it.
    rig.givenBankAccounts({QJsonObject {{s("id"), s("b1")},
                                        {s("name"), s("HDFC Current")},
                                        {s("openingBalance"), 0},
                                        {s("balance"), 0},
                                        {s("openingDate"), s("2026-04-01")}}});
    // The rig already gives the new account, but the form learns of it through the topic, as it
    // would from a real dialog.
    rig.rig.bus.publish(DataTopic::accounts);
    ASSERT_TRUE(waitUntil([this] { return state().bankAccountId == std::optional<QString>(s("b1")); }));
    ASSERT_NE(bank->comboBox(), nullptr);
    EXPECT_EQ(bank->comboBox()->currentText(), u"HDFC Current"_s);
    EXPECT_EQ(state().partyId, std::optional<QString>(s("p1"))) << "the bill in progress is kept";
    EXPECT_EQ(state().lines.first().itemId, std::optional<QString>(s("i1")));
    EXPECT_EQ(state().lines.first().qty, u"3"_s);

    // A split part by card too: both Save buttons are still on the window.
    form.addPart();
    const int key = state().extraParts.first().key;
    // The second payment type also needs a bank account, which makes the payment card as tall as
    // this test wants it.
    form.partModeChanged(key, s("card"));
    QApplication::processEvents();
    EXPECT_EQ(screen->size(), QSize(1280, 720)) << "nothing in the form widens or heightens the window";
    for (QPushButton *button : {screen->saveAndNewButton(), screen->mainButton()}) {
        ASSERT_TRUE(button->isVisibleTo(screen));
        // The button's position is taken relative to the screen, so the check holds however deep
        // it is nested. contains() demands the whole rectangle, which rules out a button that is
        // cut off at the edge.
        const QRect at(button->mapTo(screen, QPoint(0, 0)), button->size());
        EXPECT_TRUE(QRect(0, 0, 1280, 720).contains(at))
            << button->accessibleName().toStdString() << " at " << at.x() << "," << at.y() << " "
            << at.width() << "x" << at.height();
    }
}

TEST_F(EditorTest, BalanceIsRedAboveZeroAndGreenAtZero)
{
    open(s("sale"));
    auto &form = screen->holder();
    const int uid = state().lines.first().uid;
    form.lineNameChanged(uid, u"Rice"_s);
    form.lineQtyChanged(uid, u"1"_s);
    form.linePriceChanged(uid, u"100"_s);
    QLabel *balance = body()->totals()->findChild<QLabel *>();
    Q_UNUSED(balance);
    EXPECT_EQ(body()->totals()->figure(u"Balance"_s), state().fmt(100));
    // The figure is the last label of its row. Nothing has been received for a bill of 100, so the
    // balance is 100 and red; after receiving 100 it is zero and turns green.
    EXPECT_TRUE(AppText::has(body()->totals()->rowOf(u"Balance"_s)->findChildren<QLabel *>().last(),
                             AppText::Role::negative));
    form.receivedChanged(u"100"_s);
    EXPECT_TRUE(AppText::has(body()->totals()->rowOf(u"Balance"_s)->findChildren<QLabel *>().last(),
                             AppText::Role::positive));
    // The payment command leads to the received box, which exists as a field because this is not a
    // cash sale.
    ASSERT_TRUE(command(AppCommand::payment));
    EXPECT_TRUE(waitUntil([this] { return focus() == body()->totals()->received(); }));
}

TEST_F(EditorTest, TheReceivedBoxKeepsItsSignWhileTypingAndItsOwnHeight)
{
    open(s("sale"), std::nullopt, 1366);
    // The received amount is an editable box in a credit sale alone, so the test first makes sure
    // that it has one.
    ASSERT_FALSE(state().isCash);
    SeededLineEdit *received = body()->totals()->received();
    received->setFocus();
    QTest::keyClicks(received, u"250"_s);
    EXPECT_EQ(state().received, u"250"_s);
    EXPECT_EQ(received->prefix(), u"₹ "_s);
    auto *sign = received->findChild<QLabel *>(u"prefix"_s);
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->isVisible()) << "the sign stays while there is text";
    // The text margin has to begin at or after the right edge of the sign, or the first digits
    // would be drawn over it.
    EXPECT_LE(sign->geometry().right(), received->textMargins().left()) << "the text starts after the sign";
    // The payment card is taller than the totals beside it; the box keeps a box's height (the figure boxes
    // beside it take theirs from the theme, which this test does not install).
    EXPECT_EQ(received->height(), received->sizeHint().height());
}

// A letter in the amount received (or paid) is told beside the box as it is typed, as a line's boxes do,
// not only once the form is saved; the text stays as typed and is never saved as a figure.
TEST_F(EditorTest, ALetterInTheReceivedBoxIsToldAtOnce)
{
    for (const auto &[type, label] : {std::pair {s("sale"), s("Received")}, {s("purchase"), s("Paid")}}) {
        SCOPED_TRACE(type.toStdString());
        open(type);
        ASSERT_FALSE(state().isCash);
        SeededLineEdit *received = body()->totals()->received();
        received->setFocus();
        // The state takes the text as it stands, letter included. The property and the tooltip
        // carry the complaint, and both have to be cleared once 50 replaces it.
        QTest::keyClicks(received, u"5z"_s);
        EXPECT_EQ(state().received, u"5z"_s);
        EXPECT_TRUE(received->property("invalid").toBool());
        EXPECT_EQ(received->toolTip(), label + u" must be a number"_s);
        received->selectAll();
        QTest::keyClicks(received, u"50"_s);
        EXPECT_FALSE(received->property("invalid").toBool());
        EXPECT_TRUE(received->toolTip().isEmpty());
        delete screen;
        screen = nullptr;
    }
}

TEST_F(EditorTest, APartySectionBesideTallerDetailsKeepsItsFieldsTogether)
{
    open(s("purchase"), std::nullopt, 1366); // no address boxes: the details column is the taller one
    ASSERT_TRUE(body()->isWideLayout());
    // The details have to be the taller column, or the party fields would have no spare height to
    // be stretched by and the checks below would pass without testing anything.
    ASSERT_GT(body()->details()->height(), body()->party()->sizeHint().height());
    SuggestionField *party = body()->party()->partyField();
    EXPECT_EQ(party->height(), party->sizeHint().height());
    EXPECT_EQ(body()->party()->phone()->parentWidget()->height(),
              body()->party()->phone()->parentWidget()->sizeHint().height());
}

// The section a focused control lies in (7 for the title bar), or 0 outside every section.
double sectionOf(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        // The search goes upwards and stops at the nearest section, so a control inside nested
        // sections counts for the inner one.
        if (const auto *section = qobject_cast<const FocusSection *>(w))
            return section->order();
    }
    return 0;
}

// As in the program: the editor is built on its own, then put into a window whose page it replaces, with
// Tab handled by the keyboard layer.
class HostedEditorTest : public EditorTest, public testing::WithParamInterface<const char *>
{
protected:
    ~HostedEditorTest() override
    {
        // This body runs before the fixture's destructor, and the host owns the screen through its
        // stack. Deleting and nulling the screen first keeps it from being deleted again by the
        // host or by the base class.
        delete screen;
        screen = nullptr;
        delete host;
    }

    void openHosted(const QString &type)
    {
        useKeyboard();
        host = new QWidget;
        auto *stack = new QStackedWidget(host);
        auto *layout = new QVBoxLayout(host);
        layout->addWidget(stack);
        auto *before = new QWidget;
        auto *beforeLayout = new QVBoxLayout(before);
        beforeLayout->addWidget(new QLineEdit);
        auto *button = new QPushButton(u"Add"_s);
        beforeLayout->addWidget(button);
        stack->addWidget(before);
        host->resize(1366, 780);
        host->show();
        QApplication::setActiveWindow(host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(host));
        // The keyboard is left on the page about to be replaced, so the editor has to take over a
        // focus that was somewhere else in the window.
        button->setFocus();
        build(type);
        // The editor is created without a parent and gets one here. Its tab order therefore has to
        // survive being moved into a window that already has controls of its own.
        stack->addWidget(screen);
        stack->setCurrentWidget(screen);
        ASSERT_TRUE(waitUntil([this] { return screen->body() != nullptr; })) << "the form loads";
        QApplication::processEvents();
    }

    QWidget *host = nullptr;
};

TEST_P(HostedEditorTest, TabWalksTheSectionsInOrderAndComesBackToTheParty)
{
    openHosted(s(GetParam()));
    // An assertion that fails inside openHosted() ends that helper and not the test, so the test
    // has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    // A second line, so that the walk crosses rows.
    row(0)->item()->editor()->setFocus();
    QTest::keyClicks(focus(), u"sug"_s);
    QTest::keyClick(focus(), Qt::Key_Return);
    // Picking an item adds a blank line, but the focus, the new row and its display can come at
    // different moments, so all three are waited for together.
    ASSERT_TRUE(waitUntil([this] {
        return focus() == row(0)->quantity() && body()->lines()->rows().size() == 2
            && row(1)->item()->editor()->isVisible();
    }));
    afterPopup();

    // Tab from the title bar's last control, the close button (a sale's cash switch comes before it), round
    // to where it started.
    const auto tabRound = [this] {
        screen->closeButton()->setFocus();
        QList<QWidget *> walk;
        for (int i = 0; i < 80 && focus(); ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            // Meeting the first stop again means that the round is complete; it is not added
            // twice. The limit of 80 ends a walk that goes round without coming back to it.
            if (!walk.isEmpty() && focus() == walk.first())
                break;
            walk.append(focus());
        }
        return walk;
    };
    const QList<QWidget *> walk = tabRound();
    QStringList names;
    for (QWidget *w : walk)
        names.append(w ? w->accessibleName() : u"nothing"_s);
    SCOPED_TRACE(qPrintable(names.join(u", "_s)));
    ASSERT_FALSE(walk.isEmpty());
    EXPECT_EQ(walk.first(), body()->party()->partyField()->editor()) << "Tab from the title bar";
    // The section order may stay the same or rise from one stop to the next. A drop would mean
    // that Tab jumped back to a section it had already left.
    for (qsizetype i = 1; i < walk.size(); ++i)
        EXPECT_LE(sectionOf(walk.at(i - 1)), sectionOf(walk.at(i))) << qPrintable(names.at(i));
    EXPECT_EQ(sectionOf(walk.last()), 7) << "the title bar comes last";

    // Every stop once, the barcode box and both rows' boxes among them.
    QList<QWidget *> stops;
    // The sequence is taken for the whole window and then cut down to the editor. Equal sizes,
    // together with each stop met once, mean that the walk neither skips nor repeats a control.
    for (QWidget *stop : tabSequence(host)) {
        if (screen->isAncestorOf(stop))
            stops.append(stop);
    }
    EXPECT_EQ(walk.size(), stops.size());
    for (QWidget *stop : stops)
        EXPECT_EQ(walk.count(stop), 1) << qPrintable(stop->accessibleName());
    EXPECT_LT(walk.indexOf(body()->lines()->barcode()), walk.indexOf(row(0)->item()->editor()));
    EXPECT_LT(walk.indexOf(row(0)->item()->editor()), walk.indexOf(row(0)->quantity()));
    EXPECT_LT(walk.indexOf(row(0)->removeButton()), walk.indexOf(row(1)->item()->editor()));

    // Narrower than 900 the sections stack and the rows become blocks; the walk stays the same.
    host->resize(899, 780);
    QApplication::processEvents();
    ASSERT_FALSE(body()->isWideLayout());
    // The lists hold widget pointers, so equality also shows that the switch moves the existing
    // controls and does not build new ones, which would lose the focus and what was typed.
    EXPECT_EQ(tabRound(), walk);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostedEditorTest,
                         testing::Values("sale", "purchase", "estimate", "sale_order", "delivery_challan",
                                         "proforma", "credit_note", "purchase_order", "debit_note"),
                         [](const auto &info) { return std::string(info.param); });

// ---- layout ----

TEST_F(EditorTest, TheLayoutSwitchesAt900WithoutChangingTheFocusOrder)
{
    open(s("sale"), std::nullopt, 899);
    ASSERT_FALSE(body()->isWideLayout());
    EXPECT_FALSE(body()->lines()->header()->isVisibleTo(screen));
    const auto order = [this] {
        QList<QWidget *> out;
        QWidget *start = body()->party()->partyField()->editor();
        QWidget *w = start;
        // Follows Qt's own focus chain and skips what Tab could not reach: hidden, disabled or not
        // focusable by Tab. It stops when it is back at the party; the bound covers a chain that
        // does not lead there.
        for (int i = 0; i < 40; ++i) {
            out.append(w);
            w = w->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled()))
                w = w->nextInFocusChain();
            if (!w || w == start)
                break;
        }
        return out;
    };
    const auto narrow = order();
    // The keyboard layer's sequence is checked for the order of the sections, while the lambda
    // above gives Qt's chain, which must come out the same before and after the switch.
    const QList<QWidget *> stops = tabSequence(screen);
    const auto at = [&stops](QWidget *w) {
        return stops.indexOf(w);
    };
    EXPECT_LT(at(body()->party()->partyField()->editor()), at(body()->details()->number()));
    EXPECT_LT(at(body()->details()->number()), at(row(0)->item()->editor()));
    EXPECT_LT(at(row(0)->item()->editor()), at(body()->totals()->roundOff()));
    EXPECT_LT(at(body()->totals()->roundOff()), at(body()->payment()->mode())) << "totals before payment";
    EXPECT_LT(at(body()->payment()->mode()), at(screen->mainButton()));
    EXPECT_LT(at(screen->mainButton()), at(screen->closeButton())) << "the title bar comes last";
    // 900 itself already counts as wide and 899 does not, so the two sizes stand on either side of
    // the switch.
    screen->resize(900, 760);
    QApplication::processEvents();
    ASSERT_TRUE(body()->isWideLayout());
    EXPECT_TRUE(body()->lines()->header()->isVisibleTo(screen));
    EXPECT_EQ(order(), narrow);
}

// A quantity typed right after Enter picked the item, before the focus has moved on, goes to the quantity:
// the picked name stays whole and the line keeps its item. On a display the suggestion list holds the
// keyboard while it is open, so Enter and the keys typed at once behind it are delivered to the list's
// window even after the pick closed it.
TEST_F(EditorTest, KeysTypedWhileThePickMovesOnLandInTheQuantity)
{
    useKeyboard();
    for (const bool throughList : {false, true}) {
        SCOPED_TRACE(throughList ? "keys delivered to the list" : "keys delivered to the box");
        open(s("sale"));
        const int line = 0;
        QLineEdit *item = row(line)->item()->editor();
        item->setFocus();
        QTest::keyClicks(item, u"sug"_s);
        QWidget *target = item;
        if (throughList) {
            ASSERT_TRUE(row(line)->item()->popupVisible());
            // Taken while the list is open, because after the pick it is no longer the active
            // popup, and the later key has to be sent to the same widget.
            target = QApplication::activePopupWidget();
            ASSERT_NE(target, nullptr);
        }
        // Enter and the quantity at once, with no turn of the event loop between them.
        QTest::keyClick(target, Qt::Key_Return);
        // The pick moves the focus through queued work, so the item box still has it here. This is
        // the gap in which the digit arrives.
        ASSERT_EQ(focus(), item);
        QTest::keyClick(target, Qt::Key_3);
        ASSERT_TRUE(waitUntil([&] { return focus() == row(line)->quantity(); }));
        QApplication::processEvents();
        EXPECT_EQ(state().lines.at(line).itemId, u"i2"_s);
        // A digit that ended up in the item box would be appended to the picked name, so its last
        // character is looked at.
        EXPECT_FALSE(item->text().endsWith(u'3')) << item->text().toStdString();
        EXPECT_EQ(row(line)->quantity()->text(), u"3"_s);
        delete screen;
        screen = nullptr;
    }
}

// Typed fast, keys can still be addressed to the closed suggestion list after the focus has moved on to the
// quantity (the window system sent them to the list's window): they go to the quantity, not into the item's
// name. And a quantity the form puts into the focused box is replaced by the next digit, as one reached by
// Tab is.
TEST_F(EditorTest, KeysThatReachTheClosedListLateGoToTheQuantityAndReplaceIt)
{
    useKeyboard();
    open(s("sale"));
    QLineEdit *item = row(0)->item()->editor();
    item->setFocus();
    QTest::keyClicks(item, u"sug"_s);
    ASSERT_TRUE(row(0)->item()->popupVisible());
    QWidget *list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focus() == row(0)->quantity(); }));
    QApplication::processEvents();
    const QString picked = item->text();
    // The focus is already on the quantity, yet the key goes to the closed list's widget. The
    // digit also has to replace the quantity that is there, so the result is 4 and nothing longer.
    QTest::keyClick(list, Qt::Key_4);
    QApplication::processEvents();
    EXPECT_EQ(item->text(), picked);
    EXPECT_EQ(row(0)->quantity()->text(), u"4"_s);
    EXPECT_EQ(state().lines.first().itemId, u"i2"_s);

    // The row is rebuilt while the quantity has the keyboard (a later change to the line seeds it again).
    auto *quantity = row(0)->quantity();
    quantity->setFocus();
    // Picking two serials sets the quantity to 2 while its box has the keyboard. The next digit
    // must replace it: 5, not 25.
    screen->holder().lineSerialsPicked(state().lines.first().uid, {u"S1"_s, u"S2"_s});
    QApplication::processEvents();
    ASSERT_EQ(row(0)->quantity()->text(), u"2"_s);
    QTest::keyClick(focus(), Qt::Key_5);
    EXPECT_EQ(row(0)->quantity()->text(), u"5"_s);
}

// Tabs and letters typed at full speed behind the Enter that picked the party follow the focus one by one:
// Enter moves on to the phone, each Tab moves one field further, and the letters land where the Tabs led,
// not in the picked party's phone.
TEST_F(EditorTest, KeysTypedBehindAPartyPickFollowTheFocusKeyByKey)
{
    QWidget *target = saleWithPartyList(u"asha"_s);
    ASSERT_NE(target, nullptr);
    QLineEdit *party = body()->party()->partyField()->editor();
    QLineEdit *phone = body()->party()->phone();
    const QList<QWidget *> stops = tabSequence(screen);
    const qsizetype from = stops.indexOf(phone);
    ASSERT_GE(from, 0);
    // The first box one can type a line into, some Tabs past the phone.
    qsizetype to = from + 1;
    // Found by walking the real tab order and not fixed by name, so the test still fits when a
    // field is added between the phone and the next text box.
    while (to < stops.size() && !qobject_cast<QLineEdit *>(stops.at(to)))
        ++to;
    ASSERT_LT(to, stops.size());
    auto *landing = qobject_cast<QLineEdit *>(stops.at(to));

    // Enter, the Tabs and the letters with no turn of the event loop between them.
    QTest::keyClick(target, Qt::Key_Return);
    // One Tab for every step from the phone to the landing box: with the phone at place 3 and the
    // box at 6 that makes three. Enter itself covers the step from the party to the phone.
    for (qsizetype i = from; i < to; ++i)
        QTest::keyClick(target, Qt::Key_Tab);
    QTest::keyClicks(target, u"zq"_s);
    ASSERT_TRUE(waitUntil([&] { return focus() == landing; }));
    QApplication::processEvents();
    EXPECT_EQ(state().partyId, u"p1"_s);
    EXPECT_EQ(party->text(), u"Asha Stores"_s);
    EXPECT_EQ(phone->text(), u"98200"_s);
    // The landing box may already hold text, so just the end of it is compared. The phone still
    // reading 98200 shows that no letter was dropped there on the way.
    EXPECT_TRUE(landing->text().endsWith(u"zq"_s)) << landing->text().toStdString();
}

// The keys sent where the display would send each at that moment (an open list, else the focus), with no
// turn of the event loop between them: as fast as a user types ahead. Letters and digits type themselves.
void typeAhead(const QList<Qt::Key> &keys)
{
    for (const Qt::Key key : keys) {
        QWidget *to = QApplication::activePopupWidget();
        // Inside a popup the keys go to the widget that has its focus, and to the popup itself
        // when there is none. The target is worked out again for every key, since each may open or
        // close a list.
        if (to && to->focusWidget())
            to = to->focusWidget();
        if (!to)
            to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key);
    }
}

QList<Qt::Key> lettersOf(const QString &word)
{
    QList<Qt::Key> keys;
    // Works for the letters A to Z in either case, as the key codes run in the same order: "s" is
    // the 18th after A and gives Key_S. Other characters would come out as unrelated keys.
    for (const QChar c : word)
        keys.append(Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A')));
    return keys;
}

// A party picked with Enter, then the lookup key and an item name, typed in one burst: the name waits for
// the lookup to put the focus into the line's item box and goes there, not into the phone the pick moved
// on to; the item then picked with Enter takes the quantity typed at once, and its list does not come back.
TEST_F(EditorTest, AnItemNameTypedBehindAPartyPickAndTheLookupKeyGoesIntoTheLine)
{
    useKeyboard();
    open(s("sale"));
    QLineEdit *party = body()->party()->partyField()->editor();
    party->setFocus();
    ASSERT_TRUE(waitUntil([&] { return party->hasFocus(); }));
    const QList<Qt::Key> burst =
        lettersOf(u"asha"_s) + QList<Qt::Key> {Qt::Key_Return, Qt::Key_F4} + lettersOf(u"sug"_s);
    typeAhead(burst);
    QLineEdit *phone = body()->party()->phone();
    QLineEdit *item = row(0)->item()->editor();
    // Waits for the whole word in the item box. Had the letters been delivered at once, they would
    // have gone to the phone, which had the focus before the lookup moved it.
    EXPECT_TRUE(waitUntil([&] { return item->text() == u"sug"_s; })) << item->text().toStdString();
    EXPECT_EQ(state().partyId, u"p1"_s);
    EXPECT_EQ(party->text(), u"Asha Stores"_s);
    EXPECT_EQ(phone->text(), u"98200"_s) << "the party's phone is kept";
    ASSERT_TRUE(item->hasFocus());

    typeAhead({Qt::Key_Return, Qt::Key_3});
    ASSERT_TRUE(waitUntil([&] { return state().lines.first().itemId == u"i2"_s; }));
    EXPECT_TRUE(waitUntil([&] { return row(0)->quantity()->text() == u"3"_s; }))
        << row(0)->quantity()->text().toStdString();
    QApplication::processEvents();
    // Checked after the queue has run, because a list reopened by the late keys would come up just
    // then.
    EXPECT_FALSE(row(0)->item()->popupVisible());
}

TEST_F(EditorTest, APickedNameLongerThanItsBoxShowsItsStartOnceLeft)
{
    useKeyboard();
    rig.givenItems({test::itemJson(s("i1"), s("Basmati Rice Extra Long Grain Aged Two Years 25 kg"), 50)});
    // 900 is the narrowest width that still shows the rows as a table, where the item column has
    // little room.
    open(s("sale"), std::nullopt, 900);
    QLineEdit *item = row(0)->item()->editor();
    item->setFocus();
    QTest::keyClicks(item, u"basmati"_s);
    QTest::keyClick(item, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return focus() == row(0)->quantity(); }));
    // Makes sure that the name really is longer than its box; a name that fits shows its start
    // wherever the cursor is.
    ASSERT_GT(item->fontMetrics().horizontalAdvance(item->text()), item->width());
    // A line edit scrolls to keep its cursor in view, so a cursor at the end would show the tail
    // of the name. At 0 the beginning is shown.
    EXPECT_EQ(item->cursorPosition(), 0);
    // Also when a stored document brings the name.
    screen->holder().addLine();
    InvoiceLineRow *stored = row(1);
    stored->item()->setText(item->text());
    EXPECT_EQ(stored->item()->editor()->cursorPosition(), 0);
}

TEST_F(EditorTest, TheTableColumnsFitTheirChoicesAndFiguresAndStayInLineWithTheHeader)
{
    rig.rig.service.on("GET", s("/units"),
                       FakeAnswer::json(QJsonArray {QJsonObject {
                           {s("id"), s("u1")}, {s("name"), s("Bag")}, {s("shortName"), s("BAG")}}}));
    // Chosen to fill the columns: ten at 123456.78 come to 1234567.80 before tax, so a column that
    // is too narrow for real figures shows up.
    rig.givenItems({test::itemJson(s("i1"), s("Cement"), 123456.78,
                                   {{s("unit"), s("BAG")}, {s("gstRate"), 12}, {s("itemCode"), s("CM1")}})});
    // A roomy width and the narrowest one that still uses the table layout; the columns are
    // tightest at the second.
    for (int width : {1366, 900}) {
        SCOPED_TRACE(width);
        open(s("sale"), std::nullopt, width);
        ASSERT_TRUE(body()->isWideLayout());
        body()->lines()->barcode()->setFocus();
        QTest::keyClicks(focus(), u"CM1"_s);
        QTest::keyClick(focus(), Qt::Key_Return);
        ASSERT_EQ(state().lines.first().unit, u"BAG"_s);
        row(0)->quantity()->setFocus();
        row(0)->quantity()->selectAll();
        QTest::keyClicks(focus(), u"10"_s);
        QApplication::processEvents();
        ASSERT_EQ(row(0)->unit()->currentText(), u"BAG"_s);
        ASSERT_EQ(row(0)->taxRate()->currentText(), u"GST@12%"_s);

        // Each choice shows its entry whole, each figure its text.
        for (QComboBox *box : {row(0)->unit(), row(0)->taxRate()}) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.currentText = box->currentText();
            // The style is asked for the part of the box that holds the text, without the arrow
            // and the frame. The width of the whole box would count room that the entry cannot
            // use.
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText()))
                << qPrintable(box->currentText());
        }
        // A label's size hint covers its whole text, so a narrower label would cut the figure off.
        for (QLabel *figure : {row(0)->tax(), row(0)->amount()})
            EXPECT_GE(figure->width(), figure->sizeHint().width()) << qPrintable(figure->text());
        // The headings stand over their cells.
        const QList<QLabel *> headings = body()->lines()->header()->findChildren<QLabel *>();
        // Headings and cells have different parents, so both are mapped to the lines section
        // before their left edges are compared.
        const auto left = [this](const QWidget *w) {
            return w->mapTo(body()->lines(), QPoint()).x();
        };
        const auto heading = [&](const QString &text) {
            for (QLabel *label : headings) {
                if (label->text() == text)
                    return left(label);
            }
            // A heading that is missing gives -1, which no cell inside the section has as its left
            // edge, so the comparison fails instead of passing unnoticed.
            return -1;
        };
        EXPECT_EQ(heading(u"ITEM"_s), left(row(0)->item()));
        EXPECT_EQ(heading(u"UNIT"_s), left(row(0)->unit()));
        EXPECT_EQ(heading(u"TAX %"_s), left(row(0)->taxRate()));
        EXPECT_EQ(heading(u"AMOUNT"_s), left(row(0)->amount()));
        delete screen;
        screen = nullptr;
    }
}

} // namespace
} // namespace orvane
