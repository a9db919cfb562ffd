#pragma once

#include "data/models/app_user.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "support/e2e/service_fixture.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// How long a step waits for the service: sign-ins wait for its slow password digests.
inline const int kServerWait = test::waitBound();
// How long a step on a screen waits for what it started.
inline const int kWait = kServerWait;

} // namespace orvane

namespace orvane::test {

// The base of the end-to-end tests: the local service (ServiceFixture), the program's long-lived services
// talking to it through the real client, and (where a test shows it) the program's window. The device stores
// outlive a "restart" of the program, as the files on a desktop would. Member names are the ones the tests
// use.
class E2eFixture : public ServiceFixture
{
protected:
    void TearDown() override;

    // Starts the program's services over the device stores kept so far (none at first); `beforeStart` may
    // replace parts (the position source) before they start. Waits for the stored session to be read.
    void startProgram(const std::function<void(AppServices &)> &beforeStart = {});
    // Ends the program, keeping its device stores for the next start.
    void stopProgram();

    // Signs in the way the sign-in page does: the repository stores the token, the session takes the user.
    AppUser signIn(const QString &email, const QString &password, bool master = false);
    AppUser signInOwner() { return signIn(seed().ownerEmail, kDemoPassword); }
    // The service, the program and the demo owner signed in, in one step.
    void startSignedIn(const ServiceSetup &setup = {});

    // Opens the program's window.
    void showApp(int width = 1280, int height = 800);
    // Opens the program's window and waits for the home page (someone is signed in).
    void showHome(int width = 1280, int height = 800);
    // Goes to `location` and waits for its page to be a `W`; a wait that gives up ends the test (WaitGaveUp).
    template<typename W>
    W *go(const QString &location, int timeoutMs = kRigWait)
    {
        m_app->go(location);
        W *page = nullptr;
        test::waitOrStop([&] { return (page = qobject_cast<W *>(m_app->currentPage())) != nullptr; },
                         "the page of " + location.toStdString(), timeoutMs);
        return page;
    }

    // The first visible child of `root` of type `W` whose accessible name is `name`.
    template<typename W = QWidget>
    static W *named(const QWidget *root, const QString &name)
    {
        for (W *w : root->findChildren<W *>()) {
            if (w->accessibleName() == name)
                return w;
        }
        return nullptr;
    }
    // The visible dialog of type `D` under `root`'s window (or any top-level one) titled `title` (any title
    // when empty), waited for.
    template<typename D = QDialog>
    static D *waitForDialog(const QWidget *root, const QString &title = {}, int timeoutMs = kRigWait)
    {
        D *found = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<D *> under = root ? root->window()->findChildren<D *>() : QList<D *> {};
                for (D *d : under) {
                    if (d->isVisible() && (title.isEmpty() || d->windowTitle() == title))
                        found = d;
                }
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *d = qobject_cast<D *>(w);
                    if (!found && d && d->isVisible() && (title.isEmpty() || d->windowTitle() == title))
                        found = d;
                }
                return found != nullptr;
            },
            timeoutMs))
            << title.toStdString();
        return found;
    }

    // Clears `edit` from the keyboard and types `text` into it.
    static void retype(QLineEdit *edit, const QString &text);
    // Types `text` into the focused widget, as a keyboard would.
    static void typeIntoFocus(const QString &text);
    // Whether an exchange of the program's with the service is under way (asked for and not yet answered).
    bool requestsUnderWay() const;
    // The widget with the keyboard focus.
    static QWidget *focus() { return QApplication::focusWidget(); }
    // The offscreen platform leaves a closed suggestion list as the active window; the desktop does not.
    void afterPopup();
    // Types `text` into the focused suggestion box and picks the highlighted entry with Enter.
    void pick(const QString &text);

    QMap<QString, QString> m_keptPrefs;
    QHash<QString, QString> m_keptSecrets;
    MemoryPrefsStore *m_programPrefs = nullptr;
    MemorySecureStore *m_programSecrets = nullptr;
    // Where the program started next talks to the service (empty: straight to it) and its time-outs (none:
    // the rig's own, long ones).
    QUrl m_programBase;
    std::optional<ApiClient::Timeouts> m_programTimeouts;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<OrvaneApp> m_app;
};

} // namespace orvane::test
