// The document editor end to end: the running program's pages against the local service in this process,
// driven from the keyboard.
#include "core/change_bus.h"
#include "core/keyboard/scan_field.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "features/invoices/invoice_details_section.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoice_line_card.h"
#include "features/invoices/invoice_line_row.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/invoices_screen.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "features/parties/party_form_dialog.h"
#include "features/pos/item_picker.h"
#include "features/pos/pos_screen.h"
#include "features/pos/pos_view.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/period_range.h"
#include "shared/table_rows_model.h"
#include "shell/app_shell.h"
#include "support/e2e/e2e_fixture.h"
#include "support/lossy_proxy.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/window_wheel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

class EditorEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        showHome();
    }

    InvoiceFormScreen *openEditor(const QString &location)
    {
        m_app->go(location);
        return editorShown();
    }

    // A new sale to Sharma General Store with basmati picked on its first line, its quantity not yet typed;
    // none when a step does not come.
    InvoiceFormScreen *saleOfBasmatiToSharma()
    {
        InvoiceFormScreen *editor = openEditor(u"/sale-invoices/new"_s);
        if (!editor)
            return nullptr;
        editor->body()->party()->partyField()->editor()->setFocus();
        pick(u"sharma"_s);
        if (!test::waitUntil([&] { return editor->holder().state().partyId.has_value(); }))
            return nullptr;
        QTest::keyClick(focus(), Qt::Key_F4);
        if (!test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }))
            return nullptr;
        pick(u"basmati"_s);
        return editor;
    }

    // The editor on the page shown, once it has loaded.
    InvoiceFormScreen *editorShown()
    {
        InvoiceFormScreen *editor = nullptr;
        test::waitOrStop(
            [&] {
                editor = qobject_cast<InvoiceFormScreen *>(m_app->currentPage());
                return editor && editor->body();
            },
            "the editor to load", kWait);
        QApplication::processEvents();
        return editor;
    }

    // Keys in an estimate for Patel Wholesale with one line of oil, saves it with Ctrl+S and gives its id.
    void keyInAnEstimate(QString *id)
    {
        InvoiceFormScreen *estimate = openEditor(u"/estimates/new"_s);
        ASSERT_NE(estimate, nullptr);
        estimate->body()->party()->partyField()->editor()->setFocus();
        pick(u"patel"_s);
        QTest::keyClick(focus(), Qt::Key_F4);
        ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }));
        pick(u"oil"_s);
        ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }));
        QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation().endsWith(u"/preview"_s); },
                                    kWait));
        *id = m_app->router().currentLocation().section(u'/', 2, 2);
    }

    QList<InvoiceSummary> listed(const QString &type)
    {
        return test::runTask(m_services->invoicesRepository().list(type, std::nullopt, std::nullopt), kWait);
    }

    double stockOf(const QString &code)
    {
        ItemsRepository items(m_services->client(), m_services->bus());
        for (const Item &item : test::runTask(items.list(u"all"_s), kWait)) {
            if (item.itemCode == code)
                return item.stockQty;
        }
        return -1;
    }
};

