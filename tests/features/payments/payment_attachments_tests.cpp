/*
 * Follows a file added to a payment form before the payment exists, through upload, save and link.
 * The fixture scripts the upload, and each test scripts the answer to the link request before
 * openWithAFile() presses Return, since the save and the link follow from that key. A good link
 * closes the form, while a failed one puts a question in between.
 */
#include "data/repositories/files_repository.h"
#include "features/payments/payment_form_dialog.h"
#include "payments_rig.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/file_dialogs.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using namespace Qt::StringLiterals;

// Neither method calls its callback, so no file is ever picked through it. The test hands its file
// straight to the attachments.
class NoDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// A new payment with one file waiting: saving links the file to the payment the save made.
class PaymentAttachments : public testing::Test
{
protected:
    PaymentAttachments()
    {
        page.show();
        rig.rig.service.on("POST", u"/files"_s,
                           FakeAnswer::json(QJsonObject {{u"id"_s, u"f1"_s},
                                                         {u"name"_s, u"receipt.png"_s},
                                                         {u"mimeType"_s, u"image/png"_s},
                                                         {u"size"_s, 3}},
                                            201));
    }

    // Returns right after the key press without waiting for the save, so each test can watch for
    // its own outcome.
    PaymentFormDialog *openWithAFile()
    {
        PaymentFormDeps deps {rig.payments,  rig.parties, rig.cashBank, &rig.accounting,
                              &rig.invoices, &files,      &dialogs};
        PaymentFormDialog *dialog = showPaymentForm(&page, deps, PaymentKind::paymentIn(), u"p1"_s);
        test::waitOrStop([&] { return dialog->cubit().state().loadStatus == LoadStatus::success; },
                         "the payment form to load");
        EXPECT_NE(dialog->attachmentsField(), nullptr);
        // The content is the three bytes "png", which agrees with the size of 3 in the scripted
        // answers.
        dialog->attachments()->add("png", u"image/png"_s, u"receipt.png"_s);
        // The file has to be listed before Return is pressed, or the save could start without it.
        test::waitOrStop([&] { return dialog->attachments()->state().items.size() == 1; },
                         "the attachment to be listed");
        dialog->amountBox()->setText(u"100"_s);
        QTest::keyClick(dialog->amountBox(), Qt::Key_Return);
        return dialog;
    }

    test::PaymentsRig rig;
    // Needs the client from the rig, so it must be declared after it. Members are destroyed in
    // reverse order, so the page goes first, while the rig, files and dialogs still exist.
    FilesRepository files {*rig.rig.client};
    NoDialogs dialogs;
    QWidget page;
};

TEST_F(PaymentAttachments, SavingLinksTheWaitingFileToTheNewPaymentAndCloses)
{
    rig.rig.service.on("POST", u"/attachments"_s,
                       FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"a1"_s},
                                                                 {u"fileId"_s, u"f1"_s},
                                                                 {u"name"_s, u"receipt.png"_s},
                                                                 {u"mimeType"_s, u"image/png"_s},
                                                                 {u"size"_s, 3}}},
                                        201));
    QPointer<PaymentFormDialog> dialog = openWithAFile();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    const QJsonObject link = rig.lastBody("POST", u"/attachments"_s);
    EXPECT_EQ(link.value(u"ownerType"_s).toString(), u"payment");
    // "new1" is the id of the stored payment, so the link can only have been built after the save
    // was answered.
    EXPECT_EQ(link.value(u"ownerId"_s).toString(), u"new1");
    EXPECT_EQ(link.value(u"fileId"_s).toString(), u"f1");
}

TEST_F(PaymentAttachments, AFailedLinkAsksBeforeClosingAndSavesThePaymentOnlyOnce)
{
    rig.rig.service.on("POST", u"/attachments"_s, FakeAnswer::error(500, u"Storage is full."_s));
    QPointer<PaymentFormDialog> dialog = openWithAFile();
    QMessageBox *box = nullptr;
    // The question is looked for among the dialog's children, and the pointer found is kept for
    // the checks below.
    ASSERT_TRUE(test::waitUntil([&] { return (box = dialog->findChild<QMessageBox *>()) != nullptr; }));
    EXPECT_EQ(box->text(), u"Some files could not be attached: Storage is full.");
    EXPECT_TRUE(dialog->isVisible());
    // The payment is already stored at this point, and a second save would store it again.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTest::keyClick(box, Qt::Key_Escape); // "Close without them"
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    // Counts the payment requests alone: neither the failed link nor closing without the files may
    // send another.
    EXPECT_EQ(rig.rig.service.requestsTo("POST", u"/payments"_s).size(), 1);
}

} // namespace
} // namespace orvane
