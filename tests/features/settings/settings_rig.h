#pragma once

#include "features/auth/session_rig.h"
#include "features/settings/settings_screen.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class QAbstractButton;
class QLineEdit;

namespace orvane {

class AuthBloc;

namespace test {

// The firm's answer with `settings` as its "settings" object (none: no such key).
QJsonObject firmWith(const std::optional<QJsonObject> &settings);

// The settings page against the loopback service, for a signed-in user of `role` (empty: nobody).
struct SettingsRig
{
    SettingsRig();
    ~SettingsRig();

    // Answers GET /firm with `settings`, opens the page on `tab` and waits for it to load.
    SettingsScreen &open(const QJsonObject &settings, const QString &tab = QStringLiteral("general"),
                         const QString &role = QStringLiteral("owner"));

    // The text box named `accessibleName` on the page, a shown one first.
    QLineEdit *box(const QString &accessibleName) const;
    // The switch, segment or button named `accessibleName` on the page.
    QAbstractButton *button(const QString &accessibleName) const;
    // Empties the box with Backspace and pastes `text` into it, as a user would.
    void typeInto(QLineEdit *box, const QString &text) const;
    const FirmSettings &draft() const;
    bool barShown() const;

    SessionRig rig;
    std::shared_ptr<AuthBloc> session;
    std::unique_ptr<SettingsScreen> screen;
    QList<QString> wentTo;
    // What the page gets for its two Tally cards; none: they stay empty.
    std::function<std::pair<QWidget *, QWidget *>()> tallyWidgets;
};

} // namespace test
} // namespace orvane
