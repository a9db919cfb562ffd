// Every key the shortcut overlay lists on a page works there: each page the router shows the owner is opened
// against the local service with rows to act on, the overlay is asked what it lists (on the page as it
// opens, and with the focus on the page's list), and each listed key is pressed on the page as it opened.
// One program and service, seeded once, serve every case of the executable: each page is a case of its own.
#include "core/api_client.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_mode.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/logical_key.h"
#include "core/keyboard/row_navigation.h"
#include "core/keyboard/scan_field.h"
#include "core/routing/router.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_kind.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/loans_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "data/repositories/reports_repository.h"
#include "features/accounting/journal_dialog.h"
#include "features/expenses/expense_form_screen.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_cubit.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoice_line_card.h"
#include "features/keyboard_guide/shortcut_overlay.h"
#include "main/startup/app_pages.h"
#include "session/auth_bloc.h"
#include "shared/date_field.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_focus.h"
#include "shell/app_shell.h"
#include "shell/page_registry.h"
#include "shell/sidebar.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;

// The Qt key and modifiers that make `combo`.
std::optional<std::pair<int, Qt::KeyboardModifiers>> qtKeyOf(const KeyCombo &combo)
{
    Qt::KeyboardModifiers mods;
    if (combo.ctrl)
        mods |= Qt::ControlModifier;
    if (combo.shift)
        mods |= Qt::ShiftModifier;
    if (combo.alt)
        mods |= Qt::AltModifier;
    for (const auto &[from, to] : {std::pair {0x20, 0x7e}, std::pair {0x01000000, 0x01000120}}) {
        for (int key = from; key <= to; ++key) {
            if (LogicalKey::fromQtKey(key) == combo.key)
                return std::pair {key, mods};
        }
    }
    return std::nullopt;
}

