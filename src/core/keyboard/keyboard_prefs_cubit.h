#pragma once

#include "core/keyboard/keyboard_prefs.h"
#include "core/state/cubit.h"

#include <QCoroTask>
#include <QMetaObject>

#include <optional>

namespace orvane {

class IdStream;
class PrefsStore;

// The long-lived holder of the signed-in user's keyboard preferences. It follows the stream of user ids,
// loads that user's document (or the device's last one), makes every change the state at once and then
// writes it under the user's key and under "keyboard_prefs_last". Store failures never reach the user.
class KeyboardPrefsCubit : public Cubit<KeyboardPrefs>
{
    Q_OBJECT

public:
    KeyboardPrefsCubit(PrefsStore &store, IdStream *userIds, QObject *parent = nullptr);
    ~KeyboardPrefsCubit() override;

    static QString userKey(const QString &userId);
    static QString lastKey();

    const std::optional<QString> &userId() const { return m_userId; }

    void loadFor(std::optional<QString> userId);

    // The problem as a sentence to show, or none when the key was given and saved.
    QCoro::Task<std::optional<QString>> assign(AppCommand command, KeyCombo combo);
    QCoro::Task<> turnOff(AppCommand command);
    QCoro::Task<std::optional<QString>> reset(AppCommand command);
    QCoro::Task<std::optional<QString>> resetAll(std::optional<ShortcutSection> section = std::nullopt);
    QCoro::Task<> setMode(KeyboardMode mode);
    QCoro::Task<> setEnter(EnterBehavior behavior);
    QCoro::Task<> setBarcodeReturnFocus(bool flag);
    QCoro::Task<> tutorialOffered();

protected:
    void onClose() override;

private:
    QCoro::Task<> save(KeyboardPrefs next);
    QCoro::Task<std::optional<QString>> saveUnlessConflicts(KeyboardPrefs next);

    PrefsStore &m_store;
    std::optional<QString> m_userId;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