TEST_F(EditorEndToEnd, ASaleIsFilledFromTheKeyboardSavedAndPreviewed)
{
    const double riceBefore = stockOf(u"8901000000011"_s);
    InvoiceFormScreen *editor = openEditor(u"/sale-invoices/new"_s);
    ASSERT_NE(editor, nullptr);
    editor->body()->party()->partyField()->editor()->setFocus();
    pick(u"sharma"_s);
    ASSERT_TRUE(test::waitUntil([&] { return editor->holder().state().partyId.has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] { return focus() == editor->body()->party()->phone(); }));

    // Two items by name: the lookup key goes to the blank line, Enter walks on to the next line.
    QTest::keyClick(focus(), Qt::Key_F4);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }));
    for (const auto &[name, qty, price] :
         {std::tuple {u"basmati"_s, u"2"_s, u"600"_s}, std::tuple {u"sunflower"_s, u"3"_s, QString()}}) {
        for (int i = 0; i < 6 && !(focus() && focus()->accessibleName() == u"Item name"_s); ++i)
            QTest::keyClick(focus(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }));
        ASSERT_TRUE(static_cast<QLineEdit *>(focus())->text().isEmpty()) << "a blank line";
        pick(name);
        // On the offscreen platform the closed list can keep the window inactive past the pick's move;
        // Enter on the filled box moves on as well.
        if (!test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }, 500))
            QTest::keyClick(focus(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }))
            << qPrintable(name) << " at " << qPrintable(focus() ? focus()->accessibleName() : QString())
            << " " << qPrintable(static_cast<QLineEdit *>(focus())->text()) << " lines "
            << editor->holder().state().lines.size() << " "
            << qPrintable(editor->holder().state().lines.last().name);
        static_cast<QLineEdit *>(focus())->selectAll();
        QTest::keyClicks(focus(), qty);
        QTest::keyClick(focus(), Qt::Key_Return);
        ASSERT_EQ(focus()->accessibleName(), u"Price/Unit"_s) << "Enter skips the unit";
        if (!price.isEmpty()) {
            static_cast<QLineEdit *>(focus())->selectAll();
            QTest::keyClicks(focus(), price);
            QTest::keyClick(focus(), Qt::Key_Return);
            ASSERT_EQ(focus()->accessibleName(), u"Disc %"_s);
            QTest::keyClicks(focus(), u"5"_s);
        }
    }
    // The third by its code in the barcode box.
    ScanField *box = editor->body()->lines()->barcode();
    box->setFocus();
    QTest::keyClicks(box, u"SRV-01"_s);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(box->text().isEmpty()) << qPrintable(currentNoticeText(m_app.get()));
    const InvoiceFormState &s = editor->holder().state();
    QStringList names;
    for (const LineDraft &line : s.lines)
        names << line.name;
    ASSERT_EQ(names.mid(0, 3),
              (QStringList {u"Basmati Rice 5 kg"_s, u"Sunflower Oil 1 L"_s, u"Home Delivery"_s}))
        << qPrintable(names.join(u" | "_s));
    const double total = s.total();

    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(
        test::waitUntil([&] { return m_app->router().currentLocation().endsWith(u"/preview"_s); }, kWait));
    EXPECT_EQ(currentNoticeText(m_app.get()), u"Sale saved"_s);
    const auto sales = listed(u"sale"_s);
    const auto saved = std::find_if(sales.begin(), sales.end(), [&](const InvoiceSummary &d) {
        return m_app->router().currentLocation() == u"/sale-invoices/"_s + d.id + u"/preview"_s;
    });
    ASSERT_NE(saved, sales.end());
    EXPECT_DOUBLE_EQ(saved->total, total);
    EXPECT_DOUBLE_EQ(stockOf(u"8901000000011"_s), riceBefore - 2);

    // Deleting the sale gives the stock back.
    test::runTask(m_services->invoicesRepository().del(saved->id), kWait);
    EXPECT_DOUBLE_EQ(stockOf(u"8901000000011"_s), riceBefore);
}

// The wheel over any drop-down or number box of a sale the user is not in, a line's unit and tax among them,
// changes nothing on the sale.
TEST_F(EditorEndToEnd, TheWheelOverTheSalesBoxesChangesNothing)
{
    m_app->resize(1000, 600);
    InvoiceFormScreen *editor = saleOfBasmatiToSharma();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        return editor->holder().state().lines.size() >= 1
            && !editor->holder().state().lines.first().name.isEmpty();
    }));
    editor->body()->details()->number()->setFocus();
    QApplication::processEvents();
    QStringList turned;
    QStringList changed;
    for (QWidget *w : editor->findChildren<QWidget *>()) {
        if (!(qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)) || !w->isVisible()
            || !w->isEnabled() || w->hasFocus())
            continue;
        const InvoiceFormState before = editor->holder().state();
        auto *combo = qobject_cast<QComboBox *>(w);
        const int index = combo ? combo->currentIndex() : -1;
        for (const int notches : {-1, 1, 1})
            test::turnWheel(w, notches);
        turned << w->accessibleName();
        if (!(editor->holder().state() == before) || (combo && combo->currentIndex() != index))
            changed << w->accessibleName();
    }
    EXPECT_TRUE(turned.contains(u"Unit"_s) && turned.contains(u"Tax %"_s))
        << qPrintable(turned.join(u", "_s));
    EXPECT_TRUE(changed.isEmpty()) << qPrintable(changed.join(u", "_s));
}