// The offscreen platform hands the activation back to a drop-down's list after it closed (the desktop gives
// it to the window it belongs to): while this lives, `window` takes it back at every turn, as there.
class KeepActive
{
public:
    explicit KeepActive(QWidget *window)
    {
        QObject::connect(&m_timer, &QTimer::timeout, window, [window] {
            QWidget *active = QApplication::activeWindow();
            if (active && active != window && !active->isVisible())
                QApplication::setActiveWindow(window);
        });
        m_timer.start(0);
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

QString describe(const QWidget *w)
{
    if (!w)
        return s("none");
    return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName() + u'@'
        + QString::number(quintptr(w), 16);
}

// One page to walk: the page's pattern and the location it is opened at (a sidebar entry's, for a page with
// several; empty: the pattern with the seeded records filled in).
struct PageCase
{
    QString pattern;
    QString location;
    std::string name;
};

void PrintTo(const PageCase &page, std::ostream *out)
{
    *out << page.name;
}

std::vector<PageCase> pageCases()
{
    std::vector<PageCase> out;
    QStringList names;
    for (const PageSpec &page : appPages().pages()) {
        if (page.signIn || page.redirectTo || page.pattern == QLatin1String("/splash"))
            continue;
        QStringList here;
        for (const SidebarEntry &entry : page.sidebar) {
            const QString location = entry.location.isEmpty() ? page.pattern : entry.location;
            if (!here.contains(location))
                here << location;
        }
        if (here.isEmpty())
            here << QString();
        for (const QString &location : here) {
            QString name = (location.isEmpty() ? page.pattern : location);
            name.replace(QRegularExpression(s("[^A-Za-z0-9]+")), s("_"));
            name = name.mid(name.startsWith(u'_') ? 1 : 0);
            if (name.isEmpty())
                name = s("home");
            while (names.contains(name))
                name += u'_';
            names << name;
            out.push_back({page.pattern, location, name.toStdString()});
        }
    }
    return out;
}

// The program signed in as the owner against the local service, with rows to act on, and what the cases
// ask of it. Made once for all the cases of the executable.
class KeysRig : public test::E2eFixture
{
public:
    using E2eFixture::m_app;
    using E2eFixture::m_services;

    void TestBody() override { }
    void finish() { TearDown(); }

    void prepare()
    {
        ServiceSetup setup;
        setup.documentData = true;
        startSignedIn(setup);
        ASSERT_FALSE(HasFatalFailure());
        seedRows();
        ASSERT_FALSE(HasFatalFailure());
        showHome(1600, 900);
        ASSERT_FALSE(HasFatalFailure());
        m_network = m_services->client().findChild<QNetworkAccessManager *>();
        ASSERT_NE(m_network, nullptr);
        QObject::connect(m_network, &QNetworkAccessManager::finished, [this] { ++m_replies; });
    }

    // Puts the program in the seeded firm, or in a firm of its own registered with nothing in it (made the
    // first time it is asked for), signed in as its owner; the home page shown.
    void useFirm(bool empty)
    {
        if (m_inEmptyFirm == empty)
            return;
        closeDialogs();
        AppUser user;
        if (empty && m_emptyEmail.isEmpty()) {
            m_emptyEmail = u"owner@fresh-start.local"_s;
            user = test::runTask(
                m_services->authRepository().registerBusiness(m_emptyEmail, u"Fresh Start Traders"_s,
                                                              u"Asha Menon"_s, kEmptyPassword, u"29"_s),
                kRigWait);
            m_services->session()->add(AuthSignedIn {user});
        } else {
            user = empty ? signIn(m_emptyEmail, kEmptyPassword) : signInOwner();
        }
        ASSERT_TRUE(test::waitUntil([&] {
            const AppUser *now = m_services->session()->state().currentUser();
            return now && now->id == user.id;
        }));
        m_inEmptyFirm = empty;
        ASSERT_TRUE(open(s("/")));
        // The cases start with the keyboard on the page, as the program opens: a sign-in over a shown shell
        // may leave it on the app bar, where the next pages would leave it too.
        if (QWidget *focus = QApplication::focusWidget();
            focus && !m_app->currentPage()->isAncestorOf(focus)) {
            if (QWidget *first = firstTabStopIn(m_app->currentPage()))
                first->setFocus(Qt::OtherFocusReason);
            settle();
        }
    }

    // Two documents of each kind, so that a list has a row to act on and a first and last row apart.
    void seedRows()
    {
        ApiClient &client = m_services->client();
        ChangeBus &bus = m_services->bus();
        InvoicesRepository invoices(client, bus);
        PartiesRepository parties(client, bus);
        ItemsRepository items(client, bus);
        CashBankRepository cashBank(client, bus);
        FirmRepository firm(client, bus);
        AccountingRepository accounting(client, bus);
        const InvoiceFormRepositories repos {&invoices, &parties, &items, &cashBank, &firm, &accounting};
        for (const InvoiceKind &kind : InvoiceKind::all()) {
            for (int n = 0; n < 2; ++n) {
                auto form = std::make_shared<InvoiceFormCubit>(kind, std::nullopt, std::nullopt, repos, bus);
                test::runTask(form->load());
                ASSERT_EQ(form->state().loadStatus, LoadStatus::success) << kind.type.toStdString();
                ASSERT_FALSE(form->state().parties.isEmpty());
                form->partySelected(form->state().parties.first());
                const int uid = form->state().lines.last().uid;
                form->itemSelected(uid, form->state().items.first());
                form->lineQtyChanged(uid, s("1"));
                test::runTask(form->save(false));
                ASSERT_EQ(form->state().result, InvoiceFormResult::saved)
                    << kind.type.toStdString() << ": "
                    << form->state().error.value_or(QString()).toStdString();
                m_documentIds.insert(kind.route, *form->state().savedId);
                form->close();
            }
        }
        const QString partyId = test::runTask(parties.list()).first().id;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        PaymentsRepository payments(client, bus);
        for (const PaymentKind *kind : {&PaymentKind::paymentIn(), &PaymentKind::paymentOut()}) {
            for (const double amount : {100, 200}) {
                const QJsonObject body {{u"type"_s, kind->type},
                                        {u"partyId"_s, partyId},
                                        {u"paymentDate"_s, today},
                                        {u"amount"_s, amount},
                                        {u"paymentMode"_s, u"cash"_s}};
                m_paymentIds.insert(kind->route, test::runTask(payments.save(std::nullopt, body)).id);
            }
        }
        ExpensesRepository expenses(client, bus);
        const QString categoryId = test::runTask(expenses.categories()).first().id;
        for (const double price : {40, 60}) {
            const QJsonObject line {
                {u"name"_s, u"Tea"_s}, {u"quantity"_s, 1}, {u"price"_s, price}, {u"gstRate"_s, 0}};
            const QJsonObject body {{u"categoryId"_s, categoryId},
                                    {u"expenseDate"_s, today},
                                    {u"paymentMode"_s, u"cash"_s},
                                    {u"lines"_s, QJsonArray {line}}};
            m_expenseId = test::runTask(expenses.save(std::nullopt, body)).id;
        }
        LoansRepository loans(client, bus);
        test::runTask(loans.save(std::nullopt,
                                 QJsonObject {{u"name"_s, u"Vehicle Loan"_s},
                                              {u"openingBalance"_s, 50000},
                                              {u"balanceDate"_s, today}}));
        ReportsRepository reports(client);
        const auto catalog = test::runTask(reports.catalog());
        if (!catalog.isEmpty())
            m_reportId = catalog.first().id;
    }

    // Where the case's page is opened, when the owner may open it.
    std::optional<QString> locationOf(const PageCase &page)
    {
        const AppUser *owner = m_services->session()->state().currentUser();
        const PageSpec *registered = appPages().find(page.pattern);
        const QString location = page.location.isEmpty() ? filled(page.pattern) : page.location;
        if (!registered || location.isEmpty() || !appPages().allows(owner, location)
            || !accessAllows(PageRegistry::accessAt(*registered, location), owner))
            return std::nullopt;
        return location;
    }

    QString filled(const QString &pattern) const
    {
        if (!pattern.contains(u':'))
            return pattern;
        const QString base = pattern.section(u'/', 0, 1);
        QString id;
        if (pattern.startsWith(s("/expenses/")))
            id = m_expenseId;
        else if (pattern.startsWith(s("/reports/")))
            id = m_reportId;
        else if (pattern.startsWith(s("/print-preview/")))
            id = s("closed");
        else if (pattern.endsWith(s("/receipt")))
            id = m_paymentIds.value(base);
        else
            id = m_documentIds.value(base);
        if (id.isEmpty()) {
            ADD_FAILURE() << "no record to open " << pattern.toStdString();
            return {};
        }
        QString location = pattern;
        location.replace(QRegularExpression(s(":[a-z]+")), id);
        return location;
    }

    // Opens `location` afresh (from another page) and waits for it to settle.
    bool open(const QString &location)
    {
        closeDialogs();
        // A page opened afresh shows no notice of what was done before it: the same message shown again
        // would otherwise leave the screen as it was.
        for (QLabel *notice : m_app->findChildren<QLabel *>(u"orvaneNotice"_s, Qt::FindDirectChildrenOnly))
            delete notice;
        // A page is made afresh when the router comes to it from elsewhere: from the page itself (or another
        // location of it) by way of a page that loads nothing.
        const auto path = [](const QString &l) {
            return l.section(u'?', 0, 0);
        };
        if (path(m_app->router().currentLocation()) == path(location)) {
            const QString away =
                location == QLatin1String("/keyboard/playbook") ? s("/keyboard") : s("/keyboard/playbook");
            m_app->go(away);
            if (!test::waitUntil([&] { return m_app->router().currentLocation() == away; }, kRigWait))
                return false;
            settle();
        }
        m_app->go(location);
        if (!test::waitUntil(
                [&] { return m_app->router().currentLocation() == location && m_app->currentPage(); },
                kRigWait))
            return false;
        settle();
        return true;
    }

    // Whether a request of the program is under way.
    bool loading() const { return requestsUnderWay(); }

    // Whether the shell is still looking for the first stop of the page it was given, to put the focus there.
    bool placingFocus() const
    {
        const AppShell *shell = m_app->shell();
        const auto *wait = shell ? shell->findChild<QTimer *>(u"pageFocusWait"_s) : nullptr;
        return wait && wait->isActive();
    }

    // Waits until the screen has done what it was set off to do: no request under way, the shell's search for
    // the page's first stop over, and what the program put off to later turns of the event loop (an answer is
    // drawn, and the focus placed, on the next turns) done, with nothing changed or set off meanwhile.
    void settle()
    {
        const bool done = test::waitUntil(
            [&] {
                if (loading() || placingFocus())
                    return false;
                const QStringList before = snapshot();
                return test::waitForQueuedWork(kRigWait) && !loading() && !placingFocus()
                    && snapshot() == before;
            },
            kRigWait);
        EXPECT_TRUE(done) << "the screen did not settle: "
                          << (loading() ? "a request is under way" : "the shell is still placing the focus");
    }

    static QList<QWidget *> windows()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                out << w;
        }
        return out;
    }

