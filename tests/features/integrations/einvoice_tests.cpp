/*
 * Tests the e-invoice feature from its state holder to its dialog, with IntegrationsBackend
 * answering the requests. A test first registers the answer for each path, then runs a cubit task
 * or opens the dialog, and finally checks the state, the widgets and the requests that were sent.
 * The state's revision goes up once per outcome to be told to the user, which is how the tests
 * tell a notice from a silent load. The form's parsing of transport details and the saving of the
 * downloaded JSON are checked as well.
 */
#include "features/integrations/einvoice_dialog.h"
#include "features/integrations/transport_form.h"
#include "integrations_backend.h"
#include "shared/notices.h"
#include "support/run_task.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::IntegrationsBackend;

QJsonObject info(bool hasIrn, bool portal, QStringList problems = {}, const QString &status = {})
{
    // An IRN overrides the status argument: with hasIrn set the status is "generated", whatever
    // was passed. The irn key is left out altogether when there is none.
    QJsonObject i {{u"einvoiceStatus"_s, hasIrn ? u"generated"_s : (status.isEmpty() ? u"none"_s : status)},
                   {u"transport"_s, QJsonObject {}},
                   {u"einvoiceProblems"_s, QJsonArray::fromStringList(problems)},
                   {u"ewayProblems"_s, QJsonArray {}},
                   {u"portalConnected"_s, portal}};
    if (hasIrn)
        i.insert(u"irn"_s, u"a1b2"_s);
    return i;
}

// ---- The holder ----

TEST(EinvoiceCubit, OneActionAtATimeAndOneNoticePerOutcome)
{
    IntegrationsBackend backend;
    backend.service.on("GET", u"/einvoice/i1"_s, FakeAnswer::json(info(false, true)));
    auto cubit = std::make_shared<EinvoiceCubit>(backend.integrations, u"i1"_s);
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().revision, 0);
    EXPECT_EQ(cubit->state().status, LoadStatus::success);

    // The answer is delayed so that the first call is still waiting when the second one is made.
    backend.service.on("POST", u"/einvoice/i1/generate"_s, FakeAnswer::json(info(true, true)).after(150));
    // The task starts working as soon as it is called, before runTask waits for it, so busy is
    // already true on the next line.
    auto first = cubit->generate();
    EXPECT_TRUE(cubit->state().busy);
    test::runTask(cubit->generate()); // ignored while busy
    test::runTask(std::move(first));
    // Only the first call reached the server; the ignored one ended without a request and, as the
    // revision of 1 shows, without a notice of its own.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/einvoice/i1/generate"_s).size(), 1);
    EXPECT_EQ(cubit->state().message, u"E-invoice generated"_s);
    EXPECT_EQ(cubit->state().revision, 1);
    EXPECT_TRUE(cubit->state().info->hasIrn());

    // A failure is an outcome too: the revision goes from 1 to 2, and the error takes the place of
    // the earlier success message.
    backend.service.on("POST", u"/einvoice/i1/cancel"_s, FakeAnswer::error(400, u"Too late to cancel"_s));
    test::runTask(cubit->cancel(u"1"_s, u"Cancelled"_s, false));
    EXPECT_EQ(cubit->state().error, u"Too late to cancel"_s);
    EXPECT_EQ(cubit->state().message, std::nullopt);
    EXPECT_EQ(cubit->state().revision, 2);
    EXPECT_TRUE(cubit->state().info->hasIrn()) << "the previous info stays";
    EXPECT_FALSE(cubit->state().busy);

    // A failed first load shows in the body, without a notice.
    backend.service.on("GET", u"/einvoice/i2"_s, FakeAnswer::error(404, u"Not found"_s));
    auto other = std::make_shared<EinvoiceCubit>(backend.integrations, u"i2"_s);
    test::runTask(other->load());
    EXPECT_EQ(other->state().status, LoadStatus::failure);
    EXPECT_EQ(other->state().revision, 0);
}