TEST_F(EditorEndToEnd, AnEstimateConvertedIntoASaleIsMarkedConverted)
{
    QString estimateId;
    ASSERT_NO_FATAL_FAILURE(keyInAnEstimate(&estimateId));

    InvoiceFormScreen *sale = openEditor(u"/sale-invoices/new?from="_s + estimateId);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(sale->body()->party()->partyField()->text(), u"Patel Wholesale"_s);
    sale->body()->details()->number()->setFocus();
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return m_app->router().currentLocation().startsWith(u"/sale-invoices/"_s)
                && m_app->router().currentLocation().endsWith(u"/preview"_s);
        },
        kWait));
    for (const InvoiceSummary &doc : listed(u"estimate"_s)) {
        if (doc.id == estimateId) {
            EXPECT_EQ(doc.convertedType, u"sale"_s);
            EXPECT_TRUE(doc.convertedInvoiceId.has_value());
        }
    }
}

TEST_F(EditorEndToEnd, TheCancelKeyOnAChangedDocumentAsksFirst)
{
    InvoiceFormScreen *editor = openEditor(u"/sale-invoices/new"_s);
    ASSERT_NE(editor, nullptr);
    editor->body()->details()->number()->setFocus();
    QTest::keyClicks(focus(), u"-A"_s);
    QTest::keyClick(focus(), Qt::Key_Escape);
    QDialog *question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QDialog *d : editor->findChildren<QDialog *>())
            if (d->isVisible() && d->windowTitle() == u"Discard changes?"_s)
                question = d;
        return question != nullptr;
    }));
    EXPECT_EQ(question->windowTitle(), u"Discard changes?"_s);
    QTest::keyClick(question, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(m_app->currentPage(), editor) << "dismissing keeps the editor";
    EXPECT_TRUE(editor->body()->details()->number()->text().endsWith(u"-A"_s));
}

// "Add Party" for a name typed on a sale that is no saved party: the new party's dialog starts from the name,
// phone and billing address typed, and once it is saved the sale has the party and keeps what was typed.
TEST_F(EditorEndToEnd, AddPartyStartsFromWhatTheSaleHoldsAndTheSaleKeepsIt)
{
    InvoiceFormScreen *editor = openEditor(u"/sale-invoices/new"_s);
    ASSERT_NE(editor, nullptr);
    InvoicePartySection *party = editor->body()->party();
    const QString name = u"Mehta Hardware"_s, phone = u"9123456780"_s, address = u"12 MG Road, Pune"_s;
    party->partyField()->editor()->setFocus();
    QTest::keyClicks(party->partyField()->editor(), name);
    afterPopup();
    party->phone()->setFocus();
    QTest::keyClicks(party->phone(), phone);
    party->billing()->setFocus();
    QTest::keyClicks(party->billing(), address);
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] {
        return editor->holder().state().error.value_or(QString()).contains(u"is not a saved party"_s);
    }));

    QTest::mouseClick(party->addPartyButton(), Qt::LeftButton);
    auto *dialog = waitForDialog<PartyFormDialog>(editor, u"Add Party"_s);
    ASSERT_NE(dialog, nullptr);
    auto *nameBox = named<QLineEdit>(dialog, u"Party Name *"_s);
    auto *billing = named<QPlainTextEdit>(dialog, u"Billing Address"_s);
    ASSERT_TRUE(nameBox && billing);
    EXPECT_EQ(nameBox->text(), name);
    EXPECT_EQ(named<QLineEdit>(dialog, u"Phone Number"_s)->text(), phone);
    EXPECT_EQ(billing->toPlainText(), address);
    if (nameBox->text().isEmpty())
        nameBox->setText(name); // to go on to what the sale keeps
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return editor->holder().state().partyId.has_value(); }, kWait));

    const InvoiceFormState &s = editor->holder().state();
    EXPECT_EQ(s.partyName, name);
    EXPECT_EQ(s.phone, phone);
    EXPECT_EQ(s.billingAddress, address);
    EXPECT_EQ(party->phone()->text(), phone);
    EXPECT_EQ(party->billing()->toPlainText(), address);
}