    // The windows and dialogs shown over the program's window.
    QList<QWidget *> covering() const
    {
        QList<QWidget *> out;
        for (QWidget *w : windows()) {
            if (w != m_app.get())
                out << w;
        }
        for (QDialog *d : m_app->findChildren<QDialog *>()) {
            if (d->isVisible() && !out.contains(d))
                out << d;
        }
        return out;
    }

    // Closes what covers the program's window (a dialog closing may show another); tells whether there was
    // any.
    bool closeDialogs()
    {
        bool any = false;
        for (int round = 0; round < 5; ++round) {
            const QList<QWidget *> shown = covering();
            if (shown.isEmpty())
                break;
            any = true;
            for (QWidget *w : shown) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            }
            test::waitUntil([&] { return covering() != shown; }, kRigWait);
        }
        EXPECT_TRUE(covering().isEmpty()) << "left open: " << describe(covering().value(0)).toStdString();
        QApplication::setActiveWindow(m_app.get());
        return any;
    }

    // What the user can see change: where the router is, the windows and dialogs up, the focus, the lists'
    // rows and current row, the texts shown.
    QStringList snapshot() const
    {
        QStringList out;
        out << u"at "_s + m_app->router().currentLocation();
        for (QWidget *w : windows())
            out << u"window "_s + describe(w) + u' ' + w->windowTitle();
        for (QDialog *d : m_app->findChildren<QDialog *>()) {
            if (d->isVisible())
                out << u"dialog "_s + describe(d) + u' ' + d->windowTitle();
        }
        out << u"focus "_s + describe(QApplication::focusWidget());
        int shown = 0;
        for (QWidget *w : m_app->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            ++shown;
            if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                const int rows = view->model() ? view->model()->rowCount(view->rootIndex()) : -1;
                out << u"view "_s + describe(view) + u" rows "_s + QString::number(rows) + u" at "_s
                        + QString::number(view->currentIndex().row());
            } else if (auto *label = qobject_cast<QLabel *>(w)) {
                out << u"label "_s + label->text();
            } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                out << u"edit "_s + edit->text();
            }
        }
        out << u"shown "_s + QString::number(shown);
        return out;
    }

    const KeyboardPrefs &prefs() const { return m_services->keyboard()->state(); }

    // The commands the overlay lists where the focus is now, read from the open overlay.
    QList<AppCommand> listed()
    {
        QWidget *before = QApplication::focusWidget();
        const auto help = qtKeyOf(prefs().keysOf(AppCommand::shortcutHelp).first());
        QTest::keyClick(before ? before : m_app.get(), Qt::Key(help->first), help->second);
        ShortcutOverlay *overlay = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *o = qobject_cast<ShortcutOverlay *>(w); o && o->isVisible())
                    overlay = o;
            }
            return overlay != nullptr;
        }));
        if (!overlay)
            return {};
        const QList<AppCommand> here = overlay->content().here;
        overlay->reject();
        EXPECT_TRUE(test::waitUntil([] { return !shortcutOverlayOpen(); }));
        if (before && QApplication::focusWidget() != before)
            before->setFocus(Qt::OtherFocusReason);
        return here;
    }

    // The rows of the page's first shown list: the item view's, or a list of row widgets' focus points.
    struct PageList
    {
        QAbstractItemView *view = nullptr;
        QList<QWidget *> rows;
        int count() const { return view ? view->model()->rowCount(view->rootIndex()) : int(rows.size()); }
    };
    PageList pageList() const
    {
        for (auto *scope : m_app->currentPage()->findChildren<RowNavigation *>()) {
            if (!scope->isVisible())
                continue;
            auto *view = scope->findChild<QAbstractItemView *>();
            if (view && view->isVisible() && view->model())
                return {view, {}};
            if (const QList<QWidget *> rows = scope->rows(); !rows.isEmpty())
                return {nullptr, rows};
        }
        return {};
    }

    static bool insideList(const QWidget *w)
    {
        for (; w; w = w->parentWidget()) {
            if (qobject_cast<const RowNavigation *>(w))
                return true;
        }
        return false;
    }

    // Puts the focus on the list, at its first row (its last one for `firstRecord`).
    bool focusList(AppCommand command)
    {
        const PageList list = pageList();
        const int rows = list.count();
        if (rows == 0)
            return false;
        const int row = command == AppCommand::firstRecord ? rows - 1 : 0;
        if (list.view) {
            list.view->setFocus(Qt::OtherFocusReason);
            list.view->setCurrentIndex(list.view->model()->index(row, 0, list.view->rootIndex()));
        } else {
            list.rows.at(row)->setFocus(Qt::OtherFocusReason);
        }
        settle();
        return true;
    }

    // Whether the focus is on the first (or last) row of the page's list.
    bool atEnd(bool first) const
    {
        const PageList list = pageList();
        const int rows = list.count();
        if (rows == 0)
            return false;
        const int row = first ? 0 : rows - 1;
        if (list.view)
            return list.view->hasFocus() && list.view->currentIndex().row() == row;
        return QApplication::focusWidget() == list.rows.at(row);
    }

    // Presses the first key of `command` where the focus is, and tells whether anything came of it.
    bool acts(AppCommand command)
    {
        const auto key = qtKeyOf(prefs().keysOf(command).first());
        if (!key)
            return false;
        const QStringList before = snapshot();
        const int replies = m_replies;
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_app.get();
        // Told when the key does nothing: read now, as the key may delete what it was pressed on.
        const QString pressedOn = describe(target) + u" in "_s + describe(QApplication::activeWindow());
        QTest::keyClick(target, Qt::Key(key->first), key->second);
        // A key may be held until the focus move of the one before is done, and a reload is seen by the
        // service's answer: a busy machine may take a while over either.
        QElapsedTimer tick;
        tick.start();
        const auto changed = [&] {
            // A reload asked for while one is under way joins it.
            return snapshot() != before
                || (command == AppCommand::refresh && (m_replies > replies || loading()));
        };
        // The screen is looked at once more when the wait ends: what the last turns of the loop brought
        // counts too.
        const bool acted = test::waitUntil(
                               [&] {
                                   if (!tick.hasExpired(kTick))
                                       return false;
                                   tick.restart();
                                   return changed();
                               },
                               kActWait)
            || changed();
        if (!acted) {
            m_deadKey = u"pressed on "_s + pressedOn + u", focus now on "_s
                + describe(QApplication::focusWidget()) + u" in "_s + describe(QApplication::activeWindow());
        }
        settle();
        return acted;
    }

    // Away from a form, discarding what was typed: "Discard changes?" is answered "Discard".
    void leaveDiscarding()
    {
        m_app->go(u"/keyboard"_s);
        // "Discard changes?" comes on a later turn of the event loop, a busy machine's later still: wait for
        // it, or for the router to have left.
        test::waitUntil(
            [&] { return !covering().isEmpty() || m_app->router().currentLocation() == u"/keyboard"_s; },
            kRigWait);
        for (int round = 0; round < 5; ++round) {
            if (covering().isEmpty())
                break;
            for (QWidget *w : covering()) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    w->objectName() == u"confirmDialog"_s ? d->accept() : d->done(QDialog::Rejected);
            }
            test::waitUntil([&] { return covering().isEmpty(); });
        }
        closeDialogs();
    }

    // Where the last key that did nothing was pressed, and where the keyboard was then.
    QString m_deadKey;

    bool m_inEmptyFirm = false;
    QString m_emptyEmail; // the owner of the firm with nothing in it, once registered
    static inline const QString kEmptyPassword = QStringLiteral("fresh-start-pass-1");
    QHash<QString, QString> m_documentIds; // by the kind's route
    QHash<QString, QString> m_paymentIds; // by the kind's route
    QString m_expenseId;
    QString m_reportId;
    int m_replies = 0;
    QNetworkAccessManager *m_network = nullptr;
    // How long a pressed key may take to show what it does.
    static constexpr int kActWait = 15000;
    // How often the screen is looked at while waiting: more often only costs the program time.
    static constexpr int kTick = 10;
};