// An action whose answer never came, or that the server failed on, may have been carried out: the
// e-invoice reads again and shows what the server holds, with the failure told once. One the server refused
// changed nothing.
TEST(EinvoiceCubit, AnActionOfUnknownOutcomeReadsTheEinvoiceAgain)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        bool irnShown;
        int reads;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), true, 2},
        {"server fault", FakeAnswer::error(502, u"Portal down"_s), true, 2},
        {"refused", FakeAnswer::error(422, u"Buyer GSTIN is missing"_s), false, 1},
    };
    for (const Case &c : cases) {
        IntegrationsBackend backend;
        // The first read has no IRN and the second has one, as if the server had finished the work
        // although its answer was lost. Seeing the IRN therefore proves that a second read took
        // place.
        backend.service.onSequence("GET", u"/einvoice/i1"_s,
                                   {FakeAnswer::json(info(false, true)), FakeAnswer::json(info(true, true))});
        backend.service.on("POST", u"/einvoice/i1/generate"_s, c.answer);
        auto cubit = std::make_shared<EinvoiceCubit>(backend.integrations, u"i1"_s);
        test::runTask(cubit->load());
        test::runTask(cubit->generate());
        ASSERT_TRUE(cubit->state().info) << c.name;
        EXPECT_EQ(cubit->state().info->hasIrn(), c.irnShown) << c.name;
        EXPECT_EQ(backend.service.requestsTo("GET", u"/einvoice/i1"_s).size(), c.reads) << c.name;
        EXPECT_TRUE(cubit->state().error.has_value()) << c.name << ": the failure is told";
        EXPECT_EQ(cubit->state().message, std::nullopt) << c.name;
        // The extra read adds nothing to the revision, so the user sees one notice for the failed
        // action and none for the refresh.
        EXPECT_EQ(cubit->state().revision, 1) << c.name;
        EXPECT_EQ(cubit->state().status, LoadStatus::success) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
        cubit->close();
    }
}

// ---- The dialog ----

struct DialogFixture
{
    explicit DialogFixture(QJsonObject answer)
    {
        // The answer has to be registered before the dialog opens, because loading begins with it.
        backend.service.on("GET", u"/einvoice/i1"_s, FakeAnswer::json(answer));
        window.resize(900, 800);
        window.show();
        dialog = showEinvoiceDialog(&window, backend.integrations, backend.files, u"i1"_s, u"INV-7"_s);
        // Waits until the info has arrived, so that a test can look at the buttons and labels as
        // soon as the fixture is built.
        test::waitOrStop([this] { return dialog->holder().state().info.has_value(); },
                         "the e-invoice to load");
    }