// A paste into a multi-line box while the clipboard offers nothing (nothing copied yet, or a program holding
// it that answers with no formats) changes nothing and the program goes on; with text on it, Ctrl+V and
// Shift+Insert paste that text, and the form holds it.
TEST_F(EditorEndToEnd, APasteIntoAnAddressTakesTheClipboardsTextAndAnEmptyClipboardChangesNothing)
{
    InvoiceFormScreen *editor = openEditor(u"/sale-invoices/new"_s);
    ASSERT_NE(editor, nullptr);
    InvoicePartySection *party = editor->body()->party();
    QPointer<PartyFormDialog> dialog;
    struct Case
    {
        const char *name;
        std::function<QPlainTextEdit *()> box;
        std::function<QString()> held; // what the form holds of the box
    };
    const QList<Case> cases = {
        {"the sale's billing address", [&] { return party->billing(); },
         [&] {
             return editor->holder().state().billingAddress;
         }},
        {"the new party's billing address",
         [&]() -> QPlainTextEdit * {
             QTest::mouseClick(party->addPartyButton(), Qt::LeftButton);
             dialog = waitForDialog<PartyFormDialog>(editor, u"Add Party"_s);
             return dialog ? named<QPlainTextEdit>(dialog, u"Billing Address"_s) : nullptr;
         },
         [&] {
             return dialog->fieldMap().value(u"billingAddress"_s).toString();
         }},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit *box = c.box();
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, u"12 "_s);
        clipboard->setMimeData(new QMimeData);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), u"12 "_s);
        EXPECT_EQ(m_app->currentPage(), editor);

        clipboard->setText(u"MG Road"_s);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(box->toPlainText(), u"12 MG RoadMG Road"_s);
        EXPECT_EQ(c.held(), u"12 MG RoadMG Road"_s);
    }
}

// A sale opened from the app bar over a till with a bill on it: saving it shows its preview at once, with no
// question about the till's bill (which read as if the sale had not been saved), and closing the preview
// goes back to the till with the bill still on it.
TEST_F(EditorEndToEnd, ASaleSavedOverAWaitingBillOpensItsPreviewAndLeavesTheBill)
{
    PosScreen *till = go<PosScreen>(u"/pos"_s);
    test::waitOrStop([&] { return till->holder().state().loadStatus == LoadStatus::success; },
                     "the till to load", kWait);
    ScanField *box = till->view()->picker()->scanField();
    box->setFocus();
    QTest::keyClicks(box, u"8901000000011"_s);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(till->holder().state().cart.size(), 1);

    QPushButton *addSale = m_app->shell()->addSaleButton();
    addSale->setFocus();
    QTest::keyClick(addSale, Qt::Key_Space);
    InvoiceFormScreen *editor = editorShown();
    editor->body()->party()->partyField()->editor()->setFocus();
    pick(u"sharma"_s);
    QTest::keyClick(focus(), Qt::Key_F4);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }));
    pick(u"oil"_s);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }));

    const auto question = [] {
        for (QWidget *w : QApplication::topLevelWidgets() + QApplication::allWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->windowTitle() == u"Discard changes?"_s)
                return d;
        return static_cast<QDialog *>(nullptr);
    };
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil(
        [&] { return question() != nullptr || m_app->router().currentLocation().endsWith(u"/preview"_s); },
        kWait));
    EXPECT_EQ(question(), nullptr) << "a question after the sale was saved";
    ASSERT_TRUE(m_app->router().currentLocation().endsWith(u"/preview"_s))
        << qPrintable(m_app->router().currentLocation());

    QTest::keyClick(focus() ? focus() : m_app->currentPage(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation() == u"/pos"_s; }, kWait))
        << qPrintable(m_app->router().currentLocation());
    till = qobject_cast<PosScreen *>(m_app->currentPage());
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(till->holder().state().cart.size(), 1) << "the bill is still on the till";
}

