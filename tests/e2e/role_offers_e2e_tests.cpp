#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/keyboard/keyboard_scope.h"
#include "data/repositories/auth_repository.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/items/items_screen.h"
#include "features/items/items_tab.h"
#include "features/parties/parties_screen.h"
#include "features/parties/party_detail.h"
#include "features/pos/bill_panel.h"
#include "features/pos/pos_screen.h"
#include "main/startup/app_pages.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/bank_account_field.h"
#include "shell/app_shell.h"
#include "shell/nav_for.h"
#include "shell/page_registry.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

const QString kAdminEmail = u"admin@demo.local"_s;
const QString kAccountantEmail = u"accounts@demo.local"_s;

// The request behind an offer: what the program asks of the service when the user takes it.
struct Probe
{
    QByteArray method; // "GET" or "POST"
    QString path;
    QueryMap query;
    QJsonObject body; // POST: a whole record, "%1" in a text made unique for each request
};

// What the program offers where the user reads it: shown, or answering its key.
class RoleOffersEndToEnd : public test::E2eFixture
{
protected:
    struct Offer
    {
        const char *name;
        Probe probe;
        std::function<bool()> offered; // with the program signed in as the role
    };

    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        AuthRepository &auth = m_services->authRepository();
        test::runTask(auth.addMember(kAdminEmail, u"Asha Admin"_s, kDemoPassword, u"admin"_s), kServerWait);
        test::runTask(auth.addMember(kAccountantEmail, u"Kiran Accounts"_s, kDemoPassword, u"accountant"_s),
                      kServerWait);
        // A firm with no bank account yet: a payment by bank then offers to add one.
        ApiClient &client = m_services->client();
        for (const QJsonValue &account :
             test::runTask(client.get(u"/bank-accounts"_s), kServerWait).toArray())
            test::runTask(client.del(u"/bank-accounts/"_s + account[u"id"_s].toString()), kServerWait);
        showHome(1280, 800);
    }

    void TearDown() override
    {
        m_app.reset();
        E2eFixture::TearDown();
    }

    void signInAs(const QString &email)
    {
        AuthBloc &session = *m_services->session();
        session.add(AuthLogoutRequested {});
        ASSERT_TRUE(test::waitUntil([&] { return session.state().currentUser() == nullptr; }, kWait));
        signIn(email, kDemoPassword);
        m_app->go(u"/"_s);
        ASSERT_TRUE(test::waitUntil([&] { return m_app->shell() != nullptr; }, kWait));
    }

    // Whether the service lets the signed-in user make the request: a success says it does, a refusal of
    // the right (403) that it does not. Any other answer (401, a failed check, a fault) is no answer to
    // the question: the test fails with it. A record made is removed again, so that the next login meets
    // the firm as it was.
    std::optional<bool> allowed(const Probe &probe, QString *problem)
    {
        ApiClient &client = m_services->client();
        try {
            if (probe.method == "GET") {
                test::runTask(client.get(probe.path, probe.query), kServerWait);
                return true;
            }
            QJsonObject body = probe.body;
            const QString unique = QString::number(++m_made);
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (it->isString() && it->toString().contains(u"%1"_s))
                    *it = it->toString().arg(unique);
            }
            const QJsonValue made = test::runTask(client.post(probe.path, QJsonValue(body)), kServerWait);
            if (probe.path == u"/bank-accounts"_s)
                test::runTask(client.del(probe.path + u'/' + made[u"id"_s].toString()), kServerWait);
            return true;
        } catch (const ApiException &e) {
            if (e.status() == std::optional<int>(403))
                return false;
            *problem = u"answered "_s + (e.status() ? QString::number(*e.status()) : u"no status"_s) + u": "_s
                + e.message();
        }
        return std::nullopt;
    }

    // A visible button under `root` whose spoken name (before its shortcut) is `name`.
    static bool showsButton(const QWidget *root, const QString &name)
    {
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            if (button->isVisibleTo(root) && button->accessibleName().section(u", shortcut"_s, 0, 0) == name)
                return true;
        }
        return false;
    }

    // The parties page with a party chosen: whether its detail offers the button `name`.
    bool partyOffers(const QString &name)
    {
        auto *screen = go<PartiesScreen>(u"/parties"_s);
        EXPECT_TRUE(test::waitUntil(
            [&] { return screen->holder().state().selected().has_value() && screen->detail()->isVisible(); },
            kWait))
            << "no party is shown";
        return showsButton(screen->detail(), name);
    }

    // The products tab: whether it offers adding an item, by its button or its key.
    bool itemsOfferAdding()
    {
        auto *screen = go<ItemsScreen>(u"/items"_s);
        ItemsTab *products = nullptr;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                products = qobject_cast<ItemsTab *>(screen->currentContent());
                return products && products->scope();
            },
            kWait));
        if (!products)
            return false;
        return showsButton(products, u"Add item"_s) || products->scope()->answers(AppCommand::newRecord);
    }

    // A new sale paid by bank, in a firm with no bank account: whether the editor offers to add one.
    bool saleOffersAddingABankAccount()
    {
        auto *editor = go<InvoiceFormScreen>(u"/sale-invoices/new"_s);
        editor->holder().paymentModeChanged(u"bank"_s);
        BankAccountField *field = nullptr;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                field = editor->findChild<BankAccountField *>();
                return field && field->isVisible() && !field->findChildren<QLabel *>().isEmpty();
            },
            kWait))
            << "the bank account choice did not show";
        return field && showsButton(field, u"Add Bank Account"_s);
    }

    // The till paid by bank, in a firm with no bank account: whether it offers to add one.
    bool tillOffersAddingABankAccount()
    {
        if (!pageOpens(u"/pos"_s))
            return false;
        auto *till = go<PosScreen>(u"/pos"_s);
        till->holder().paymentModeChanged(u"bank"_s);
        BankAccountField *field = till->findChild<BillPanel *>()->bankAccountField();
        EXPECT_TRUE(test::waitUntil(
            [&] { return field->isVisible() && !field->findChildren<QLabel *>().isEmpty(); }, kWait))
            << "the till's bank account choice did not show";
        return showsButton(field, u"Add Bank Account"_s);
    }

    // Whether the page at `location` opens for the signed-in user (and so the links to it are shown).
    bool pageOpens(const QString &location)
    {
        return appPages().allows(m_services->session()->state().currentUser(), location);
    }

    // Whether the sidebar lists an entry opening `location`.
    bool sidebarLists(const QString &location)
    {
        const AppUser *user = m_services->session()->state().currentUser();
        for (const NavSection &section : navFor(appPages(), user, settingsOf(m_services->firm().get()))) {
            if (section.path == location)
                return true;
            for (const NavLeaf &leaf : section.leaves) {
                if (leaf.path == location)
                    return true;
            }
        }
        return false;
    }

    int m_made = 0;
};

