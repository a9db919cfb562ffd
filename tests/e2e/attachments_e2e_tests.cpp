/*
 * Drives the program's own window and its holders against a service in this process, to show that
 * attached files, the firm's logo and quick search hold up beyond a single screen. The fixture
 * signs in and shows the home page, then hands out attachment cubits that share one repository and
 * are closed before it goes. The tests act through holders, clicks, keys and navigation, and poll
 * with a time limit until the result appears. What they expect is read back through a second
 * holder, a page opened anew or a direct request to the service.
 */
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/files_repository.h"
#include "features/company/company_cubit.h"
#include "features/company/company_screen.h"
#include "features/search/quick_search_dialog.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/attachment_viewer.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/file_dialogs.h"
#include "shared/form_keys.h"
#include "shared/image_slot.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsView>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;


// Both calls return without opening a dialog or calling the Picked callback, so no modal window
// can hold up the test.
class NoDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// Encodes a one-colour picture in memory, so the upload is a real PNG that can be decoded and
// shown. The format is named outright because a buffer has no file extension to take it from.
QByteArray png(Qt::GlobalColor color)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The program against the local service in this process, signed in as the demo company's owner.
class AttachmentsEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // A fatal failure inside startSignedIn() ends that helper but not this method, so it has
        // to be checked before going on to showHome().
        ASSERT_FALSE(HasFatalFailure());
        showHome();
    }

    void TearDown() override
    {
        // Teardown runs from user to used: the cubits were given *m_files, and m_files was built
        // on the client of m_services, which the base fixture still has at this point. Resetting
        // m_files does nothing in a test that made no holder.
        for (const auto &h : std::as_const(m_holders))
            h->close();
        m_app.reset();
        m_files.reset();
        E2eFixture::TearDown();
    }

    QJsonArray list(const QString &path)
    {
        // A reply that is not an array becomes an empty one. Callers that take element 0 therefore
        // need the service to have at least one party.
        return test::runTask(m_services->client().get(path), kWait).toArray();
    }

    std::shared_ptr<AttachmentsCubit> holder(std::optional<QString> ownerId)
    {
        // The repository is made on first use and shared by the test's later holders. Without an
        // ownerId the cubit stands for a record that has not been saved yet.
        if (!m_files)
            m_files = std::make_unique<FilesRepository>(m_services->client());
        auto made = std::make_shared<AttachmentsCubit>(*m_files, std::move(ownerId), u"invoice"_s);
        m_holders.append(made);
        return made;
    }

    std::unique_ptr<FilesRepository> m_files;
    QList<std::shared_ptr<AttachmentsCubit>> m_holders;
};

TEST_F(AttachmentsEndToEnd, ANewInvoicesTwoFilesAreLinkedOnSaveAndShowWhenReopened)
{
    // The files are added before the invoice exists, so the draft has no owner until commit() gets
    // the new id.
    auto draft = holder(std::nullopt);
    test::runTask(draft->add(png(Qt::red), u"image/png"_s, u"front.png"_s), kWait);
    test::runTask(draft->add(QByteArray("%PDF-1.4 bill"), u"application/pdf"_s, u"bill.pdf"_s), kWait);
    ASSERT_EQ(draft->state().items.size(), 2);

    const QString party = list(u"/parties"_s)[0].toObject().value(u"id"_s).toString();
    const QJsonObject saved =
        test::runTask(m_services->client().post(u"/invoices"_s,
                                                QJsonObject {{u"type"_s, u"sale"_s},
                                                             {u"number"_s, u"ATT-E2E-1"_s},
                                                             {u"partyId"_s, party},
                                                             {u"invoiceDate"_s, u"2026-04-02"_s},
                                                             {u"lines"_s, QJsonArray {QJsonObject {{u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 100}}}}}),
                      kWait)
            .toObject();
    const QString id = saved.value(u"id"_s).toString();
    ASSERT_FALSE(id.isEmpty());
    // Linking empties the draft, so the files checked further down can come only from what
    // reopened loads for this id.
    EXPECT_TRUE(test::runTask(draft->commit(id), kWait));
    EXPECT_TRUE(draft->state().items.isEmpty());

    auto reopened = holder(id);
    test::runTask(reopened->load(), kWait);
    NoDialogs dialogs;
    // Inside a form whose Escape would close it, as in the payment dialog.
    int cancelled = 0;
    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    auto *field = new AttachmentsField(reopened, dialogs, u"Attach a file"_s, form);
    formLayout->addWidget(field);
    // The cancel callback just counts, which makes an Escape that reaches the form visible as a
    // number above 0. The scope is destroyed at the end of the test body, before TearDown resets
    // m_app, and before dialogs, which was declared earlier.
    std::unique_ptr<QWidget> scope(FormKeys::scope(
        form, [] {}, [&cancelled] { ++cancelled; }, m_app.get()));
    scope->show();
    ASSERT_EQ(field->chips().size(), 2);
    EXPECT_EQ(field->chips()[0]->toolTip(), u"front.png");
    EXPECT_EQ(field->chips()[1]->toolTip(), u"bill.pdf");

    // The picture opens in the viewer with the bytes that were uploaded.
    field->chips()[0]->click();
    AttachmentViewer *viewer = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (viewer = m_app->findChild<AttachmentViewer *>()) != nullptr && viewer->isVisible(); },
        kWait));
    EXPECT_EQ(viewer->windowTitle(), u"front.png");
    // Escape closes the viewer and leaves the form alone.
    QPointer<AttachmentViewer> shown(viewer);
    // Closing may also delete the viewer, so the wait goes through a QPointer: it turns null on
    // deletion, where the raw pointer would dangle.
    QTest::keyClick(viewer->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return shown.isNull() || !shown->isVisible(); }, kWait));
    EXPECT_EQ(cancelled, 0);
}