// ---- the lists after documents made from the keyboard ----

// The kind's list at `route`, once its table shows.
InvoicesScreen *openList(OrvaneApp &app, const QString &route)
{
    app.go(route);
    InvoicesScreen *screen = nullptr;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            QWidget *page = app.currentPage();
            screen = qobject_cast<InvoicesScreen *>(page);
            if (!screen && page)
                screen = page->findChild<InvoicesScreen *>();
            return screen && screen->table();
        },
        kWait))
        << qPrintable(app.router().currentLocation());
    return screen;
}

// Down from the search box into the table, then down to the row of the document `id`.
bool selectRow(InvoicesScreen *screen, const QString &id)
{
    screen->searchField()->setFocus();
    QTest::keyClick(screen->searchField(), Qt::Key_Down);
    QTableView *view = screen->table()->tableView();
    for (int i = 0; i < 30; ++i) {
        const auto doc = screen->currentDocument();
        if (doc && doc->id == id)
            return true;
        QTest::keyClick(view, Qt::Key_Down);
    }
    return false;
}

// Opens the current row's menu with the menu key, notes its entries in `offered` and picks `entry` with
// the arrow keys and Enter; false (the menu closed) when it is not offered.
bool chooseFromRowMenu(InvoicesScreen *screen, const QString &entry, QStringList &offered)
{
    QTest::keyClick(screen->table()->tableView(), Qt::Key_Menu);
    QMenu *menu = nullptr;
    if (!test::waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }))
        return false;
    offered.clear();
    for (const QAction *action : menu->actions())
        offered << action->text();
    const qsizetype at = offered.indexOf(entry);
    if (at < 0) {
        QTest::keyClick(menu, Qt::Key_Escape);
        return false;
    }
    for (qsizetype i = 0; i <= at; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// The plain texts of the labels in `root` (the summary card writes its lines as rich text).
QStringList plainLabels(const QWidget *root)
{
    static const QRegularExpression tags(u"<[^>]*>"_s);
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>())
        out << QString(label->text()).remove(tags);
    return out;
}

// The text of the row of document `id` in the column headed `heading`; empty when the table does not show it.
QString cellOf(InvoicesScreen *screen, const QString &id, const QString &heading)
{
    if (!screen->table())
        return QString();
    TableRowsModel *rows = screen->table()->model();
    int column = -1;
    for (int c = 0; c < rows->columnCount(); ++c) {
        if (rows->headerData(c, Qt::Horizontal).toString() == heading)
            column = c;
    }
    const QList<InvoiceSummary> shown = screen->bloc().state().visible(); // the table's records
    for (int row = 0; column >= 0 && row < rows->rowCount(); ++row) {
        const int record = rows->sourceRow(row);
        if (record >= 0 && record < shown.size() && shown.at(record).id == id)
            return rows->data(rows->index(row, column)).toString();
    }
    return QString();
}