// The cases share one program: made by the first case that needs it, ended after the last.
class ListedKeysEndToEnd : public testing::Test
{
public:
    static void endRig()
    {
        if (!s_rig)
            return;
        s_rig->closeDialogs();
        s_rig->finish();
        s_rig.reset();
    }

protected:
    void SetUp() override
    {
        if (!s_rig && !s_broken) {
            s_broken = true;
            s_rig = std::make_unique<KeysRig>();
            s_rig->prepare();
            s_broken = HasFailure();
        }
        ASSERT_FALSE(s_broken) << "the program did not start with its rows";
        // Each case starts on its own: nothing the case before left open is over the window.
        s_rig->closeDialogs();
        s_rig->useFirm(inEmptyFirm());
        ASSERT_FALSE(HasFatalFailure()) << "the program did not change firms";
    }

    // Whether the case is walked in the firm with nothing in it.
    virtual bool inEmptyFirm() const { return false; }

    // Opens the case's page; `opened` stays empty when the case ends here (skipped, or the page did not
    // open).
    void openPage(const PageCase &page, std::optional<QString> &opened)
    {
        const std::optional<QString> at = rig().locationOf(page);
        if (!at) {
            GTEST_SKIP() << "not a page the owner opens";
        }
        ASSERT_TRUE(rig().open(*at)) << "did not open " << at->toStdString();
        opened = at;
    }

    static KeysRig &rig() { return *s_rig; }

    static inline std::unique_ptr<KeysRig> s_rig;
    static inline bool s_broken = false;
};

class RigEnd : public testing::Environment
{
public:
    void TearDown() override { ListedKeysEndToEnd::endRig(); }
};
[[maybe_unused]] testing::Environment *const rigEnd = testing::AddGlobalTestEnvironment(new RigEnd);

// One case for each page.
class OnEachPage : public ListedKeysEndToEnd, public testing::WithParamInterface<PageCase>
{
protected:
    // Opens this case's page: its location, or none when the case ends here.
    std::optional<QString> openCase()
    {
        std::optional<QString> opened;
        openPage(GetParam(), opened);
        return opened;
    }
};

class ListedKeysOnPage : public OnEachPage
{ };

// Where the page puts the focus and on its list: each command the overlay lists there does something when its
// key is pressed.
TEST_P(ListedKeysOnPage, EveryKeyTheOverlayListsActsThere)
{
    KeysRig &r = rig();
    const std::optional<QString> opened = openCase();
    if (!opened)
        return;
    const QString location = *opened;
    QStringList dead;
    for (const bool onList : {false, true}) {
        if (onList && !r.focusList(AppCommand::lastRecord))
            continue;
        const QList<AppCommand> commands = r.listed();
        QPointer<QWidget> start = QApplication::focusWidget();
        QStringList initial = r.snapshot();
        for (const AppCommand command : commands) {
            if (r.prefs().keysOf(command).isEmpty())
                continue;
            // Each key on the page as it was: opened afresh unless the last key left no trace once its
            // dialogs were closed and the focus put back.
            const bool closed = r.closeDialogs();
            if (onList)
                r.focusList(AppCommand::lastRecord);
            else if (start && start->isVisible() && QApplication::focusWidget() != start)
                start->setFocus(Qt::OtherFocusReason);
            if (closed || r.snapshot() != initial)
                r.settle();
            if (!start || r.snapshot() != initial) {
                ASSERT_TRUE(r.open(location));
                if (onList)
                    r.focusList(AppCommand::lastRecord);
                start = QApplication::focusWidget();
                initial = r.snapshot();
            }
            // The first and last record are asked for from the other end of the list.
            const bool ends = command == AppCommand::firstRecord || command == AppCommand::lastRecord;
            if (onList ? command == AppCommand::firstRecord
                       : ends && KeysRig::insideList(QApplication::focusWidget()))
                r.focusList(command);
            const QString where = (onList ? u"on the list: "_s : QString())
                + r.prefs().keysOf(command).first().label() + u" ("_s + command.label() + u')';
            if (!r.acts(command))
                dead << where + u" — "_s + r.m_deadKey;
        }
        if (!onList) {
            ASSERT_TRUE(r.open(location));
        }
    }
    EXPECT_TRUE(dead.isEmpty()) << location.toStdString() << ": listed keys that do nothing:\n"
                                << dead.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ListedKeysOnPage, testing::ValuesIn(pageCases()),
                         [](const testing::TestParamInfo<PageCase> &info) { return info.param.name; });