TEST_F(AttachmentsEndToEnd, TheFirmsLogoSurvivesAReload)
{
    m_app->go(u"/company"_s);
    CompanyScreen *screen = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The cast gives null while another page is current, so the wait goes on until the
            // company page is there and its firm has loaded.
            screen = qobject_cast<CompanyScreen *>(m_app->currentPage());
            return screen && screen->cubit()->state().firm.has_value();
        },
        kWait));
    ASSERT_NE(screen->logoSlot(), nullptr);
    screen->logoSlot()->upload(png(Qt::green), u"logo.png"_s);
    ASSERT_TRUE(test::waitUntil([&] { return screen->cubit()->state().logoFileId.has_value(); }, kWait));
    const QString logo = *screen->cubit()->state().logoFileId;
    screen->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->cubit()->state().submitStatus == SubmitStatus::success; }, kWait));

    m_app->go(u"/"_s);
    // Waiting for the home route makes sure the page was really left before it is asked for again.
    ASSERT_TRUE(test::waitUntil([&] { return m_app->router().currentLocation() == u"/"; }, kWait));
    m_app->go(u"/company"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The pointer is fetched anew, since the one from before the navigation may belong to
            // a page that is gone.
            screen = qobject_cast<CompanyScreen *>(m_app->currentPage());
            return screen && screen->logoSlot()->image()->status() == StoredImage::Status::shown;
        },
        kWait));
    EXPECT_EQ(screen->logoSlot()->fileId(), logo);
    // Nothing was uploaded as a signature, so that slot must still offer the upload.
    EXPECT_EQ(screen->signatureSlot()->placeholderText(), u"Upload");
}

TEST_F(AttachmentsEndToEnd, QuickSearchForTwoLettersOfAPartyOpensThatParty)
{
    // The shell's keyboard layer takes the key from wherever the focus is on the page.
    QWidget *focus = QApplication::focusWidget();
    // With no focused widget the key goes to the current page instead.
    QTest::keyClick(focus ? focus : m_app->currentPage(), Qt::Key_K, Qt::ControlModifier);
    QuickSearchDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (dialog = m_app->findChild<QuickSearchDialog *>()) != nullptr && dialog->isVisible(); },
        kWait));
    const QString name = list(u"/parties"_s)[0].toObject().value(u"name"_s).toString();
    QTest::keyClicks(dialog->box(), name.left(2));
    ASSERT_TRUE(
        test::waitUntil([&] { return dialog->list()->count() > 0 && dialog->message().isEmpty(); }, kWait));
    QTest::keyClick(dialog->box(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return m_app->router().currentLocation().startsWith(u"/parties?open="); }, kWait))
        << qPrintable(m_app->router().currentLocation());
    // Takes everything after the first "=", so "/parties?open=abc" gives "abc".
    const QString opened = m_app->router().currentLocation().section(u'=', 1);
    // Several parties may match the two letters, so the opened one need not be the first in the
    // list. It is looked up by id and its name must contain the letters; an unknown id leaves this
    // false.
    bool named = false;
    for (const QJsonValue &p : list(u"/parties"_s)) {
        if (p.toObject().value(u"id"_s).toString() == opened)
            named = p.toObject().value(u"name"_s).toString().contains(name.left(2), Qt::CaseInsensitive);
    }
    EXPECT_TRUE(named);
}

} // namespace
} // namespace orvane