TEST_F(EditorEndToEnd, TheSaleListTotalsANewSaleAndItsRowMenuDeletesIt)
{
    const double riceBefore = stockOf(u"8901000000011"_s);
    InvoiceFormScreen *editor = saleOfBasmatiToSharma();
    ASSERT_NE(editor, nullptr);
    if (!test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }, 500))
        QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }));
    static_cast<QLineEdit *>(focus())->selectAll();
    QTest::keyClicks(focus(), u"3"_s);
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(
        test::waitUntil([&] { return m_app->router().currentLocation().endsWith(u"/preview"_s); }, kWait));
    const QString saleId = m_app->router().currentLocation().section(u'/', 2, 2);
    ASSERT_DOUBLE_EQ(stockOf(u"8901000000011"_s), riceBefore - 3);

    // This month's list shows it, and its card totals this month's sales.
    InvoicesScreen *list = openList(*m_app, u"/sale-invoices"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !cellOf(list, saleId, u"Party Name"_s).isEmpty(); }, kWait));
    EXPECT_EQ(cellOf(list, saleId, u"Party Name"_s), u"Sharma General Store"_s);
    const PeriodRange month = PeriodRange::of(Period::thisMonth);
    double total = 0;
    double paid = 0;
    double balance = 0;
    for (const InvoiceSummary &doc :
         test::runTask(m_services->invoicesRepository().list(u"sale"_s, month.from, month.to), kWait)) {
        total += doc.total;
        paid += doc.paid();
        balance += doc.balance;
    }
    ASSERT_GT(total, 0);
    const QStringList card = plainLabels(list->summaryCard());
    EXPECT_TRUE(card.contains(u"Total Sale Amount"_s)) << qPrintable(card.join(u" | "_s));
    EXPECT_TRUE(card.contains(money(total))) << qPrintable(card.join(u" | "_s));
    EXPECT_TRUE(card.contains(u"Received: "_s + money(paid))) << qPrintable(card.join(u" | "_s));
    EXPECT_TRUE(card.contains(u"Balance: "_s + money(balance))) << qPrintable(card.join(u" | "_s));

    // "Delete" from its row menu, confirmed from the keyboard (Cancel has the focus first).
    ASSERT_TRUE(selectRow(list, saleId));
    QStringList offered;
    ASSERT_TRUE(chooseFromRowMenu(list, u"Delete"_s, offered)) << qPrintable(offered.join(u" | "_s));
    QDialog *question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        question = list->findChild<QDialog *>(u"confirmDialog"_s);
        return question && question->isVisible();
    }));
    QApplication::setActiveWindow(question);
    ASSERT_NE(question->focusWidget(), nullptr);
    QTest::keyClick(question->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(question->focusWidget()->objectName(), u"confirmButton"_s);
    QTest::keyClick(question->focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return stockOf(u"8901000000011"_s) == riceBefore; }, kWait))
        << "the deleted sale gives its stock back";
    EXPECT_TRUE(test::waitUntil([&] { return cellOf(list, saleId, u"Party Name"_s).isEmpty(); }, kWait))
        << "the list reloads without it";
}

// The service stops (a paused process) while a sale is deleted: the delete gets no answer in time and the
// reread after it waits. Once the service goes on, it answers that read first and carries out the delete a
// moment later; without a key from the user the list drops the row and its card totals what the service
// holds.
TEST_F(EditorEndToEnd, ASaleDeletedWhileTheServiceStoodStillLeavesTheListOnceItAnswers)
{
    test::LossyProxy proxy(QUrl(m_service->baseUrl()).port());
    stopProgram();
    m_programBase = proxy.base();
    m_programTimeouts = ApiClient::Timeouts {std::chrono::milliseconds(kRigWait), std::chrono::seconds(4)};
    startProgram();
    ASSERT_NO_FATAL_FAILURE(showHome());
    // A sale of today's, so that this month's list shows it.
    startClient({});
    const QString party = test::runTask(m_api->get(u"/parties"_s), kWait).toArray().at(0)[u"id"_s].toString();
    const QJsonObject line {{u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 100}};
    test::runTask(m_api->post(u"/invoices"_s,
                              QJsonObject {{u"type"_s, u"sale"_s},
                                           {u"number"_s, u"STILL-1"_s},
                                           {u"partyId"_s, party},
                                           {u"invoiceDate"_s, QDate::currentDate().toString(Qt::ISODate)},
                                           {u"lines"_s, QJsonArray {line}}}),
                  kWait);
    InvoicesScreen *list = openList(*m_app, u"/sale-invoices"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return list->bloc().state().status == LoadStatus::success && !list->bloc().state().invoices.isEmpty(); },
        kWait));
    const InvoiceSummary doomed = list->bloc().state().invoices.first();
    ASSERT_FALSE(cellOf(list, doomed.id, u"Party Name"_s).isEmpty());

    proxy.pause();
    ASSERT_TRUE(selectRow(list, doomed.id));
    QStringList offered;
    ASSERT_TRUE(chooseFromRowMenu(list, u"Delete"_s, offered)) << qPrintable(offered.join(u" | "_s));
    QDialog *question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        question = list->findChild<QDialog *>(u"confirmDialog"_s);
        return question && question->isVisible();
    }));
    QApplication::setActiveWindow(question);
    const int told = list->bloc().state().errorRev;
    QTest::keyClick(question->focusWidget(), Qt::Key_Tab);
    QTest::keyClick(question->focusWidget(), Qt::Key_Space);
    // The delete times out; the reread after it is still waiting for the service.
    ASSERT_TRUE(test::waitUntil([&] { return list->bloc().state().errorRev != told; }, kWait));
    QTest::qWait(500);
    proxy.resume(1000);

    // What the service holds, read by a client of the test's own: a read of the program's would be an answer
    // to the program.
    const PeriodRange shown = list->bloc().state().range;
    ChangeBus ownBus;
    InvoicesRepository own(*m_api, ownBus);
    auto held = [&] { return test::runTask(own.list(u"sale"_s, shown.from, shown.to), kWait); };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const QList<InvoiceSummary> docs = held();
            return std::none_of(docs.begin(), docs.end(),
                                [&](const InvoiceSummary &doc) { return doc.id == doomed.id; });
        },
        kWait))
        << "the service carries out the delete once it goes on";
    double total = 0;
    for (const InvoiceSummary &doc : held())
        total += doc.total;
    EXPECT_TRUE(test::waitUntil([&] { return cellOf(list, doomed.id, u"Party Name"_s).isEmpty(); }, 40000))
        << "the list reads again once the service answers";
    const QStringList card = plainLabels(list->summaryCard());
    EXPECT_TRUE(card.contains(money(total))) << qPrintable(card.join(u" | "_s));
}

