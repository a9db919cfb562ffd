/*
 * Runs parties through entry, editing, grouping and deletion against a live local service. The
 * fixture signs in, builds a repository on the program's client and change bus, and keeps a
 * guarded pointer to the open dialog. A test opens that dialog over a loaded cubit, fills it in,
 * saves, waits for the pointer to become null, then reads the stored party back. Two tests also
 * hold a list bloc on the same bus, so they can see the list follow a change made elsewhere.
 */
#include "core/api_client.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/parties_repository.h"
#include "features/parties/parties_bloc.h"
#include "features/parties/party_form_cubit.h"
#include "features/parties/party_form_dialog.h"
#include "main/startup/app_services.h"
#include "session/auth_bloc.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The local service in this process and the program's services signed in as the demo owner; parties are
// added and changed through the real party dialog and read back through the real repository.
class PartiesEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // A fatal assertion in a called function returns from that function alone, so it is
        // checked here before the services are used.
        ASSERT_FALSE(HasFatalFailure());
        m_parties = std::make_unique<PartiesRepository>(m_services->client(), m_services->bus());
        m_host.resize(1200, 800);
        m_host.show();
    }

    void TearDown() override
    {
        // The dialog's cubit was built on the repository, so the dialog goes first. Deleting a
        // null pointer does nothing when a test has already closed it.
        delete m_dialog.data();
        m_parties.reset();
        E2eFixture::TearDown();
    }

    PartyFormDialog *openDialog(std::optional<Party> party, FirmSettings settings)
    {
        auto cubit = std::make_shared<PartyFormCubit>(*m_parties, std::move(party), nullptr,
                                                      &m_services->authRepository());
        // Loading finishes before the dialog is built, so its boxes can be filled as soon as this
        // returns. No party means a new one.
        test::runTask(cubit->load(), kServerWait);
        m_dialog = new PartyFormDialog(cubit, std::move(settings), &m_host);
        // Closing must destroy the dialog, because saveAndClose takes the null guarded pointer as
        // its sign of success. A refused save that leaves it open ends as false after the wait.
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog->show();
        return m_dialog;
    }

    QLineEdit *box(const QString &label) const { return named<QLineEdit>(m_dialog.data(), label); }

    // Saves with the main button and waits for the dialog to close.
    bool saveAndClose()
    {
        m_dialog->mainButton()->click();
        return test::waitUntil([&] { return !m_dialog; }, kServerWait);
    }

    std::optional<Party> partyNamed(const QString &name)
    {
        for (const Party &party : test::runTask(m_parties->list(), kServerWait)) {
            if (party.name == name)
                return party;
        }
        return std::nullopt;
    }

    std::unique_ptr<PartiesRepository> m_parties;
    QWidget m_host;
    QPointer<PartyFormDialog> m_dialog;
};

TEST_F(PartiesEndToEndTest, ALowerCaseGstinIsSavedInCapitalsAndTheListFollows)
{
    // The list is loaded before the party exists, so finding the party there later proves a
    // reload.
    auto bloc = std::make_shared<PartiesBloc>(*m_parties, &m_services->bus(), std::nullopt);
    bloc->add(PartiesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }, kServerWait));

    openDialog(std::nullopt, FirmSettings {});
    QTest::keyClicks(box(u"Party Name *"_s), u"Kolhapur Traders"_s);
    QTest::keyClicks(box(u"GSTIN"_s), u"27aaaca1234c1z5"_s);
    ASSERT_TRUE(saveAndClose());

    const std::optional<Party> saved = partyNamed(u"Kolhapur Traders"_s);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->gstin, u"27AAACA1234C1Z5"_s);
    // The test picks no state or type: 27 matches the first two characters of the typed GSTIN.
    EXPECT_EQ(saved->stateCode, u"27"_s);
    EXPECT_EQ(saved->gstType, u"regular"_s);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            for (const Party &p : bloc->state().parties) {
                if (p.id == saved->id)
                    return true;
            }
            return false;
        },
        kServerWait))
        << "the open list reloads on the parties topic";
    bloc->close();
}

TEST_F(PartiesEndToEndTest, SixCustomValuesSurviveAnEditUnderFiveDefinedFields)
{
    QJsonArray six;
    FirmSettings five;
    // Six values are stored but five fields are defined, so Field6 has no definition and would be
    // lost if an edit kept just the defined ones.
    for (int i = 1; i <= 6; ++i) {
        if (i <= 5)
            five.partyFields.append({u"Field"_s + QString::number(i), false});
        six.append(QJsonObject {{u"name"_s, QString(u"Field"_s + QString::number(i))},
                                {u"value"_s, QString(u"value "_s + QString::number(i))}});
    }
    const Party created = test::runTask(
        m_parties->save(std::nullopt,
                        QJsonObject {{u"name"_s, u"Six Fields"_s}, {u"additionalFields"_s, six}}),
        kServerWait);
    ASSERT_EQ(created.additionalFields.size(), 6);

    openDialog(created, five);
    box(u"Phone Number"_s)->setText(u"9822012345"_s);
    ASSERT_TRUE(saveAndClose());

    const Party after = test::runTask(m_parties->get(created.id), kServerWait);
    EXPECT_EQ(after.phone, u"9822012345"_s);
    // A fatal check, since the loop below indexes up to 5.
    ASSERT_EQ(after.additionalFields.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after.additionalFields.at(i), created.additionalFields.at(i)) << i;
}

TEST_F(PartiesEndToEndTest, AGroupFiltersTheListAndAPartyIsDeleted)
{
    const QList<PartyGroup> groups =
        test::runTask(m_parties->saveGroup(std::nullopt, u"Wholesale"_s), kServerWait);
    QString groupId;
    for (const PartyGroup &g : groups) {
        if (g.name == u"Wholesale"_s)
            groupId = g.id;
    }
    ASSERT_FALSE(groupId.isEmpty());

    FirmSettings settings;
    settings.partyGroupsEnabled = true;
    openDialog(std::nullopt, settings);
    QTest::keyClicks(box(u"Party Name *"_s), u"Bulk Buyer"_s);
    QComboBox *group = nullptr;
    for (auto *combo : m_dialog->findChildren<QComboBox *>()) {
        if (combo->accessibleName() == u"Party Group"_s)
            group = combo;
    }
    ASSERT_NE(group, nullptr);
    const int index = group->findData(groupId);
    // findData gives -1 for a missing group, and 0 is refused too, so another entry must come
    // before the groups.
    ASSERT_GT(index, 0);
    group->setCurrentIndex(index);
    // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so it
    // is sent by hand.
    Q_EMIT group->activated(index);
    ASSERT_TRUE(saveAndClose());

    auto bloc = std::make_shared<PartiesBloc>(*m_parties, &m_services->bus(), std::nullopt);
    bloc->add(PartiesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }, kServerWait));
    bloc->add(PartiesGroupChanged {groupId});
    // Read without waiting: the group filter must apply as soon as the event is added.
    const QList<Party> shown = bloc->state().visible();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().name, u"Bulk Buyer"_s);
    EXPECT_EQ(shown.first().groupName, u"Wholesale"_s);

    openDialog(shown.first(), settings);
    test::runTask(m_dialog->holder().remove(), kServerWait);
    EXPECT_TRUE(test::waitUntil([&] { return !m_dialog; }, kServerWait));
    EXPECT_FALSE(partyNamed(u"Bulk Buyer"_s).has_value());
    // The group filter is still set, so the list is empty once its single member has gone.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().visible().isEmpty(); }, kServerWait));
    bloc->close();
}

} // namespace
} // namespace orvane