// A new firm, nothing in its lists: on each page every key the overlay lists is pressed where the page put
// the focus. None ends the program, goes to a widget that is not shown, or leaves the keyboard nowhere; the
// new-record key opens the new form.
class ListedKeysOnEmptyLists : public OnEachPage
{
protected:
    bool inEmptyFirm() const override { return true; }
};

TEST_P(ListedKeysOnEmptyLists, EveryKeyTheOverlayListsKeepsTheKeyboardOnTheScreen)
{
    KeysRig &r = rig();
    if (GetParam().pattern.contains(u':'))
        GTEST_SKIP() << "a page of one record: a new firm has none";
    const std::optional<QString> opened = openCase();
    if (!opened)
        return;
    const QString location = *opened;
    const QList<AppCommand> commands = r.listed();
    QStringList wrong;
    const auto where = [](QWidget *w) {
        return w ? describe(w) + (w->isVisible() ? u" shown"_s : u" hidden"_s) : u"nowhere"_s;
    };
    for (const AppCommand command : commands) {
        const auto key =
            r.prefs().keysOf(command).isEmpty() ? std::nullopt : qtKeyOf(r.prefs().keysOf(command).first());
        if (!key)
            continue;
        // Each key on the page as it opened.
        ASSERT_TRUE(r.open(location));
        const QString label = r.prefs().keysOf(command).first().label() + u" ("_s + command.label() + u')';
        QWidget *target = QApplication::focusWidget();
        if (!target || !target->isVisible()) {
            wrong << label + u": the page left the keyboard on "_s + where(target);
            target = r.m_app.get();
        }
        QTest::keyClick(target, Qt::Key(key->first), key->second);
        r.settle();
        QWidget *now = QApplication::focusWidget();
        if (!now || !now->isVisible())
            wrong << label + u": the keyboard went to "_s + where(now);
        if (command == AppCommand::newRecord && r.covering().isEmpty()
            && r.m_app->router().currentLocation() == location)
            wrong << label + u": no new form opened"_s;
        r.leaveDiscarding();
    }
    EXPECT_TRUE(wrong.isEmpty()) << location.toStdString() << " in a new firm:\n"
                                 << wrong.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ListedKeysOnEmptyLists, testing::ValuesIn(pageCases()),
                         [](const testing::TestParamInfo<PageCase> &info) { return info.param.name; });

// The pages with lists, opened and each listed key pressed at once, while the list's first answer is still on
// its way: the key does what it does once the list has loaded, not nothing.
class ListedKeysWhileLoading : public ListedKeysEndToEnd, public testing::WithParamInterface<std::string>
{ };

TEST_P(ListedKeysWhileLoading, EveryKeyTheOverlayListsActsBeforeTheListHasLoaded)
{
    KeysRig &r = rig();
    const QString location = QString::fromStdString(GetParam());
    ASSERT_TRUE(r.open(location));
    const QList<AppCommand> commands = r.listed();
    ASSERT_FALSE(commands.isEmpty());
    const QString away = s("/keyboard");
    // The page opened afresh from elsewhere, `press` pressed as soon as it is there; what the user sees once
    // it has settled (the widgets are new ones each time: their addresses are left out).
    const auto openAndPress = [&](const std::function<void()> &press) {
        r.closeDialogs();
        r.m_app->go(away);
        EXPECT_TRUE(test::waitUntil([&] { return r.m_app->router().currentLocation() == away; }));
        r.settle();
        r.m_app->go(location);
        EXPECT_TRUE(test::waitUntil(
            [&] { return r.m_app->router().currentLocation() == location && r.m_app->currentPage(); }));
        EXPECT_TRUE(r.loading()) << "the list's answer came before the key";
        press();
        r.settle();
        return r.snapshot().join(u'\n').remove(QRegularExpression(s("@[0-9a-f]+")));
    };
    const QString untouched = openAndPress([] {});
    QStringList dead;
    for (const AppCommand command : commands) {
        const auto key =
            r.prefs().keysOf(command).isEmpty() ? std::nullopt : qtKeyOf(r.prefs().keysOf(command).first());
        // Refresh while the first answer is on its way joins it.
        if (!key || command == AppCommand::refresh)
            continue;
        QString pressedOn;
        const QString pressed = openAndPress([&] {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : r.m_app.get();
            pressedOn = describe(target) + (target->isVisible() ? u" shown"_s : u" hidden"_s) + u" in "_s
                + describe(QApplication::activeWindow());
            QTest::keyClick(target, Qt::Key(key->first), key->second);
        });
        // The first and last record are where the list ends up, whether or not the page put the focus at
        // that end itself.
        const bool ends = command == AppCommand::firstRecord || command == AppCommand::lastRecord;
        if (ends ? !r.atEnd(command == AppCommand::firstRecord) : pressed == untouched)
            dead << r.prefs().keysOf(command).first().label() + u" ("_s + command.label()
                    + u"), pressed on "_s + pressedOn;
    }
    // The new-record key with the keyboard on the app bar, as a user who went there from the bar leaves it:
    // the page's screen-wide keys reach it from there too.
    if (const auto key = qtKeyOf(r.prefs().keysOf(AppCommand::newRecord).value(0));
        commands.contains(AppCommand::newRecord) && key) {
        QString pressedOn;
        const QString pressed = openAndPress([&] {
            QWidget *bar = r.m_app->shell() ? firstTabStopIn(r.m_app->shell()->appBar()) : nullptr;
            ASSERT_NE(bar, nullptr) << "no stop on the app bar";
            bar->setFocus(Qt::TabFocusReason);
            pressedOn = describe(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key->first), key->second);
        });
        if (pressed == untouched)
            dead << u"from the app bar: "_s + r.prefs().keysOf(AppCommand::newRecord).first().label()
                    + u", pressed on "_s + pressedOn;
    }
    r.closeDialogs();
    EXPECT_TRUE(dead.isEmpty()) << location.toStdString() << ": listed keys that do nothing while it loads:\n"
                                << dead.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, ListedKeysWhileLoading,
                         testing::Values("/items", "/parties", "/sale-invoices", "/payment-in", "/journals",
                                         "/loan-accounts", "/bank-accounts", "/expenses"),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param.substr(1);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class TabFromPage : public OnEachPage
{ };

