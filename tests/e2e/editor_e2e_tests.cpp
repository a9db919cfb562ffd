// The document editor end to end: the running program's pages against the local service in this process,
// driven from the keyboard.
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
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

constexpr int kWait = 30000;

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
        InvoiceFormScreen *editor = nullptr;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                editor = qobject_cast<InvoiceFormScreen *>(m_app->currentPage());
                return editor && editor->body();
            },
            kWait));
        QApplication::processEvents();
        return editor;
    }

    static QWidget *focus() { return QApplication::focusWidget(); }

    // The offscreen platform leaves a closed suggestion list as the active window; the desktop does not.
    void afterPopup()
    {
        QPointer<QWidget> kept = focus();
        QApplication::setActiveWindow(m_app.get());
        if (kept)
            kept->setFocus(Qt::OtherFocusReason);
    }

    // Types `text` into the focused suggestion box and picks the highlighted entry with Enter.
    void pick(const QString &text)
    {
        afterPopup();
        QTest::keyClicks(focus(), text);
        QTest::keyClick(focus(), Qt::Key_Return);
        QApplication::setActiveWindow(m_app.get()); // before the pick moves focus on, after the next frame
        QTest::qWait(20);
        afterPopup();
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

TEST_F(EditorEndToEnd, AnEstimateConvertedIntoASaleIsMarkedConverted)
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
    ASSERT_TRUE(
        test::waitUntil([&] { return m_app->router().currentLocation().endsWith(u"/preview"_s); }, kWait));
    const QString estimateId = m_app->router().currentLocation().section(u'/', 2, 2);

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
        question = editor->findChild<QDialog *>(u"question"_s);
        return question && question->isVisible();
    }));
    EXPECT_EQ(question->windowTitle(), u"Discard changes?"_s);
    QTest::keyClick(question, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(m_app->currentPage(), editor) << "dismissing keeps the editor";
    EXPECT_TRUE(editor->body()->details()->number()->text().endsWith(u"-A"_s));
}

} // namespace
} // namespace orvane
