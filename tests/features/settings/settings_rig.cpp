/*
 * Opens the settings page over a fake service and lets tests find and work its widgets. The
 * constructor only prepares the session; open() signs a user in, sets the firm's answer, builds
 * the screen and waits for the load. The other helpers go through `screen`, so they need open()
 * first.
 */
#include "settings_rig.h"

#include "features/settings/settings_cubit.h"
#include "features/settings/settings_view.h"
#include "session/auth_bloc.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace orvane::test {

QJsonObject firmWith(const std::optional<QJsonObject> &settings)
{
    QJsonObject firm {{QStringLiteral("id"), QStringLiteral("f1")},
                      {QStringLiteral("name"), QStringLiteral("Shree")},
                      {QStringLiteral("booksStartDate"), QStringLiteral("2026-04-01")}};
    if (settings)
        firm.insert(QStringLiteral("settings"), *settings);
    return firm;
}

// `rig` is declared before `session`, so rig.auth exists by the time the bloc is made from it.
SettingsRig::SettingsRig()
    : session(std::make_shared<AuthBloc>(*rig.auth))
{ }

SettingsRig::~SettingsRig()
{
    // The screen goes first: its services hold a plain pointer into `rig` and a function that
    // captures this rig.
    screen.reset();
    session->close();
}

SettingsScreen &SettingsRig::open(const QJsonObject &settings, const QString &tab, const QString &role)
{
    if (!role.isEmpty())
        session->add(
            AuthSignedIn {AppUser::fromJson(userJson(QStringLiteral("u1"), QStringLiteral("f1"), role))});
    rig.service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(firmWith(settings)));
    SettingsServices services;
    services.firm = rig.firms.get();
    services.session = session;
    services.go = [this](const QString &to) {
        wentTo.append(to);
    };
    // Taken over at this point, so a test has to set tallyWidgets before it calls open().
    services.tallyWidgets = tallyWidgets;
    screen = std::make_unique<SettingsScreen>(tab, std::move(services));
    screen->resize(1000, 800);
    screen->show();
    // A failed load ends the wait too, and the result is not checked: a test that needs loaded
    // settings has to look at loadStatus.
    waitUntil([this] { return screen->cubit().state().loadStatus != LoadStatus::loading; });
    return *screen;
}

QLineEdit *SettingsRig::box(const QString &accessibleName) const
{
    // Rows made again leave their old boxes hidden until they are deleted: the shown one counts.
    QLineEdit *hidden = nullptr;
    for (QLineEdit *edit : screen->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() != accessibleName)
            continue;
        if (edit->isVisibleTo(screen.get()))
            return edit;
        // Only the first hidden match is kept; with no match at all the result is null.
        hidden = hidden ? hidden : edit;
    }
    return hidden;
}

QAbstractButton *SettingsRig::button(const QString &accessibleName) const
{
    // Takes the first match, shown or not. The text counts only where the accessible name is
    // empty, so a button named otherwise is passed over even if its text fits.
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == accessibleName
            || (b->accessibleName().isEmpty() && b->text() == accessibleName))
            return b;
    }
    return nullptr;
}

void SettingsRig::typeInto(QLineEdit *box, const QString &text) const
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    if (!text.isEmpty())
        box->insert(text); // pasted in one go, so the box judges the whole text
}

const FirmSettings &SettingsRig::draft() const
{
    return screen->cubit().state().draft;
}

bool SettingsRig::barShown() const
{
    return screen->view()->saveBar()->isVisibleTo(screen.get());
}

} // namespace orvane::test