// From the page, Tab reaches the sidebar's list of entries after the page and the app bar, before the footer
// under the list: nothing on the page keeps Tab to itself, and the sidebar is not reached only by walking
// back through the footer.
TEST_P(TabFromPage, ReachesTheSidebarBeforeItsFooter)
{
    KeysRig &r = rig();
    const std::optional<QString> opened = openCase();
    if (!opened)
        return;
    const QString location = *opened;
    AppShell *shell = r.m_app->shell();
    if (!shell || !shell->isVisible() || !shell->isAncestorOf(r.m_app->currentPage())) {
        GTEST_SKIP() << "a page over the whole window has no sidebar";
    }
    Sidebar *bar = shell->sidebarColumn();
    ASSERT_TRUE(bar->isVisible());
    // From where the page put the focus, or from its first stop: every page has one once it has loaded.
    QWidget *page = r.m_app->currentPage();
    QWidget *first = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget *w : tabSequence(r.m_app.get())) {
            if (page->isAncestorOf(w))
                return (first = w) != nullptr;
        }
        return false;
    })) << location.toStdString()
        << ": nothing on the page to stop at";
    if (!QApplication::focusWidget() || !page->isAncestorOf(QApplication::focusWidget()))
        first->setFocus(Qt::TabFocusReason);
    const auto part = [&](QWidget *w) {
        if (!w || !bar->isAncestorOf(w))
            return 0;
        for (QWidget *p = w; p != bar; p = p->parentWidget()) {
            if (qobject_cast<QScrollArea *>(p))
                return 1; // the list of entries
        }
        return 2; // the footer
    };
    int reached = 0;
    for (int i = 0; i < 400 && reached == 0; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : r.m_app.get(), Qt::Key_Tab);
        reached = part(QApplication::focusWidget());
        if (!reached && QApplication::activeModalWidget())
            break; // Tab opened something: reported below
    }
    EXPECT_NE(reached, 2) << location.toStdString() << ": the footer comes first";
    EXPECT_NE(reached, 0) << location.toStdString() << ": never reached, stuck at "
                          << describe(QApplication::focusWidget()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, TabFromPage, testing::ValuesIn(pageCases()),
                         [](const testing::TestParamInfo<PageCase> &info) { return info.param.name; });

// The document editor in the program: Enter in "Scan or type item code" looks the typed code up and adds the
// item; Enter in the empty box moves on to the next field.
TEST_F(ListedKeysEndToEnd, EnterInTheEditorsScanBoxLooksTheCodeUp)
{
    KeysRig &r = rig();
    ItemsRepository items(r.m_services->client(), r.m_services->bus());
    std::optional<Item> coded;
    for (const Item &item : test::runTask(items.list(s("product")))) {
        if (item.itemCode && !item.itemCode->isEmpty() && !coded)
            coded = item;
    }
    ASSERT_TRUE(coded.has_value());
    ASSERT_TRUE(r.open(s("/sale-invoices/new")));
    auto *editor = r.m_app->findChild<InvoiceFormScreen *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return editor->body() != nullptr; }));
    r.settle();
    ScanField *box = editor->body()->lines()->barcode();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, *coded->itemCode);
    QTest::keyClick(box, Qt::Key_Return);
    const auto taken = [&] {
        for (const LineDraft &line : editor->holder().state().lines) {
            if (line.itemId == coded->id)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(test::waitUntil(taken))
        << "the code " << coded->itemCode->toStdString() << " was not looked up";
    EXPECT_TRUE(box->text().isEmpty());
    r.settle();
    // The next field after the box in Tab order: a box one can type in, or a drop-down (buttons are passed).
    const QList<QWidget *> stops = tabSequence(box->window());
    QWidget *next = nullptr;
    for (qsizetype i = stops.indexOf(box) + 1; i > 0 && i < stops.size() && !next; ++i) {
        QWidget *w = stops.at(i);
        auto *line = qobject_cast<QLineEdit *>(w);
        if (w->isVisible() && w->isEnabled()
            && ((line && !line->isReadOnly()) || qobject_cast<QComboBox *>(w)))
            next = w;
    }
    ASSERT_NE(next, nullptr);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == next; }))
        << "Enter in the empty box moves on to " << describe(next).toStdString() << ", not to "
        << describe(QApplication::focusWidget()).toStdString();
    r.closeDialogs();
}

// The journal entry dialog opened with the new-record key on the journals page: Enter goes from the number,
// and from the date, to the narration.
TEST_F(ListedKeysEndToEnd, TheJournalsEnterOrderReachesTheNarration)
{
    KeysRig &r = rig();
    for (const bool fromDate : {false, true}) {
        SCOPED_TRACE(fromDate ? "from the date" : "from the number");
        ASSERT_TRUE(r.open(s("/journals")));
        const auto key = qtKeyOf(r.prefs().keysOf(AppCommand::newRecord).first());
        ASSERT_TRUE(key.has_value());
        QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : r.m_app.get();
        QTest::keyClick(at, Qt::Key(key->first), key->second);
        JournalDialog *dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = r.m_app->findChild<JournalDialog *>();
            return dialog && dialog->isVisible() && dialog->numberBox()
                && QApplication::focusWidget() == dialog->numberBox();
        }));
        QWidget *start = fromDate ? dialog->dateField()->editor() : dialog->numberBox();
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == dialog->narrationBox(); }))
            << "the focus went to " << describe(QApplication::focusWidget()).toStdString();
        r.closeDialogs();
    }
}

class InANewFirm : public ListedKeysEndToEnd
{
protected:
    bool inEmptyFirm() const override { return true; }
};