TEST_F(EditorEndToEnd, AnEstimateConvertedFromItsRowMenuReadsConvertedAndOpensTheSale)
{
    QString estimateId;
    ASSERT_NO_FATAL_FAILURE(keyInAnEstimate(&estimateId));

    InvoicesScreen *list = openList(*m_app, u"/estimates"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return cellOf(list, estimateId, u"Status"_s) == u"Open"_s; }, kWait));
    ASSERT_TRUE(selectRow(list, estimateId));
    QStringList offered;
    ASSERT_TRUE(chooseFromRowMenu(list, u"Convert to Sale"_s, offered)) << qPrintable(offered.join(u" | "_s));
    ASSERT_TRUE(test::waitUntil(
        [&] { return m_app->router().currentLocation() == u"/sale-invoices/new?from="_s + estimateId; },
        kWait))
        << qPrintable(m_app->router().currentLocation());
    InvoiceFormScreen *sale = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        sale = qobject_cast<InvoiceFormScreen *>(m_app->currentPage());
        return sale && sale->body() && sale->holder().state().loadStatus == LoadStatus::success;
    }));
    QApplication::processEvents();
    EXPECT_EQ(sale->body()->party()->partyField()->text(), u"Patel Wholesale"_s);
    afterPopup();
    ASSERT_NE(focus(), nullptr) << "the converted sale's first field has the focus";
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return m_app->router().currentLocation().startsWith(u"/sale-invoices/"_s)
                && m_app->router().currentLocation().endsWith(u"/preview"_s);
        },
        kWait));
    const QString saleId = m_app->router().currentLocation().section(u'/', 2, 2);

    // Back on the list the estimate reads "Converted" and its menu opens the sale.
    list = openList(*m_app, u"/estimates"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(
        test::waitUntil([&] { return cellOf(list, estimateId, u"Status"_s) == u"Converted"_s; }, kWait))
        << qPrintable(cellOf(list, estimateId, u"Status"_s));
    ASSERT_TRUE(selectRow(list, estimateId));
    ASSERT_TRUE(chooseFromRowMenu(list, u"Open Sale"_s, offered)) << qPrintable(offered.join(u" | "_s));
    EXPECT_FALSE(offered.contains(u"Convert to Sale"_s)) << "a converted estimate converts no more";
    ASSERT_TRUE(test::waitUntil(
        [&] { return m_app->router().currentLocation() == u"/sale-invoices/"_s + saleId + u"/edit"_s; },
        kWait))
        << qPrintable(m_app->router().currentLocation());
}

} // namespace
} // namespace orvane