// Each login of the company, and each offer: the program offers it exactly when the service lets that login
// do it. A salesman records payments in and sales only, an accountant everything but the company's logins.
TEST_F(RoleOffersEndToEnd, EachRoleIsOfferedWhatTheServiceLetsItDo)
{
    const QJsonObject none;
    const QJsonObject bankAccount {{u"name"_s, u"Probe bank %1"_s}};
    const std::vector<Offer> offers {
        {"Payment-In on a party",
         {"GET", u"/payments"_s, {{u"type"_s, u"in"_s}}, none},
         [&] {
             return partyOffers(u"Payment-In"_s);
         }},
        {"Payment-Out on a party",
         {"GET", u"/payments"_s, {{u"type"_s, u"out"_s}}, none},
         [&] {
             return partyOffers(u"Payment-Out"_s);
         }},
        {"Add item (button or key)",
         {"POST", u"/items"_s, {}, QJsonObject {{u"name"_s, u"Probe item %1"_s}}},
         [&] {
             return itemsOfferAdding();
         }},
        {"Add Bank Account in a sale paid by bank",
         {"POST", u"/bank-accounts"_s, {}, bankAccount},
         [&] {
             return saleOffersAddingABankAccount();
         }},
        {"Add Bank Account in the till paid by bank",
         {"POST", u"/bank-accounts"_s, {}, bankAccount},
         [&] {
             return tillOffersAddingABankAccount();
         }},
        {"Add Sale in the app bar",
         {"GET", u"/invoices"_s, {{u"type"_s, u"sale"_s}}, none},
         [&] {
             return m_app->shell()->addSaleButton()->isVisibleTo(m_app->shell());
         }},
        {"Add Purchase in the app bar",
         {"GET", u"/invoices"_s, {{u"type"_s, u"purchase"_s}}, none},
         [&] {
             return m_app->shell()->addPurchaseButton()->isVisibleTo(m_app->shell());
         }},
        {"Payment-Out in the sidebar",
         {"GET", u"/payments"_s, {{u"type"_s, u"out"_s}}, none},
         [&] {
             return sidebarLists(u"/payment-out"_s);
         }},
        {"Purchase Bills in the sidebar",
         {"GET", u"/invoices"_s, {{u"type"_s, u"purchase"_s}}, none},
         [&] {
             return sidebarLists(u"/purchase-bills"_s);
         }},
        {"Debit notes in the sidebar",
         {"GET", u"/invoices"_s, {{u"type"_s, u"debit_note"_s}}, none},
         [&] {
             return sidebarLists(u"/debit-notes"_s);
         }},
        {"Expenses in the sidebar",
         {"GET", u"/expenses"_s, {}, none},
         [&] {
             return sidebarLists(u"/expenses"_s);
         }},
        {"Cash in hand in the sidebar",
         {"GET", u"/cash-in-hand"_s, {}, none},
         [&] {
             return sidebarLists(u"/cash-in-hand"_s);
         }},
        {"Loan accounts in the sidebar",
         {"GET", u"/loan-accounts"_s, {}, none},
         [&] {
             return sidebarLists(u"/loan-accounts"_s);
         }},
        {"Backup in the sidebar",
         {"GET", u"/backups"_s, {}, none},
         [&] {
             return sidebarLists(u"/backup"_s);
         }},
        {"the Users page",
         {"POST", u"/users"_s, {},
          QJsonObject {{u"fullName"_s, u"Probe %1"_s},
                       {u"email"_s, u"probe%1@demo.local"_s},
                       {u"password"_s, kDemoPassword},
                       {u"role"_s, u"salesman"_s}}},
         [&] {
             return pageOpens(u"/users"_s);
         }},
        {"the Team Locations page",
         {"GET", u"/locations/latest"_s, {}, none},
         [&] {
             return pageOpens(u"/team-locations"_s);
         }},
        {"the Reports page",
         {"GET", u"/reports"_s, {}, none},
         [&] {
             return pageOpens(u"/reports"_s);
         }},
    };
    const std::vector<std::pair<const char *, QString>> logins {
        {"owner", seed().ownerEmail},
        {"admin", kAdminEmail},
        {"accountant", kAccountantEmail},
        {"salesman", seed().salesmanEmail},
    };
    QStringList wrong;
    for (const auto &[role, email] : logins) {
        signInAs(email);
        ASSERT_FALSE(HasFatalFailure()) << role;
        ASSERT_EQ(m_services->session()->state().currentUser()->role, QString::fromLatin1(role));
        for (const Offer &offer : offers) {
            const bool offered = offer.offered();
            QString problem;
            const std::optional<bool> answer = allowed(offer.probe, &problem);
            if (!answer) {
                wrong << QString::fromLatin1(role) + u": "_s + QString::fromLatin1(offer.name) + u": the service "_s
                        + problem;
                continue;
            }
            const bool lets = *answer;
            if (offered != lets)
                wrong << QString::fromLatin1(role) + u": "_s + QString::fromLatin1(offer.name)
                        + (offered ? u" is offered, the service refuses it"_s
                                   : u" is not offered, the service allows it"_s);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

} // namespace
} // namespace orvane