    // "name" for an enabled button shown, "name-" for a disabled one.
    QStringList buttons(const QStringList &names) const
    {
        QStringList out;
        for (const QString &name : names) {
            // A button that was never created and one that is hidden are both left out of the
            // list. isVisibleTo asks whether the button would show inside the dialog, so the
            // result does not depend on the window really being on screen.
            auto *b = dialog->findChild<QPushButton *>(name);
            if (b && b->isVisibleTo(dialog))
                out << (b->isEnabled() ? name : name + u"-"_s);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the backend outlives the window and whatever the
    // window owns. Keep it declared first.
    IntegrationsBackend backend;
    QWidget window;
    // QPointer turns null if the dialog is deleted, so it does not dangle.
    QPointer<EinvoiceDialog> dialog;
};

TEST(EinvoiceDialog, ButtonsFollowTheIrnThePortalAndTheProblems)
{
    const QStringList names {u"generate"_s,     u"downloadEinvoice"_s, u"haveIrn"_s, u"cancelEinvoice"_s,
                             u"generateEway"_s, u"downloadEway"_s,     u"haveEway"_s};
    // Without an IRN, generating needs the portal, while downloading and entering an IRN by hand
    // do not. A problem disables generate and downloadEinvoice but leaves them in view, and
    // haveIrn stays enabled. Once there is an IRN, cancelEinvoice replaces those three, and
    // generateEway appears only with the portal. The note about the portal belongs only to an
    // unregistered invoice without a connection. The lists follow the order of names, so a new
    // button has to be added there as well.
    const struct
    {
        const char *name;
        QJsonObject answer;
        QStringList shown;
        bool portalNote;
    } cases[] = {
        {"readyWithPortal",
         info(false, true),
         {u"generate"_s, u"downloadEinvoice"_s, u"haveIrn"_s, u"downloadEway"_s, u"haveEway"_s},
         false},
        {"readyWithoutPortal",
         info(false, false),
         {u"downloadEinvoice"_s, u"haveIrn"_s, u"downloadEway"_s, u"haveEway"_s},
         true},
        {"problemsWithPortal",
         info(false, true, {u"The party has no GSTIN."_s}),
         {u"generate-"_s, u"downloadEinvoice-"_s, u"haveIrn"_s, u"downloadEway"_s, u"haveEway"_s},
         false},
        {"registeredWithPortal",
         info(true, true),
         {u"cancelEinvoice"_s, u"generateEway"_s, u"downloadEway"_s, u"haveEway"_s},
         false},
        {"registeredWithoutPortal",
         info(true, false),
         {u"cancelEinvoice"_s, u"downloadEway"_s, u"haveEway"_s},
         false},
    };
    for (const auto &c : cases) {
        DialogFixture f(c.answer);
        EXPECT_EQ(f.buttons(names), c.shown) << c.name;
        // The note is not created at all when it does not apply, so the test is for its existence
        // and not its visibility.
        auto *note = f.dialog->findChild<QLabel *>(u"portalNote"_s);
        EXPECT_EQ(note != nullptr, c.portalNote) << c.name;
    }
    DialogFixture problems(
        info(false, true, {u"The party has no GSTIN."_s, u"Line 1 (Rice) has no HSN code."_s}));
    QStringList lines;
    for (QLabel *label :
         problems.dialog->findChild<QWidget *>(u"einvoiceProblems"_s)->findChildren<QLabel *>())
        lines << label->text();
    EXPECT_EQ(lines,
              (QStringList {u"Fix these first:"_s, u"• The party has no GSTIN."_s,
                            u"• Line 1 (Rice) has no HSN code."_s}));
    // A cancelled e-invoice has no IRN any more, so only the status sets it apart from one that
    // was never generated.
    DialogFixture cancelled(info(false, false, {}, u"cancelled"_s));
    EXPECT_NE(cancelled.dialog->findChild<QLabel *>(u"wasCancelled"_s), nullptr);
}

TEST(EinvoiceDialog, CancellingSendsTheDefaultRemark)
{
    // Spaces around the remark are dropped, and a remark that is blank after that becomes
    // "Cancelled".
    EXPECT_EQ(EinvoiceDialog::cancelRemark(u"   "_s), u"Cancelled"_s);
    EXPECT_EQ(EinvoiceDialog::cancelRemark(u"  wrong rate "_s), u"wrong rate"_s);
    DialogFixture f(info(true, false));
    f.backend.service.on("POST", u"/einvoice/i1/cancel"_s,
                         FakeAnswer::json(info(false, false, {}, u"cancelled"_s)));
    // askCancel returns while its dialog is still open, which lets the test find the dialog and
    // press its button.
    f.dialog->askCancel();
    auto *ask = f.dialog->findChild<QDialog *>(u"cancelDialog"_s);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QWidget *>(u"onPortal"_s), nullptr) << "no tick box without the portal";
    ask->findChild<QPushButton *>(u"confirm"_s)->click();
    // The GET answer still holds an IRN, so the label can only come from the info in the answer to
    // the cancel request.
    ASSERT_TRUE(test::waitUntil([&] { return f.dialog->findChild<QLabel *>(u"wasCancelled"_s) != nullptr; }));
    // Nothing was chosen or typed, so the request carries the defaults: reason "1", the remark
    // "Cancelled", and onPortal false because there was no box to tick.
    EXPECT_EQ(f.backend.service.requestsTo("POST", u"/einvoice/i1/cancel"_s).first().json().toObject(),
              (QJsonObject {{u"reason"_s, u"1"_s}, {u"remark"_s, u"Cancelled"_s}, {u"onPortal"_s, false}}));
    EXPECT_EQ(currentNoticeText(f.dialog), u"E-invoice cancelled"_s);
}

TEST(TransportForm, ParsesWhatWasTyped)
{
    // Text is trimmed, and a blank field becomes an absent value instead of an empty string. The
    // vehicle number keeps the case it was typed in.
    const Transport t = TransportForm::parse(QString(), u" mh12ab1234 "_s, u"12.5"_s, u""_s, u" Swift "_s,
                                             u"  "_s, u"2026-12-01"_s);
    EXPECT_EQ(t.mode, u"road"_s) << "a mode never chosen is road";
    EXPECT_EQ(t.vehicleNo, u"mh12ab1234"_s);
    EXPECT_EQ(t.distanceKm, std::nullopt) << "a decimal distance is absent";
    EXPECT_EQ(t.transporterId, std::nullopt);
    EXPECT_EQ(t.transporterName, u"Swift"_s);
    EXPECT_EQ(t.docNo, std::nullopt);
    // The distance has to be a whole number once trimmed: " 420 " gives 420, while "42km" is
    // dropped entirely and not cut down to 42.
    EXPECT_EQ(TransportForm::parse(u"air"_s, {}, u" 420 "_s, {}, {}, {}, {}).distanceKm, 420);
    EXPECT_EQ(TransportForm::parse(u"air"_s, {}, u"42km"_s, {}, {}, {}, {}).distanceKm, std::nullopt);
}

TEST(EinvoiceDialog, ADownloadIsReportedOnlyWhenWritten)
{
    QTemporaryDir dir;
    // The answer below is given as raw text because a QJsonObject keeps its keys sorted and would
    // lose the order under test.
    DialogFixture f(info(false, false));
    // Keys in the server's order, not sorted.
    f.backend.service.on(
        "GET", u"/einvoice/i1/einvoice-json"_s,
        FakeAnswer::raw(
            R"({"fileName":"INV-7","json":{"Version":"1.1","DocDtls":{"No":"INV-7"},"ItemList":[]}})", 200,
            "application/json"));
    // Cancelled: nothing is said.
    f.dialog->download(false);
    // No path has been queued yet, so the file prompt counts as cancelled. The suggested name is
    // the server's fileName with ".json" added.
    ASSERT_TRUE(test::waitUntil([&] { return f.backend.files.suggested.size() == 1; }));
    EXPECT_EQ(f.backend.files.suggested.first(), u"INV-7.json"_s);
    EXPECT_TRUE(currentNoticeText(f.dialog).isEmpty());
    EXPECT_EQ(f.dialog->holder().state().revision, 0);

    const QString path = dir.filePath(u"out.json"_s);
    // With a path queued, the same call now writes the file, and the notice appears only after
    // that.
    f.backend.files.paths << path;
    f.dialog->download(false);
    ASSERT_TRUE(test::waitUntil(
        [&] { return currentNoticeText(f.dialog) == u"File saved. Upload it on the portal."_s; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Sorted keys would put DocDtls before Version, so this fails if the JSON passes through a
    // QJsonObject on its way to the file. The next check expects an indent of two spaces.
    EXPECT_LT(written.indexOf("\"Version\""), written.indexOf("\"DocDtls\""));
    EXPECT_TRUE(written.contains("\n  \"Version\": \"1.1\"")) << written.toStdString();

    // The folder does not exist, so the file cannot be opened for writing. The expected text
    // differs from the previous notice, so the wait cannot be met by the one still showing.
    f.backend.files.paths << dir.filePath(u"missing/folder/out.json"_s);
    f.dialog->download(false);
    ASSERT_TRUE(
        test::waitUntil([&] { return currentNoticeText(f.dialog) == u"Could not save the file."_s; }));
}

} // namespace
} // namespace orvane