// "+ Add new category" in a new firm's first expense, picked from the keyboard: once the category is made,
// the keyboard is back on the choice, which shows it, so the form goes on from there.
TEST_F(InANewFirm, AnExpensesNewCategoryLeavesTheFocusOnTheChoice)
{
    KeysRig &r = rig();
    // Opened from the Expenses page by its new-record key, as a user does: the page stays under the form and
    // is made again when the category is added.
    ASSERT_TRUE(r.open(s("/expenses")));
    const auto newKey = qtKeyOf(r.prefs().keysOf(AppCommand::newRecord).value(0));
    ASSERT_TRUE(newKey.has_value());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(newKey->first), newKey->second);
    ExpenseFormScreen *form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = r.m_app->findChild<ExpenseFormScreen *>();
        return form && form->isVisible();
    }));
    QComboBox *category = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        category = form->categoryBox();
        return category && category->isVisible() && category->count() > 0;
    }));
    category->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return category->hasFocus(); }));
    KeepActive keepActive(form->window());
    QTest::keyClick(category, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return category->view()->isVisible(); }));
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Return}) {
        QWidget *list = QApplication::activePopupWidget();
        QTest::keyClick(list && list->focusWidget() ? list->focusWidget() : category->view(), key);
    }
    QDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())); }));
    auto *name = dialog->findChild<QLineEdit *>(u"expenseCategoryName"_s);
    ASSERT_NE(name, nullptr);
    const QString made = u"Courier "_s + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
    QTest::keyClicks(name, made);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return category->currentText() == made; }))
        << "the choice shows " << category->currentText().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == form->categoryBox(); }))
        << "the focus went to " << describe(QApplication::focusWidget()).toStdString();
    r.settle();
    EXPECT_EQ(QApplication::focusWidget(), form->categoryBox())
        << "the focus went on to " << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(form->categoryBox()->currentText(), made);
    keepActive.stop();
    r.leaveDiscarding();
}

// ---- The focus ring ---------------------------------------------------------------------------------

// Whether the focused `w` shows that it has the focus: drawn with the focus, it differs from itself drawn
// without it (a ring, or the focus tint) over enough of it to be seen.
bool showsFocus(QWidget *w)
{
    if (!w || !w->isVisible() || w->width() < 2 || w->height() < 2)
        return false;
    QRect area = w->rect();
    if (auto *tabs = qobject_cast<QTabBar *>(w))
        area = tabs->tabRect(tabs->currentIndex());
    const QImage focused = w->grab().toImage();
    w->clearFocus();
    const QImage plain = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    int differ = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (focused.rect().contains(x, y) && focused.pixel(x, y) != plain.pixel(x, y))
                ++differ;
        }
    }
    // A tab heading shows the focus colour over it; elsewhere a ring around a part as high as the widget and
    // four times as wide, or a tint over as much.
    if (qobject_cast<QTabBar *>(w))
        return differ >= area.width() * area.height() / 3;
    return differ >= std::min(area.width(), area.height() * 4) + area.height();
}

// Where the keyboard goes on the pages a user starts from, each stop draws the focus ring.
TEST_F(ListedKeysEndToEnd, EveryStopTabReachesDrawsTheFocusRing)
{
    KeysRig &r = rig();
    QStringList unseen;
    const auto note = [&](const QString &path) {
        QWidget *focus = QApplication::focusWidget();
        if (!showsFocus(focus))
            unseen << path + u": "_s + describe(focus) + u" \""_s
                    + (focus ? focus->accessibleName() : QString()) + u'"';
    };
    // In the usual mode and in the keyboard-only one, whose ring is wider.
    for (const KeyboardMode mode : {KeyboardMode::standard, KeyboardMode::keyboardOnly}) {
        test::runTask(r.m_services->keyboard()->setMode(mode));
        const QString tag = mode == KeyboardMode::standard ? QString() : u"keyboard only: "_s;
        for (const QString &location : {s("/"), s("/parties"), s("/items")}) {
            ASSERT_TRUE(r.open(location));
            // Once round the window's stops.
            QPointer<QWidget> first;
            for (int i = 0; i < 40; ++i) {
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : r.m_app.get(), Qt::Key_Tab);
                r.settle();
                if (first && QApplication::focusWidget() == first)
                    break;
                if (!first)
                    first = QApplication::focusWidget();
                note(tag + location + u" Tab "_s + QString::number(i + 1));
            }
        }
        // A dialog closed with Escape gives the focus back to the button that opened it, which shows it.
        ASSERT_TRUE(r.open(s("/settings?tab=tally")));
        QPushButton *opener = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (auto *b : r.m_app->currentPage()->findChildren<QPushButton *>()) {
                if (b->isVisible() && b->text() == u"Connection settings"_s)
                    opener = b;
            }
            return opener != nullptr;
        }));
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        QWidget *dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return !QApplication::activeModalWidget(); }));
        r.settle();
        note(tag + u"Escape from \"Connection settings\""_s);
    }
    test::runTask(r.m_services->keyboard()->setMode(KeyboardMode::standard));
    EXPECT_TRUE(unseen.isEmpty()) << "no focus ring on:\n" << unseen.join(u'\n').toStdString();
}

// Shift+Tab round a sale's preview, once its pages are in: each stop it reaches draws the focus ring.
TEST_F(ListedKeysEndToEnd, EveryStopShiftTabReachesInAPreviewDrawsTheFocusRing)
{
    KeysRig &r = rig();
    const QString location = r.filled(s("/sale-invoices/:id/preview"));
    ASSERT_FALSE(location.isEmpty());
    ASSERT_TRUE(r.open(location));
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto *b : r.m_app->currentPage()->findChildren<QPushButton *>())
            if (b->isVisible() && b->isEnabled() && b->accessibleName() == u"Print"_s)
                return true;
        return false;
    }));
    r.settle();
    QStringList unseen;
    QPointer<QWidget> first;
    for (int i = 0; i < 30; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : r.m_app.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        r.settle();
        if (first && QApplication::focusWidget() == first)
            break;
        if (!first)
            first = QApplication::focusWidget();
        QWidget *now = QApplication::focusWidget();
        if (!showsFocus(now))
            unseen << u"Shift+Tab "_s + QString::number(i + 1) + u": "_s + describe(now) + u" \""_s
                    + (now ? now->accessibleName() : QString()) + u'"';
    }
    EXPECT_TRUE(unseen.isEmpty()) << location.toStdString() << ": no focus ring on:\n"
                                  << unseen.join(u'\n').toStdString();
}

// A date box of a form opened from the keyboard: Space opens its calendar, and Enter pressed at once takes
// the day the calendar shows highlighted; after Right, the next day.
TEST_F(ListedKeysEndToEnd, EnterAtOnceInTheCalendarOfADateBoxTakesTheHighlightedDay)
{
    KeysRig &r = rig();
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "after Right" : "at once");
        ASSERT_TRUE(r.open(s("/payment-in")));
        const auto key = qtKeyOf(r.prefs().keysOf(AppCommand::newRecord).first());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r.m_app.get(),
                        Qt::Key(key->first), key->second);
        DateField *field = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (DateField *f : r.m_app->findChildren<DateField *>())
                if (f->isVisible() && f->window() == QApplication::activeModalWidget())
                    field = f;
            return field != nullptr;
        }));
        r.settle();
        field->editor()->setFocus(Qt::TabFocusReason);
        const QDate shown = QDate::fromString(field->value(), Qt::ISODate);
        ASSERT_TRUE(shown.isValid());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QPointer<QDialog> calendar;
        ASSERT_TRUE(test::waitUntil([&] {
            calendar = field->findChild<QDialog *>(u"datePicker"_s);
            return calendar && calendar->isVisible() && QApplication::focusWidget()
                && calendar->isAncestorOf(QApplication::focusWidget());
        })) << describe(QApplication::focusWidget()).toStdString();
        if (moved)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        r.settle();
        EXPECT_FALSE(calendar && calendar->isVisible())
            << "the calendar is still open on " << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(field->value(), (moved ? shown.addDays(1) : shown).toString(Qt::ISODate));
        r.leaveDiscarding();
    }
}

// ---- Enter in an open drop-down list ------------------------------------------------------------------

struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers held = Qt::NoModifier;
};

// A form with a drop-down, reached as a user reaches it, and what the user does there.
struct DropDownCase
{
    std::string name;
    QString location; // the page the form is on, or is opened from
    std::optional<AppCommand> opens; // the key that opens the form over the page
    QString dropDown; // the drop-down's accessible name
    QList<Press> keys; // pressed from the drop-down, each where the display sends it
    QString landsOn; // the accessible name of the field the keys lead to
};

void PrintTo(const DropDownCase &c, std::ostream *out)
{
    *out << c.name;
}

// The shown widget of this accessible name under `root`, the last of several (a form's newest line).
QWidget *namedIn(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisible() && w->accessibleName() == name)
            found = w;
    }
    return found;
}

class DropDownKeys : public ListedKeysEndToEnd, public testing::WithParamInterface<DropDownCase>
{ };

// Enter in an open list picks the entry and only picks it: the focus stays on the drop-down, so the Tab after
// it goes to the next field, and what is typed then lands there, not a field further on.
TEST_P(DropDownKeys, EnterInAnOpenListPicksAndTheNextTabGoesToTheNextField)
{
    KeysRig &r = rig();
    const DropDownCase &c = GetParam();
    // The accounts a payment is made from or a loan received in: cash and a bank.
    CashBankRepository cashBank(r.m_services->client(), r.m_services->bus());
    if (test::runTask(cashBank.accounts()).isEmpty())
        test::runTask(cashBank.saveAccount(std::nullopt, QJsonObject {{u"name"_s, u"HDFC Current"_s}}));
    ASSERT_TRUE(r.open(c.location));
    QWidget *form = r.m_app->currentPage();
    if (c.opens) {
        // The key acts on the list's chosen row (a payment is made on the loan chosen): the list has its
        // rows.
        ASSERT_TRUE(test::waitUntil([&] { return r.pageList().count() > 0; }))
            << "the page's list stayed empty";
        r.settle();
        const auto key = qtKeyOf(r.prefs().keysOf(*c.opens).first());
        ASSERT_TRUE(key.has_value());
        QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : r.m_app.get();
        QTest::keyClick(at, Qt::Key(key->first), key->second);
        ASSERT_TRUE(test::waitUntil([&] {
            form = QApplication::activeModalWidget();
            return form && form->isVisible() && namedIn(form, c.dropDown);
        })) << "the form did not open";
    }
    QComboBox *dropDown = nullptr;
    QWidget *landing = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dropDown = qobject_cast<QComboBox *>(namedIn(form, c.dropDown));
        landing = namedIn(form, c.landsOn);
        return dropDown && dropDown->count() >= 2 && landing;
    })) << "no drop-down with two entries, or nothing to land on";
    KeepActive keepActive(form->window());
    dropDown->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return dropDown->hasFocus(); }));
    const QString before = dropDown->currentText();
    for (const Press &press : c.keys) {
        QWidget *to = QApplication::activePopupWidget();
        if (to && to->focusWidget())
            to = to->focusWidget();
        if (!to)
            to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, press.key, press.held);
    }
    EXPECT_NE(dropDown->currentText(), before) << "the list did not pick";
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == landing; }))
        << "the keys led to " << describe(QApplication::focusWidget()).toStdString() << " \""
        << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "")
        << "\"";
    // What is typed next goes there.
    if (auto *box = qobject_cast<QLineEdit *>(landing)) {
        QTest::keyClicks(QApplication::focusWidget(), u"11"_s);
        EXPECT_TRUE(box->text().endsWith(u"11"_s)) << box->text().toStdString();
    }
    keepActive.stop();
    r.leaveDiscarding();
}

// From the drop-down: Alt+Down opens its list, Down moves to another entry, Enter picks it; then Tab (past
// the stops between) to the field.
INSTANTIATE_TEST_SUITE_P(
    Forms, DropDownKeys,
    testing::Values(
        DropDownCase {"LoanForm",
                      s("/loan-accounts"),
                      AppCommand::newRecord,
                      s("Loan Received In"),
                      {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Down}, {Qt::Key_Return}, {Qt::Key_Tab}},
                      s("Interest Rate")},
        DropDownCase {"LoanPayment",
                      s("/loan-accounts"),
                      AppCommand::payment,
                      s("Paid From"),
                      {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Down}, {Qt::Key_Return}, {Qt::Key_Tab}},
                      s("Description")},
        DropDownCase {
            "ExpenseLine",
            s("/expenses/new"),
            std::nullopt,
            s("GST %"),
            {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Down}, {Qt::Key_Return}, {Qt::Key_Tab}, {Qt::Key_Tab}},
            s("Payment Type")}),
    [](const testing::TestParamInfo<DropDownCase> &info) { return info.param.name; });

} // namespace
} // namespace orvane
